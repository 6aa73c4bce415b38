#include "views/switcher/WindowEntry.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"
#include "views/switcher/BitmapImage.h"
#include "views/switcher/EntryActionPill.h"

namespace tarnwick {

namespace {

constexpr qreal kMarkOpacity = 0.65;
constexpr qreal kShadowOpacity = 0.23;
// The room between the title and what ends its row: the row's spacing on both sides of the
// flexible space between them.
constexpr qreal kTrailingGaps = 2;

QFont sizedFont(double size, QFont::Weight weight = QFont::Normal) {
  return Fonts::system(std::max(1, static_cast<int>(std::lround(size))), weight);
}

int symbolSizeFor(qreal side) { return std::max(1, static_cast<int>(std::lround(side / 1.2))); }

// Menu texts read "&" as a shortcut marker.
QString menuText(const std::string& text) { return qtText(text).replace("&", "&&"); }

// A rectangle of `size` scaled to fit `area`, centred in it.
QRectF fitted(QSizeF size, const QRectF& area) {
  if (size.isEmpty() || area.isEmpty()) return {};
  size.scale(area.size(), Qt::KeepAspectRatio);
  return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
                size.width(), size.height());
}

// A card reads out as a button with its title and application, its badges as its value, its
// tooltip as its description, and says when it is the selection.
class WindowEntryAccessible : public QAccessibleWidget {
 public:
  explicit WindowEntryAccessible(WindowEntry* entry)
      : QAccessibleWidget(entry, QAccessible::Button) {}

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
};

QAccessibleInterface* entryAccessibility(const QString& className, QObject* object) {
  if (className == QLatin1String("tarnwick::WindowEntry") && object && object->isWidgetType()) {
    return new WindowEntryAccessible(static_cast<WindowEntry*>(object));
  }
  return nullptr;
}

}  // namespace

WindowEntry::WindowEntry(WindowEntryCallbacks callbacks, QWidget* parent)
    : QAbstractButton(parent), callbacks_(std::move(callbacks)) {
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
  if (window == window_ && fields == fields_ && !title_.isEmpty()) return;
  const bool textChanged = window.windowTitle != window_.windowTitle || window.app != window_.app ||
                           fields.query != fields_.query || title_.isEmpty();
  window_ = window;
  fields_ = fields;
  if (textChanged) {
    const std::string title = entryTitle(window_);
    title_ = qtText(title);
    marks_ = fields_.query.empty() ? QList<TextMark>{} : qtMarks(title, markedRanges(title, fields_.query));
    setAccessibleName(qtText(entryAccessibleLabel(window_)));
  }
  badges_ = entryBadges(window_, fields_.style, width(), fields_.scale);
  if (hovered_ || pill_) updatePill();
  update();
}

void WindowEntry::setThumbnail(const SharedBitmap& bitmap) {
  if (bitmap == thumbnailBitmap_) return;
  thumbnailBitmap_ = bitmap;
  thumbnail_ = bitmapImage(bitmap);
  scaledFrom_ = nullptr;
  scaledThumbnail_ = QPixmap();
  update();
}

void WindowEntry::setIcon(const QImage& image) {
  if (image.cacheKey() == icon_.cacheKey()) return;
  icon_ = image;
  scaledIcons_.clear();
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

QMenu* WindowEntry::openMenu() const { return menu_ && menu_->isVisible() ? menu_ : nullptr; }

EntryActionPill* WindowEntry::actionPill() const { return pill_ && pill_->isVisible() ? pill_ : nullptr; }

QString WindowEntry::accessibleValue() const { return qtText(entryAccessibleValue(window_)); }

QString WindowEntry::helpText() const { return qtText(entryHelp(window_)); }

void WindowEntry::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  badges_ = entryBadges(window_, fields_.style, width(), fields_.scale);
  if (pill_) updatePill();
}

void WindowEntry::hover() {
  if (!hovered_) {
    hovered_ = true;
    updatePill();
    update();
  }
  if (callbacks_.highlight) callbacks_.highlight(window_.id);
}

void WindowEntry::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  hover();
}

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
  pill_->setActions(entryActions(window_), look);
  const qreal margin = look.pillMargin;
  QPointF at(margin, margin + look.pillTop);
  if (fields_.style == SwitcherStyle::list) {
    at = QPointF(width() - margin - pill_->width(), (height() - pill_->height()) / 2.0);
  }
  pill_->move(at.toPoint());
  pill_->show();
  pill_->raise();
}

void WindowEntry::contextMenuEvent(QContextMenuEvent* event) {
  const auto items = entryMenu(window_, fields_.showActions);
  if (items.empty()) {
    event->ignore();
    return;
  }
  if (menu_) menu_->close();
  // A child of the card, so that it goes with the card and the panel knows it as its own.
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const EntryMenuItem& item : items) {
    QAction* action = menu->addAction(menuText(item.text));
    const Uuid id = window_.id;
    const SwitchWindowAction chosen = item.action;
    connect(action, &QAction::triggered, this, [this, id, chosen] {
      if (callbacks_.performAction) callbacks_.performAction(id, chosen);
    });
  }
  menu_ = menu;
  connect(menu, &QObject::destroyed, this, [this, menu] {
    if (menu_ == menu) menu_ = nullptr;
  });
  menu->popup(event->globalPos());
  event->accept();
}

