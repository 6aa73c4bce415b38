#pragma once

// The Qt application of the tests that build the whole program, with the program's settings,
// folders and clipboard history in a home of the suite's own, set before Qt first reads where
// they are.

#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "support/TemporaryFolder.h"

namespace tarnwick::test_support {

inline void startProgramApplication(const std::string& homeName) {
  static std::map<std::string, std::unique_ptr<TemporaryFolder>> homes;
  auto& home = homes[homeName];
  if (!home) home = std::make_unique<TemporaryFolder>(homeName);
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    ::setenv(name, home->path().c_str(), 1);
  }
  // The user's own runtime folder, where a later start finds the running program.
  const std::filesystem::path runtime = home->path() / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

  static int argc = 1;
  static char name[] = "tarnwick_program_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) {
    new QApplication(argc, argv);
    QApplication::setOrganizationName("Tarnwick");
    QApplication::setApplicationName("Tarnwick");
    QApplication::setQuitOnLastWindowClosed(false);
  }
}

}  // namespace tarnwick::test_support
