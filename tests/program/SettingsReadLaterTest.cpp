// The whole program in a process of its own, run as an unprivileged user where the settings must
// be unreadable to it, on a home whose settings it cannot read at first (a folder or a file at
// 0000, a read error) or that a person edits while it runs; the person clicks as they would. The
// bytes on disk afterwards hold the person's settings with the click made over them, and what the
// message said at each moment was true.
//
// The process is this test program again: its run (ProgramRun below) builds the program as the
// entry point does and clicks through its settings window.

#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/AppModel.h"
#include "app/TarnwickApp.h"
#include "program/TarnwickProgram.h"
#include "services/clipboard/ClipboardHistory.h"
#include "support/ChildProcess.h"
#include "support/DamagedClipboardHistory.h"
#include "support/EventLoopWaits.h"
#include "support/ProgramProcess.h"
#include "support/SettingsRecord.h"
#include "views/app/SettingsWindow.h"
#include "views/app/TarnwickScenes.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ProgramHome;

// What the run is asked to do, through its environment.
constexpr const char* kRunVariable = "TARNWICK_TEST_RUN";        // "pause" or "history"
constexpr const char* kReportVariable = "TARNWICK_TEST_REPORT";  // where it says what it saw
constexpr const char* kUserVariable = "TARNWICK_TEST_USER";      // the user it runs as, as root
constexpr const char* kMendVariable = "TARNWICK_TEST_MEND";      // a path it gives its bits back
constexpr const char* kEditVariable = "TARNWICK_TEST_EDIT";      // a record it puts in by hand
constexpr const char* kScenarioVariable = "TARNWICK_TEST_SCENARIO";

constexpr uid_t kUnprivileged = 65534;

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// --- The run: the program as a person uses it --------------------------------------------------

QAbstractButton* buttonNamed(QWidget& within, const QString& name) {
  for (auto* button : within.findChildren<QAbstractButton*>()) {
    if (button->accessibleName() == name) return button;
  }
  return nullptr;
}

// The run's side: what it saw, line by line, for the test to read.
class Report {
 public:
  explicit Report(const std::string& path) : out_(path, std::ios::trunc) {}
  void say(const std::string& moment, const std::string& what) {
    out_ << moment << ": " << what << "\n" << std::flush;
  }

 private:
  std::ofstream out_;
};

std::string bannerOf(const AppModel& model) {
  return model.configurationMessage().value_or("(none)");
}

// Drops root for the user the test names: the settings must be unreadable to the program.
bool becomeTheUser() {
  const std::string user = variable(kUserVariable);
  if (user.empty() || ::geteuid() != 0) return true;
  const auto id = static_cast<uid_t>(std::stoul(user));
  const bool become = ::setgroups(0, nullptr) == 0 && ::setresgid(id, id, id) == 0 &&
                      ::setresuid(id, id, id) == 0;
  // A process that changed its user may not be traced; the leak checker of a sanitized build
  // traces its own threads.
  ::prctl(PR_SET_DUMPABLE, 1);
  return become;
}

