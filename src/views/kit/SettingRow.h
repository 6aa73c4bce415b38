#pragma once

#include <QWidget>

class QLabel;

namespace tarnwick {

// The row of a settings card: the title (13-point semibold) over its detail (12-point secondary,
// wrapping onto as many lines as it needs), and the control at the right, at least 8 points away.
// Padded 17 points left and right and 13 above and below. A control without an accessible name of
// its own is named by the row's title and described by its detail.
class SettingRow : public QWidget {
 public:
  SettingRow(const QString& title, const QString& detail, QWidget* control,
             QWidget* parent = nullptr);

  QLabel* titleLabel() const { return title_; }
  QLabel* detailLabel() const { return detail_; }
  QWidget* control() const { return control_; }

 private:
  QLabel* title_;
  QLabel* detail_;
  QWidget* control_;
};

}  // namespace tarnwick
