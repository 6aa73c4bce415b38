/*
 * Finds names in the project's Markdown documents that match nothing in its source tree. checkDocs
 * loads the tree once into a Tree, then takes each document through namesIn, which picks the code
 * spans outside fenced blocks and sorts them into members and files; spans that look like neither
 * are dropped. Each name is then looked up in the Tree, and those not found go into the report
 * with document and line. The lookup compares text and parses no C++, so it can accept a name that
 * is only mentioned.
 */
#include "DocNameCheck.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

namespace tarnwick::docnames {

namespace fs = std::filesystem;

namespace {

// The tree's own folders: a path that starts with one is the tree's, with or without a suffix.
constexpr std::array kTreeFolders = {"src/", "tests/", "docs/", "bench/", "fuzz/", "scripts/",
                                     "resources/", ".ci/"};
// What a file of the tree is called; other names with a point (app.tarnwick.mac.ini,
// history.sqlite) are files the program writes, not the tree's.
constexpr std::array kTreeExtensions = {".h", ".cpp", ".c", ".md", ".json", ".sh", ".xml",
                                        ".txt", ".supp"};
// Folders whose files may declare what the docs name.
constexpr std::array kCodeFolders = {"src", "tests", "bench", "fuzz"};

// The cast is needed because the <cctype> functions are undefined for negative values, which bytes
// of UTF-8 text are where char is signed.
bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A file that cannot be opened yields an empty text and no error, so a document that is missing
// simply contributes no names.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "A::B::c" gives "A", "B" and "c"; a text without "::" gives itself. There is therefore at least
// one part, and callers may use front() and back() unchecked. The parts are views into the
// argument, which must outlive them.
std::vector<std::string_view> componentsOf(std::string_view qualified) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t separator = qualified.find("::", start);
    parts.push_back(qualified.substr(start, separator - start));
    if (separator == std::string_view::npos) return parts;
    start = separator + 2;
  }
}

// A hit counts only when no identifier character touches it on either side. Looking for "Page"
// passes over "setPage" and goes on from the next character, so a later free-standing "Page" is
// still found.
bool containsWord(std::string_view text, std::string_view word) {
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const std::size_t after = at + word.size();
    if ((at == 0 || !isIdentifierChar(text[at - 1])) &&
        (after == text.size() || !isIdentifierChar(text[after]))) {
      return true;
    }
  }
  return false;
}

bool isIdentifier(std::string_view word) {
  return !word.empty() && isIdentifierStart(word.front()) &&
         std::all_of(word.begin(), word.end(), isIdentifierChar);
}

// Names of the libraries the tree builds on: Qt's classes (QAction), Qt's and the standard
// library's namespaces.
bool isOutsideName(std::string_view first) {
  if (first == "std" || first == "Qt" || first == "testing" || first == "simdjson") return true;
  // "QAction" is taken for Qt's, "Queue" is not, since its second letter is small.
  return first.size() > 1 && first[0] == 'Q' && std::isupper(static_cast<unsigned char>(first[1]));
}

// "Type::member", "Type::Nested::member" (a leading "~" for a destructor), arguments dropped.
std::optional<std::string> memberName(std::string_view text) {
  // "AppModel::setPage(int)" is looked up as "AppModel::setPage". Cutting first also keeps the
  // argument types from failing the identifier test below.
  if (const std::size_t open = text.find('('); open != std::string_view::npos) {
    text = text.substr(0, open);
  }
  if (text.find("::") == std::string_view::npos) return std::nullopt;
  const std::vector<std::string_view> parts = componentsOf(text);
  for (std::string_view part : parts) {
    if (part.starts_with('~')) part.remove_prefix(1);
    if (!isIdentifier(part)) return std::nullopt;
  }
  if (isOutsideName(parts.front())) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> fileName(std::string_view text) {
  // A place in a file: "DesktopWindowTest.cpp:125".
  if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    // Only digits may follow the colon, and at least one. A text with "::" fails here as well,
    // since the rest then starts with a colon.
    const std::string_view rest = text.substr(colon + 1);
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c));
        })) {
      return std::nullopt;
    }
    text = text.substr(0, colon);
  }
  // Absolute paths and those with ".." do not count from the tree's root, so they are not checked.
  if (text.empty() || text.front() == '/' || text.find("..") != std::string_view::npos) {
    return std::nullopt;
  }
  for (const char c : text) {
    if (!isIdentifierChar(c) && c != '/' && c != '.' && c != '-') return std::nullopt;
  }
  const bool inTreeFolder = std::any_of(kTreeFolders.begin(), kTreeFolders.end(),
                                        [&](std::string_view folder) { return text.starts_with(folder); });
  const bool treeExtension = std::any_of(kTreeExtensions.begin(), kTreeExtensions.end(),
                                         [&](std::string_view ending) { return text.ends_with(ending); });
  if (!inTreeFolder && !treeExtension) return std::nullopt;
  // Trailing slashes go, since the tree's paths are kept without them: "src/views/" is looked up
  // as "src/views".
  std::string name(text);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

// The tree's files, by their path from the root, and the code files' texts.
struct Tree {
  // Folders are listed here along with files, which is what lets a document name a folder.
  std::vector<std::string> paths;
  std::map<std::string, std::string> code;  // path -> text, for the code folders' C++ files

