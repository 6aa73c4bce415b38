#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "services/clipboard/ClipboardHistory.h"
#include "support/FakeImages.h"
#include "support/TemporaryFolder.h"

namespace tarnwick::test_support {

// A simulated Mac for the clipboard history: one display, three applications (Notes in front,
// Mail, and Vault, a password manager the settings exclude), images that make fake thumbnails,
// and the history's database in a temporary folder. Time is virtual.
struct ClipboardWorld {
  static constexpr std::int32_t notes = 42;
  static constexpr std::int32_t mail = 43;
  static constexpr std::int32_t vault = 44;

  ClipboardWorld() {
    desktop.addDisplay({.id = 1, .frame = {{0, 0}, {1440, 900}}, .visibleFrame = {{0, 70}, {1440, 805}}});
    desktop.addApplication({.pid = notes, .bundleIdentifier = "com.example.Notes", .name = "Notes"});
    desktop.addApplication({.pid = mail, .bundleIdentifier = "com.example.Mail", .name = "Mail"});
    desktop.addApplication({.pid = vault, .bundleIdentifier = "com.example.Vault", .name = "Vault"});
    desktop.setFrontApplication(notes);
    desktop.serveImagesFrom(images);
    desktop.files().setApplicationSupportDirectory(folder.path() / "Application Support");
    scheduler.runUntilIdle();
  }
  ~ClipboardWorld() { scheduler.shutdown(); }

  std::filesystem::path databaseFile() const {
    return folder.path() / "Application Support" / "app.tarnwick.mac" / "Clipboard" / "history.sqlite";
  }

  // Capture on, keeping `limit` entries, never from Vault.
  static ClipboardOptions capturing(std::int64_t limit = 100) {
    ClipboardOptions options;
    options.enabled = true;
    options.limit = limit;
    options.excludedApps = {"com.example.Vault"};
    return options;
  }

  std::unique_ptr<ClipboardHistory> makeHistory() { return std::make_unique<ClipboardHistory>(desktop.platform()); }

  // An application copies text, and the history's next poll has come and gone.
  void copy(const std::string& text, std::optional<std::int32_t> by = std::nullopt) {
    desktop.pasteboard().copyText(text, by);
    scheduler.advance(std::chrono::milliseconds(500));
    scheduler.runUntilIdle();
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  FakeImages images;
  TemporaryFolder folder{"clipboard-world"};
};

inline std::vector<std::string> titles(const ClipboardHistory& history) {
  std::vector<std::string> all;
  for (const auto& entry : history.entries()) all.push_back(entry.title);
  return all;
}

}  // namespace tarnwick::test_support
