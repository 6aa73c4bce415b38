/*
 * Tests the layer rules on the real source tree, on small trees built for the purpose, and on the
 * two naming functions alone. The fixture gives each test its own root holding one header per
 * layer folder, so that includes in the files a test adds resolve to something on disk. Those
 * tests write their files first and then run checkTree, comparing its violations or their messages
 * in full. The last two tests call layerOf and isQtHeader directly and touch no files.
 */
#include "LayerCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>

namespace tarnwick::layers {

// Failures show violations as the check reports them.
void PrintTo(const Violation& violation, std::ostream* out) { *out << violation.message(); }

namespace {

namespace fs = std::filesystem;

TEST(LayerCheckTest, SourceTreeKeepsItsLayers) {
  const LayerReport report = checkTree(TARNWICK_SOURCE_DIR);
  // A walk that saw almost nothing would also find no violations, so the number of files has to
  // exceed 50.
  EXPECT_GT(report.filesChecked, 50);
  // Each violation becomes a failure of its own without stopping the test, so one run shows them
  // all.
  for (const Violation& violation : report.violations) ADD_FAILURE() << violation.message();
}

// A tree of its own for each test, written under the build folder.
class LayerFixtureTest : public ::testing::Test {
 protected:
  // Runs before each test body. The member root is declared further down, but it is initialized
  // before this body starts, so it can be used here.
  LayerFixtureTest() {
    // Files from an earlier run would be checked too and would upset the counts and the
    // violations, so the folder is cleared first.
    fs::remove_all(root);
    // One header in each folder, for the includes below to name.
    for (const char* header :
         {"platform/P.h", "platform/sim/SimP.h", "platform/qt/QtP.h", "models/M.h", "services/S.h",
          "app/A.h", "views/V.h", "desktop/D.h"}) {
      // These headers have to exist: the check looks includes up on disk, and one it cannot find
      // is not held to the layer rules. They include nothing, so they add to the file count but
      // never to the violations.
      write(std::string("src/") + header, "#pragma once\n");
    }
  }

  // Creates the folders on the way and replaces a file already there. The stream is a temporary,
  // so the text is flushed and closed by the end of the statement, before a check reads it.
  void write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }

