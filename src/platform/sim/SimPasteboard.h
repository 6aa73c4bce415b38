#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Pasteboard.h"
#include "platform/sim/SimScene.h"
#include "platform/sim/SimWorldCore.h"

namespace tarnwick {

// A copy made in the simulated world.
struct SimCopy {
  std::vector<PasteboardItem> items{};
  std::vector<std::string> boardTypes{};  // types on the pasteboard alone, such as markers
  std::optional<std::int32_t> by{};       // the application that copied, when one did
  // The copying application names itself on every item ("org.nspasteboard.source").
  bool namesItself = false;
};

// What an application pasted when it received the paste keystroke.
struct SimPaste {
  std::int32_t pid = 0;
  std::vector<PasteboardItem> items{};  // the pasteboard's contents at that moment
  std::string text{};                   // what it shows: each item's text, one per line
  std::int64_t sourceUserData = 0;      // the keystroke's field 42, where a program marks its own events
};

// The world's general pasteboard, and the applications' side of it: copying, and pasting when
// Command+V reaches an application. Its state is guarded by the world's lock; it calls nothing
// of a caller's.
class SimPasteboard final : public Pasteboard {
 public:
  SimPasteboard(SimWorldCore& world, const SimScene& scene) : world_(world), scene_(scene) {}

  std::int64_t changeCount() const override;
  PasteboardAccessBehavior accessBehavior() const override;
  // With access denied for good, these read nothing.
  std::vector<std::string> types() const override;
  std::optional<std::vector<std::vector<std::string>>> itemTypes() const override;
  std::optional<Data> data(std::size_t item, std::string_view type) const override;
  // Refused writes leave everything as it was; a write raises the change count by one.
  bool replaceContents(const std::vector<PasteboardItem>& items) override;
  void clearContents() override;
  bool setString(std::string_view text, std::string_view type) override;
  bool writeObjects(const std::vector<PasteboardItem>& items) override;

  // --- The world's side ---
  // An application copies; the change count rises by one.
  void copy(SimCopy copy);
  void copyText(std::string_view text, std::optional<std::int32_t> by = std::nullopt);
  std::vector<PasteboardItem> items() const;
  // The application that made the copy on the pasteboard, when the world knows it.
  std::optional<std::int32_t> copiedBy() const;

  void setAccessBehavior(PasteboardAccessBehavior behavior);
  // Writes are refused (the contents are cleared all the same, as a failed write leaves them).
  void setRefusesWrites(bool refuses);
  // Each data read off the main thread takes this long (seconds), as a copy whose data its
  // application makes only when asked does.
  void setReadDelay(double seconds);

  // An event reached application `pid`. A key down of V with Command (and neither Control nor
  // Option) makes it paste: it reads the pasteboard and shows the text.
  void applicationReceived(std::int32_t pid, const Event& event);
  // Every paste by that application, oldest first.
  std::vector<SimPaste> pastes(std::int32_t pid) const;
  // The text of its last paste; none when it never pasted.
  std::optional<std::string> pastedText(std::int32_t pid) const;

  // The pasteboard the platform serves and the applications paste from: this one, or in the
  // running program the real clipboard it stands in for.
  void serveFrom(Pasteboard& board) { served_ = &board; }
  Pasteboard& served() const { return *served_; }

 private:
  bool readable() const;  // under the world's lock

  SimWorldCore& world_;
  const SimScene& scene_;
  std::int64_t changeCount_ = 0;
  std::vector<PasteboardItem> items_;
  std::vector<std::string> boardTypes_;
  std::optional<std::int32_t> copiedBy_;
  PasteboardAccessBehavior access_ = PasteboardAccessBehavior::systemDefault;
  bool refusesWrites_ = false;
  double readDelay_ = 0;
  std::vector<SimPaste> pastes_;
  Pasteboard* served_ = this;
};

}  // namespace tarnwick