int runTheProgram() {
  if (!becomeTheUser()) return 2;
  static int argc = 1;
  static char name[] = "tarnwick";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  QApplication::setOrganizationName("Tarnwick");
  QApplication::setApplicationName("Tarnwick");
  QApplication::setQuitOnLastWindowClosed(false);
  Report report(variable(kReportVariable));
  const fs::path settings = QtFileLocations::userDefaultsFile(TarnwickProgram::kDomain);

  auto program = std::make_unique<TarnwickProgram>(ProgramFiles{
      .scenario = variable(kScenarioVariable),
      .privacyPolicy = {},
  });
  program->launch();
  AppModel& model = program->app().model();
  model.setPage(Section::overview);
  program->scenes().openWorkspace(false);
  SettingsWindow* window = program->scenes().settingsWindow();
  if (!window || !spinUntil([&] { return buttonNamed(*window, "Pause") != nullptr; })) return 3;
  report.say("started", bannerOf(model));

  // The person mends what kept the settings from the program, or edits them by hand.
  if (const std::string mend = variable(kMendVariable); !mend.empty()) {
    ::chmod(mend.c_str(), fs::is_directory(mend) ? 0700 : 0600);
  }
  if (const std::string edit = variable(kEditVariable); !edit.empty()) {
    test_support::saveAsAnEditorDoes(
        settings, test_support::withConfigurationLine(test_support::settingsText(settings), edit));
  }

  const std::string run = variable(kRunVariable);
  if (run == "pause") {
    QAbstractButton* pause = buttonNamed(*window, "Pause");
    QTest::mouseClick(pause, Qt::LeftButton, {}, pause->rect().center());
    if (!spinUntil([&] { return model.config().paused; })) return 4;
  } else if (run == "history") {
    QAbstractButton* history = buttonNamed(*window, "Enable Clipboard history");
    if (!history) return 5;
    QTest::mouseClick(history, Qt::LeftButton, {}, history->rect().center());
    ClipboardHistory& kept = model.clipboardHistory();
    if (!spinUntil([&] { return kept.monitoring(); }, 20s)) return 6;
    QGuiApplication::clipboard()->setText("one more");
    const auto listed = [&] {
      const auto& entries = kept.entries();
      return std::any_of(entries.begin(), entries.end(),
                         [](const ClipboardEntry& entry) { return entry.title == "one more"; });
    };
    if (!spinUntil(listed, 20s)) return 7;
  }
  // Until the record on disk is the one in use, as the next start would load it.
  const bool saved = spinUntil(
      [&] { return test_support::recordOnDisk(settings) == model.config().encode(); }, 30s);
  report.say("after", bannerOf(model));
  if (run == "history") {
    report.say("rows", std::to_string(model.clipboardHistory().entries().size()));
  }
  program->app().quit();
  program->shutDown();
  program.reset();
  return saved ? 0 : 8;
}

// Runs the program instead of the tests in a process the test started for it.
class ProgramRun : public ::testing::Environment {
 public:
  void SetUp() override {
    if (variable(kRunVariable).empty()) return;
    std::exit(runTheProgram());
  }
};

[[maybe_unused]] ::testing::Environment* const kProgramRun =
    ::testing::AddGlobalTestEnvironment(new ProgramRun);

// --- The tests: homes, runs and what is on disk afterwards --------------------------------------

// The person's own settings: snapping and the switcher off, a history of 500.
Configuration usersSettings() {
  Configuration config;
  config.snappingOn = false;
  config.switcherOn = false;
  ClipboardOptions clipboard;
  clipboard.limit = 500;
  config.setClipboard(clipboard);
  return config;
}

std::string pausedRecord(Configuration config) {
  config.paused = true;
  return config.encode();
}

struct Outcome {
  int exitCode = -1;
  std::map<std::string, std::string> said;  // moment: what the message said then
};

// A home the run can use as the unprivileged user when the test runs as root.
class RunHome {
 public:
  RunHome() {
    fs::copy_file(TARNWICK_RESOURCE_DIR "/scenarios/default.json", scenario());
  }
  fs::path scenario() const { return place.path() / "scenario.json"; }
  fs::path settings() const { return place.settings(); }

  // Runs the program once, `run` its clicks, with `extra` in its environment.
  Outcome run(const std::string& run, std::map<std::string, std::string> extra,
              const std::string& faults = {}) {
    if (::geteuid() == 0) {
      for (const auto& entry : fs::recursive_directory_iterator(place.path())) {
        [[maybe_unused]] const int owned = ::lchown(entry.path().c_str(), kUnprivileged, kUnprivileged);
      }
      [[maybe_unused]] const int owned = ::chown(place.path().c_str(), kUnprivileged, kUnprivileged);
      extra[kUserVariable] = std::to_string(kUnprivileged);
    }
    const fs::path report = place.path() / "report.txt";
    extra[kRunVariable] = run;
    extra[kReportVariable] = report;
    extra[kScenarioVariable] = scenario();
    test_support::Environment environment = place.environment(faults);
    environment.merge(extra);
    const test_support::ErrorLog errors(place);
    test_support::ChildProcess child({fs::read_symlink("/proc/self/exe")},
                                     test_support::variables(environment), errors.path());
    Outcome outcome;
    child.ended(test_support::kProcessLimit * 2);
    outcome.exitCode = child.exitCode();
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);) {
      const auto colon = line.find(": ");
      outcome.said[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return outcome;
  }

  ProgramHome place;
};

