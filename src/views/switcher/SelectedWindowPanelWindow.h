#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "services/switcher/SwitcherPanel.h"

namespace tarnwick {

class ScreenMapping;

// Paints one picture scaled to fit, keeping its proportions, centred.
class FittedImageView : public QWidget {
 public:
  explicit FittedImageView(QWidget* parent = nullptr);
  void setImage(const SharedBitmap& image);
  const SharedBitmap& image() const { return bitmap_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SharedBitmap bitmap_;
  QImage image_;
  QPixmap scaled_;  // the picture at the pixels it last covered
};

// The full-size picture of the selected window as a real window: frameless, click-through,
// never activated, placed exactly over the window's place on the real screen (through the screen
// mapping, scaled as the simulated display is) and kept just below the switcher's panel.
class SelectedWindowPanelWindow final : public SelectedWindowPanel {
 public:
  explicit SelectedWindowPanelWindow(const ScreenMapping& mapping);
  ~SelectedWindowPanelWindow() override;

  void display(const SharedBitmap& image, const Rect& frame, const SwitcherPanel& switcherPanel) override;
  void clear() override;
  bool isVisible() const override;

  QWidget& window() const { return *window_; }
  FittedImageView& view() const { return *view_; }

 private:
  const ScreenMapping& mapping_;
  std::unique_ptr<QWidget> window_;
  FittedImageView* view_;
};

}  // namespace tarnwick
