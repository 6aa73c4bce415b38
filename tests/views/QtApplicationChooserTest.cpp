/*
 * Drives the real Qt application panel over a simulated desktop. The call that opens the panel
 * blocks until it closes, so each test passes in a function that inspects the dialog and clicks a
 * button from inside its event loop. The location returned, or its absence, is then checked after
 * the call.
 */
#include "platform/qt/QtApplicationChooser.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "ViewTestSupport.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimApplicationBundles.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"

namespace tarnwick {
namespace {

class QtApplicationChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt widgets need a QApplication, so this comes before any panel opens. Zed is loaded ahead of
    // Atlas so that sorting by name is visible in the list.
    viewtest::application();
    SimScenario::load(desktop, R"({"applications": [
        {"pid": 2, "bundle": "com.example.zed", "name": "Zed"},
        {"pid": 3, "bundle": "com.example.atlas", "name": "Atlas"}]})");
  }

  // Runs the panel, answering it with `answer` once it shows.
  std::optional<std::string> choose(std::function<void(QDialog&)> answer) {
    // Queued before the blocking call below, so it fires once the dialog's own event loop runs.
    // `answer` has to close the dialog, or the call does not return.
    QTimer::singleShot(0, [answer] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->objectName(), QtApplicationChooser::kDialogName);
      answer(*dialog);
    });
    return chooser.chooseApplication("/Applications", "Choose application");
  }

  // Finds the button by the same text that `choose` passes as the panel's label. Callers must
  // check for null.
  static QPushButton* confirmButton(QDialog& dialog) {
    for (auto* button : dialog.findChildren<QPushButton*>()) {
      if (button->text() == "Choose application") return button;
    }
    return nullptr;
  }

  // Members are constructed in declaration order: the desktop is built from the scheduler, and the
  // chooser from the desktop's bundles, so this order must stay.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  QtApplicationChooser chooser{desktop.applicationBundles()};
};

TEST_F(QtApplicationChooserTest, ListsTheFoldersApplicationsByNameAndGivesTheChosenLocation) {
  const auto chosen = choose([](QDialog& dialog) {
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Atlas");
    EXPECT_EQ(list->item(1)->text(), "Zed");
    auto* confirm = confirmButton(dialog);
    ASSERT_TRUE(confirm);
    EXPECT_FALSE(confirm->isEnabled());  // nothing chosen yet
    EXPECT_TRUE(viewtest::unnamedControls(dialog).isEmpty()) << viewtest::unnamedControls(dialog).join(", ").toStdString();
    // Choosing Zed's row has to enable the confirm button, since a click on a disabled Qt button
    // does nothing.
    list->setCurrentRow(1);
    viewtest::saveWindowScreenshot(dialog, "application-chooser", Appearance::light);
    confirm->click();
  });
  EXPECT_EQ(chosen, "/Applications/Zed.app");
}

TEST_F(QtApplicationChooserTest, CancellingGivesNothing) {
  const auto chosen = choose([](QDialog& dialog) {
    // A row is chosen first, so the empty result must come from cancelling and not from an empty
    // selection.
    dialog.findChild<QListWidget*>()->setCurrentRow(0);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  EXPECT_EQ(chosen, std::nullopt);
}

}  // namespace
}  // namespace tarnwick
