#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "platform/Workspace.h"

namespace tarnwick {

// Where the views get applications' icons: the program makes one source and hands it to every
// view that shows applications (the switcher's cards, the settings pages' application rows), so
// that one application wears one icon everywhere. Asked with the application as the workspace
// reports it or, for one that is only installed, with its bundle identifier, name and location.
// A null image when there is none; each view then shows its own generic symbol. (The switcher's
// views spell the same function type `ApplicationIcon`.)
using ApplicationIcons = std::function<QImage(const RunningApplication&)>;

// An application's icon in a square of `side` points, drawn smoothly at the screen's density.
// Decorative: the application's name stands beside it.
class ApplicationIconView : public QWidget {
 public:
  ApplicationIconView(QImage image, int side, QWidget* parent = nullptr);

  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

}  // namespace tarnwick
