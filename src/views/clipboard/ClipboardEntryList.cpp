#include "views/clipboard/ClipboardEntryList.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "platform/EventFlags.h"
#include "platform/qt/DisplayText.h"
#include "views/clipboard/ClipboardPickerViewModel.h"
#include "views/kit/Accessibility.h"
#include "views/kit/ContinuousCorners.h"
#include "views/kit/FocusRing.h"
#include "views/kit/Fonts.h"
#include "views/kit/ModifierFlags.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

namespace vm = ClipboardPickerViewModel;

constexpr int kRowHeight = 45;
constexpr int kRowGap = 2;
constexpr int kListPadding = 6;
constexpr int kRowInset = 10;
constexpr int kThumbnail = 32;
constexpr int kLabelSpacing = 10;
constexpr int kButtonSpacing = 8;
constexpr int kTextSpacing = 3;
constexpr qreal kRowRadius = 7;
constexpr qreal kOutlineWidth = 2;
constexpr int kClipboardEntryListSymbolSize = 13;
constexpr int kThumbnailSymbolSize = 20;

// The row's own rectangle: the item's, less the gap to its neighbours and the list's padding.
QRect rowRect(const QRect& item) { return item.adjusted(kListPadding, kRowGap / 2, -kListPadding, -kRowGap / 2); }

QRect pinRect(const QRect& row) {
  const int side = static_cast<int>(std::ceil(symbolExtent(kClipboardEntryListSymbolSize)));
  return QRect(row.right() - kRowInset - side + 1, row.center().y() - side / 2, side, side);
}

// Titles are shown on one line as they are: line breaks and tabs become spaces. Only what a line
// can ever show is converted: a copy may be megabytes long.
QString oneLine(const std::string& text) {
  QString line = displayPrefix(qtText(text));
  for (QChar& c : line) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
        c == QChar(QChar::LineSeparator) || c == QChar(QChar::ParagraphSeparator)) {
      c = QLatin1Char(' ');
    }
  }
  return line;
}

}  // namespace

// --- Rows ---

void ClipboardRowsModel::setRows(const std::vector<ClipboardEntry>& entries, std::vector<std::size_t> rows) {
  // The pointer and the indexes change together inside the reset, so the view drops what it knew
  // of the old rows. Each index has to lie within the entries, as entry() does not check. Decoded
  // thumbnails are kept, being stored by id rather than by row.
  beginResetModel();
  entries_ = &entries;
  rows_ = std::move(rows);
  endResetModel();
}

int ClipboardRowsModel::rowOf(std::int64_t id) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if ((*entries_)[rows_[i]].id == id) return static_cast<int>(i);
  }
  return -1;
}

// Fills the cache on first use, which is why the hash is mutable. A missing or undecodable image
// is stored as a null pixmap, so it is not tried again at the next paint. The reference points
// into the hash and a later insertion can move it: use it before asking for another row's
// thumbnail.
const QPixmap& ClipboardRowsModel::thumbnail(int row) const {
  const ClipboardEntry& shown = entry(row);
  auto it = thumbnails_.find(shown.id);
  if (it == thumbnails_.end()) {
    QPixmap pixmap;
    if (shown.thumbnail) {
      pixmap.loadFromData(shown.thumbnail->data(), static_cast<uint>(shown.thumbnail->size()), "PNG");
    }
    it = thumbnails_.insert(shown.id, pixmap);
  }
  return *it;
}

int ClipboardRowsModel::rowCount(const QModelIndex& parent) const {
  // A flat list, so a row has no children. Before the first setRows there are no entries to point
  // to; the count of 0 keeps data() from dereferencing null.
  return parent.isValid() || !entries_ ? 0 : static_cast<int>(rows_.size());
}

QVariant ClipboardRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole: return oneLine(vm::row(entry(index.row())).title);
    case Qt::AccessibleTextRole: return oneLine(vm::row(entry(index.row())).accessibleName);
    case Qt::AccessibleDescriptionRole: return entry(index.row()).pinned ? QStringLiteral("Pinned") : QString();
    default: return {};
  }
}

