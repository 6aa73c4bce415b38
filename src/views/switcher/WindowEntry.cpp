/*
 * Keeps what one window's card shows and turns pointer and menu input into callbacks that carry
 * the window's id. setEntry, setThumbnail, setIcon and a resize each refresh only the values
 * derived from what they change, and the setters return early when given the same again, so a
 * whole overlay can be pushed repeatedly at little cost. The hover state and the fields meet in
 * look(), from which updatePill decides whether the action buttons show and where.
 */
#include "views/switcher/WindowEntry.h"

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
#include "views/switcher/WindowEntryAccessibility.h"
#include "views/switcher/WindowEntryDrawing.h"

namespace tarnwick {

using namespace entry;

WindowEntry::WindowEntry(WindowEntryCallbacks callbacks, ThumbnailScaler* scaler, QWidget* parent)
    : QAbstractButton(parent), callbacks_(std::move(callbacks)), scaler_(scaler) {
  // A static local is initialised once, so the first card installs the accessibility factory for
  // the whole program and later cards do not add it again.
  static const bool installed = [] {
    QAccessible::installFactory(entryAccessibility);
    return true;
  }();
  (void)installed;
  setFocusPolicy(Qt::NoFocus);  // keys reach the switcher through the event tap, never the panel
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (callbacks_.choose) callbacks_.choose(window_.id);
  });
}

WindowEntry::~WindowEntry() = default;

void WindowEntry::setEntry(const SwitchWindow& window, const WindowEntryFields& fields) {
  // An empty title_ means that the texts were never made: the first call then goes through even if
  // its values equal the defaults.
  if (window == window_ && fields == fields_ && !title_.isEmpty()) return;
  // Only these inputs affect the title, its marks and the accessible name; a mere change of
  // selection or scale skips that work.
  const bool textChanged = window.windowTitle != window_.windowTitle || window.app != window_.app ||
                           fields.query != fields_.query || title_.isEmpty();
  window_ = window;
  fields_ = fields;
  if (textChanged) {
    // A line's worth of the title, cut before anything measures it; the marks are found in it.
    title_ = displayPrefix(qtText(entryTitle(window_)), Qt::ElideMiddle);
    const std::string shown = title_.toStdString();
    marks_ = fields_.query.empty() ? QList<TextMark>{}
                                   : qtMarks(shown, markedRanges(shown, fields_.query));
    setAccessibleName(qtText(entryAccessibleLabel(window_)));
  }
  // Depends on the card's width, so resizeEvent works it out again.
  badges_ = entryBadges(window_, fields_.style, width(), fields_.scale);
  compactBadges_ = compactEntryBadges(window_);
  badgesChanged_ = true;
  // A pill made earlier is updated even without hovering, since it may have to hide or take other
  // actions.
  if (hovered_ || pill_) updatePill();
  prepareSharp();
  update();
}

void WindowEntry::setThumbnail(const SharedBitmap& bitmap) {
  // The same capture keeps its scaled pictures; a new one drops everything made from the old
  // before prepareSharp runs again.
  if (bitmap == thumbnailBitmap_) return;
  thumbnailBitmap_ = bitmap;
  thumbnail_ = bitmapImage(bitmap);
  sharp_ = {};
  requested_ = {};
  scaledThumbnail_ = QPixmap();
  prepareSharp();
  update();
}

void WindowEntry::setIcon(const QImage& image) {
  // The cache key identifies the image's data without comparing pixels. Equal images loaded
  // separately differ in it, which costs only a repaint.
  if (image.cacheKey() == icon_.cacheKey()) return;
  icon_ = image;
  update();
}

EntryLook WindowEntry::look() const {
  return entryLook(window_, {.style = fields_.style,
                             .scale = fields_.scale,
                             .width = static_cast<double>(width()),
                             .height = static_cast<double>(height()),
                             .selected = fields_.selected,
                             .hovered = hovered_,
                             .showActions = fields_.showActions});
}

