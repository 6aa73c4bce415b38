// The real program's file calls recorded as it runs, and the program started again on every
// state a power loss at any point of that run could leave (support/faults/PowerLoss.h has the
// model): what the program saved is there once its flushes made it durable, each file is whole,
// the old one or a new one, and nothing the user saved is lost. Over the settings file, the
// pointer's journal (written to the disk before each change of a mouse), the lock beside the
// settings, and the clipboard history's start-over (its damaged file set aside, a new one
// rebuilt beside it).

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/DamagedClipboardHistory.h"
#include "support/ProgramProcess.h"
#include "support/Sanitized.h"
#include "support/SettingsRecord.h"
#include "support/faults/PowerLoss.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test_support::DiskModel;
using test_support::DiskState;
using test_support::FolderWatch;
using test_support::ProgramHome;
using test_support::ProgramProcess;
using test_support::RecordedCall;

// Only ends a broken test: a sanitized program starts and reads slowly.
constexpr std::chrono::milliseconds kRunLimit(test_support::kProcessLimitMs);
std::string describe(const RecordedCall& call, const fs::path& home) {
  const auto shown = [&](const std::string& path) {
    return fs::path(path).lexically_relative(home).string();
  };
  std::string text = call.kind;
  if (!call.path.empty()) text += " " + shown(call.path);
  if (!call.otherPath.empty()) text += " -> " + shown(call.otherPath);
  if (call.kind == "write") text += " (" + std::to_string(call.bytes.size()) + " bytes)";
  return text;
}

// Where a loss happens: after `point` of the calls, the last of them described.
std::string whereIn(const std::vector<RecordedCall>& calls, std::size_t point, const fs::path& home) {
  return "a power loss after " + std::to_string(point) + " of " + std::to_string(calls.size()) +
         " calls" + (point > 0 ? " (the last: " + describe(calls[point - 1], home) + ")" : "");
}

// A run of the program recorded, and walked: `atEachState(point, state)` hears each state a
// loss could leave at each point tried (cutPoints); the distinct states are kept, with where
// each was first seen.
class RecordedRun {
 public:
  struct Distinct {
    DiskState state;
    std::string where;
  };

  // The model of the home is made before the run, with everything in it on the disk.
  RecordedRun(const ProgramHome& home, const std::vector<fs::path>& folders,
              const std::function<void(ProgramProcess&)>& drive)
      : home_(home.path()), before_(home.path()) {
    const fs::path record = home.path() / "calls.record";
    {
      ProgramProcess run(home, test_support::recordingRules(folders, record));
      drive(run);
    }
    calls_ = test_support::readRecord(record);
    fs::remove(record);
  }

  const std::vector<RecordedCall>& calls() const { return calls_; }

  // `afterCall(index)` hears each call once the model has taken it.
  std::vector<Distinct> walk(
      const std::function<void(std::size_t point, const DiskState& state)>& atEachState,
      const std::function<void(std::size_t index, const DiskModel& model)>& afterCall = {}) {
    DiskModel model = before_;
    std::vector<Distinct> distinct;
    std::size_t applied = 0;
    for (const std::size_t point : test_support::cutPoints(calls_)) {
      for (; applied < point; ++applied) {
        model.apply(calls_[applied]);
        if (afterCall) afterCall(applied, model);
      }
      for (DiskState& state : model.statesAfterPowerLoss()) {
        atEachState(point, state);
        // The first loss found says what went wrong; those after it mostly repeat it.
        if (::testing::Test::HasFailure()) return distinct;
        const bool seen = std::any_of(distinct.begin(), distinct.end(),
                                      [&](const Distinct& d) { return d.state.sameAs(state); });
        if (!seen) {
          std::string where = whereIn(calls_, point, home_) + ", " + state.choice;
          distinct.push_back({std::move(state), std::move(where)});
        }
      }
    }
    return distinct;
  }

 private:
  fs::path home_;
  DiskModel before_;
  std::vector<RecordedCall> calls_;
};