// --- Drawing ---

class ClipboardEntryList::Delegate final : public QStyledItemDelegate {
 public:
  Delegate(ClipboardEntryList& list) : QStyledItemDelegate(&list), list_(list) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // A vertical list gives its rows the viewport's width, so only the height counts: 45 + 2 = 47,
    // of which rowRect trims one pixel at the top and one at the bottom.
    return QSize(0, kRowHeight + kRowGap);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ClipboardRowsModel& model = list_.rows();
    const ClipboardEntry& entry = model.entry(index.row());
    const vm::Row row = vm::row(entry);
    const Appearance appearance = Theme::appearance(list_);
    const QRect rect = rowRect(option.rect);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // An empty optional equals no id, so without a selection or an open menu the tests are false.
    // One row can be both selected and the menu's target; the view model decides how that looks.
    const vm::RowHighlight highlight = vm::rowHighlight(list_.selectedID() == entry.id,
                                                        list_.menuTargetID() == entry.id);
    if (highlight.tintOpacity > 0) {
      QColor tint = Theme::accent(appearance);
      tint.setAlphaF(static_cast<float>(highlight.tintOpacity));
      fillContinuous(*painter, rect, kRowRadius, tint);
    }
    if (highlight.outlined)
      strokeContinuousInside(*painter, rect, kRowRadius, Theme::accent(appearance), kOutlineWidth);

    // The thumbnail, or the kind's symbol.
    const QRect picture(rect.left() + kRowInset, rect.center().y() - kThumbnail / 2, kThumbnail, kThumbnail);
    const QPixmap& thumbnail = model.thumbnail(index.row());
    if (!thumbnail.isNull()) {
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
      // Fitted to the 32-pixel square with its proportions kept, then centred: 64 by 32 becomes 32
      // by 16 with 8 pixels free above and below. A smaller image is enlarged by the same rule.
      QSizeF fitted = QSizeF(thumbnail.size()).scaled(QSizeF(picture.size()), Qt::KeepAspectRatio);
      QRectF target(QPointF(), fitted);
      target.moveCenter(QRectF(picture).center());
      painter->drawPixmap(target, thumbnail, QRectF(thumbnail.rect()));
    } else {
      paintSymbol(*painter, picture, row.symbol, kThumbnailSymbolSize, QFont::Normal, Theme::secondaryText(appearance));
    }

    // The pin button, a widget of its own, sits at the trailing end.
    const QRect pin = pinRect(rect);

    // Title over the source, one line each.
    const int textLeft = picture.right() + 1 + kLabelSpacing;
    // What is left between picture and pin. With a viewport 400 wide and a 16-pixel pin, the row
    // spans 6 to 393 and the picture 16 to 47; the text starts at 58 and the pin at 368, giving
    // 368 - 8 - 58 = 302.
    const int textWidth = pin.left() - kButtonSpacing - textLeft;
    const QFont titleFont = Fonts::body();
    const QFont subtitleFont = Fonts::caption();
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const int textHeight = titleMetrics.height() + kTextSpacing + subtitleMetrics.height();
    const int top = rect.center().y() + 1 - textHeight / 2;
    painter->setFont(titleFont);
    painter->setPen(Theme::primaryText(appearance));
    painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      elidedForDisplay(oneLine(row.title), titleFont, textWidth));
    painter->setFont(subtitleFont);
    painter->setPen(Theme::secondaryText(appearance));
    painter->drawText(QRect(textLeft, top + titleMetrics.height() + kTextSpacing, textWidth,
                            subtitleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      elidedForDisplay(oneLine(row.subtitle), subtitleFont, textWidth));
    painter->restore();
  }

 private:
  ClipboardEntryList& list_;
};

// --- The rows in view ---

