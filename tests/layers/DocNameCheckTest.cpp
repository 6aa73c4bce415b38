/*
 * Runs the check of names in the docs over the real tree and pins, on small Markdown samples,
 * which backquoted texts count as names. The first test goes through checkDocs and turns each
 * missing name into a failure. The second calls namesIn alone, so its samples need no files on
 * disk.
 */
#include "DocNameCheck.h"

#include <gtest/gtest.h>

namespace tarnwick::docnames {
namespace {

TEST(DocNameCheckTest, EveryFileAndMemberTheDocsNameExists) {
  const DocReport report = checkDocs(TARNWICK_SOURCE_DIR);
  // A scan that found hardly any names would also report nothing missing, so the count must exceed
  // 200 for the test to mean anything.
  EXPECT_GT(report.namesChecked, 200);
  // ADD_FAILURE does not end the test, so one run lists all the missing names.
  for (const Missing& missing : report.missing) ADD_FAILURE() << missing.message();
}

TEST(DocNameCheckTest, TakesTheTreesNamesOnly) {
  using Kind = DocName::Kind;
  struct Case {
    const char* label;
    const char* markdown;
    std::vector<DocName> names;
  };
  const Case cases[] = {
      {"a member, its arguments dropped", "See `ContentView::makePage(section, model)` here.",
       {{Kind::member, "ContentView::makePage", 1}}},
      {"a nested member and a destructor", "`Failure::Kind::database` and `Lifetime::~Lifetime`",
       {{Kind::member, "Failure::Kind::database", 1}, {Kind::member, "Lifetime::~Lifetime", 1}}},
      {"files: a path, a bare name, a place in one",
       "`src/views/app/TarnwickScenes.cpp`, `Bytes.h` and\n`DesktopWindowTest.cpp:125`",
       {{Kind::file, "src/views/app/TarnwickScenes.cpp", 1},
        {Kind::file, "Bytes.h", 1},
        {Kind::file, "DesktopWindowTest.cpp", 2}}},
      {"a folder of the tree", "`tests/support/` and `scripts/test`",
       {{Kind::file, "tests/support", 1}, {Kind::file, "scripts/test", 1}}},
      {"the libraries' names", "`QAction::changed`, `std::filesystem::remove`, `Qt::PlainText`", {}},
      {"files the program writes, globs, placeholders and system paths",
       "`Clipboard/history.sqlite` `app.tarnwick.mac.ini` `*Model.cpp` `<Page>Model.h` `/tmp` "
       "`/usr/share/fonts/...` `openread:app.tarnwick.mac.ini:1:EIO`",
       {}},
      {"code blocks are examples", "```cpp\nTarnwickApp::run();\n```\n`AppModel::page()`",
       {{Kind::member, "AppModel::page", 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(namesIn(c.markdown), c.names);
  }
}

}  // namespace
}  // namespace tarnwick::docnames