// Each program start costs about half a CPU-second (over two under a sanitizer), and the states
// a run can leave number dozens: every state is checked as it stands, and the program is started
// on every `plainStride`th one (and the last) in the plain build, on the middle one and the last
// under a sanitizer.
template <typename Check>
std::size_t startOnSome(const std::vector<RecordedRun::Distinct>& states, std::size_t plainStride,
                        const Check& check) {
  const auto chosen = [&](std::size_t at) {
    if (at + 1 == states.size()) return true;
    return test_support::kSanitized ? at == states.size() / 2 : at % plainStride == 0;
  };
  std::size_t started = 0;
  for (std::size_t at = 0; at < states.size(); ++at) {
    if (!chosen(at)) continue;
    SCOPED_TRACE(states[at].where);
    ++started;
    check(states[at].state);
    if (::testing::Test::HasFailure()) break;
  }
  return started;
}

// --- The settings file, the pointer's journal and the lock ----------------------------------------

constexpr const char* kSettings = "config/app.tarnwick.mac.ini";

// A configuration the user made, which has the program change the mouse, and so write its
// journal first, as soon as it runs.
std::string mouseConfigurationLine() {
  return test_support::configurationLine(test_support::withLinearPointer());
}

// What the user wrote and saved: a note, a key of their own and the configuration.
std::vector<std::string> usersLines() {
  return {"; my own notes", "Mine.colour=string, teal", mouseConfigurationLine()};
}

std::string usersFile() {
  const std::vector<std::string> lines = usersLines();
  return lines[0] + "\n[General]\n" + lines[1] + "\n" + lines[2] + "\n";
}

