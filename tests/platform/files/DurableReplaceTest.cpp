#include "platform/files/DurableReplace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/KeptAside.h"
#include "support/TemporaryFolder.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick::files {
namespace {

namespace fs = std::filesystem;

std::string textOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void putText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// What someone else does while the replacement is held before its `nth` rename.
struct Meanwhile {
  int nth;
  std::function<void()> act;
};

// Replaces `file` with `bytes` over the version `expected`, each step of `steps` done while the
// replacement waits before its rename of that number (the swap, then the swap back). A step the
// replacement never reaches is not done.
Replacement replaceWhile(const fs::path& file, const std::string& bytes,
                         const std::optional<FileStamp>& expected,
                         const std::vector<Meanwhile>& steps) {
  const test_support::TemporaryFolder gates{"replace-gates"};
  std::string rules;
  for (const Meanwhile& step : steps) {
    rules += "rename:.tmp-:" + std::to_string(step.nth) +
             ":await=" + (gates.path() / std::to_string(step.nth)).string() + ";";
  }
  const test_support::FaultRules faults(rules);
  std::atomic<bool> over{false};
  std::thread other([&] {
    for (std::size_t index = 0; index < steps.size(); ++index) {
      const auto reached = [&] {
        return faults.matched(static_cast<int>(index)) >=
               static_cast<unsigned long>(steps[index].nth);
      };
      while (!reached() && !over.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!reached()) return;
      steps[index].act();
      putText(gates.path() / std::to_string(steps[index].nth), "");
    }
  });
  Replacement result = replaceIfUnchanged(file, bytes, expected, "unreadable");
  over = true;
  other.join();
  return result;
}

// A replacement over the version the caller read never writes over a file someone made or
// changed in the meantime, however late: it is left with its name (or, put in place while the
// replacement was being undone, kept aside), and the caller hears ESTALE and may write again.
TEST(DurableReplaceTest, AFileChangedWhileItIsReplacedIsNeverWrittenOver) {
  const test_support::TemporaryFolder folder{"durable-replace"};
  const fs::path file = folder.path() / "settings.ini";
  const fs::path byRename = folder.path() / "theirs";
  struct Case {
    const char* name;
    bool fileBefore;
    std::vector<Meanwhile> steps;
    std::string left;       // what the name holds after
    std::string keptAside;  // what was kept aside, if anything
  };
  const auto append = [&] { std::ofstream(file, std::ios::app) << "edit\n"; };
  const auto renameOver = [&] {
    putText(byRename, "theirs\n");
    fs::rename(byRename, file);
  };
  const Case cases[] = {
      {"a file made where there was none",
       false,
       {{1, [&] { putText(file, "mine\n"); }}},
       "mine\n",
       ""},
      {"an edit in place just before the swap", true, {{1, append}}, "old\nedit\n", ""},
      {"a file renamed over it just before the swap", true, {{1, renameOver}}, "theirs\n", ""},
      {"an edit swapped back, and a file put in place meanwhile",
       true,
       {{1, append}, {2, renameOver}},
       "old\nedit\n",
       "theirs\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove(entry.path());
    if (test.fileBefore) putText(file, "old\n");
    const std::optional<FileStamp> expected = currentStamp(file);

    const Replacement replaced = replaceWhile(file, "new\n", expected, test.steps);
    EXPECT_FALSE(replaced.replaced);
    EXPECT_EQ(replaced.error, ESTALE);
    EXPECT_EQ(textOf(file), test.left);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      names.push_back(entry.path().filename().string());
    }
    if (test.keptAside.empty()) {
      EXPECT_FALSE(replaced.keptAside);
      EXPECT_EQ(names, std::vector<std::string>{"settings.ini"}) << "no temporary file left";
    } else {
      ASSERT_TRUE(replaced.keptAside);
      EXPECT_EQ(textOf(*replaced.keptAside), test.keptAside);
      EXPECT_EQ(names.size(), 2u);
    }

    // Read again, it is replaced.
    EXPECT_TRUE(replaceIfUnchanged(file, "new\n", currentStamp(file), "unreadable").replaced);
    EXPECT_EQ(textOf(file), "new\n");
  }
}

}  // namespace
}  // namespace tarnwick::files
