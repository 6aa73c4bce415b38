#pragma once

#include <QAbstractButton>

class QLayout;

namespace tarnwick {

// A button without decoration whose content is any layout of views: its whole rectangle, empty
// space included, takes the clicks (the content takes none). Give it an accessible name.
class PlainButton : public QAbstractButton {
 public:
  explicit PlainButton(QWidget* parent = nullptr);

  // The content; the button takes ownership.
  void setContent(QLayout* layout);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void childEvent(QChildEvent* event) override;
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

}  // namespace tarnwick
