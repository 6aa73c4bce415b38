#include "views/switcher/WindowEntry.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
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

namespace tarnwick {

namespace {

constexpr qreal kMarkOpacity = 0.65;
constexpr qreal kShadowOpacity = 0.23;
// The room between the title and what ends its row: the row's spacing on both sides of the
// flexible space between them.
constexpr qreal kTrailingGaps = 2;

// The interface font at a size in points, rounded to whole points. Made once per size and weight:
// the cards of a large panel ask for the same few fonts on every paint.
const QFont& sizedFont(double size, QFont::Weight weight = QFont::Normal) {
  static std::map<std::pair<int, int>, QFont> fonts;
  const int points = std::max(1, static_cast<int>(std::lround(size)));
  auto found = fonts.find({points, weight});
  if (found == fonts.end()) found = fonts.emplace(std::pair{points, static_cast<int>(weight)}, Fonts::system(points, weight)).first;
  return found->second;
}

// Icons scaled once per picture and size for all cards: a panel shows many windows of few
// applications. Main thread only; forgotten wholesale when it grows large.
QPixmap scaledIcon(const QImage& icon, QSize pixels, qreal density) {
  static std::map<std::pair<qint64, std::pair<int, int>>, QPixmap> icons;
  constexpr std::size_t kMostIcons = 256;
  const auto key = std::pair{icon.cacheKey(), std::pair{pixels.width(), pixels.height()}};
  if (auto found = icons.find(key); found != icons.end()) return found->second;
  if (icons.size() >= kMostIcons) icons.clear();
  QPixmap pixmap = QPixmap::fromImage(icon.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  pixmap.setDevicePixelRatio(density);
  icons.emplace(key, pixmap);
  return pixmap;
}

// A system symbol drawn once per name, size, colour and density for all cards.
QPixmap symbolPixmap(std::string_view name, int size, const QColor& colour, qreal density) {
  static std::map<std::tuple<std::string, int, QRgb, qreal>, QPixmap> symbols;
  const auto key = std::tuple{std::string(name), size, colour.rgba(), density};
  if (auto found = symbols.find(key); found != symbols.end()) return found->second;
  const qreal side = symbolExtent(size);
  QPixmap pixmap((QSizeF(side, side) * density).toSize());
  pixmap.setDevicePixelRatio(density);
  pixmap.fill(Qt::transparent);
  {
    QPainter painter(&pixmap);
    paintSymbol(painter, QRectF(0, 0, side, side), name, size, QFont::Normal, colour);
  }
  symbols.emplace(key, pixmap);
  return pixmap;
}

// A point moved onto the device's pixel grid, so that a picture drawn there is copied, not
// resampled.
QPointF onPixels(QPointF point, qreal density) {
  return QPointF(std::round(point.x() * density) / density, std::round(point.y() * density) / density);
}

// The thumbnail scaled with a good filter to `pixels`, with its rounded corners on its soft
// shadow, in a margin of `margin` points. Pure: runs on any thread.
QImage sharpThumbnail(const QImage& source, QSize pixels, qreal density, qreal radius, qreal shadowRadius,
                      qreal shadowOffset, qreal margin) {
  const QSizeF points = QSizeF(pixels) / density;
  QImage picture((QSizeF(pixels) + QSizeF(2 * margin, 2 * margin) * density).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(density);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF image(QPointF(margin, margin), points);
  // A soft shadow under the image: rings of fading black, lower by the offset.
  const QRectF shadow = image.translated(0, shadowOffset);
  constexpr int kRings = 3;
  for (int ring = kRings; ring >= 1; --ring) {
    const qreal grow = shadowRadius * ring / kRings;
    QColor colour(0, 0, 0);
    colour.setAlphaF(static_cast<float>(kShadowOpacity / kRings));
    fillContinuous(painter, shadow.adjusted(-grow, -grow, grow, grow), radius + grow, colour);
  }
  painter.setClipPath(continuousRoundedRect(image, radius));
  QImage scaled = source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(density);
  painter.drawImage(image.topLeft(), scaled);
  painter.end();
  return picture;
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

QAccessibleInterface* entryAccessibility(const QString& className, QObject* object) {
  if (className == QLatin1String("tarnwick::WindowEntry") && object && object->isWidgetType()) {
    return new WindowEntryAccessible(static_cast<WindowEntry*>(object));
  }
  return nullptr;
}

}  // namespace

WindowEntry::WindowEntry(WindowEntryCallbacks callbacks, ThumbnailScaler* scaler, QWidget* parent)
    : QAbstractButton(parent), callbacks_(std::move(callbacks)), scaler_(scaler) {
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
    // A line's worth of the title, cut before anything measures it; the marks are found in it.
    title_ = displayPrefix(qtText(entryTitle(window_)), Qt::ElideMiddle);
    titleWidth_ = -1;
    const std::string shown = title_.toStdString();
    marks_ = fields_.query.empty() ? QList<TextMark>{}
                                   : qtMarks(shown, markedRanges(shown, fields_.query));
    setAccessibleName(qtText(entryAccessibleLabel(window_)));
  }
  badges_ = entryBadges(window_, fields_.style, width(), fields_.scale);
  compactBadges_ = compactEntryBadges(window_);
  badgesChanged_ = true;
  if (hovered_ || pill_) updatePill();
  prepareSharp();
  update();
}

void WindowEntry::setThumbnail(const SharedBitmap& bitmap) {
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

QMenu* WindowEntry::openMenu() const { return menu_ && menu_->isVisible() ? menu_.data() : nullptr; }

EntryActionPill* WindowEntry::actionPill() const { return pill_ && pill_->isVisible() ? pill_ : nullptr; }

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

void WindowEntry::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const Appearance appearance = Theme::appearance(*this);
  const EntryLook look = this->look();
  const QRectF frame(rect());
  const QRectF selection = frame.adjusted(look.iconInset, 0, -look.iconInset, 0);
  const QColor accent = Theme::controlAccent(appearance);

  // The content stays inside the padding, well within the rounded corners: no clipping needed.
  if (look.fillOpacity > 0) {
    QColor fill = accent;
    fill.setAlphaF(static_cast<float>(look.fillOpacity));
    fillContinuous(painter, selection, look.cornerRadius, fill);
  }

  drawnBadges_.clear();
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

void WindowEntry::paintThumbnailCard(QPainter& painter, const EntryLook& look,
                                     const QRectF& content) {
  if (look.titleRow) {
    paintTitleRow(painter, look,
                  QRectF(content.left(), content.top(), content.width(), titleRowHeight(look)));
  }
  if (look.badges == BadgePlace::belowPreview) {
    const qreal height = QFontMetricsF(sizedFont(look.badgeFontSize)).height();
    const auto [badges, shown] = fittedBadges(look, content.width(), 0);
    const qreal width = badges->width(shown);
    paintBadges(painter, look,
                QPointF(content.center().x() - width / 2, content.bottom() - height / 2), *badges,
                shown);
  }
  paintPreview(painter, look, previewArea(look, content));
}

QRectF WindowEntry::previewArea(const EntryLook& look, const QRectF& content) const {
  qreal top = content.top();
  qreal bottom = content.bottom();
  if (look.titleRow) top += titleRowHeight(look) + look.spacing;
  if (look.badges == BadgePlace::belowPreview) {
    bottom -= QFontMetricsF(sizedFont(look.badgeFontSize)).height() + look.spacing;
  }
  return QRectF(content.left(), top, content.width(), std::max<qreal>(bottom - top, 0));
}

void WindowEntry::paintIconTile(QPainter& painter, const EntryLook& look, const QRectF& content) {
  const bool badges = look.badges == BadgePlace::belowIcon;
  const qreal badgeHeight = badges ? QFontMetricsF(sizedFont(look.badgeFontSize)).height() : 0;
  const qreal stack = look.iconSide + (badges ? look.spacing + badgeHeight : 0);
  const qreal top = content.center().y() - stack / 2;
  paintIcon(painter, QRectF(content.center().x() - look.iconSide / 2, top, look.iconSide, look.iconSide));
  if (badges) {
    const auto [row, shown] = fittedBadges(look, content.width(), 0);
    const qreal width = row->width(shown);
    paintBadges(painter, look,
                QPointF(content.center().x() - width / 2,
                        top + look.iconSide + look.spacing + badgeHeight / 2),
                *row, shown);
  }
}

void WindowEntry::paintTitleRow(QPainter& painter, const EntryLook& look, const QRectF& row) {
  const Appearance appearance = Theme::appearance(*this);
  const qreal gap = 4 * fields_.scale;
  const qreal side = look.titleIconSide;
  paintIcon(painter, QRectF(row.left(), row.center().y() - side / 2, side, side));

  const QFont& font = sizedFont(look.titleFontSize, QFont::Medium);
  const qreal titleLeft = row.left() + side + gap;
  qreal trailing = 0;
  if (look.badges == BadgePlace::titleRow) {
    // The title first: the badges shrink or drop to leave it whole where they can.
    const auto [badges, shown] = fittedBadges(look, row.right() - titleLeft, titleWidth(font));
    trailing = badges->width(shown);
    paintBadges(painter, look, QPointF(row.right() - trailing, row.center().y()), *badges, shown);
  }
  if (look.actionsPlaceholder > 0) trailing = look.actionsPlaceholder;
  const qreal titleRight = row.right() - (trailing > 0 ? trailing + kTrailingGaps * gap : 0);

  QColor mark = Theme::systemYellow(appearance);
  mark.setAlphaF(static_cast<float>(kMarkOpacity));
  const QRectF titleBox(titleLeft, row.top(), titleRight - titleLeft, row.height());
  titleLine_.prepare(title_, marks_, font, {.markBackground = mark, .markText = Qt::black},
                     titleBox.width());
  titleLine_.draw(painter, titleBox, Theme::primaryText(appearance));
}

void WindowEntry::paintIcon(QPainter& painter, const QRectF& box) {
  if (!icon_.isNull()) {
    const QRectF place = fitted(icon_.size(), box);
    const qreal density = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QSize pixels = (place.size() * density).toSize();
    if (!pixels.isEmpty()) painter.drawPixmap(onPixels(place.topLeft(), density), scaledIcon(icon_, pixels, density));
    return;
  }
  paintSymbol(painter, box, "macwindow", symbolSizeFor(box.width()), QFont::Normal,
              Theme::primaryText(Theme::appearance(*this)));
}

void WindowEntry::paintPreview(QPainter& painter, const EntryLook& look, const QRectF& area) {
  const auto placeholder = [&] {
    const qreal side = 52 * fields_.scale;
    paintIcon(painter, QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side));
  };
  if (thumbnail_.isNull()) return placeholder();
  const QRectF image = fitted(thumbnail_.size(), area);
  if (image.isEmpty()) return;

  // Drawn from a copy scaled with a good filter to the pixels it covers, with its rounded corners
  // and its shadow, so that repainting it costs one copy.
  const qreal density = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  const QSize pixels = (image.size() * density).toSize();
  if (pixels.isEmpty()) return;
  const PreviewShape shape{look.previewRadius, look.previewShadowRadius, look.previewShadowOffset};
  const qreal margin = shadowMargin(shape);
  const QPointF at = onPixels(image.topLeft() - QPointF(margin, margin), density);
  const Sharp wanted{thumbnailBitmap_.get(), pixels, density, shape};
  if (!(sharp_ == wanted)) {
    if (!scaler_) {
      takeSharp(wanted, sharpThumbnail(thumbnail_, pixels, density, shape.radius, shape.shadowRadius,
                                       shape.shadowOffset, margin));
    } else if (const ThumbnailScaler::Scaled* kept = keptPicture(wanted)) {
      // Scaling never holds up a paint: the window's last picture at this size stands in for a
      // newer capture until the workers have scaled it.
      if (kept->isOf(thumbnailBitmap_)) {
        scaledThumbnail_ = kept->picture;
        sharp_ = wanted;
      } else {
        requestSharp(wanted);
        painter.drawPixmap(at, kept->picture);
        return;
      }
    } else {
      requestSharp(wanted);
      // Until it comes: the picture the card showed before, stretched, or the icon.
      if (scaledThumbnail_.isNull()) return placeholder();
      painter.drawPixmap(image.adjusted(-margin, -margin, margin, margin), scaledThumbnail_,
                         scaledThumbnail_.rect());
      return;
    }
  }
  painter.drawPixmap(at, scaledThumbnail_);
}

std::optional<WindowEntry::Sharp> WindowEntry::wantedSharp(const EntryLook& look,
                                                           qreal density) const {
  if (thumbnail_.isNull() || fields_.style != SwitcherStyle::thumbnails) return std::nullopt;
  const QRectF frame(rect());
  const QRectF content = frame.adjusted(look.padding, look.padding, -look.padding, -look.padding);
  const QRectF image = fitted(thumbnail_.size(), previewArea(look, content));
  const QSize pixels = (image.size() * density).toSize();
  if (pixels.isEmpty()) return std::nullopt;
  return Sharp{thumbnailBitmap_.get(),
               pixels,
               density,
               {look.previewRadius, look.previewShadowRadius, look.previewShadowOffset}};
}

void WindowEntry::prepareSharp() {
  if (!scaler_) return;
  const std::optional<Sharp> wanted = wantedSharp(look(), devicePixelRatioF());
  if (!wanted || sharp_ == *wanted) return;
  if (const ThumbnailScaler::Scaled* kept = keptPicture(*wanted);
      kept && kept->isOf(thumbnailBitmap_)) {
    scaledThumbnail_ = kept->picture;
    sharp_ = *wanted;
    return;
  }
  requestSharp(*wanted);
}

const ThumbnailScaler::Scaled* WindowEntry::keptPicture(const Sharp& sharp) const {
  const auto number = window_.windowNumber();
  if (!scaler_ || !number) return nullptr;
  return scaler_->scaled({*number, sharp.pixels.width(), sharp.pixels.height(), sharp.density,
                          sharp.shape.radius, sharp.shape.shadowRadius, sharp.shape.shadowOffset});
}

qreal WindowEntry::shadowMargin(const PreviewShape& shape) {
  return std::ceil(shape.shadowRadius + shape.shadowOffset);
}

void WindowEntry::takeSharp(const Sharp& sharp, QImage picture) {
  scaledThumbnail_ = QPixmap::fromImage(std::move(picture));
  sharp_ = sharp;
  const auto number = window_.windowNumber();
  if (scaler_ && number && sharp.bitmap == thumbnailBitmap_.get()) {
    scaler_->keep({*number, sharp.pixels.width(), sharp.pixels.height(), sharp.density,
                   sharp.shape.radius, sharp.shape.shadowRadius, sharp.shape.shadowOffset},
                  thumbnailBitmap_, scaledThumbnail_);
  }
}

void WindowEntry::requestSharp(const Sharp& sharp) {
  if (requested_ == sharp) return;
  requested_ = sharp;
  const QImage source = thumbnail_;
  const qreal margin = shadowMargin(sharp.shape);
  auto work = [source, sharp, margin] {
    return sharpThumbnail(source, sharp.pixels, sharp.density, sharp.shape.radius, sharp.shape.shadowRadius,
                          sharp.shape.shadowOffset, margin);
  };
  if (!scaler_) {
    takeSharp(sharp, work());
    return;
  }
  // The worker shares the thumbnail's pixels; the picture is dropped when the card wants another
  // one by the time it comes.
  scaler_->request(this, std::move(work), [this, sharp](QImage picture) {
    if (!(requested_ == sharp) || thumbnailBitmap_.get() != sharp.bitmap) return;
    takeSharp(sharp, std::move(picture));
    update();
  });
}

qreal WindowEntry::BadgeRow::width(std::size_t shown) const {
  if (shown == 0 || items.empty()) return 0;
  return items[std::min(shown, items.size()) - 1].end;
}

qreal WindowEntry::titleWidth(const QFont& font) {
  if (titleWidth_ < 0 || !(titleWidthFont_ == font)) {
    titleWidthFont_ = font;
    titleWidth_ = QFontMetricsF(font).horizontalAdvance(title_);
  }
  return titleWidth_;
}

const WindowEntry::BadgeRow& WindowEntry::badgeRow(const EntryLook& look, bool compact) {
  if (badgesChanged_) {
    badgesChanged_ = false;
    badgeRows_[0] = {};
    badgeRows_[1] = {};
  }
  BadgeRow& cached = badgeRows_[compact ? 1 : 0];
  if (cached.fontSize == look.badgeFontSize && cached.scale == fields_.scale) return cached;
  const std::vector<EntryBadge>& badges = compact ? compactBadges_ : badges_;
  BadgeRow row;
  row.fontSize = look.badgeFontSize;
  row.scale = fields_.scale;
  const QFontMetricsF metrics(sizedFont(look.badgeFontSize));
  const QFontMetricsF framedMetrics(sizedFont(look.badgeFontSize, QFont::DemiBold));
  row.height = metrics.height();
  const qreal symbolSide = symbolExtent(std::max(1, static_cast<int>(std::lround(look.badgeFontSize))));
  qreal x = 0;
  for (std::size_t i = 0; i < badges.size(); ++i) {
    const EntryBadge& badge = badges[i];
    if (i > 0) x += look.badgeSpacing;
    BadgeRow::Item item;
    item.start = x;
    item.text = qtText(badge.text);
    item.help = qtText(badge.help);
    item.label = qtText(badge.accessibleLabel);
    item.symbol = badge.symbol;
    item.framed = badge.framed;
    if (badge.framed) {
      x += framedMetrics.horizontalAdvance(item.text) + 6 * fields_.scale;
    } else {
      x += symbolSide;
      if (!item.text.isEmpty()) {
        x += 3 * fields_.scale;
        item.textStart = x;
        x += metrics.horizontalAdvance(item.text);
      }
    }
    item.end = x;
    row.items.push_back(std::move(item));
  }
  cached = std::move(row);
  return cached;
}

std::pair<const WindowEntry::BadgeRow*, std::size_t> WindowEntry::fittedBadges(
    const EntryLook& look, qreal width, qreal titleWidth) {
  const BadgeRow& own = badgeRow(look, false);
  const BadgeRow& compact = badgeRow(look, true);
  const auto widths = [](const BadgeRow& row) {
    std::vector<double> list;
    for (const BadgeRow::Item& item : row.items) list.push_back(item.end - item.start);
    return list;
  };
  const BadgeFit fit = fitBadges({.width = width,
                                  .titleWidth = titleWidth,
                                  .gap = kTrailingGaps * 4 * fields_.scale,
                                  .spacing = look.badgeSpacing,
                                  .wideWidths = widths(own),
                                  .compactWidths = widths(compact)});
  return {fit.compact ? &compact : &own, fit.shown};
}

void WindowEntry::paintBadges(QPainter& painter, const EntryLook& look, QPointF origin,
                              const BadgeRow& row, std::size_t shown) {
  const QColor colour = Theme::secondaryText(Theme::appearance(*this));
  const int symbolSize = std::max(1, static_cast<int>(std::lround(look.badgeFontSize)));
  const qreal symbolSide = symbolExtent(symbolSize);
  const qreal top = origin.y() - row.height / 2;
  painter.setPen(colour);
  for (std::size_t i = 0; i < shown && i < row.items.size(); ++i) {
    const BadgeRow::Item& item = row.items[i];
    const qreal left = origin.x() + item.start;
    const QRectF box(left, top, item.end - item.start, row.height);
    if (item.framed) {
      painter.setFont(sizedFont(look.badgeFontSize, QFont::DemiBold));
      painter.setPen(colour);
      painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, item.text);
      strokeContinuousInside(painter, box, 2, colour, 1);
    } else {
      const qreal density = painter.device() ? painter.device()->devicePixelRatioF() : 1;
      painter.drawPixmap(onPixels(QPointF(left, origin.y() - symbolSide / 2), density),
                         symbolPixmap(item.symbol, symbolSize, colour, density));
      if (!item.text.isEmpty()) {
        painter.setFont(sizedFont(look.badgeFontSize));
        painter.setPen(colour);
        painter.drawText(QRectF(origin.x() + item.textStart, top, item.end - item.textStart + 1, row.height),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.text);
      }
    }
    drawnBadges_.push_back({box, item.help, item.label});
  }
}

QString WindowEntry::badgeHelpAt(QPoint position) const {
  for (const DrawnBadge& badge : drawnBadges_) {
    if (badge.box.contains(position) && !badge.help.isEmpty()) return badge.help;
  }
  return {};
}

std::vector<std::pair<QRectF, QString>> WindowEntry::drawnBadges() const {
  std::vector<std::pair<QRectF, QString>> badges;
  for (const DrawnBadge& badge : drawnBadges_) badges.emplace_back(badge.box, badge.label);
  return badges;
}

}  // namespace tarnwick
