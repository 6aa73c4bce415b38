/*
 * Backs the default panel factory with an in-memory panel whose visibility and content are
 * independent: showing it needs no content, and hiding it discards none.
 */
#include "app/AppPresenters.h"

#include <optional>

namespace tarnwick {

namespace {

// Shown and hidden like a panel, with nothing on screen.
class HeadlessClipboardPanel final : public ClipboardPanel {
 public:
  bool isVisible() const override { return visible_; }
  // Emplacing destroys any earlier content first, and needs no move assignment from the type.
  void setContent(ClipboardPanelContent content) override { content_.emplace(std::move(content)); }
  void removeContent() override { content_.reset(); }
  void setFrameOrigin(Point) override {}
  void makeKeyAndOrderFront() override { visible_ = true; }
  void orderOut() override { visible_ = false; }
  // Both handlers are dropped, so this panel never calls back.
  void setHandlers(std::function<bool(const PickerKey&)>, std::function<void()>) override {}

 private:
  bool visible_ = false;
  std::optional<ClipboardPanelContent> content_;
};

}  // namespace

std::unique_ptr<ClipboardPanel> AppPresenters::makeHeadlessClipboardPanel() {
  return std::make_unique<HeadlessClipboardPanel>();
}

}  // namespace tarnwick
