/*
 * Runs a ClipboardHistory against a simulated desktop and checks its list, error, notice, the
 * pasteboard and the files on disk after each step. Time moves only when a test advances the
 * scheduler, so the order is fixed: configure the history, put a copy on the pasteboard, let a 0.5
 * s poll pass, settle the queued work, then look. Changes to the history are queued too, so an
 * expectation placed before settling would see the old list. The fixture shares one world and one
 * history per test, and a test replaces the history to act out a restart over the same file.
 */
#include "services/clipboard/ClipboardHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "services/clipboard/Sqlite.h"
#include "support/Bytes.h"
#include "support/ClipboardWorld.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test_support::bytes;
using test_support::ClipboardWorld;
using test_support::fileBytes;
using test_support::titles;

// What a restore reported: nothing yet, success (an empty text) or the failure's message.
struct RestoreReport {
  // The failure is empty both before any report and after a success, so this count is what tells
  // them apart: 0 means the completion never ran, 1 that it ran exactly once.
  int calls = 0;
  std::optional<std::string> failure;
};

class ClipboardHistoryTest : public ::testing::Test {
 protected:
  // Nothing is settled here, so work the new history queues at its start waits for the test's
  // first settle.
  void SetUp() override { history = world.makeHistory(); }

  // Runs what is due without reaching the next poll: a test that stops 1 ms short of a tick can
  // settle and still find nothing captured.
  void settle() { world.scheduler.runUntilIdle(); }
  // A tick of the 0.5 s poll.
  void tick() {
    // The advance makes the poll due, and the settle then finishes the reading and saving that it
    // queues. Both are needed before the list can be checked.
    world.scheduler.advance(milliseconds(500));
    settle();
  }
  // Turns capture on, not paused. Copies made before this call are not taken, so tests call it
  // before the copies they expect to see.
  void capture(std::int64_t limit = 100) {
    history->configure(ClipboardWorld::capturing(limit), false);
    settle();
  }
  // Finds an entry by its exact title. The result refers to the history's own list, so a test that
  // needs an entry after deleting it takes a copy first.
  const ClipboardEntry& entry(std::string_view title) {
    for (const auto& e : history->entries()) {
      if (e.title == title) return e;
    }
    // ADD_FAILURE marks the test as failed but lets it run on, so a reference must still be
    // returned. The static entry outlives the call, which a local one would not.
    ADD_FAILURE() << "no entry " << title;
    static const ClipboardEntry none;
    return none;
  }
  // The completion writes into the caller's report by reference, so the report must outlive the
  // queued work. Settling before the return ensures that for the usual case. With stillSelected
  // false, the history is told that the choice no longer holds.
  void restore(const ClipboardEntry& chosen, bool plain, RestoreReport& report,
               bool stillSelected = true) {
    history->restore(
        chosen, plain, [stillSelected] { return stillSelected; },
        [&report](std::optional<std::string> failure) {
          ++report.calls;
          report.failure = failure;
        });
    settle();
  }
  // Reads the first item only. Missing text and empty text both give an empty string, so this
  // cannot show that nothing is there.
  std::string pasteboardText() {
    const auto data = world.desktop.pasteboard().data(0, PasteboardType::string);
    return data ? std::string(data->begin(), data->end()) : std::string();
  }
  // A second connection to the file, as another process might hold.
  void executeElsewhere(const std::string& sql) {
    // The connection is closed on return, so it holds no lock when the history works next. The
    // timeout makes SQLite wait up to 2000 ms for a busy file instead of failing at once.
    SqliteConnection connection(world.databaseFile().string());
    connection.setBusyTimeout(2000);
    connection.execute(sql);
  }

  // Declared before the history because members are destroyed in reverse order: the history must
  // go while the desktop and scheduler it uses still exist.
  ClipboardWorld world;
  std::unique_ptr<ClipboardHistory> history;
};

