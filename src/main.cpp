// The program's entry point: the Qt application, the program (the simulated desktop, the services
// Qt provides for real on this machine and the program on top of them) and the event loop.

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

#include "app/TarnwickApp.h"
#include "platform/qt/QtFileLocations.h"
#include "platform/sim/SimScenario.h"
#include "program/SingleInstance.h"
#include "program/TarnwickProgram.h"

namespace {

int signalPipe[2] = {-1, -1};

void forwardSignal(int) {
  const char byte = 1;
  [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM quit through the event loop, so shutdown work runs as for any other quit.
void quitOnSignals(tarnwick::TarnwickApp& app, QObject* parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent, [&app, notifier] {
    notifier->setEnabled(false);
    app.quit();
  });
  struct sigaction action {};
  action.sa_handler = forwardSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

// A file the program carries: beside the binary when installed, else in the source tree. The
// binary's folder is named by the system's own bytes, which a string of Qt's would change where
// they are not UTF-8.
std::string resourcePath(const std::string& name) {
  std::error_code unknown;
  const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", unknown);
  const std::filesystem::path beside = binary.parent_path() / name;
  if (!unknown && std::filesystem::exists(beside, unknown)) return beside;
  return std::string(TARNWICK_RESOURCE_DIR) + "/" + name;
}

using Standing = tarnwick::SingleInstance::Standing;

// Whether this start runs the program; else the status it ends with.
std::optional<int> startsHere(const tarnwick::SingleInstance& instance) {
  switch (instance.standing()) {
    case Standing::first:
      if (!instance.holdsSettingsFile()) {
        std::fprintf(stderr, "tarnwick: can't keep out a copy started in another session or on another machine (%s)\n",
                     instance.problem().c_str());
      }
      return std::nullopt;
    case Standing::unguarded:
      std::fprintf(stderr, "tarnwick: can't make sure that only one copy runs (%s); starting anyway\n",
                   instance.problem().c_str());
      return std::nullopt;
    case Standing::cannotTell:
      std::fprintf(stderr,
                   "tarnwick: can't tell whether a copy already runs for this user (%s); not "
                   "starting\n",
                   instance.problem().c_str());
      return 1;
    case Standing::handOver:
      if (instance.handOver()) return 0;
      std::fprintf(stderr, "tarnwick: already running for this user, and not answering\n");
      return 1;
    case Standing::runningElsewhere:
      std::fprintf(stderr,
                   "tarnwick: already running for this user in another session or on another "
                   "machine, which this start can't reach\n");
      return 1;
  }
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setOrganizationName("Tarnwick");
  QApplication::setApplicationName("Tarnwick");
  QApplication::setQuitOnLastWindowClosed(false);

  // One program per home, taken before any setting is read: a later start hands over and ends.
  tarnwick::SingleInstance instance(
      tarnwick::QtFileLocations::userDefaultsFile(tarnwick::TarnwickProgram::kDomain),
      tarnwick::QtFileLocations::runtimeFolder());
  if (const auto ended = startsHere(instance)) return *ended;

  std::unique_ptr<tarnwick::TarnwickProgram> program;
  try {
    program = std::make_unique<tarnwick::TarnwickProgram>(tarnwick::ProgramFiles{
        .scenario = resourcePath("scenarios/default.json"),
        .privacyPolicy = resourcePath("privacy.html"),
    });
  } catch (const tarnwick::ScenarioError& error) {
    std::fprintf(stderr, "tarnwick: %s\n", error.what());
    return 1;
  }
  quitOnSignals(program->app(), &application);
  program->answerStarts(instance);
  program->launch();
  const int status = application.exec();
  // The event loop has ended: queued work stops before the program and the world it uses go.
  program->shutDown();
  return status;
}