constexpr const char* kNothingRead =
    "Your saved settings could not be read. They were kept, and defaults are in use.";
constexpr const char* kReadSince =
    "Your saved settings could not be read at first. They have been read since, and are in use.";

// The settings folder or file at 0000 for the user, or a read error once: the program starts on
// the defaults and says so (naming no file, for none was kept); the person mends the permission
// and clicks Pause: their settings are in the file with Pause made over them, nothing was kept
// aside, and the message says the settings were read since.
TEST(SettingsReadLaterTest, ThePersonsSettingsAreTakenInOnceReadableAndTheClickGoesOverThem) {
  struct Case {
    const char* name;
    bool folder;         // the folder at 0000, else the file
    const char* faults;  // instead: a failure of the system
  };
  const Case cases[] = {
      {"the settings folder at 0000", true, ""},
      {"the settings file at 0000", false, ""},
      {"a read error once", false, "openread:app.tarnwick.mac.ini:1:EIO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunHome home;
    const std::string saved = "[General]\n" + test_support::configurationLine(usersSettings()) +
                              "\nTarnwick.didImportPrelaunchDefaults=bool, 1\n";
    test_support::writeBytes(home.settings(), saved);
    std::map<std::string, std::string> extra;
    if (!*c.faults) {
      const fs::path locked = c.folder ? home.settings().parent_path() : home.settings();
      extra[kMendVariable] = locked;
      ::chmod(locked.c_str(), 0);
    }
    const Outcome outcome = home.run("pause", extra, c.faults);
    ASSERT_EQ(outcome.exitCode, 0);
    if (*c.faults) {
      EXPECT_TRUE(outcome.said.at("started") == kNothingRead ||
                  outcome.said.at("started") == kReadSince)
          << outcome.said.at("started");
    } else {
      EXPECT_EQ(outcome.said.at("started"), kNothingRead);
    }
    EXPECT_EQ(outcome.said.at("after"), kReadSince);
    EXPECT_EQ(test_support::recordOnDisk(home.settings()), pausedRecord(usersSettings()));
    EXPECT_TRUE(home.place.keptCopies().empty()) << "nothing was damaged: nothing to keep";
  }
}

// A valid record put in by hand while the program runs is taken in before the click goes over it.
TEST(SettingsReadLaterTest, AHandEditOfTheRecordIsTakenInBeforeTheNextClick) {
  RunHome home;
  test_support::writeBytes(home.settings(),
                           "[General]\n" + test_support::configurationLine(usersSettings()) + "\n");
  Configuration edited = usersSettings();
  edited.mappingsOn = false;
  edited.excludedApps = {"com.example.editor"};
  const Outcome outcome =
      home.run("pause", {{kEditVariable, test_support::configurationLine(edited)}});
  ASSERT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(test_support::recordOnDisk(home.settings()), pausedRecord(edited));
  EXPECT_EQ(outcome.said.at("after"), "(none)");
}

// A history of 300 copies; the record damaged, so the defaults stand in: the person turns the
// history on and copies once. Not one copy is deleted.
TEST(SettingsReadLaterTest, TheStandInDeletesNoCopyWhenThePersonTurnsTheHistoryOn) {
  RunHome home;
  const fs::path history = home.place.data() / "app.tarnwick.mac" / "Clipboard" / "history.sqlite";
  const test_support::ReferenceHistory copies(history, 300);
  test_support::writeBytes(home.settings(),
                           "[General]\nTarnwick.configuration.v1=data, \"e30=\"\n"
                           "Tarnwick.didImportPrelaunchDefaults=bool, 1\n");
  const Outcome outcome = home.run("history", {});
  ASSERT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.said.at("rows"), "301");
  EXPECT_EQ(outcome.said.at("after"), kNothingRead);
}

}  // namespace
}  // namespace tarnwick