TEST_F(ClipboardHistoryTest, CaptureTakesOnlyLaterCopiesAtTheNextTick) {
  world.desktop.pasteboard().copyText("already there");
  capture();
  EXPECT_TRUE(history->monitoring());
  tick();
  EXPECT_TRUE(history->entries().empty()) << "what was there when capture started";

  // The previous tick ended on a poll, so the next is 500 ms away. 200 + 299 = 499 ms must capture
  // nothing, and one more millisecond must capture the copy.
  world.scheduler.advance(milliseconds(200));
  world.desktop.pasteboard().copyText("new copy");
  world.scheduler.advance(milliseconds(299));
  settle();
  EXPECT_TRUE(history->entries().empty());
  world.scheduler.advance(milliseconds(1));
  settle();
  EXPECT_EQ(titles(*history), std::vector<std::string>{"new copy"});
  EXPECT_EQ(history->entries()[0].source, "com.example.Notes");
  EXPECT_EQ(history->entries()[0].appName, "Notes");
  EXPECT_FALSE(history->error());
  EXPECT_TRUE(fs::exists(world.databaseFile()));
}

TEST_F(ClipboardHistoryTest, CopiesAreAttributedToTheApplicationTheyWereMadeIn) {
  capture();
  // Copied in Notes, then Mail comes to the front before the next tick.
  world.desktop.pasteboard().copyText("from notes");
  // Mail is in front when the poll reads the copy, so an attribution made at reading time would
  // give Mail instead of Notes.
  world.desktop.setFrontApplication(ClipboardWorld::mail);
  settle();
  tick();
  ASSERT_EQ(titles(*history), std::vector<std::string>{"from notes"});
  EXPECT_EQ(history->entries()[0].source, "com.example.Notes");

  // A copy that names its application keeps that name.
  world.desktop.pasteboard().copy(
      {.items = {PasteboardItem{{{"public.utf8-plain-text", bytes("named")}}}},
       .by = ClipboardWorld::notes,
       .namesItself = true});
  tick();
  // Mail is still in front here, so Notes can only come from the name the copy itself carries.
  EXPECT_EQ(entry("named").source, "com.example.Notes");
}

TEST_F(ClipboardHistoryTest, CopiesMadeInAnExcludedApplicationAreNeverSaved) {
  capture();
  // Made in Vault, which is in front; then Notes comes to the front before the tick.
  world.desktop.setFrontApplication(ClipboardWorld::vault);
  settle();
  world.desktop.pasteboard().copyText("password");
  world.desktop.setFrontApplication(ClipboardWorld::notes);
  settle();
  tick();
  // Made in Notes just before Vault comes to the front.
  world.desktop.pasteboard().copyText("just before vault");
  // This copy was made in Notes, yet it must be dropped as well: Vault came to the front before
  // the tick that would have read it.
  world.desktop.setFrontApplication(ClipboardWorld::vault);
  settle();
  tick();
  // A copy that names Vault as its source, whoever is in front.
  world.desktop.setFrontApplication(ClipboardWorld::mail);
  settle();
  world.desktop.pasteboard().copy(
      {.items = {PasteboardItem{{{"public.utf8-plain-text", bytes("marked")}}}},
       .by = ClipboardWorld::vault,
       .namesItself = true});
  tick();
  // One check covers all three copies, since a wrongly saved one would still be listed.
  EXPECT_TRUE(history->entries().empty());

  // Shows that capture was running all along, so the empty list above comes from the exclusions
  // and not from a stopped poll.
  world.copy("ordinary");
  EXPECT_EQ(titles(*history), std::vector<std::string>{"ordinary"});
}

TEST_F(ClipboardHistoryTest, PausingStopsCaptureAndClearsTheDeniedStateResumingSkipsWhatIsThere) {
  capture();
  world.desktop.pasteboard().setAccessBehavior(PasteboardAccessBehavior::alwaysDeny);
  world.copy("denied");
  EXPECT_TRUE(history->pasteboardDenied());
  EXPECT_TRUE(history->entries().empty());

  history->configure(ClipboardWorld::capturing(), true);
  EXPECT_FALSE(history->monitoring());
  EXPECT_FALSE(history->pasteboardDenied());
  // Access is given back before the next copy, so only the pause can explain why that copy is not
  // taken.
  world.desktop.pasteboard().setAccessBehavior(PasteboardAccessBehavior::systemDefault);
  world.copy("while paused");
  EXPECT_TRUE(history->entries().empty());

  history->configure(ClipboardWorld::capturing(), false);
  tick();
  EXPECT_TRUE(history->entries().empty()) << "the copy made while paused is not taken on resuming";
  world.copy("after resuming");
  EXPECT_EQ(titles(*history), std::vector<std::string>{"after resuming"});
}

