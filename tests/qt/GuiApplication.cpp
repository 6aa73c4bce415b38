// The Qt services' tests share one application. It is a GUI application, made before the first
// test, because the clipboard and the screens need one; the tests of the core services find it
// already there.

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

class GuiApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "tarnwick_qt_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
  }
};

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

}  // namespace