  // GoogleTest has set the current test by the time the fixture is constructed, so its name can be
  // used in this initializer.
  const fs::path root = fs::path(TARNWICK_TEST_OUTPUT_DIR) / "layers" /
                        ::testing::UnitTest::GetInstance()->current_test_info()->name();
};

// Spelled out again instead of shared with the check, whose own constants are local to its source
// file; a change of wording there has to be repeated here.
constexpr const char* kQtElsewhereMessage =
    "Qt belongs to views/, platform/qt/, desktop/, program/ and main.cpp only";
constexpr const char* kNoLayerMessage =
    "its folder has no place in the layer rules (tests/layers/LayerCheck.h)";

// Writes all the cases into one tree and checks it once, so a wrongly reported include shows up as
// an extra violation just as a missed one shows up as a gap.
TEST_F(LayerFixtureTest, IncludesAllowedAndForbidden) {
  struct Case {
    const char* file;     // below the fixture's root
    const char* include;  // the line's text after "#include "
    const char* reason;   // nullptr: allowed
  };
  // The file paths must differ from one another: a repeated one would overwrite the earlier case
  // and make the file count below come out too low.
  const Case cases[] = {
      // Down the layers, and within one.
      {"src/models/Down.cpp", "\"platform/P.h\"", nullptr},
      {"src/services/Down.cpp", "\"models/M.h\"", nullptr},
      {"src/app/Down.cpp", "\"services/S.h\"", nullptr},
      {"src/views/Down.cpp", "\"app/A.h\"", nullptr},
      {"src/views/settings/Down.cpp", "\"platform/P.h\"", nullptr},
      {"src/views/clipboard/Panel.cpp", "\"platform/qt/Q.h\"", nullptr},
      {"src/models/Beside.cpp", "\"M.h\"", nullptr},
      {"src/models/Bracketed.cpp", "<models/M.h>", nullptr},
      // Implementations of the platform, and what may use them.
      {"src/platform/sim/Down.cpp", "\"platform/P.h\"", nullptr},
      {"src/platform/qt/Down.cpp", "\"platform/P.h\"", nullptr},
      {"src/desktop/Sim.cpp", "\"platform/sim/SimP.h\"", nullptr},
      {"src/desktop/Mapped.cpp", "\"platform/qt/QtP.h\"", nullptr},
      {"src/main.cpp", "\"desktop/D.h\"", nullptr},
      {"src/program/Program.cpp", "\"desktop/D.h\"", nullptr},
      // Qt where it belongs; other outside headers anywhere.
      {"src/views/Widget.cpp", "<QWidget>", nullptr},
      {"src/platform/qt/Timer.cpp", "<QtCore/QTimer>", nullptr},
      {"src/desktop/Window.cpp", "<QWindow>", nullptr},
      {"src/platform/Queue.cpp", "<queue>", nullptr},
      {"src/models/Text.cpp", "<unicode/utf8.h>", nullptr},
      {"src/services/Missing.cpp", "\"NotInTheTree.h\"", nullptr},

      // Up the layers.
      {"src/platform/Up.cpp", "\"models/M.h\"", "platform may include only platform"},
      {"src/models/Up.cpp", "\"services/S.h\"", "models may include only models, platform"},
      {"src/services/Up.cpp", "\"app/A.h\"",
       "services may include only services, platform, models"},
      {"src/app/Up.cpp", "\"views/V.h\"", "app may include only app, platform, models, services"},
      {"src/models/Escape.cpp", "\"../services/S.h\"", "models may include only models, platform"},
      {"src/models/BracketedUp.cpp", "<services/S.h>", "models may include only models, platform"},
      // Implementations reached from the product, or from each other.
      {"src/services/Sim.cpp", "\"platform/sim/SimP.h\"",
       "services may include only services, platform, models"},
      {"src/app/Qt.cpp", "\"platform/qt/QtP.h\"",
       "app may include only app, platform, models, services"},
      {"src/platform/sim/Qt.cpp", "\"platform/qt/QtP.h\"",
       "platform/sim may include only platform/sim, platform"},
      {"src/platform/qt/Up.cpp", "\"models/M.h\"",
       "platform/qt may include only platform/qt, platform"},
      {"src/platform/Sim.cpp", "\"platform/sim/SimP.h\"", "platform may include only platform"},
      {"src/views/Desktop.cpp", "\"desktop/D.h\"",
       "only main.cpp and program/ may include desktop/"},
      {"src/desktop/Up.cpp", "\"services/S.h\"",
       "desktop may include only desktop, platform, platform/sim, platform/qt"},
      // Qt outside its layers.
      {"src/models/Qt.cpp", "<QString>", kQtElsewhereMessage},
      {"src/services/Qt.cpp", "<QtCore/QObject>", kQtElsewhereMessage},
      {"src/app/Qt.h", "<QtGlobal>", kQtElsewhereMessage},
      {"src/platform/sim/Timer.cpp", "<QTimer>", kQtElsewhereMessage},
  };
  std::vector<Violation> expected;
  for (const Case& c : cases) {
    // On line 3, after a commented-out include that does not count.
    write(c.file, std::string("// #include <QString>\n\n#include ") + c.include + "\n");
    if (c.reason) expected.push_back({c.file, 3, c.include, c.reason});
  }
  // Tests, benchmarks and fuzzers are not checked.
  write("tests/models/QtTest.cpp", "#include <QString>\n#include \"services/S.h\"\n");

  LayerReport report = checkTree(root);
  // The 8 are the headers the fixture wrote. The file under tests/ is not in the sum, so the count
  // also shows that it was not visited.
  EXPECT_EQ(report.filesChecked, static_cast<int>(std::size(cases)) + 8);
  // The file alone is enough to order by, since each case file holds a single real include and so
  // has at most one violation.
  auto byFile = [](const Violation& a, const Violation& b) { return a.file < b.file; };
  // The expected list is in table order and the report in path order, so both are sorted the same
  // way before they are compared.
  std::sort(expected.begin(), expected.end(), byFile);
  std::sort(report.violations.begin(), report.violations.end(), byFile);
  // Compares file, line, include and reason, as Violation's equality covers all its fields.
  EXPECT_EQ(report.violations, expected);
}

TEST_F(LayerFixtureTest, MessagesNameFileLineAndInclude) {
  write("src/models/input/Shortcut.cpp", "#include \"models/M.h\"\n\n#include \"services/S.h\"\n");
  write("src/services/Clipboard.h", "#pragma once\n#include <QString>\n");
  // A file outside every layer is reported once, for itself.
  write("src/Wiring.cpp", "#include \"models/M.h\"\n");
  // In views/ this Qt include would be allowed and in models/ refused; in a folder without a layer
  // it is not looked at, and only the folder is reported.
  write("src/widgets/Button.h", "#include <QWidget>\n");
  std::vector<std::string> messages;
  for (const Violation& violation : checkTree(root).violations) {
    messages.push_back(violation.message());
  }
  // The order is part of the test: checkTree sorts by path, and a capital sorts before small
  // letters, so Wiring.cpp comes ahead of models/.
  const std::vector<std::string> expected = {
      std::string("src/Wiring.cpp: ") + kNoLayerMessage,
      "src/models/input/Shortcut.cpp:3: #include \"services/S.h\": models may include only models, "
      "platform",
      std::string("src/services/Clipboard.h:2: #include <QString>: ") + kQtElsewhereMessage,
      std::string("src/widgets/Button.h: ") + kNoLayerMessage,
  };
  EXPECT_EQ(messages, expected);
}

TEST(LayerOfTest, NamesTheLayerOfAPathBelowSrc) {
  struct Case {
    const char* path;
    const char* layer;
  };
  // The paths need not exist, as layerOf works on the text alone. The case with "parts" shows that
  // deeper folders keep the layer of platform/sim, and the last two that a stray file and an
  // unknown folder both give an empty name.
  const Case cases[] = {
      {"main.cpp", "main"},
      {"program/TarnwickProgram.h", "main"},
      {"platform/Event.h", "platform"},
      {"platform/sim/SimDesktop.h", "platform/sim"},
      {"platform/sim/parts/SimWindows.h", "platform/sim"},
      {"platform/qt/QtScheduler.cpp", "platform/qt"},
      {"models/input/Shortcut.h", "models"},
      {"services/windows/WindowSnapper.h", "services"},
      {"app/TarnwickApp.h", "app"},
      {"views/settings/Page.h", "views"},
      {"desktop/DesktopWindow.h", "desktop"},
      {"Other.cpp", ""},
      {"widgets/Button.h", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(layerOf(c.path), c.layer) << c.path;
}

TEST(IsQtHeaderTest, KnowsQtHeadersFromOthers) {
  for (const char* name : {"QString", "QObject", "QtGlobal", "QtCore/QTimer", "QtWidgets"}) {
    EXPECT_TRUE(isQtHeader(name)) << name;
  }
  // Near misses: a small first letter, names that end before the deciding letter, and "Qtext.h",
  // where a small letter follows "Qt".
  for (const char* name :
       {"queue", "quadmath.h", "Q", "Qt", "Qtext.h", "unicode/utf8.h", "simdjson.h"}) {
    EXPECT_FALSE(isQtHeader(name)) << name;
  }
}

}  // namespace
}  // namespace tarnwick::layers
