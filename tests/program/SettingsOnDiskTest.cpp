// The real program on a home whose settings file is damaged, started and stopped as a person
// would (and killed at chosen moments, as a crash or a power cut would): the damaged bytes are
// never lost, the message about them lasts until dismissed, and a good file is never set aside.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "models/configuration/Configuration.h"
#include "platform/SettingsFile.h"
#include "platform/SettingsValues.h"
#include "support/ProgramProcess.h"
#include "support/Sanitized.h"
#include "support/SettingsRecord.h"
#include "support/TemporaryFolder.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using test_support::fileBytes;
using test_support::FolderWatch;
using test_support::ProgramHome;
using test_support::ProgramProcess;
using test_support::writeBytes;

constexpr const char* kSettingsName = "app.tarnwick.mac.ini";
constexpr const char* kNoticeLine = "Tarnwick.settingsNotice=string, unreadable";
// The notice when the configuration itself was not read: defaults are in use.
constexpr const char* kDefaultsNoticeLine = "Tarnwick.settingsNotice=string, unreadable.defaults";

// A configuration the user made: snapping off.
std::string savedConfiguration() {
  Configuration config;
  config.snappingOn = false;
  const std::string json = config.encode();
  return storedText(Data(json.begin(), json.end()));
}

std::string configurationLine() { return "Tarnwick.configuration.v1=" + savedConfiguration(); }