namespace {

// A row's pin: the filled pin while the entry is pinned, the outlined one while not, named
// "Pin item" or "Unpin item"; reached with Tab, pressed with Space.
class PinButton final : public QAbstractButton {
 public:
  explicit PinButton(QWidget* parent) : QAbstractButton(parent) {
    // Tab alone gives focus, so a click on the pin leaves the keyboard with the search field.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
  }

  void present(const vm::Row& row, bool pinned) {
    pinned_ = pinned;
    symbol_ = row.pinSymbol;
    setAccessibleName(qtText(row.pinName));
    setToolTip(qtText(row.pinHelp));
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Theme::appearance(*this);
    if (showsFocusRing(*this)) {
      QColor ring = Theme::accent(appearance);
      ring.setAlphaF(0.55f);
      strokeContinuousInside(painter, rect(), 4, ring, 2);
    }
    const QColor colour = pinned_                    ? Theme::accent(appearance)
                          : underMouse() || isDown() ? Theme::secondaryText(appearance)
                                                     : Theme::tertiaryText(appearance);
    paintSymbol(painter, rect(), symbol_, kClipboardEntryListSymbolSize, QFont::Normal, colour);
  }

 private:
  bool pinned_ = false;
  // A view, not a copy: the characters passed to present() have to outlive the button's later
  // paints.
  std::string_view symbol_ = "pin";
};

}  // namespace

// Stands in for one row in view: it lies over the row, lets the row's clicks through to the list
// and holds the row's pin button and accessible element.
class ClipboardEntryList::RowItem final : public QWidget {
 public:
  RowItem(ClipboardEntryList& list, QWidget* parent)
      : QWidget(parent), list_(list), pin_(new PinButton(this)) {
    connect(pin_, &QAbstractButton::clicked, this, [this] {
      const int row = list_.rows().rowOf(id_);
      if (row < 0) return;
      // A copy: pinning may change the history's list before it returns.
      const ClipboardEntry entry = list_.rows().entry(row);
      list_.actions_.pin(entry);
    });
  }

  void place(int row, const QRect& rect) {
    const ClipboardEntry& entry = list_.rows().entry(row);
    id_ = entry.id;
    const vm::Row shown = vm::row(entry);
    name_ = oneLine(shown.accessibleName);
    pinned_ = entry.pinned;
    setGeometry(rect);
    pin_->setGeometry(pinRect(QRect(QPoint(), rect.size())));
    pin_->present(shown, entry.pinned);
    show();
  }

  std::int64_t id() const { return id_; }
  const QString& name() const { return name_; }
  bool pinned() const { return pinned_; }
  QAbstractButton* pin() const { return pin_; }
  ClipboardEntryList& list() const { return list_; }

 private:
  ClipboardEntryList& list_;
  PinButton* pin_;
  std::int64_t id_ = 0;
  QString name_;
  bool pinned_ = false;
};

// The list as assistive technology reads it: its rows in view, in order.
class ClipboardEntryList::Accessible final : public QAccessibleWidget {
 public:
  explicit Accessible(ClipboardEntryList* list) : QAccessibleWidget(list, QAccessible::List) {}

  int childCount() const override { return static_cast<int>(list().placedRows_); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    return QAccessible::queryAccessibleInterface(list().rowItems_[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < list().placedRows_; ++i) {
      if (child && child->object() == list().rowItems_[i]) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  ClipboardEntryList& list() const { return *static_cast<ClipboardEntryList*>(widget()); }
};

// One row: its title and source, selected or not, pinned or not; pressing it chooses the entry
// as a click does. Its child is its pin button.
class ClipboardEntryList::RowAccessible final : public QAccessibleWidget {
 public:
  explicit RowAccessible(RowItem* item) : QAccessibleWidget(item, QAccessible::ListItem) {}

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(&item().list());
  }
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(item().pin()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == item().pin() ? 0 : -1;
  }
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return item().name();
    if (kind == QAccessible::Description)
      return item().pinned() ? QStringLiteral("Pinned") : QString();
    return {};
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = item().list().selectedID() == item().id();
    return state;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name != pressAction()) return;
    ClipboardEntryList& list = item().list();
    const int row = list.rows().rowOf(item().id());
    if (row < 0) return;
    const ClipboardEntry entry = list.rows().entry(row);
    // Zero flags mean no modifiers held, so this makes the choice of a plain click, which depends
    // on pasteByDefault_.
    list.actions_.choose(entry, vm::clickChoice(0, list.pasteByDefault_));
  }

