#include "views/clipboard/ClipboardEntryList.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "platform/EventFlags.h"
#include "views/clipboard/ClipboardPickerViewModel.h"
#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"
#include "views/kit/ModifierFlags.h"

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
constexpr qreal kSelectedOpacity = 0.16;
constexpr int kSymbolSize = 13;
constexpr int kThumbnailSymbolSize = 20;

// The row's own rectangle: the item's, less the gap to its neighbours and the list's padding.
QRect rowRect(const QRect& item) { return item.adjusted(kListPadding, kRowGap / 2, -kListPadding, -kRowGap / 2); }

QRect pinRect(const QRect& row) {
  const int side = static_cast<int>(std::ceil(symbolExtent(kSymbolSize)));
  return QRect(row.right() - kRowInset - side + 1, row.center().y() - side / 2, side, side);
}

// Titles are shown on one line as they are: line breaks and tabs become spaces.
QString oneLine(const std::string& text) {
  QString line = qtText(text);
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
  return parent.isValid() || !entries_ ? 0 : static_cast<int>(rows_.size());
}

QVariant ClipboardRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole: return oneLine(vm::row(entry(index.row())).title);
    case Qt::AccessibleTextRole: return qtText(vm::row(entry(index.row())).accessibleName);
    case Qt::AccessibleDescriptionRole: return entry(index.row()).pinned ? QStringLiteral("Pinned") : QString();
    default: return {};
  }
}

// --- Drawing ---

class ClipboardEntryList::Delegate final : public QStyledItemDelegate {
 public:
  Delegate(ClipboardEntryList& list) : QStyledItemDelegate(&list), list_(list) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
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
    if (list_.selectedID() == entry.id) {
      QColor tint = Theme::accent(appearance);
      tint.setAlphaF(kSelectedOpacity);
      fillContinuous(*painter, rect, kRowRadius, tint);
    }

    // The thumbnail, or the kind's symbol.
    const QRect picture(rect.left() + kRowInset, rect.center().y() - kThumbnail / 2, kThumbnail, kThumbnail);
    const QPixmap& thumbnail = model.thumbnail(index.row());
    if (!thumbnail.isNull()) {
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
      QSizeF fitted = QSizeF(thumbnail.size()).scaled(QSizeF(picture.size()), Qt::KeepAspectRatio);
      QRectF target(QPointF(), fitted);
      target.moveCenter(QRectF(picture).center());
      painter->drawPixmap(target, thumbnail, QRectF(thumbnail.rect()));
    } else {
      paintSymbol(*painter, picture, row.symbol, kThumbnailSymbolSize, QFont::Normal, Theme::secondaryText(appearance));
    }

    // The pin button.
    const QRect pin = pinRect(rect);
    // Both pins are one glyph: the pinned one is in the accent colour, the other dimmed.
    paintSymbol(*painter, pin, row.pinSymbol, kSymbolSize, QFont::Normal,
                entry.pinned ? Theme::accent(appearance) : Theme::tertiaryText(appearance));

    // Title over the source, one line each.
    const int textLeft = picture.right() + 1 + kLabelSpacing;
    const int textWidth = pin.left() - kButtonSpacing - textLeft;
    const QFont titleFont = Fonts::body();
    const QFont subtitleFont = Fonts::caption();
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const int textHeight = titleMetrics.height() + kTextSpacing + subtitleMetrics.height();
    const int top = rect.center().y() + 1 - textHeight / 2;
    painter->setFont(titleFont);
    painter->setPen(Theme::primaryText(appearance));
    painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      titleMetrics.elidedText(oneLine(row.title), Qt::ElideRight, textWidth));
    painter->setFont(subtitleFont);
    painter->setPen(Theme::secondaryText(appearance));
    painter->drawText(QRect(textLeft, top + titleMetrics.height() + kTextSpacing, textWidth, subtitleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      subtitleMetrics.elidedText(oneLine(row.subtitle), Qt::ElideRight, textWidth));
    painter->restore();
  }

 private:
  ClipboardEntryList& list_;
};

// --- The list ---

ClipboardEntryList::ClipboardEntryList(Actions actions, bool pasteByDefault, QWidget* parent)
    : QListView(parent), actions_(std::move(actions)), pasteByDefault_(pasteByDefault), model_(new ClipboardRowsModel(this)) {
  setModel(model_);
  setItemDelegate(new Delegate(*this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setViewportMargins(0, kListPadding - kRowGap / 2, 0, kListPadding - kRowGap / 2);
  setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  setAccessibleName(qtText(vm::listName));
  styleScrollBar();
}

void ClipboardEntryList::styleScrollBar() {
  // A thin rounded thumb on no track, as the platform's scroll indicators.
  const QColor thumb = Theme::foreground(Theme::appearance(*this), 0.28);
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
    const int row = model_->rowOf(*id);
    // Just far enough to show it.
    if (row >= 0) scrollTo(model_->index(row), QAbstractItemView::EnsureVisible);
  }
  viewport()->update();
}

QRect ClipboardEntryList::pinButtonRect(int row) const { return pinRect(rowRect(visualRect(model_->index(row)))); }

void ClipboardEntryList::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  pressedRow_ = event->button() == Qt::LeftButton && index.isValid() && rowRect(visualRect(index)).contains(event->position().toPoint())
                    ? index.row()
                    : -1;
  event->accept();
}

void ClipboardEntryList::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void ClipboardEntryList::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void ClipboardEntryList::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const QModelIndex index = indexAt(point);
  const int pressed = std::exchange(pressedRow_, -1);
  event->accept();
  if (event->button() != Qt::LeftButton || !index.isValid() || index.row() != pressed) return;
  // Copies: the action may change the history's list before it returns.
  const ClipboardEntry entry = model_->entry(index.row());
  if (pinButtonRect(index.row()).contains(point)) {
    actions_.pin(entry);
    return;
  }
  actions_.choose(entry, vm::clickChoice(eventFlags(event->modifiers()), pasteByDefault_));
}

void ClipboardEntryList::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  if (!index.isValid()) return;
  const ClipboardEntry entry = model_->entry(index.row());
  QMenu menu(this);
  for (const vm::MenuItem& item : vm::rowMenu(entry)) {
    if (!item.action) {
      menu.addSeparator();
      continue;
    }
    const vm::MenuAction action = *item.action;
    menu.addAction(qtText(item.title), this, [this, entry, action] {
      if (const auto choice = vm::choice(action)) {
        actions_.choose(entry, *choice);
      } else if (action == vm::MenuAction::togglePin) {
        actions_.pin(entry);
      } else {
        actions_.remove(entry);
      }
    });
  }
  menu.exec(event->globalPos());
}

bool ClipboardEntryList::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid() && pinButtonRect(index.row()).contains(help->pos())) {
      QToolTip::showText(help->globalPos(), qtText(vm::row(model_->entry(index.row())).pinHelp), viewport());
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QListView::viewportEvent(event);
}

}  // namespace tarnwick
