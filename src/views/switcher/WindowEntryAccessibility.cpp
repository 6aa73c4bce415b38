// How a window card reads out: a button with its title and application, its badges as its value
// and as children of their own.

#include "views/switcher/WindowEntryAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/qt/DisplayText.h"
#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"
#include "views/switcher/BitmapImage.h"
#include "views/switcher/EntryActionPill.h"
#include "views/switcher/ThumbnailScaler.h"
#include "views/switcher/WindowEntry.h"

namespace tarnwick {

namespace {

// One badge of a card, read out by its own label: the card paints its badges, so they are no
// widgets of their own. Valid while the card lives and still shows that many badges.
class EntryBadgeAccessible : public QAccessibleInterface {
 public:
  EntryBadgeAccessible(WindowEntry* entry, int index) : entry_(entry), index_(index) {}

  bool isValid() const override {
    return entry_ && index_ < static_cast<int>(entry_->drawnBadges().size());
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return entry_ ? entry_->QWidget::window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    return entry_ ? QAccessible::queryAccessibleInterface(entry_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name || !isValid()) return {};
    return entry_->drawnBadges()[static_cast<std::size_t>(index_)].second;
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect box = entry_->drawnBadges()[static_cast<std::size_t>(index_)].first.toAlignedRect();
    return QRect(entry_->mapToGlobal(box.topLeft()), box.size());
  }
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.invisible = !isValid() || !entry_->isVisible();
    return state;
  }

 private:
  QPointer<WindowEntry> entry_;
  int index_;
};

// A card reads out as a button with its title and application, its badges as its value and as
// children of their own, its tooltip as its description, and says when it is the selection.
class WindowEntryAccessible : public QAccessibleWidget {
 public:
  explicit WindowEntryAccessible(WindowEntry* entry)
      : QAccessibleWidget(entry, QAccessible::Button) {}
  ~WindowEntryAccessible() override {
    for (QAccessible::Id id : badges_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return QAccessibleWidget::childCount() + badgeCount(); }
  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    const int badge = index - widgets;
    if (badge >= badgeCount()) return nullptr;
    // Made once per place and kept for the card's life, as the accessibility cache expects.
    while (static_cast<int>(badges_.size()) <= badge) {
      auto* made = new EntryBadgeAccessible(entry(), static_cast<int>(badges_.size()));
      badges_.push_back(QAccessible::registerAccessibleInterface(made));
    }
    return QAccessible::accessibleInterface(badges_[static_cast<std::size_t>(badge)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < badges_.size(); ++i) {
      if (QAccessible::accessibleInterface(badges_[i]) == child) {
        return static_cast<int>(i) < badgeCount()
                   ? QAccessibleWidget::childCount() + static_cast<int>(i)
                   : -1;
      }
    }
    return QAccessibleWidget::indexOfChild(child);
  }

  QString text(QAccessible::Text kind) const override {
    const auto* entry = static_cast<const WindowEntry*>(widget());
    switch (kind) {
      case QAccessible::Value: return entry->accessibleValue();
      case QAccessible::Description: return entry->helpText();
      default: return QAccessibleWidget::text(kind);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = static_cast<const WindowEntry*>(widget())->isSelectedCard();
    return state;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) static_cast<WindowEntry*>(widget())->click();
  }

 private:
  WindowEntry* entry() const { return static_cast<WindowEntry*>(widget()); }
  int badgeCount() const { return static_cast<int>(entry()->drawnBadges().size()); }

  mutable std::vector<QAccessible::Id> badges_;
};

}  // namespace

QAccessibleInterface* entryAccessibility(const QString& className, QObject* object) {
  if (className == QLatin1String("tarnwick::WindowEntry") && object && object->isWidgetType()) {
    return new WindowEntryAccessible(static_cast<WindowEntry*>(object));
  }
  return nullptr;
}

}  // namespace tarnwick