 private:
  RowItem& item() const { return *static_cast<RowItem*>(widget()); }
};

// --- The list ---

ClipboardEntryList::ClipboardEntryList(Actions actions, bool pasteByDefault, QWidget* parent)
    : QListView(parent), actions_(std::move(actions)), pasteByDefault_(pasteByDefault), model_(new ClipboardRowsModel(this)) {
  // Before anything can ask for the list's accessible element.
  setAccessibleMaker(*this, [](QWidget* widget) -> QAccessibleInterface* {
    return new Accessible(static_cast<ClipboardEntryList*>(widget));
  });
  setModel(model_);
  setItemDelegate(new Delegate(*this));
  setUniformItemSizes(true);
  // Qt's own selection stays off; the selected entry is selected_, changed only through
  // setSelectedID.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The margin is 6 - 1 = 5. With the pixel rowRect trims, the first row starts 6 pixels down, the
  // same distance as at the sides.
  setViewportMargins(0, kListPadding - kRowGap / 2, 0, kListPadding - kRowGap / 2);
  setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  setAccessibleName(qtText(vm::listName));
  styleScrollBar();
}

void ClipboardEntryList::updateGeometries() {
  QListView::updateGeometries();
  placeRows();
}

void ClipboardEntryList::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  placeRows();
}

void ClipboardEntryList::placeRows() {
  std::size_t placed = 0;
  const QRect area = viewport()->rect();
  // No row at that point, as in an empty list, means starting from row 0; the intersects test
  // below then skips rows out of view.
  const QModelIndex top = indexAt(QPoint(area.center().x(), area.top()));
  for (int row = top.isValid() ? top.row() : 0; row < model_->rowCount(); ++row) {
    const QRect item = visualRect(model_->index(row));
    if (item.top() > area.bottom()) break;
    if (!item.intersects(area)) continue;
    if (placed == rowItems_.size()) {
      auto* made = new RowItem(*this, viewport());
      setAccessibleMaker(*made, [](QWidget* widget) -> QAccessibleInterface* {
        return new RowAccessible(static_cast<RowItem*>(widget));
      });
      rowItems_.push_back(made);
    }
    rowItems_[placed++]->place(row, rowRect(item));
  }
  // Kept for reuse, not deleted. placedRows_ then marks where the current ones end.
  for (std::size_t i = placed; i < rowItems_.size(); ++i) rowItems_[i]->hide();
  placedRows_ = placed;
}

QAbstractButton* ClipboardEntryList::pinButton(int row) const {
  if (row < 0 || row >= model_->rowCount()) return nullptr;
  const std::int64_t id = model_->entry(row).id;
  for (std::size_t i = 0; i < placedRows_; ++i) {
    if (rowItems_[i]->id() == id) return rowItems_[i]->pin();
  }
  return nullptr;
}

void ClipboardEntryList::styleScrollBar() {
  // A thin rounded thumb on no track, as the platform's scroll indicators.
  const QColor thumb = Theme::foreground(Theme::appearance(*this), 0.28);
  // The colour is written into the sheet as numbers and does not follow the palette by itself, so
  // changeEvent calls this again when the palette changes.
  verticalScrollBar()->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { background: transparent; width: 11px; margin: 2px 2px 2px 0; }"
                     "QScrollBar::handle:vertical { background: rgba(%1, %2, %3, %4); border-radius: 3px;"
                     " min-height: 28px; margin: 0 1px 0 2px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
          .arg(thumb.red())
          .arg(thumb.green())
          .arg(thumb.blue())
          .arg(thumb.alpha()));
}