TEST_F(ClipboardHistoryTest, ReturningAccessIsSeenAtTheNextTickAndOnlyLaterCopiesAreTaken) {
  capture();
  world.desktop.pasteboard().setAccessBehavior(PasteboardAccessBehavior::alwaysDeny);
  world.copy("denied");
  world.desktop.pasteboard().setAccessBehavior(PasteboardAccessBehavior::alwaysAllow);
  // The denied copy is still on the pasteboard when access returns. This tick clears the denied
  // state but must not take that copy late.
  tick();
  EXPECT_FALSE(history->pasteboardDenied());
  EXPECT_TRUE(history->entries().empty());
  world.copy("allowed");
  EXPECT_EQ(titles(*history), std::vector<std::string>{"allowed"});
}

TEST_F(ClipboardHistoryTest, ANewLimitTrimsAnExistingHistoryAndCreatesNoFile) {
  ClipboardOptions off;
  off.limit = 5;
  history->configure(off, false);
  settle();
  EXPECT_FALSE(fs::exists(world.databaseFile())) << "capture off and no file: nothing is made";

  capture();
  for (const char* text : {"one", "two", "three"}) world.copy(text);
  // The list is newest first, so a limit of 2 over three, two, one drops one. The limit of 1 below
  // then leaves three.
  history->configure(ClipboardWorld::capturing(2), false);
  settle();
  EXPECT_EQ(titles(*history), (std::vector<std::string>{"three", "two"}));

  off.limit = 1;
  history->configure(off, false);
  settle();
  EXPECT_EQ(titles(*history), std::vector<std::string>{"three"})
      << "with the file there, capture off trims too";
}

// The copy's data takes 0.2 s to read, so the read started by the tick at 0.5 s is still in
// flight when the main thread acts at 0.6 s.
TEST_F(ClipboardHistoryTest, ARestartDropsTheReadInFlightAndDoesNotTakeTheCopyAgain) {
  capture();
  world.desktop.pasteboard().setReadDelay(0.2);
  world.desktop.pasteboard().copyText("in flight");
  ClipboardOptions others = ClipboardWorld::capturing();
  // The copy was made in Notes, so excluding Mail would not filter it out. It is missing because
  // the change of options dropped the read and the copy is not read again.
  others.excludedApps.push_back("com.example.Mail");
  world.scheduler.main().postAfter(milliseconds(600), [&] { history->configure(others, false); });
  // The read would end at about 0.7 s, after the change at 0.6 s. Going on to 2 s lets further
  // polls pass with the same copy on the pasteboard, so taking it again would show.
  world.scheduler.advance(milliseconds(2000));
  settle();
  EXPECT_TRUE(history->entries().empty()) << "the read filtered with the old exclusions is dropped";

  world.desktop.pasteboard().setReadDelay(0);
  world.copy("later");
  EXPECT_EQ(titles(*history), std::vector<std::string>{"later"});
}

TEST_F(ClipboardHistoryTest, AClearDropsTheReadInFlightAndTheCopyStillOnThePasteboard) {
  capture();
  world.desktop.pasteboard().setReadDelay(0.2);
  world.desktop.pasteboard().copyText("in flight");
  // The clear falls between the start of the read at 0.5 s and its end at about 0.7 s. Without
  // dropping that read, the copy would be saved into the history just emptied.
  world.scheduler.main().postAfter(milliseconds(600), [&] { history->clear(true); });
  world.scheduler.advance(milliseconds(2000));
  settle();
  EXPECT_TRUE(history->entries().empty());

  world.desktop.pasteboard().setReadDelay(0);
  world.copy("later");
  EXPECT_EQ(titles(*history), std::vector<std::string>{"later"});
}

