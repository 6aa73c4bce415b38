#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <string>

namespace tarnwick {

class SymbolButton;

// The small push button of the switcher plate ("Allow previews…"): its title in the caption font
// on a rounded, lightly filled shape. Never takes the keyboard focus.
class PlateButton : public QAbstractButton {
 public:
  PlateButton(const QString& title, const QString& help, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString help_;
};

// The search bar of the switcher: a capsule with the magnifying glass, the query (cut at its
// start, so its end stays in view), the count of windows shown and the clear button.
class SwitcherSearchBar : public QWidget {
 public:
  explicit SwitcherSearchBar(QWidget* parent = nullptr);

  void setTexts(const QString& query, const QString& count);
  SymbolButton* clearButton() const { return clear_; }
  const QString& query() const { return query_; }
  const QString& count() const { return count_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRectF capsule() const;

  QString query_;
  QString count_;
  SymbolButton* clear_;
};

}  // namespace tarnwick
