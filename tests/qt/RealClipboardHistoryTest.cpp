// The clipboard history on this machine's real clipboard (Qt's; in-process on the offscreen
// platform), with real threads: copies made by another program are captured from the queue,
// and a restored entry lands on the clipboard.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include "platform/qt/QtImages.h"
#include "platform/qt/QtPasteboard.h"
#include "platform/qt/QtScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "services/clipboard/ClipboardHistory.h"
#include "support/EventLoopWaits.h"
#include "support/TemporaryFolder.h"

namespace tarnwick {
namespace {

TEST(RealClipboardHistoryTest, CopiesElsewhereAreCapturedAndARestoredEntryLandsOnTheClipboard) {
  QClipboard& clipboard = *QGuiApplication::clipboard();
  test_support::TemporaryFolder folder("real-clipboard");
  QtScheduler scheduler;
  QtPasteboard pasteboard(scheduler, clipboard);
  QtImages images;
  {
    SimDesktop desktop(scheduler);
    desktop.addApplication({.pid = 42, .bundleIdentifier = "com.example.Editor", .name = "Editor"});
    desktop.setFrontApplication(42);
    desktop.servePasteboardFrom(pasteboard);
    desktop.serveImagesFrom(images);
    auto history = std::make_unique<ClipboardHistory>(desktop.platform(),
                                                      folder.path() / "history.sqlite");
    ClipboardOptions options;
    options.enabled = true;
    history->configure(options, false);

    for (const char* text : {"first real copy", "second real copy"}) {
      clipboard.setText(QString::fromUtf8(text));
      ASSERT_TRUE(spinUntil([&] {
        return !history->entries().empty() && history->entries()[0].title == text;
      })) << text;
    }
    bool restored = false;
    history->restore(
        history->entries()[1], false, [] { return true; },
        [&](std::optional<std::string> failure) { restored = !failure; });
    ASSERT_TRUE(
        spinUntil([&] { return restored && history->entries()[0].title == "first real copy"; }));
    EXPECT_EQ(clipboard.text(), "first real copy");
    EXPECT_EQ(history->entries().size(), 2u);

    // Queued work in flight when the history goes ends without it.
    clipboard.setText("in flight at the end");
    history.reset();
    scheduler.shutdown();
  }
}

}  // namespace
}  // namespace tarnwick