std::string binaryJunk(std::size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

struct Damage {
  const char* name;
  std::string bytes;
  bool setAside;         // the whole file is kept beside it
  bool message;          // the user is told the settings could not be read (every file set aside)
  std::string keptLine;  // a line that must still be in the settings file afterwards

  // What the stored notice says: what could be read is in use when the configuration was read
  // (its line is kept), else the defaults.
  std::string noticeLine() const {
    return setAside && keptLine != configurationLine() ? kDefaultsNoticeLine : kNoticeLine;
  }

  // Whether `settings` holds the notice, named or not: the copy is kept on the store's queue and
  // named to the model after that, so a kill between the first write over the file and the write
  // of the name leaves the notice without it ("They were kept", still true).
  bool noticeIn(const std::string& settings) const {
    const bool defaults = noticeLine() == kDefaultsNoticeLine;
    const std::string unnamed =
        std::string(kNoticeLine) + (defaults ? "\n" : ".partly\n");
    return settings.find(noticeLine()) != std::string::npos ||
           settings.find(unnamed) != std::string::npos;
  }
};

std::vector<Damage> damages() {
  const std::string config = configurationLine();
  const std::string value = savedConfiguration();
  // Base64 without its quotes and cut short: a well-formed line whose value cannot be read.
  const std::string cutValue = value.substr(value.find('"') + 1, 40);
  return {
      {"a quote left open on the line before the configuration",
       "[General]\nTarnwick.note=string, \"unfinished\n" + config + "\n", true, true, config},
      {"the configuration's closing quote missing", "[General]\n" + config.substr(0, config.size() - 1) + "\n",
       true, true, ""},
      {"a colon for the equals sign",
       "[General]\nTarnwick.configuration.v1:" + value + "\nTarnwick.didImportPrelaunchDefaults=bool, 1\n",
       true, true, "Tarnwick.didImportPrelaunchDefaults=bool, 1"},
      {"binary junk", binaryJunk(4096), true, true, ""},
      {"a section header without its bracket", "[General\n" + config + "\n", true, true, ""},
      {"the configuration given twice",
       "[General]\n" + config + "\nTarnwick.configuration.v1=data, \"e30=\"\n", true, true, ""},
      {"a zero byte in the configuration's line",
       "[General]\n" + config.substr(0, 60) + std::string(1, '\0') + config.substr(60) + "\n", true,
       true, ""},
      {"a 50 MB file", "[General]\n" + config + "\n" + std::string(50u << 20, 'x'), true, true, ""},
      {"an escape that is not known", "[General]\nA=string, \\q\n" + config + "\n", true, true,
       config},
      {"a control byte", "[General]\nA=string, a\x01" "b\n" + config + "\n", true, true, config},
      {"a byte order mark", "\xEF\xBB\xBF[General]\n" + config + "\n", true, true, config},
      {"bytes that are not UTF-8", "[General]\nA=string, caf\xe9\n" + config + "\n", true, true,
       config},
      {"a tail of zero bytes", "[General]\n" + config + "\n" + std::string(64, '\0'), true, true,
       config},
      {"a quote in a key", "[General]\nA\"b=string, x\n" + config + "\n", true, true, config},
      {"an empty key", "[General]\n=string, x\n" + config + "\n", true, true, config},
      {"a value cut short in a file that reads whole",
       "[General]\nTarnwick.configuration.v1=data, " + cutValue + "\n", false, true,
       "Tarnwick.configuration.v1=data, " + cutValue},
  };
}

bool contains(const std::string& text, const std::string& line) {
  return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

// The settings file but for its boot session: every start of the simulated Mac is a new boot,
// which the pointer's journal notes.
std::string withoutBootSession(const std::string& text) {
  const std::string key = "\nTarnwick.pointerOverrides.boot=";
  std::string rest = "\n" + text;
  const auto at = rest.find(key);
  if (at == std::string::npos) return text;
  rest.erase(at, rest.find('\n', at + 1) - at);
  return rest.substr(1);
}

// Started and stopped twice: the first run keeps the damaged bytes and stores its message, the
// second finds the message again and writes nothing.
TEST(SettingsOnDiskTest, DamagedSettingsAreKeptByteForByteAndTheMessageLasts) {
  const std::vector<Damage> all = damages();
  for (std::size_t index = 0; index < all.size(); ++index) {
    if (!test_support::sampled(index, all.size(), 3)) continue;
    const Damage& damage = all[index];
    SCOPED_TRACE(damage.name);
    ProgramHome home;
    writeBytes(home.settings(), damage.bytes);
    {
      ProgramProcess run(home);
      ASSERT_TRUE(run.ready());
      ASSERT_TRUE(run.terminate());
    }
    const std::vector<std::string> expectedCopies =
        damage.setAside ? std::vector<std::string>{std::string(kSettingsName) + ".unreadable"}
                        : std::vector<std::string>{};
    ASSERT_EQ(home.keptCopies(), expectedCopies);
    if (damage.setAside) {
      EXPECT_TRUE(fileBytes(home.config() / expectedCopies.front()) == damage.bytes)
          << "the copy is the damaged file, byte for byte";
    }
    const std::string afterFirst = fileBytes(home.settings());
    EXPECT_TRUE(SettingsFile::parse(afterFirst).whole()) << afterFirst.substr(0, 400);
    EXPECT_EQ(contains(afterFirst, damage.noticeLine()), damage.message);
    if (!damage.keptLine.empty()) {
      EXPECT_TRUE(contains(afterFirst, damage.keptLine));
    }

    {
      ProgramProcess again(home);
      ASSERT_TRUE(again.ready());
      ASSERT_TRUE(again.terminate());
    }
    EXPECT_EQ(home.keptCopies(), expectedCopies) << "one damage, one copy";
    EXPECT_EQ(withoutBootSession(fileBytes(home.settings())), withoutBootSession(afterFirst))
        << "nothing else to write the second time";
  }
}

TEST(SettingsOnDiskTest, AGoodFileIsNeverSetAsideAndKeepsWhatAPersonWrote) {
  ProgramHome home;
  const std::string handWritten = "; my own notes\n[General]\nMine.colour=string, teal\n" +
                                  configurationLine() + "\n\n[Other]\nkey=string, x\n";
  writeBytes(home.settings(), handWritten);
  ProgramProcess run(home);
  ASSERT_TRUE(run.ready());
  ASSERT_TRUE(run.terminate());
  const std::string after = fileBytes(home.settings());
  EXPECT_TRUE(home.keptCopies().empty());
  for (const std::string& line : {std::string("; my own notes"), std::string("Mine.colour=string, teal"),
                                  configurationLine(), std::string("[Other]"),
                                  std::string("key=string, x")}) {
    EXPECT_TRUE(contains(after, line)) << line;
  }
  EXPECT_FALSE(contains(after, kNoticeLine));
}

// A settings file kept with a person's dotfiles is a link: it stays one, and its target holds
// what the program saved.
TEST(SettingsOnDiskTest, ALinkedSettingsFileStaysALink) {
  ProgramHome home;
  const std::filesystem::path target = home.config() / "dotfiles" / "tarnwick.ini";
  std::filesystem::create_directories(target.parent_path());
  writeBytes(target, "[General]\n" + configurationLine() + "\n");
  std::filesystem::create_symlink("dotfiles/tarnwick.ini", home.settings());
  ProgramProcess run(home);
  ASSERT_TRUE(run.ready());
  ASSERT_TRUE(run.terminate());
  EXPECT_TRUE(std::filesystem::is_symlink(home.settings()));
  const std::string saved = fileBytes(target);
  EXPECT_TRUE(contains(saved, configurationLine()));
  EXPECT_TRUE(contains(saved, "Tarnwick.didImportPrelaunchDefaults=bool, 1")) << saved;
}

// The earlier product's file with a key given twice: what it held there is not imported, and
// the user is told which file that was; the file is left as it is.
TEST(SettingsOnDiskTest, AnEarlierProductsFileThatCannotBeReadWholeIsNamed) {
  ProgramHome home;
  const std::string earlier = "[General]\nBramlite.configuration.v1=data, \"e30=\"\n"
                              "Bramlite.configuration.v1=data, \"W10=\"\n";
  writeBytes(home.config() / "app.bramlite.mac.ini", earlier);
  ProgramProcess run(home);
  ASSERT_TRUE(run.ready());
  ASSERT_TRUE(run.terminate());
  const std::string saved = fileBytes(home.settings());
  EXPECT_TRUE(contains(saved, kNoticeLine)) << saved;
  EXPECT_TRUE(contains(saved, "Tarnwick.settingsNotice.keptFile=string, app.bramlite.mac.ini"));
  EXPECT_EQ(fileBytes(home.config() / "app.bramlite.mac.ini"), earlier);
}

// Killed at the moments that matter, the damaged bytes are in the settings file or, whole, in
// the copy; the next run finishes the job with one copy.
TEST(SettingsOnDiskTest, KilledAtAnyMomentTheDamagedBytesSurvive) {
  const Damage damage = damages()[2];  // the colon for the equals sign
  struct Moment {
    const char* name;
    std::string appears;  // the file whose appearance is the moment; empty: once it runs
  };
  const Moment moments[] = {
      {"as soon as it runs", ""},
      {"the moment the copy appears", std::string(kSettingsName) + ".unreadable"},
      {"the moment the settings file is replaced", kSettingsName},
  };
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.name);
    ProgramHome home;
    writeBytes(home.settings(), damage.bytes);
    {
      FolderWatch watch(home.config());
      ProgramProcess run(home);
      if (moment.appears.empty()) {
        ASSERT_TRUE(run.ready());
      } else {
        ASSERT_TRUE(watch.waitFor(moment.appears, 60s));
      }
      run.kill();
    }
    const std::string main = fileBytes(home.settings());
    for (const std::string& copy : home.keptCopies()) {
      EXPECT_TRUE(fileBytes(home.config() / copy) == damage.bytes) << copy << " is whole";
    }
    EXPECT_TRUE(main == damage.bytes || home.keptCopies().size() == 1)
        << "replaced before it was kept";

    {
      ProgramProcess again(home);
      ASSERT_TRUE(again.ready());
      ASSERT_TRUE(again.terminate());
    }
    ASSERT_EQ(home.keptCopies(), std::vector<std::string>{std::string(kSettingsName) + ".unreadable"});
    EXPECT_TRUE(fileBytes(home.config() / home.keptCopies().front()) == damage.bytes);
    EXPECT_TRUE(damage.noticeIn(fileBytes(home.settings()))) << fileBytes(home.settings());
  }
}