bool hasLine(const std::string& text, const std::string& line) {
  return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

std::string missingLines(const std::string& text) {
  std::string missing;
  for (const std::string& line : usersLines()) {
    if (!hasLine(text, line)) missing += "\n  " + line.substr(0, 60);
  }
  return missing;
}

constexpr const char* kJournalKey = "Tarnwick.pointerOverrides=";

// The versions of the settings file: as the user left it, then each one the program renamed
// into place, with what makes each one due on the disk.
class SettingsVersions {
 public:
  SettingsVersions(std::uint64_t folder, std::string initial) : folder_(folder) {
    versions_.push_back({std::move(initial), 0});
  }

  void noteCall(const RecordedCall& call, std::size_t index, const DiskModel& model) {
    const bool intoPlace = (call.kind == "rename" || call.kind == "exchange") &&
                           (call.otherPath.ends_with(kSettings) || call.path.ends_with(kSettings));
    if (!intoPlace) return;
    if (const auto bytes = model.currentBytes(kSettings)) {
      versions_.push_back({*bytes, index});
    }
  }

  // The newest version that must be on the disk after `point` of `calls`: once its rename was
  // followed by a flush of the folder (its bytes were to be flushed before the rename), once the
  // next version was renamed into place (the program writes the file one write at a time, so
  // this one had been reported saved: the pointer's journal, say, and the mouse changed after
  // it), or once the run was over (the program quit, with everything saved).
  std::size_t due(const std::vector<RecordedCall>& calls, std::size_t point) const {
    if (point == calls.size()) return versions_.size() - 1;
    std::size_t newest = 0;
    for (std::size_t v = 1; v < versions_.size(); ++v) {
      const Version& version = versions_[v];
      if (version.renamedAt >= point) break;
      if (v > newest && v + 1 < versions_.size() && versions_[v + 1].renamedAt < point) newest = v;
      for (std::size_t at = version.renamedAt + 1; at < point && newest < v; ++at) {
        if (calls[at].kind == "sync" && calls[at].inode == folder_) newest = v;
      }
    }
    return newest;
  }

  // The newest version with these bytes; none when the program never wrote them.
  std::optional<std::size_t> versionOf(const std::string& bytes) const {
    for (std::size_t v = versions_.size(); v-- > 0;) {
      if (versions_[v].bytes == bytes) return v;
    }
    return std::nullopt;
  }

  const std::string& bytes(std::size_t v) const { return versions_[v].bytes; }
  std::size_t count() const { return versions_.size(); }

 private:
  struct Version {
    std::string bytes;
    std::size_t renamedAt;  // the index of the call that put it in place
  };
  std::uint64_t folder_;
  std::vector<Version> versions_;
};

std::uint64_t inodeOf(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The program's keys a version holds, in short.
std::string keysOf(const std::string& bytes) {
  std::string keys;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    const std::string line = bytes.substr(at, end - at);
    if (line.starts_with("Tarnwick.") && !line.starts_with("Tarnwick.configuration.v1")) {
      keys += " " + line.substr(0, line.find('='));
      if (line.starts_with(kJournalKey)) keys += "(" + std::to_string(line.size()) + " bytes)";
    }
    at = end + 1;
  }
  return keys;
}

TEST(PowerLossTest, WhatTheProgramSavedAndWhatTheUserSavedOutliveALossAtAnyPoint) {
  ProgramHome home;
  test_support::writeBytes(home.settings(), usersFile());
  SettingsVersions versions(inodeOf(home.config()), usersFile());
  // Started, the program notes its first start and the boot session, writes the journal with the
  // mouse's speed and curve before changing them, settles it, and gives the mouse back at quit.
  FolderWatch settings(home.config());
  const auto journalWritten = [&](std::string_view name) {
    return name == home.settings().filename().string() &&
           test_support::fileBytes(home.settings()).find(kJournalKey) != std::string::npos;
  };
  RecordedRun run(home, {home.config(), home.data()}, [&](ProgramProcess& program) {
    ASSERT_TRUE(program.ready()) << program.errors();
    ASSERT_TRUE(journalWritten(home.settings().filename().string()) ||
                settings.waitFor(journalWritten, kRunLimit))
        << program.errors();
    ASSERT_TRUE(program.terminate()) << program.errors();
  });
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  std::size_t statesSeen = 0;
  const auto distinct = run.walk(
      [&](std::size_t point, const DiskState& state) {
        ++statesSeen;
        const std::string where = whereIn(run.calls(), point, home.path()) + ", " + state.choice;
        const std::optional<std::string> bytes = state.bytesOf(kSettings);
        ASSERT_TRUE(bytes) << where << ": the settings file is gone";
        const std::optional<std::size_t> version = versions.versionOf(*bytes);
        ASSERT_TRUE(version) << where << ": the settings file is neither the user's nor one the "
                             << "program wrote (" << bytes->size() << " bytes):\n"
                             << bytes->substr(0, 300);
        const std::size_t due = versions.due(run.calls(), point);
        EXPECT_GE(*version, due) << where << ": the settings file holds version " << *version
                                 << " (" << keysOf(versions.bytes(*version)) << " ) where version "
                                 << due << " (" << keysOf(versions.bytes(due))
                                 << " ) was saved";
      },
      [&](std::size_t index, const DiskModel& model) {
        versions.noteCall(run.calls()[index], index, model);
      });
  if (::testing::Test::HasFailure()) return;
  ASSERT_GE(versions.count(), 3u) << "the program saved less than it should have; the test proves "
                                     "little";
  bool journalSaved = false;
  for (std::size_t v = 0; v < versions.count(); ++v) {
    EXPECT_EQ(missingLines(versions.bytes(v)), "") << "version " << v << " dropped the user's lines";
    journalSaved = journalSaved || versions.bytes(v).find(kJournalKey) != std::string::npos;
  }
  EXPECT_TRUE(journalSaved) << "the mouse was never changed, so the journal was never written";

  const std::size_t started = startOnSome(distinct, 2, [](const DiskState& state) {
    ProgramHome again;
    state.writeTo(again.path());
    {
      ProgramProcess program(again);
      ASSERT_TRUE(program.ready()) << program.errors();
      ASSERT_TRUE(program.terminate()) << program.errors();
    }
    const std::string after = test_support::fileBytes(again.settings());
    EXPECT_EQ(missingLines(after), "") << "the user's settings after a start on the state";
    EXPECT_TRUE(again.keptCopies().empty()) << "a whole file is never set aside";
  });
  std::cout << "power loss, settings: " << run.calls().size() << " calls, " << statesSeen
            << " states at " << test_support::cutPoints(run.calls()).size() << " points, "
            << distinct.size() << " distinct, the program started on " << started << "\n";
}

// --- The clipboard history's start-over ----------------------------------------------------------

fs::path historyOf(const ProgramHome& home) {
  return home.data() / "app.tarnwick.mac" / "Clipboard" / "history.sqlite";
}

constexpr const char* kHistory = "data/app.tarnwick.mac/Clipboard/history.sqlite";

std::vector<test_support::HistoryRow> rowsListed(const fs::path& file) {
  // Read and write: a journal beside it is rolled back first, as any reader would.
  SqliteConnection connection(file.string());
  SqliteStatement select(connection,
                         "SELECT id,title,pinned FROM clips ORDER BY pinned DESC, recency DESC");
  std::vector<test_support::HistoryRow> rows;
  while (select.step()) rows.push_back({select.integer(0), select.text(1), select.integer(2) != 0, 0});
  return rows;
}

TEST(PowerLossTest, ALossDuringTheClipboardHistorysStartOverLosesNoRow) {
  ProgramHome home;
  const fs::path file = historyOf(home);
  std::string damaged;
  std::vector<test_support::HistoryRow> expected;
  {
    const test_support::ReferenceHistory reference(file, 100);
    const auto leaves = test_support::pagesOf(file, "clips", "leaf");
    test_support::zeroPage(file, leaves[leaves.size() / 2]);
    damaged = test_support::fileBytes(file);
    expected = test_support::readableRows(file, reference.rows(), home.path() / "oracle.sqlite");
    for (auto& row : expected) row.recency = 0;
  }
  ASSERT_FALSE(expected.empty());

  // The start-over runs as the program starts: the history's rebuilt file takes its name.
  RecordedRun run(home, {home.data()}, [&](ProgramProcess& program) {
    FolderWatch watch(file.parent_path());
    ASSERT_TRUE(program.ready()) << program.errors();
    ASSERT_TRUE(watch.waitFor(std::string("history.sqlite"), kRunLimit)) << program.errors();
    ASSERT_TRUE(program.terminate()) << program.errors();
  });
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  std::size_t statesSeen = 0;
  const auto distinct = run.walk([&](std::size_t, const DiskState&) { ++statesSeen; });
  // As it stands, each state keeps the damaged file whole, under its name or as kept, and a
  // history in its place other than the damaged one holds every row.
  const test_support::TemporaryFolder side("power-loss-history");
  for (const auto& [state, where] : distinct) {
    SCOPED_TRACE(where);
    bool damagedKept = false;
    for (const auto& [path, bytes] : state.entries) {
      damagedKept = damagedKept || (bytes && *bytes == damaged &&
                                    (path == kHistory || test_support::namedAsKept(path, kHistory)));
    }
    EXPECT_TRUE(damagedKept) << "the damaged file, with the rows only it holds, is lost";
    const std::optional<std::string> history = state.bytesOf(kHistory);
    if (!history || *history == damaged) continue;
    const fs::path copy = side.path() / "history.sqlite";
    test_support::writeBytes(copy, *history);
    fs::remove(copy.string() + "-journal");
    if (const auto journal = state.bytesOf(std::string(kHistory) + "-journal")) {
      test_support::writeBytes(copy.string() + "-journal", *journal);
    }
    try {
      EXPECT_EQ(rowsListed(copy), expected) << "the history in place lacks rows";
    } catch (const SqliteError& error) {
      ADD_FAILURE() << "the history in place cannot be read: " << error.what();
    }
  }
  const std::size_t started = startOnSome(distinct, 4, [&](const DiskState& state) {
    ProgramHome again;
    state.writeTo(again.path());
    const fs::path history = historyOf(again);
    // Unless the history is in place already, the next start starts it over again or finishes
    // what was cut short: either way a file takes the history's name.
    const std::optional<std::string> before = state.bytesOf(kHistory);
    const bool settles = before && *before != damaged;
    {
      FolderWatch watch(history.parent_path());
      ProgramProcess program(again);
      ASSERT_TRUE(program.ready()) << program.errors();
      if (!settles) {
        ASSERT_TRUE(watch.waitFor(std::string("history.sqlite"), kRunLimit))
            << "the history never took its place\n"
            << program.errors();
      }
      ASSERT_TRUE(program.terminate()) << program.errors();
    }
    EXPECT_EQ(rowsListed(history), expected) << "rows the history held, lost";
    const std::vector<fs::path> others = test_support::otherFiles(history);
    ASSERT_EQ(others.size(), 1u) << "one kept file, nothing left of the start-over";
    EXPECT_TRUE(test_support::namedAsKept(others[0], history)) << others[0];
    EXPECT_TRUE(test_support::fileBytes(others[0]) == damaged) << "the damaged file, kept whole";
  });
  std::cout << "power loss, clipboard start-over: " << run.calls().size() << " calls, "
            << statesSeen << " states at " << test_support::cutPoints(run.calls()).size()
            << " points, " << distinct.size() << " distinct, the program started on " << started
            << "\n";
}

}  // namespace
}  // namespace tarnwick