TEST_F(ClipboardHistoryTest, PinsDeletesAndClearsKeepingPinnedEntriesWhenAsked) {
  capture();
  for (const char* text : {"a", "b", "c"}) world.copy(text);
  history->pin(entry("a"));
  settle();
  // Pinned entries come first and the others follow newest first, so a moves from last place to
  // the top, ahead of c and b.
  EXPECT_EQ(titles(*history), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_TRUE(entry("a").pinned);
  history->remove(entry("c"));
  settle();
  EXPECT_EQ(titles(*history), (std::vector<std::string>{"a", "b"}));
  history->clear(false);
  settle();
  EXPECT_EQ(titles(*history), std::vector<std::string>{"a"});
  history->clear(true);
  settle();
  EXPECT_TRUE(history->entries().empty());
}

TEST_F(ClipboardHistoryTest, RestoringPutsTheEntryBackOnTopWithoutCapturingIt) {
  capture();
  world.copy("older");
  world.copy("newer");
  RestoreReport report;
  restore(entry("older"), false, report);
  EXPECT_EQ(report.calls, 1);
  EXPECT_EQ(report.failure, std::nullopt);
  EXPECT_EQ(pasteboardText(), "older");
  EXPECT_EQ(titles(*history), (std::vector<std::string>{"older", "newer"}));
  // The restored text is now a new change on the pasteboard. The tick must recognise it as the
  // history's own write: same order, same id and no third entry.
  const auto id = entry("older").id;
  tick();
  EXPECT_EQ(titles(*history), (std::vector<std::string>{"older", "newer"}));
  EXPECT_EQ(entry("older").id, id);
  EXPECT_FALSE(history->error());
}

TEST_F(ClipboardHistoryTest, RestoreFailuresAreReportedToTheCallerOnly) {
  capture();
  world.desktop.pasteboard().copy(
      {.items = {PasteboardItem{{{"public.png", bytes("PNG image")}}}}});
  tick();
  world.copy("text");
  // These are copies, not references, because the later cases delete the text entry and still pass
  // it to restore.
  const ClipboardEntry image = entry("Image");
  const ClipboardEntry text = entry("text");

  struct Case {
    const char* name;
    ClipboardEntry entry;
    bool plain;
    bool deleteFirst;
    std::string_view message;
  };
  const Case cases[] = {
      {"an image as plain text", image, true, false, ClipboardHistory::noPlainTextMessage},
      {"a deleted entry", text, false, true, ClipboardHistory::copyFailedMessage},
      {"a deleted entry as plain text", text, true, true, ClipboardHistory::copyFailedMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The third case deletes an entry that the second already deleted. That must not count as a
    // failure, as the history's error is expected to stay empty.
    if (c.deleteFirst) {
      history->remove(c.entry);
      settle();
    }
    // Taken after the delete and just before the restore, so any write by the restore itself would
    // change the count.
    const auto change = world.desktop.pasteboard().changeCount();
    RestoreReport report;
    restore(c.entry, c.plain, report);
    EXPECT_EQ(report.calls, 1);
    EXPECT_EQ(report.failure, std::string(c.message));
    EXPECT_EQ(world.desktop.pasteboard().changeCount(), change) << "nothing written";
    EXPECT_EQ(history->error(), std::nullopt) << "not the history's own error";
  }
}

TEST_F(ClipboardHistoryTest, ARefusedRestoreLeavesWhatWasOnThePasteboard) {
  capture();
  world.copy("saved");
  world.desktop.pasteboard().copy(
      {.items = {PasteboardItem{{{"public.utf8-plain-text", bytes("hunter2")}}}},
       .boardTypes = {"org.nspasteboard.ConcealedType"}});
  tick();
  // Items, types and change count are all compared after each refusal. A restore that cleared the
  // pasteboard before its write was refused would lose the text or its concealed mark.
  const auto items = world.desktop.pasteboard().items();
  const auto types = world.desktop.pasteboard().types();
  const auto change = world.desktop.pasteboard().changeCount();
  world.desktop.pasteboard().setRefusesWrites(true);
  for (const bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "plain" : "whole");
    RestoreReport report;
    restore(entry("saved"), plain, report);
    EXPECT_EQ(report.failure, std::string(ClipboardHistory::copyFailedMessage));
    EXPECT_EQ(world.desktop.pasteboard().items(), items);
    EXPECT_EQ(world.desktop.pasteboard().types(), types) << "still concealed";
    EXPECT_EQ(world.desktop.pasteboard().changeCount(), change);
  }
  tick();
  EXPECT_EQ(titles(*history), std::vector<std::string>{"saved"}) << "nothing captured";
}

TEST_F(ClipboardHistoryTest, ARestoreNoLongerWantedWritesNothingAndNeverCompletes) {
  capture();
  world.copy("chosen");
  world.copy("top");
  const auto change = world.desktop.pasteboard().changeCount();
  RestoreReport report;
  // The answer is no by the time the history asks, so there is no completion at all, not even a
  // failure, and the chosen entry does not move to the top.
  restore(entry("chosen"), false, report, false);
  EXPECT_EQ(report.calls, 0);
  EXPECT_EQ(world.desktop.pasteboard().changeCount(), change);
  EXPECT_EQ(titles(*history), (std::vector<std::string>{"top", "chosen"}));
}

TEST_F(ClipboardHistoryTest, AFailingDatabaseKeepsTheListAndTheNextGoodOperationClearsTheMessage) {
  capture();
  world.copy("first");
  world.copy("second");
  // A trigger is stored in the database file, so one made through this second connection also
  // aborts deletes made by the history. The file stays readable and only the delete fails.
  executeElsewhere(
      "CREATE TRIGGER keep BEFORE DELETE ON clips BEGIN SELECT RAISE(ABORT, 'kept'); END");
  history->remove(entry("first"));
  settle();
  EXPECT_EQ(history->error(), std::string(ClipboardHistory::updateFailedMessage));
  EXPECT_EQ(titles(*history), (std::vector<std::string>{"second", "first"}));

  executeElsewhere("DROP TRIGGER keep");
  history->remove(entry("first"));
  settle();
  EXPECT_EQ(history->error(), std::nullopt);
  EXPECT_EQ(titles(*history), std::vector<std::string>{"second"});
}

// The files in the history's folder other than the history itself.
std::vector<fs::path> keptFiles(const fs::path& file) {
  std::vector<fs::path> kept;
  for (const auto& found : fs::directory_iterator(file.parent_path())) {
    if (found.path() != file) kept.push_back(found.path());
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

TEST_F(ClipboardHistoryTest, AnUnreadableDatabaseIsKeptAsideAndANewOneStartsWithOneNotice) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool journal;  // a journal lies beside it (SQLite itself settles those of its own files)
  };
  const Case cases[] = {
      {"junk bytes",
       [](const fs::path& file) {
         std::ofstream out(file, std::ios::binary);
         for (int i = 0; i < 256; ++i) out << "the user's own file, ";
       },
       true},
      {"a damaged database",
       [](const fs::path& file) {
         // The length is given because the 16-byte SQLite header ends in a zero byte, which
         // writing it as a C string would leave out. The file thus starts like a real database and
         // is damaged after that.
         std::ofstream out(file, std::ios::binary);
         out.write("SQLite format 3\0", 16);
         for (int i = 0; i < 512; ++i) out << "damaged ";
       },
       false},
      {"a table of another shape",
       [](const fs::path& file) {
         // A sound database that SQLite opens without complaint. Only its columns differ from what
         // the history needs, and it must be set aside like the damaged ones.
         SqliteConnection(file.string()).execute("CREATE TABLE clips (name TEXT)");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old history goes first, so it is not using the file while the folder is removed and made
    // again.
    history.reset();
    const fs::path file = world.databaseFile();
    fs::remove_all(file.parent_path());
    fs::create_directories(file.parent_path());
    c.make(file);
    if (c.journal)
      std::ofstream(fs::path(file.string() + "-journal"), std::ios::binary) << "its journal";
    // Read before the new history starts, as this is what the kept file must still match
    // afterwards.
    const Data before = fileBytes(file);

    history = world.makeHistory();
    settle();
    // Starting over counts as a success: the person is told through the notice, while the error
    // stays empty.
    EXPECT_EQ(history->error(), std::nullopt);
    ASSERT_TRUE(history->notice());
    const auto kept = keptFiles(file);
    ASSERT_EQ(kept.size(), c.journal ? 2u : 1u) << "the file and its journal, nothing else";
    EXPECT_EQ(fileBytes(kept[0]), before) << "kept byte for byte";
    if (c.journal) {
      EXPECT_EQ(fileBytes(kept[1]), bytes("its journal"));
    }
    EXPECT_NE(history->notice()->find(kept[0].filename().string()), std::string::npos)
        << *history->notice();

    capture();
    world.copy("saved");
    EXPECT_EQ(history->error(), std::nullopt);
    EXPECT_EQ(titles(*history), std::vector<std::string>{"saved"});
    EXPECT_TRUE(history->takeNotice());
    EXPECT_FALSE(history->takeNotice()) << "said once in the picker";
    EXPECT_TRUE(history->notice()) << "and still read whole on the settings page";
    history.reset();
    history = world.makeHistory();
    settle();
    EXPECT_FALSE(history->notice()) << "the new file reads";
    EXPECT_EQ(titles(*history), std::vector<std::string>{"saved"});
  }
}

TEST_F(ClipboardHistoryTest, AHistoryThatCannotBeOpenedIsLeftWhereItIsAndFailsVisibly) {
  history.reset();
  // A folder cannot be opened as a database, but that says nothing about damage. Unlike the
  // unreadable files above, it must not be moved or replaced, and saving fails with an error
  // instead.
  fs::create_directories(world.databaseFile());  // a folder where the file should be
  history = world.makeHistory();
  settle();
  capture();
  world.copy("not saved");
  EXPECT_EQ(history->error(), std::string(ClipboardHistory::updateFailedMessage));
  EXPECT_FALSE(history->notice());
  EXPECT_TRUE(fs::is_directory(world.databaseFile()));
  EXPECT_TRUE(keptFiles(world.databaseFile()).empty());
}

TEST_F(ClipboardHistoryTest, AnExistingHistoryIsListedAtStartAndWorkEndsWithTheHistory) {
  capture();
  world.copy("kept");
  history.reset();
  history = world.makeHistory();
  // Making the history does not wait for the file: the list is empty until the queued listing has
  // run.
  EXPECT_TRUE(history->entries().empty());
  settle();
  EXPECT_EQ(titles(*history), std::vector<std::string>{"kept"});
  EXPECT_FALSE(history->monitoring()) << "capture starts with the settings";

  // Work still queued when the history goes does nothing.
  capture();
  world.desktop.pasteboard().copyText("pending");
  world.scheduler.advance(milliseconds(500));
  // No settle follows, so the history is destroyed with this pin still queued. The settle after
  // the reset would then run any work that wrongly reaches for the destroyed history.
  history->pin(entry("kept"));
  history.reset();
  settle();
  // Nothing may remain, including the repeating poll, which would otherwise keep the scheduler
  // busy after the history is gone.
  EXPECT_EQ(world.scheduler.pendingCount(), 0u);
}

TEST_F(ClipboardHistoryTest, WithoutAnApplicationSupportFolderOperationsFailVisibly) {
  history.reset();
  // Set before the history is made, so that it starts with no place for its file. Capture can
  // still be turned on, and the failure shows at the first copy.
  world.desktop.files().setApplicationSupportDirectory(std::nullopt);
  history = world.makeHistory();
  EXPECT_EQ(history->file(), std::nullopt);
  capture();
  world.copy("nowhere to keep it");
  EXPECT_EQ(history->error(), std::string(ClipboardHistory::updateFailedMessage));
}

}  // namespace
}  // namespace tarnwick