// The program's first write is held at the flush of its new file, as a slow disk holds it, while
// a person adds a line to the file: the line is in the file the program leaves.
TEST(SettingsOnDiskTest, ALineAddedWhileTheProgramWritesIsKept) {
  ProgramHome home;
  writeBytes(home.settings(), "[General]\n" + configurationLine() + "\n");
  const test_support::TemporaryFolder gates{"program-gates"};
  const std::string held = "app.tarnwick.mac.ini.tmp-:1";
  FolderWatch watch(gates.path());
  ProgramProcess run(home, "log=" + (gates.path() / "held").string() + ";fsync:" + held +
                               ":log;fsync:" + held + ":await=" + (gates.path() / "go").string());
  ASSERT_TRUE(watch.waitFor(std::string("held"), test_support::kProcessLimit))
      << "the program never wrote";
  std::ofstream(home.settings(), std::ios::app) << "Mine.note=string, by hand\n";
  writeBytes(gates.path() / "go", "");
  ASSERT_TRUE(run.ready());
  ASSERT_TRUE(run.terminate());
  const std::string saved = fileBytes(home.settings());
  EXPECT_TRUE(contains(saved, "Mine.note=string, by hand")) << saved;
  EXPECT_TRUE(contains(saved, "Tarnwick.didImportPrelaunchDefaults=bool, 1")) << saved;
  EXPECT_TRUE(home.keptCopies().empty());
}

