#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "views/switcher/WindowEntryModel.h"

namespace tarnwick {

// One window action of a card: a coloured disc with its symbol.
class EntryActionButton : public QAbstractButton {
 public:
  explicit EntryActionButton(QWidget* parent = nullptr);

  void setAction(const EntryAction& action, const EntryLook& look);
  SwitchWindowAction action() const { return action_.action; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  EntryAction action_;
  double symbolSize_ = 8;
};

// The row of window actions laid over a hovered card, on a capsule of the regular material.
class EntryActionPill : public QWidget {
 public:
  explicit EntryActionPill(std::function<void(SwitchWindowAction)> perform,
                           QWidget* parent = nullptr);

  // Shows these buttons, sized by the card's look, and takes the size they need.
  void setActions(const std::vector<EntryAction>& actions, const EntryLook& look);
  const std::vector<EntryActionButton*>& buttons() const { return buttons_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void(SwitchWindowAction)> perform_;
  std::vector<EntryActionButton*> buttons_;
};

}  // namespace tarnwick
