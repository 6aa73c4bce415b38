#pragma once

#include <QWidget>

class QLabel;

namespace tarnwick {

// The heading of a settings page: the title in 30-point bold, tightly tracked, and under it the
// subtitle in 13-point secondary text, 5 points apart. Both texts are shown verbatim.
class PageTitle : public QWidget {
 public:
  PageTitle(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

  QLabel* titleLabel() const { return title_; }
  QLabel* subtitleLabel() const { return subtitle_; }

 private:
  QLabel* title_;
  QLabel* subtitle_;
};

}  // namespace tarnwick
