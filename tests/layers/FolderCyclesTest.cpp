/*
 * Applies the folder circle search to the real views layer and to small trees written under the
 * test output folder. Each fixture test clears its root, writes files holding only include lines,
 * and then calls folderCycle on that root.
 */
#include "FolderCycles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace tarnwick::layers {
namespace {

TEST(FolderCyclesTest, TheViewsFoldersUseEachOtherInOneDirection) {
  EXPECT_EQ(folderCycle(TARNWICK_SOURCE_DIR, "views"), std::vector<std::string>{});
}

class FolderCyclesFixtureTest : public ::testing::Test {
 protected:
  void write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }

  // The running test's name is part of the path, so the fixture's tests do not share a tree.
  const fs::path root = fs::path(TARNWICK_TEST_OUTPUT_DIR) / "folder-cycles" /
                        ::testing::UnitTest::GetInstance()->current_test_info()->name();
};

TEST_F(FolderCyclesFixtureTest, ACircleBetweenTwoFoldersIsNamed) {
  // Files left by an earlier run would add includes to the graph, so the tree is emptied before
  // the first write.
  fs::remove_all(root);
  write("src/views/pages/Page.cpp", "#include \"views/editors/Picker.h\"\n");
  write("src/views/editors/Picker.cpp", "#include \"views/settings/Window.h\"\n");
  write("src/views/settings/Window.cpp", "#include \"views/pages/Page.h\"\n");
  write("src/views/kit/Button.cpp", "#include \"views/kit/Text.h\"\n");
  const auto cycle = folderCycle(root, "views");
  // Three folders and the repeated first one make four. The walk starts at editors, the first in
  // sorted order, and gives editors, settings, pages, editors; kit includes only itself and plays
  // no part.
  ASSERT_EQ(cycle.size(), 4u);
  EXPECT_EQ(cycle.front(), cycle.back());
}

TEST_F(FolderCyclesFixtureTest, OneDirectionAndIncludesWithinAFolderAreNoCircle) {
  fs::remove_all(root);
  write("src/views/pages/Page.cpp",
        "#include \"views/pages/Other.h\"\n#include \"views/kit/A.h\"\n");
  write("src/views/kit/A.cpp", "#include \"views/kit/A.h\"\n");
  // A file directly in the layer belongs to no folder, so this include adds nothing to the graph;
  // only pages to kit remains.
  write("src/views/Top.cpp", "#include \"views/pages/Page.h\"\n");
  EXPECT_TRUE(folderCycle(root, "views").empty());
}

}  // namespace
}  // namespace tarnwick::layers
