#include "platform/files/FreeNames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <string>

#include "support/Bytes.h"
#include "support/TemporaryFolder.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick::files {
namespace {

namespace fs = std::filesystem;

using test_support::bytes;
using test_support::fileBytes;

void write(const fs::path& path, std::string_view text) {
  test_support::writeFileBytes(path, bytes(text));
}

class FreeNamesTest : public ::testing::Test {
 protected:
  fs::path at(const std::string& name) const { return folder.path() / name; }

  test_support::TemporaryFolder folder{"free-names"};
};

// The two forms the program numbers its files in, with the names each must give.
struct NameForm {
  const char* name;
  const char* base;
  const char* separator;
  const char* extension;
  std::array<const char*, 5> expected;
};

void PrintTo(const NameForm& form, std::ostream* out) { *out << form.name; }

class FreeNamesFormTest : public FreeNamesTest, public ::testing::WithParamInterface<NameForm> {
 protected:
  NameSequence names() const {
    return [this](int n) {
      const NameForm& form = GetParam();
      return at(numberedName(form.base, form.separator, n) + form.extension);
    };
  }
  fs::path expected(int n) const { return at(GetParam().expected[n - 1]); }
};

// Names that others hold, before and between free ones, are passed over and keep their bytes.
TEST_P(FreeNamesFormTest, TheFirstFreeNameIsTakenWhereverTakenOnesStand) {
  write(expected(1), "someone's first");
  write(expected(3), "someone's third");
  write(at("moving"), "moved first");
  write(at("moving later"), "moved later");

  EXPECT_EQ(moveToFirstFree(at("moving"), names()), expected(2));
  EXPECT_EQ(createFirstFree(names(), 0600), expected(4));
  EXPECT_EQ(moveToFirstFree(at("moving later"), names()), expected(5));

  EXPECT_EQ(fileBytes(expected(1)), bytes("someone's first"));
  EXPECT_EQ(fileBytes(expected(2)), bytes("moved first"));
  EXPECT_EQ(fileBytes(expected(3)), bytes("someone's third"));
  EXPECT_EQ(fileBytes(expected(4)), bytes(""));
  EXPECT_EQ(fileBytes(expected(5)), bytes("moved later"));
  EXPECT_FALSE(fs::exists(at("moving")));
}

const NameForm kForms[] = {
    {"KeptSettingsFile",
     "app.ini.unreadable",
     ".",
     "",
     {"app.ini.unreadable", "app.ini.unreadable.2", "app.ini.unreadable.3", "app.ini.unreadable.4",
      "app.ini.unreadable.5"}},
    {"ClipboardFileBeside",
     "history (recovering)",
     " ",
     ".sqlite",
     {"history (recovering).sqlite", "history (recovering) 2.sqlite",
      "history (recovering) 3.sqlite", "history (recovering) 4.sqlite",
      "history (recovering) 5.sqlite"}},
};

INSTANTIATE_TEST_SUITE_P(Forms, FreeNamesFormTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<NameForm>& info) {
                           return std::string(info.param.name);
                         });

// Another program makes the name between the look at it and the move or the creation: its file
// stays, and the next name is taken.
TEST_F(FreeNamesTest, ANameTakenMeanwhileIsNeverReplaced) {
  const NameSequence names = [this](int n) { return at(numberedName("kept", ".", n)); };
  const NameCheck takenMeanwhile = [](const fs::path& name) {
    if (name.filename() == "kept") write(name, "theirs");
    return true;
  };
  write(at("moving"), "ours");
  EXPECT_EQ(moveToFirstFree(at("moving"), names, takenMeanwhile), at("kept.2"));
  EXPECT_EQ(fileBytes(at("kept")), bytes("theirs"));
  EXPECT_EQ(fileBytes(at("kept.2")), bytes("ours"));

  fs::remove(at("kept"));
  fs::remove(at("kept.2"));
  EXPECT_EQ(createFirstFree(names, 0600, takenMeanwhile), at("kept.2"));
  EXPECT_EQ(fileBytes(at("kept")), bytes("theirs"));
}

// Where the file system has no rename that refuses a taken name, a hard link stands in: it never
// replaces a name either, and a move that cannot remove the old name leaves one name, the old.
TEST_F(FreeNamesTest, WithoutTheRenameThatRefusesATakenNameALinkMovesAsSafely) {
  struct Case {
    const char* name;
    const char* to;
    const char* moreRules;
    int error;  // 0: moved
  };
  for (const Case& move : {Case{"to a taken name", "taken", "", EEXIST},
                           Case{"the old name stays", "free", ";unlink:moving:1:EIO", EIO},
                           Case{"to a free name", "free", "", 0}}) {
    SCOPED_TRACE(move.name);
    write(at("moving"), "ours");
    write(at("taken"), "theirs");
    fs::remove(at("free"));
    const test_support::FaultRules noSuchRename("rename:" + folder.path().string() + ":*:EINVAL" +
                                                move.moreRules);
    errno = 0;
    EXPECT_EQ(moveWithoutReplacing(at("moving"), at(move.to)), move.error == 0);
    if (move.error != 0) {
      EXPECT_EQ(errno, move.error);
    }
    EXPECT_EQ(fileBytes(move.error == 0 ? at(move.to) : at("moving")), bytes("ours"));
    EXPECT_EQ(fs::exists(at("moving")), move.error != 0);
    EXPECT_EQ(fs::exists(at("free")), move.error == 0) << "one file, one name";
    EXPECT_EQ(fileBytes(at("taken")), bytes("theirs"));
  }
}

// The user's mask takes no bits from a new file; one whose bits cannot be set is not left.
TEST_F(FreeNamesTest, ANewFileHasExactlyItsModeOrIsNotLeftAtAll) {
  const NameSequence names = [this](int n) { return at(numberedName("made", " ", n)); };
  const mode_t mask = ::umask(0077);
  const auto made = createFirstFree(names, 0640);
  ::umask(mask);
  ASSERT_EQ(made, at("made"));
  struct stat info {};
  ASSERT_EQ(::stat(made->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  test_support::FaultRules refused("fchmod:made 2:1:EIO");
  errno = 0;
  EXPECT_EQ(createFirstFree(names, 0640), std::nullopt);
  EXPECT_EQ(errno, EIO);
  EXPECT_FALSE(fs::exists(at("made 2")));
}

// A failure ends the search at once, and a search that finds every name taken ends too.
TEST_F(FreeNamesTest, TheSearchEndsAtAFailureAndAfterTheMostNames) {
  const NameSequence names = [this](int n) { return at(numberedName("x", ".", n)); };
  int tried = 0;
  EXPECT_EQ(claimFirstFree(names,
                           [&](const fs::path&) {
                             errno = ++tried < 3 ? EEXIST : EACCES;
                             return claimed(false);
                           }),
            std::nullopt);
  EXPECT_EQ(tried, 3);
  EXPECT_EQ(errno, EACCES);

  tried = 0;
  EXPECT_EQ(claimFirstFree(names,
                           [&](const fs::path&) {
                             ++tried;
                             return Claim::taken;
                           }),
            std::nullopt);
  EXPECT_EQ(tried, kMostNumbered);
  EXPECT_EQ(errno, EEXIST);
}

}  // namespace
}  // namespace tarnwick::files