QMenu* WindowEntry::openMenu() const {
  // The menu deletes itself some time after it closes, so a pointer that is still set does not yet
  // mean an open menu.
  return menu_ && menu_->isVisible() ? menu_.data() : nullptr;
}

EntryActionPill* WindowEntry::actionPill() const {
  return pill_ && pill_->isVisible() ? pill_ : nullptr;
}

QString WindowEntry::accessibleValue() const { return qtText(entryAccessibleValue(window_)); }

QString WindowEntry::helpText() const { return qtText(entryHelp(window_)); }

void WindowEntry::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  badges_ = entryBadges(window_, fields_.style, width(), fields_.scale);
  compactBadges_ = compactEntryBadges(window_);
  badgesChanged_ = true;
  if (pill_) updatePill();
  prepareSharp();
}

void WindowEntry::hover() {
  if (!hovered_) {
    hovered_ = true;
    updatePill();
    update();
  }
  // Told on every move, not just the first, so a moving pointer can claim the highlight again
  // after it went elsewhere. It comes last because the callback may set a new overlay and so
  // change this card.
  if (callbacks_.highlight) callbacks_.highlight(window_.id);
}

// Only a move hovers: Qt also tells a card that the pointer entered when the panel's layout
// slides it under a pointer that rests (the card before it closed), and then it must not show its
// buttons under the pointer nor take the selection. A real move into a card also moves over it.
void WindowEntry::mouseMoveEvent(QMouseEvent* event) {
  QAbstractButton::mouseMoveEvent(event);
  hover();
}

void WindowEntry::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  clearHover();
}

void WindowEntry::clearHover() {
  if (!hovered_) return;
  hovered_ = false;
  updatePill();
  update();
}

// The pill is made when actions are first available and afterwards only hidden and shown again.
void WindowEntry::updatePill() {
  const EntryLook look = this->look();
  if (!look.actionsAvailable) {
    if (pill_) pill_->hide();
    return;
  }
  if (!pill_) {
    pill_ = new EntryActionPill(
        [this](SwitchWindowAction action) {
          if (callbacks_.performAction) callbacks_.performAction(window_.id, action);
        },
        this);
  }
  // Set before placing, since the list position below uses the pill's width.
  pill_->setActions(entryActions(window_), look);
  const qreal margin = look.pillMargin;
  QPointF at(margin, margin + look.pillTop);
  if (fields_.style == SwitcherStyle::list) {
    // At the right edge, centred in height: a 400 by 40 row with a margin of 8 and a pill of 60 by
    // 24 puts it at 332, 8. The other styles keep the top-left corner.
    at = QPointF(width() - margin - pill_->width(), (height() - pill_->height()) / 2.0);
  }
  pill_->move(at.toPoint());
  pill_->show();
  pill_->raise();
}

void WindowEntry::contextMenuEvent(QContextMenuEvent* event) {
  const auto items = entryMenu(window_, fields_.showActions);
  if (items.empty()) {
    // Ignored, the event goes on to the parent widget.
    event->ignore();
    return;
  }
  if (menu_) menu_->close();
  // A child of the card, so that it goes with the card and the panel knows it as its own.
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const EntryMenuItem& item : items) {
    QAction* action = menu->addAction(menuText(item.text));
    // Copied when the menu opens, so the choice goes to the window it was opened for.
    const Uuid id = window_.id;
    const SwitchWindowAction chosen = item.action;
    connect(action, &QAction::triggered, this, [this, id, chosen] {
      if (callbacks_.performAction) callbacks_.performAction(id, chosen);
    });
  }
  menu_ = menu;
  // Returns at once instead of waiting for a choice; the action arrives later through the
  // connections above.
  menu->popup(event->globalPos());
  event->accept();
}

bool WindowEntry::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // A badge under the pointer explains itself; elsewhere the help for the whole window appears.
    QString text = badgeHelpAt(help->pos());
    if (text.isEmpty()) text = helpText();
    // Tooltips read markup: the window's title is set as plain text inside it.
    QToolTip::showText(help->globalPos(), plainToolTip(text), this);
    return true;
  }
  return QAbstractButton::event(event);
}

}  // namespace tarnwick