  explicit Tree(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string path = fs::relative(entry.path(), root).generic_string();
      // A comparison of beginnings, so at the root .gitignore or build-debug is left out along
      // with .git and build.
      if (path.starts_with(".git") || path.starts_with("build")) continue;
      paths.push_back(path);
      const std::string extension = entry.path().extension().string();
      const bool codeFolder = std::any_of(kCodeFolders.begin(), kCodeFolders.end(), [&](std::string_view folder) {
        return path.starts_with(std::string(folder) + "/");
      });
      if (entry.is_regular_file() && codeFolder && (extension == ".h" || extension == ".cpp")) {
        code.emplace(path, readAll(entry.path()));
      }
    }
  }

  // The path itself, or a path of the tree that ends with it at a folder's boundary
  // ("Bytes.h" for tests/support/Bytes.h, "views/app/TarnwickScenes.cpp").
  bool hasFile(const std::string& name) const {
    // A program is named by its source's stem: `bench/SettingsFileBench`.
    const std::string source = name + ".cpp";
    // The slash keeps "Bytes.h" from matching a file called MoreBytes.h. The source form is
    // compared with the whole path only, so a program has to be named with its folder.
    const std::string suffix = "/" + name;
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& path) {
      return path == name || path == source || path.ends_with(suffix);
    });
  }

  // Of "Type::Nested::member" only the first and last parts are looked up. A file counts when it
  // contains both as whole words and also defines the member, declares the type or is named after
  // it; two words that merely meet in some file are not enough.
  bool hasMember(const std::string& qualified) const {
    const std::vector<std::string_view> parts = componentsOf(qualified);
    const std::string type(parts.front());
    std::string member(parts.back());
    if (member.starts_with('~')) member.erase(0, 1);
    // "struct Type", "enum class Type", "namespace tarnwick::type", "using Type =".
    const std::regex declares("\\b(class|struct|enum|union)\\s+(class\\s+|struct\\s+)?" + type +
                              "\\b|\\bnamespace\\s+(\\w+::)*" + type + "\\b|\\busing\\s+" + type +
                              "\\s*=");
    // Defined out of line ("void AppModel::setPage("), or declared in the type's own file.
    const std::string definition = type + "::" + member;
    for (const auto& [path, text] : code) {
      // This cheap test comes first so that the regular expression runs only over the few files
      // that mention both words.
      if (!containsWord(text, member) || !containsWord(text, type)) continue;
      if (parts.size() == 2 && text.find(definition) != std::string::npos) return true;
      if (fs::path(path).stem() == type || std::regex_search(text, declares)) return true;
    }
    return false;
  }
};

}  // namespace

std::vector<DocName> namesIn(std::string_view markdown) {
  std::vector<DocName> names;
  bool inFence = false;
  int lineNumber = 0;
  std::size_t start = 0;
  // A last line without a newline is still read: `end` is then the size, and `start` moves one
  // past it, which ends the loop.
  while (start <= markdown.size()) {
    const std::size_t end = std::min(markdown.find('\n', start), markdown.size());
    const std::string_view line = markdown.substr(start, end - start);
    ++lineNumber;
    start = end + 1;
    // A fence may be indented by spaces. Its line flips the state and is itself not searched, and
    // lines inside a fence still count, so the numbers match the document.
    if (line.find_first_not_of(' ') != std::string_view::npos &&
        line.substr(line.find_first_not_of(' ')).starts_with("```")) {
      inFence = !inFence;
      continue;
    }
    if (inFence) continue;
    std::size_t open = line.find('`');
    while (open != std::string_view::npos) {
      const std::size_t close = line.find('`', open + 1);
      // A span must close on its own line; a lone backtick ends the search of that line.
      if (close == std::string_view::npos) break;
      const std::string_view text = line.substr(open + 1, close - open - 1);
      if (auto member = memberName(text)) {
        names.push_back({DocName::Kind::member, *member, lineNumber});
      } else if (auto file = fileName(text)) {
        names.push_back({DocName::Kind::file, *file, lineNumber});
      }
      open = line.find('`', close + 1);
    }
  }
  return names;
}

std::string Missing::message() const {
  return document + ":" + std::to_string(name.line) + ": `" + name.text + "` names nothing in the tree";
}

DocReport checkDocs(const fs::path& root) {
  const Tree tree(root);
  DocReport report;
  std::vector<fs::path> documents;
  for (const auto& entry : fs::directory_iterator(root / "docs")) {
    if (entry.path().extension() == ".md") documents.push_back(entry.path());
  }
  documents.push_back(root / "README.md");
  // The order in which a directory is listed is unspecified. Sorting keeps the report the same
  // from one run and machine to the next.
  std::sort(documents.begin(), documents.end());
  for (const fs::path& document : documents) {
    const std::string relative = fs::relative(document, root).generic_string();
    for (const DocName& name : namesIn(readAll(document))) {
      // Counted whether found or not, so a caller can tell documents without faults from a run
      // that found no names to check.
      ++report.namesChecked;
      const bool found = name.kind == DocName::Kind::file ? tree.hasFile(name.text)
                                                          : tree.hasMember(name.text);
      if (!found) report.missing.push_back({relative, name});
    }
  }
  return report;
}

}  // namespace tarnwick::docnames