// A damaged settings file of 10 GiB, nearly all of it a hole, on a settings disk of 32 MiB:
// the program keeps it (its holes stay holes) and saves over it, where a copy of every byte would
// have filled the disk and left no setting to be saved. Only where the test may mount a disk.
TEST(SettingsOnDiskTest, AHugeSparseSettingsFileIsKeptWithoutFillingTheDisk) {
  ProgramHome home;
  if (::mount("tmpfs", home.config().c_str(), "tmpfs", 0, "size=32m") != 0) {
    std::cout << "[ SKIPPED  ] no tmpfs can be mounted here\n";
    return;
  }
  const struct Unmount {
    std::filesystem::path folder;
    ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
  } unmount{home.config()};
  const std::string damaged = "[General\n" + configurationLine() + "\n";
  writeBytes(home.settings(), damaged);
  std::filesystem::resize_file(home.settings(), 10ull << 30);
  {
    ProgramProcess run(home);
    ASSERT_TRUE(run.ready());
    ASSERT_TRUE(run.terminate());
  }
  ASSERT_EQ(home.keptCopies(),
            std::vector<std::string>{std::string(kSettingsName) + ".unreadable"});
  const std::filesystem::path kept = home.config() / home.keptCopies().front();
  EXPECT_EQ(std::filesystem::file_size(kept), 10ull << 30);
  std::ifstream in(kept, std::ios::binary);
  std::string start(damaged.size(), '\0');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  EXPECT_TRUE(start == damaged);
  const std::string saved = fileBytes(home.settings());
  EXPECT_TRUE(SettingsFile::parse(saved).whole()) << saved.substr(0, 400);
  // Nothing of a file that large is read: the defaults are in use.
  EXPECT_TRUE(contains(saved, kDefaultsNoticeLine)) << saved.substr(0, 800);
}

// The program's first write renames the file into place, and the flush of the settings folder
// that would make the rename durable fails with an I/O error: the change is not saved, so the
// program says so (the notice reaches the disk with the next write that gets through, here the
// pointer's journal written again) instead of counting the write saved and moving the mouse.
TEST(SettingsOnDiskTest, AWriteWhoseFolderFlushFailsIsReportedUnsaved) {
  ProgramHome home;
  writeBytes(home.settings(),
             "[General]\n" + test_support::configurationLine(test_support::withLinearPointer()) +
                 "\n");
  const std::string unsaved = "Tarnwick.settingsNotice.unsaved=string, settings";
  {
    FolderWatch watch(home.config());
    // The first write's calls: the new file's flush, then the folder's.
    ProgramProcess run(home, "fsync:" + home.config().string() + ":2:EIO");
    ASSERT_TRUE(run.ready());
    const bool told = watch.waitFor(
        [&](std::string_view name) {
          return name == kSettingsName && contains(fileBytes(home.settings()), unsaved);
        },
        20s);
    EXPECT_TRUE(told) << fileBytes(home.settings());
    ASSERT_TRUE(run.terminate());
  }
  EXPECT_TRUE(contains(fileBytes(home.settings()), unsaved));
}

