// The clipboard history on this machine's real clipboard (Qt's; in-process on the offscreen
// platform), with real threads: copies made by another program are captured from the queue,
// and a restored entry lands on the clipboard.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "platform/qt/QtImages.h"
#include "platform/qt/QtPasteboard.h"
#include "platform/qt/QtScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "services/clipboard/ClipboardHistory.h"
#include "support/Bytes.h"
#include "support/DamagedClipboardHistory.h"
#include "support/EventLoopWaits.h"
#include "support/FakeImages.h"
#include "support/TemporaryFolder.h"

namespace tarnwick {
namespace {

// Shuts the scheduler down when it goes: declared just after the world, its queues end before
// the world goes, also when an assertion ends a test early.
struct ShutDownFirst {
  QtScheduler& scheduler;
  ~ShutDownFirst() { scheduler.shutdown(); }
};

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
    const ShutDownFirst queuesEndFirst{scheduler};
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
  }
}

// Damage met by the history's queue while it saves a copy: the file is set aside and the new
// one started there, and the notice and the list reach the main thread.
TEST(RealClipboardHistoryTest, DamageMetOnTheQueueStartsTheHistoryOverOnceAndItGoesOn) {
  namespace fs = std::filesystem;
  test_support::TemporaryFolder folder("real-damage");
  const fs::path file = folder.path() / "history.sqlite";
  const test_support::ReferenceHistory reference(file);
  // Read before the history opens the file: its queue may hold a write lock at any moment after.
  const std::int64_t indexRoot = test_support::rootPageOf(file, "sqlite_autoindex_clips_1");
  QtScheduler scheduler;
  test_support::FakeImages images;
  {
    SimDesktop desktop(scheduler);
    desktop.addApplication({.pid = 42, .bundleIdentifier = "com.example.Editor", .name = "Editor"});
    desktop.setFrontApplication(42);
    desktop.serveImagesFrom(images);
    const ShutDownFirst queuesEndFirst{scheduler};
    auto history = std::make_unique<ClipboardHistory>(desktop.platform(), file);
    ClipboardOptions options;
    options.enabled = true;
    options.limit = ClipboardDatabase::maxLimit;
    history->configure(options, false);
    // A sanitized build on a busy machine lists the 400 entries slowly.
    ASSERT_TRUE(spinUntil([&] { return history->entries().size() == reference.rows().size(); },
                          std::chrono::seconds(60)));

    // Every save checks its digest against the index, whose root is gone.
    test_support::zeroPage(file, indexRoot);
    const Data damaged = test_support::fileBytes(file);
    const auto holds = [&](std::string_view title) {
      const auto& entries = history->entries();
      return std::any_of(entries.begin(), entries.end(),
                         [&](const ClipboardEntry& entry) { return entry.title == title; });
    };
    desktop.pasteboard().copyText("copied after the damage");
    ASSERT_TRUE(spinUntil([&] { return history->notice() && holds("copied after the damage"); },
                          std::chrono::seconds(60)));
    desktop.pasteboard().copyText("and later");
    ASSERT_TRUE(spinUntil([&] { return holds("and later"); }, std::chrono::seconds(60)));

    const auto kept = test_support::otherFiles(file);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(test_support::namedAsKept(kept[0], file));
    EXPECT_EQ(test_support::fileBytes(kept[0]), damaged);
    EXPECT_EQ(history->notice(), test_support::startedOverNotice(kept[0].filename().string()));
    EXPECT_EQ(history->error(), std::nullopt);
    EXPECT_EQ(history->entries().size(), reference.rows().size() + 2);

  }
}

}  // namespace
}  // namespace tarnwick