bool WindowEntry::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    QString text = badgeHelpAt(help->pos());
    if (text.isEmpty()) text = helpText();
    // Tooltips read markup: the window's title is set as plain text inside it.
    QToolTip::showText(help->globalPos(), plainToolTip(text), this);
    return true;
  }
  return QAbstractButton::event(event);
}

QString WindowEntry::badgeHelpAt(QPoint position) const {
  for (const auto& [box, help] : badgeHelp_) {
    if (box.contains(position)) return help;
  }
  return {};
}

void WindowEntry::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const Appearance appearance = Theme::appearance(*this);
  const EntryLook look = this->look();
  const QRectF frame(rect());
  const QRectF selection = frame.adjusted(look.iconInset, 0, -look.iconInset, 0);
  const QColor accent = Theme::controlAccent(appearance);

  painter.setClipPath(continuousRoundedRect(frame, look.cornerRadius));
  if (look.fillOpacity > 0) {
    QColor fill = accent;
    fill.setAlphaF(static_cast<float>(look.fillOpacity));
    fillContinuous(painter, selection, look.cornerRadius, fill);
  }

  badgeHelp_.clear();
  const QRectF content = frame.adjusted(look.padding, look.padding, -look.padding, -look.padding);
  switch (fields_.style) {
    case SwitcherStyle::thumbnails: paintThumbnailCard(painter, look, content); break;
    case SwitcherStyle::icons: paintIconTile(painter, look, content); break;
    case SwitcherStyle::list: {
      const qreal height = titleRowHeight(look);
      paintTitleRow(painter, look,
                    QRectF(content.left(), content.center().y() - height / 2, content.width(), height));
      break;
    }
  }

  if (look.borderOpacity > 0) {
    QColor border = accent;
    border.setAlphaF(static_cast<float>(look.borderOpacity));
    strokeContinuousInside(painter, selection, look.cornerRadius, border, look.borderWidth);
  }
}

qreal WindowEntry::titleRowHeight(const EntryLook& look) const {
  return std::max<qreal>(look.titleIconSide, QFontMetricsF(sizedFont(look.titleFontSize, QFont::Medium)).height());
}

void WindowEntry::paintThumbnailCard(QPainter& painter, const EntryLook& look, const QRectF& content) {
  qreal top = content.top();
  qreal bottom = content.bottom();
  if (look.titleRow) {
    const qreal height = titleRowHeight(look);
    paintTitleRow(painter, look, QRectF(content.left(), top, content.width(), height));
    top += height + look.spacing;
  }
  if (look.badges == BadgePlace::belowPreview) {
    const qreal height = QFontMetricsF(sizedFont(look.badgeFontSize)).height();
    const qreal width = paintBadges(painter, look, {}, false);
    paintBadges(painter, look, QPointF(content.center().x() - width / 2, bottom - height / 2));
    bottom -= height + look.spacing;
  }
  paintPreview(painter, look, QRectF(content.left(), top, content.width(), std::max<qreal>(bottom - top, 0)));
}

void WindowEntry::paintIconTile(QPainter& painter, const EntryLook& look, const QRectF& content) {
  const bool badges = look.badges == BadgePlace::belowIcon;
  const qreal badgeHeight = badges ? QFontMetricsF(sizedFont(look.badgeFontSize)).height() : 0;
  const qreal stack = look.iconSide + (badges ? look.spacing + badgeHeight : 0);
  const qreal top = content.center().y() - stack / 2;
  paintIcon(painter, QRectF(content.center().x() - look.iconSide / 2, top, look.iconSide, look.iconSide));
  if (badges) {
    const qreal width = paintBadges(painter, look, {}, false);
    paintBadges(painter, look,
                QPointF(content.center().x() - width / 2, top + look.iconSide + look.spacing + badgeHeight / 2));
  }
}

void WindowEntry::paintTitleRow(QPainter& painter, const EntryLook& look, const QRectF& row) {
  const Appearance appearance = Theme::appearance(*this);
  const qreal gap = 4 * fields_.scale;
  const qreal side = look.titleIconSide;
  paintIcon(painter, QRectF(row.left(), row.center().y() - side / 2, side, side));

  qreal trailing = 0;
  if (look.badges == BadgePlace::titleRow) trailing = paintBadges(painter, look, {}, false);
  if (look.actionsPlaceholder > 0) trailing = look.actionsPlaceholder;
  const qreal titleLeft = row.left() + side + gap;
  const qreal titleRight = row.right() - (trailing > 0 ? trailing + kTrailingGaps * gap : 0);
  if (look.badges == BadgePlace::titleRow) paintBadges(painter, look, QPointF(row.right() - trailing, row.center().y()));

  QColor mark = Theme::systemYellow(appearance);
  mark.setAlphaF(static_cast<float>(kMarkOpacity));
  paintMarkedLine(painter, QRectF(titleLeft, row.top(), titleRight - titleLeft, row.height()), title_, marks_,
                  sizedFont(look.titleFontSize, QFont::Medium),
                  {.text = Theme::primaryText(appearance), .markBackground = mark, .markText = Qt::black});
}

