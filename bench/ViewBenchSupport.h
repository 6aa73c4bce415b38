#pragma once

// What the benchmarks of views share: one application styled as the program is, offscreen unless
// the environment names a platform (QT_QPA_PLATFORM=xcb under Xvfb measures a real display), and
// the process's CPU clock, so that figures leave out time spent waiting for the machine.

#include <time.h>

#include <QApplication>
#include <QStyleFactory>

#include "views/kit/Fonts.h"
#include "views/kit/Theme.h"

namespace tarnwick::bench {

inline QApplication& application() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* made = new QApplication(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(Fonts::system(13));
    QApplication::setPalette(Theme::palette(Appearance::light));
    return made;
  }();
  return *app;
}

inline double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace tarnwick::bench