void ClipboardEntryList::changeEvent(QEvent* event) {
  QListView::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) styleScrollBar();
}

void ClipboardEntryList::setSelectedID(std::optional<std::int64_t> id) {
  if (id == selected_) return;
  selected_ = id;
  if (id) {
    // An id that is not listed is still kept as the selection; there is just no row to scroll to.
    const int row = model_->rowOf(*id);
    // Just far enough to show it.
    if (row >= 0) scrollTo(model_->index(row), QAbstractItemView::EnsureVisible);
  }
  viewport()->update();
  if (QAccessible::isActive()) {
    QAccessibleEvent changed(this, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&changed);
  }
}

QRect ClipboardEntryList::pinButtonRect(int row) const { return pinRect(rowRect(visualRect(model_->index(row)))); }

void ClipboardEntryList::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // Only a left press inside the row's own rectangle counts. For an item at 47 to 93 the row is 48
  // to 92, so a press at 47 lands in the gap and records -1. The base class is not called, so Qt
  // starts no selection or drag.
  pressedRow_ = event->button() == Qt::LeftButton && index.isValid() && rowRect(visualRect(index)).contains(event->position().toPoint())
                    ? index.row()
                    : -1;
  event->accept();
}

void ClipboardEntryList::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

// Qt sends the second press of a double click as this event. Treating it as a press lets the
// second release choose as well.
void ClipboardEntryList::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void ClipboardEntryList::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const QModelIndex index = indexAt(point);
  // Taken and cleared before the checks, so the release of whichever button ends the press.
  // Releasing over another row chooses nothing.
  const int pressed = std::exchange(pressedRow_, -1);
  event->accept();
  if (event->button() != Qt::LeftButton || !index.isValid() || index.row() != pressed) return;
  // A copy: the action may change the history's list before it returns.
  const ClipboardEntry entry = model_->entry(index.row());
  actions_.choose(entry, vm::clickChoice(eventFlags(event->modifiers()), pasteByDefault_));
}

void ClipboardEntryList::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  // Unlike a press, a secondary click in the gap counts for the item around it.
  if (!index.isValid()) return;
  const ClipboardEntry entry = model_->entry(index.row());
  QMenu menu(this);
  for (const vm::MenuItem& item : vm::rowMenu(entry)) {
    if (!item.action) {
      menu.addSeparator();
      continue;
    }
    const vm::MenuAction action = *item.action;
    // Each action holds its own copy of the entry, as the history may change while the menu is
    // open.
    menu.addAction(qtText(item.title), this, [this, entry, action] {
      // Actions that are ways of choosing come back as a choice; the pin is tested next, and
      // whatever remains removes the entry. A new menu action therefore needs a branch of its own
      // here.
      if (const auto choice = vm::choice(action)) {
        actions_.choose(entry, *choice);
      } else if (action == vm::MenuAction::togglePin) {
        actions_.pin(entry);
      } else {
        actions_.remove(entry);
      }
    });
  }
  // The row the menu acts on stays outlined while the menu is open.
  menuTarget_ = entry.id;
  viewport()->update();
  const QPointer<ClipboardEntryList> alive(this);
  menu.exec(event->globalPos());
  // A choice may have closed the picker, and the list with it, while the menu ran.
  if (!alive) return;
  menuTarget_.reset();
  viewport()->update();
}

bool ClipboardEntryList::viewportEvent(QEvent* event) {
  // Rows show no tooltip of their own; the pin buttons show theirs.
  if (event->type() == QEvent::ToolTip) {
    // Takes down a tip still showing from a pin button.
    QToolTip::hideText();
    return true;
  }
  return QListView::viewportEvent(event);
}

}  // namespace tarnwick