// A second start on the same home hands over to the running program and ends, writing nothing;
// once that program has crashed, a start runs again.
TEST(SettingsOnDiskTest, OneProgramPerHome) {
  ProgramHome home;
  ProgramProcess first(home);
  ASSERT_TRUE(first.ready());
  ASSERT_TRUE(first.terminate());
  const std::string settings = fileBytes(home.settings());

  ProgramProcess running(home);
  ASSERT_TRUE(running.ready());
  EXPECT_EQ(ProgramProcess::handOver(home), 0);
  EXPECT_TRUE(running.running()) << "the running program goes on";
  EXPECT_EQ(withoutBootSession(fileBytes(home.settings())), withoutBootSession(settings));

  running.kill();
  ProgramProcess afterCrash(home);
  ASSERT_TRUE(afterCrash.ready()) << "a lock left by a crash is taken over";
  EXPECT_TRUE(afterCrash.terminate());
}

// A home whose name is not UTF-8, as one made in a Latin-1 locale: the program reads and writes
// the folders that name names (its settings, its locks, its clipboard history, its socket), and
// none that Qt's strings would make of it with the replacement character.
TEST(SettingsOnDiskTest, AHomeWhoseNameIsNotUtf8IsReadAndWrittenWhereItIs) {
  using Layout = ProgramHome::Layout;
  for (const Layout layout : {Layout::foldersNamed, Layout::homeOnly}) {
    SCOPED_TRACE(layout == Layout::foldersNamed ? "its folders named" : "only the home named");
    const ProgramHome home("caf\xE9", layout);
    std::string misread = home.path().string();
    misread.replace(misread.find('\xE9'), 1, "\xEF\xBF\xBD");
    // With the clipboard history on and a limit of its own, which it applies to its database at
    // the start.
    Configuration config;
    ClipboardOptions history;
    history.enabled = true;
    history.limit = 50;
    config.setClipboard(history);
    const std::string json = config.encode();
    const std::string configuration =
        "Tarnwick.configuration.v1=" + storedText(Data(json.begin(), json.end()));
    const std::string handWritten = "[General]\nMine.colour=string, teal\n" + configuration + "\n";
    writeBytes(home.settings(), handWritten);
    {
      // Ready once a later start finds it through the socket in the home's runtime folder.
      ProgramProcess run(home);
      EXPECT_TRUE(run.ready()) << run.errors();
      EXPECT_TRUE(run.terminate());
    }
    const std::string after = fileBytes(home.settings());
    for (const std::string& line : {std::string("Mine.colour=string, teal"), configuration,
                                    std::string("Tarnwick.didImportPrelaunchDefaults=bool, 1")}) {
      EXPECT_TRUE(contains(after, line)) << line;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(home.config() / "app.tarnwick.mac.lock"));
    EXPECT_TRUE(std::filesystem::is_regular_file(home.data() / "app.tarnwick.mac" / "Clipboard" /
                                                 "history.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(misread)) << "a folder of the misread name was made";
    std::filesystem::remove_all(misread);
  }
}

// Installed in a folder whose name is not UTF-8, the program reads the files it carries from
// beside itself: here a scenario that is not one, which it reports and ends, where a misread
// folder name would have sent it to the source tree's.
TEST(SettingsOnDiskTest, InstalledInAFolderWhoseNameIsNotUtf8ItReadsTheFilesBesideIt) {
  const ProgramHome home;
  const test_support::TemporaryFolder installed("caf\xE9");
  const std::filesystem::path binary = installed.path() / "tarnwick";
  std::error_code notLinked;
  std::filesystem::create_hard_link(TARNWICK_PROGRAM_PATH, binary, notLinked);
  if (notLinked) std::filesystem::copy_file(TARNWICK_PROGRAM_PATH, binary);
  std::filesystem::create_directory(installed.path() / "scenarios");
  writeBytes(installed.path() / "scenarios" / "default.json", "not a scenario");
  const test_support::ErrorLog errors(home);
  test_support::ChildProcess run({binary.string()},
                                 test_support::variables(home.environment()), errors.path());
  ASSERT_TRUE(run.ended(test_support::kProcessLimit)) << "it runs on another scenario";
  EXPECT_EQ(run.exitCode(), 1);
  EXPECT_NE(errors.text().find("scenario: not JSON"), std::string::npos) << errors.text();
}

}  // namespace
}  // namespace tarnwick