void WindowEntry::paintIcon(QPainter& painter, const QRectF& box) {
  if (!icon_.isNull()) {
    const QRectF place = fitted(icon_.size(), box);
    const qreal density = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QSize pixels = (place.size() * density).toSize();
    if (pixels.isEmpty()) return;
    // Each size the card shows is scaled once with a good filter, so icons stay crisp.
    auto cached = std::find_if(scaledIcons_.begin(), scaledIcons_.end(),
                               [&](const QPixmap& pixmap) { return pixmap.size() == pixels; });
    if (cached == scaledIcons_.end()) {
      QPixmap pixmap = QPixmap::fromImage(icon_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
      pixmap.setDevicePixelRatio(density);
      scaledIcons_.push_back(pixmap);
      cached = std::prev(scaledIcons_.end());
    }
    painter.drawPixmap(place.topLeft(), *cached);
    return;
  }
  paintSymbol(painter, box, "macwindow", symbolSizeFor(box.width()), QFont::Normal,
              Theme::primaryText(Theme::appearance(*this)));
}

void WindowEntry::paintPreview(QPainter& painter, const EntryLook& look, const QRectF& area) {
  if (thumbnail_.isNull()) {
    const qreal side = 52 * fields_.scale;
    paintIcon(painter, QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side));
    return;
  }
  const QRectF image = fitted(thumbnail_.size(), area);
  if (image.isEmpty()) return;

  // A soft shadow under the image: rings of fading black, one point lower.
  const qreal blur = look.previewShadowRadius;
  const QRectF shadow = image.translated(0, look.previewShadowOffset);
  constexpr int kRings = 3;
  for (int ring = kRings; ring >= 1; --ring) {
    const qreal grow = blur * ring / kRings;
    QColor colour(0, 0, 0);
    colour.setAlphaF(static_cast<float>(kShadowOpacity / kRings));
    fillContinuous(painter, shadow.adjusted(-grow, -grow, grow, grow), look.previewRadius + grow, colour);
  }

  // Scaled once with a good filter to the pixels it covers, so it stays sharp and cheap to draw.
  const qreal density = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  const QSize pixels = (image.size() * density).toSize();
  if (scaledFrom_ != thumbnailBitmap_.get() || scaledThumbnail_.size() != pixels) {
    scaledThumbnail_ = QPixmap::fromImage(
        thumbnail_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    scaledThumbnail_.setDevicePixelRatio(density);
    scaledFrom_ = thumbnailBitmap_.get();
  }
  painter.save();
  painter.setClipPath(continuousRoundedRect(image, look.previewRadius), Qt::IntersectClip);
  painter.drawPixmap(image.topLeft(), scaledThumbnail_);
  painter.restore();
}

qreal WindowEntry::paintBadges(QPainter& painter, const EntryLook& look, QPointF origin, bool draw) {
  const Appearance appearance = Theme::appearance(*this);
  const QColor colour = Theme::secondaryText(appearance);
  const QFont font = sizedFont(look.badgeFontSize);
  const QFont framedFont = sizedFont(look.badgeFontSize, QFont::DemiBold);
  const QFontMetricsF metrics(font);
  const QFontMetricsF framedMetrics(framedFont);
  const int symbolSize = std::max(1, static_cast<int>(std::lround(look.badgeFontSize)));
  const qreal symbolSide = symbolExtent(symbolSize);
  const qreal s = fields_.scale;
  const qreal height = metrics.height();

  qreal x = origin.x();
  for (std::size_t i = 0; i < badges_.size(); ++i) {
    const EntryBadge& badge = badges_[i];
    if (i > 0) x += look.badgeSpacing;
    const qreal start = x;
    const QString text = qtText(badge.text);
    if (badge.framed) {
      const qreal width = framedMetrics.horizontalAdvance(text) + 6 * s;
      if (draw) {
        const QRectF box(x, origin.y() - height / 2, width, height);
        painter.setFont(framedFont);
        painter.setPen(colour);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
        strokeContinuousInside(painter, box, 2, colour, 1);
      }
      x += width;
    } else {
      if (draw) {
        paintSymbol(painter, QRectF(x, origin.y() - symbolSide / 2, symbolSide, symbolSide), badge.symbol,
                    symbolSize, QFont::Normal, colour);
      }
      x += symbolSide;
      if (!text.isEmpty()) {
        x += 3 * s;
        const qreal width = metrics.horizontalAdvance(text);
        if (draw) {
          painter.setFont(font);
          painter.setPen(colour);
          painter.drawText(QRectF(x, origin.y() - height / 2, width + 1, height),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        x += width;
      }
    }
    if (draw && !badge.help.empty()) {
      badgeHelp_.emplace_back(QRectF(start, origin.y() - height / 2, x - start, height), qtText(badge.help));
    }
  }
  return x - origin.x();
}

}  // namespace tarnwick
