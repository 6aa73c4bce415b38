#pragma once

// The docs name the code: a file (`src/services/switcher/WindowActivation.cpp`, `Bytes.h`) or a
// member of a type (`SwitchWindowControl::activate`). A name that no longer exists sends the
// reader looking for nothing, so every such name written in backquotes must stand in the tree.
// Qt's and the standard library's names (`QAction::changed`, `std::filesystem::remove`), globs
// (`*Model.cpp`) and placeholders (`<Page>Model.h`) are not the tree's and are left alone.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::docnames {

// A name written in backquotes that refers to the tree.
struct DocName {
  enum class Kind { file, member };
  Kind kind = Kind::file;
  std::string text;  // as the tree would have it: arguments dropped ("ContentView::makePage")
  int line = 0;      // 1-based, in the document

  friend bool operator==(const DocName&, const DocName&) = default;
};

// The names of the tree in one Markdown document, in order.
std::vector<DocName> namesIn(std::string_view markdown);

// A name in the docs that the tree does not have.
struct Missing {
  std::string document;  // from the tree's root: "docs/window-list.md"
  DocName name;

  // "docs/window-list.md:13: `SwitchWindow::load` names nothing in the tree"
  std::string message() const;
};

struct DocReport {
  int namesChecked = 0;
  std::vector<Missing> missing;
};

// Checks every document under `root`/docs against the sources, tests, benchmarks, fuzzers,
// scripts and resources of the tree at `root`.
DocReport checkDocs(const std::filesystem::path& root);

}  // namespace tarnwick::docnames
