/*
 * Turns a SwitcherOverlay into a laid-out plate: setOverlay sizes the widget, asks placeOverlay
 * for rectangles, gives one card to each item, and stores the texts and areas that paintEvent
 * draws itself. Cards are child widgets cached by window id, so a window that leaves the list and
 * returns gets its old card back. Thumbnails also arrive by a second path: a subscription to the
 * overlay's previews runs updateThumbnails, which pairs shown_ with overlay_.items by index.
 * Buttons and cards look into overlay_ when they are used, so they reach the callbacks of the
 * overlay set last.
 */
#include "views/switcher/SwitcherOverlayView.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <cmath>
#include <unordered_set>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/SymbolButton.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"
#include "views/switcher/PlateControls.h"
#include "views/switcher/SwitcherOverlayModel.h"
#include "views/switcher/ThumbnailScaler.h"
#include "views/switcher/WindowEntry.h"

namespace tarnwick {

namespace {

const QString kBannerText = QStringLiteral("Screen Recording is off");
const QString kAllowTitle = QStringLiteral("Allow previews\u2026");
const QString kAllowHelp = QStringLiteral("Allow Tarnwick to show window contents");
constexpr qreal kBannerSpacing = 8;
// Added to the line height: text centred in that area has 4 points above it and 4 below.
constexpr qreal kMessageRoom = 8;

// A rectangle of the plate in whole points, edges rounded so that neighbours keep their gaps.
QRect snapped(const Rect& rect) {
  // The size is the difference of the rounded edges, not the rounded size: 10.4 to 20.6 gives left
  // 10, right 21 and width 11, where rounding the width of 10.2 would end at 20. Two rectangles
  // sharing an edge thus round it to the same point.
  const int left = static_cast<int>(std::lround(rect.minX()));
  const int top = static_cast<int>(std::lround(rect.minY()));
  return QRect(left, top, static_cast<int>(std::lround(rect.maxX())) - left,
               static_cast<int>(std::lround(rect.maxY())) - top);
}

QRectF qtRect(const Rect& rect) { return QRectF(rect.minX(), rect.minY(), rect.size.width, rect.size.height); }

// Calls one of the overlay's callbacks through a copy: the call may replace the overlay.
template <typename Callback, typename... Args>
void call(const Callback& callback, Args&&... args) {
  // An empty callback tests false and is skipped. The copy lives until the call returns, even if
  // overlay_ is assigned meanwhile.
  if (const Callback copy = callback) copy(std::forward<Args>(args)...);
}

}  // namespace

SwitcherOverlayView::SwitcherOverlayView(ThumbnailScaler* scaler, QWidget* parent)
    : QWidget(parent),
      scaler_(scaler),
      searchBar_(new SwitcherSearchBar(this)),
      allowButton_(new PlateButton(kAllowTitle, kAllowHelp, this)) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TranslucentBackground);
  searchBar_->hide();
  allowButton_->hide();
  connect(searchBar_->clearButton(), &QAbstractButton::clicked, this, [this] { call(overlay_.clearQuery); });
  connect(allowButton_, &QAbstractButton::clicked, this, [this] { call(overlay_.allowPreviews); });
}

SwitcherOverlayView::~SwitcherOverlayView() = default;

void SwitcherOverlayView::setReduceTransparency(bool reduce) {
  reduceTransparency_ = reduce;
  update();
}

// Takes effect with the next setOverlay, which asks for the icon of each item; cards already shown
// keep theirs until then.
void SwitcherOverlayView::setApplicationIcon(ApplicationIcon icon) { icon_ = std::move(icon); }

// Finds the window's card or makes one. The view owns the cards as their parent, and cards_ only
// points to them; entries are not removed while the view lives, so the pointers stay good.
WindowEntry* SwitcherOverlayView::cardFor(const SwitchWindow& window) {
  if (auto found = cards_.find(window.id); found != cards_.end()) return found->second;
  auto* card = new WindowEntry(
      {.highlight = [this](const Uuid& id) { call(overlay_.highlight, id); },
       .choose = [this](const Uuid& id) { call(overlay_.choose, id); },
       .performAction =
           [this](const Uuid& id, SwitchWindowAction action) {
             call(overlay_.performAction, id, action);
           }},
      scaler_, this);
  cards_.emplace(window.id, card);
  return card;
}

void SwitcherOverlayView::setOverlay(SwitcherOverlay overlay) {
  // Stored first, since the callbacks and the helpers below read overlay_; `layout` refers into it
  // and holds only until the next assignment.
  overlay_ = std::move(overlay);
  const SwitcherLayout& layout = overlay_.layout;
  setFixedSize(static_cast<int>(std::lround(layout.panel.width)),
               static_cast<int>(std::lround(layout.panel.height)));
  // The empty-state message keeps a line and a little room above and below it.
  const double message = QFontMetricsF(Fonts::callout()).height() + kMessageRoom;
  const OverlayPlacement placed =
      placeOverlay(layout, overlay_.items.size(), overlay_.selection, overlay_.query, message);

  std::vector<WindowEntry*> shown;
  shown.reserve(overlay_.items.size());
  for (std::size_t i = 0; i < overlay_.items.size(); ++i) {
    const SwitchWindow& item = overlay_.items[i];
    WindowEntry* card = cardFor(item);
    // placeOverlay gives one rectangle per item, so the index is in range even for items the
    // layout has no place for.
    const QRect frame = snapped(placed.cards[i]);
    // The geometry comes before setEntry, which works out the badges from the card's current
    // width.
    if (card->geometry() != frame) card->setGeometry(frame);
    card->setEntry(item, {.style = overlay_.style,
                          .query = overlay_.query,
                          .scale = layout.scale,
                          .selected = static_cast<std::int64_t>(i) == overlay_.selection,
                          .showActions = overlay_.showActions});
    if (icon_) card->setIcon(icon_(item.app));
    // An item without a place has an empty frame: its card is hidden but still goes into shown_,
    // so that the indexes keep matching the items.
    card->setVisible(!frame.isEmpty());
    shown.push_back(card);
  }
  // Cards of windows not listed now (a search hides them) wait for their windows to come back,
  // until the panel lets go of its content.
  std::unordered_set<const WindowEntry*> listed(shown.begin(), shown.end());
  // The hover is cleared along with hiding, so that a card whose window comes back does not return
  // with its action buttons out.
  for (const auto& [id, card] : cards_) {
    if (!listed.contains(card) && !card->isHidden()) {
      card->hide();
      card->clearHover();
    }
  }
  // From here shown_[i] is again the card of overlay_.items[i], which updateThumbnails relies on.
  shown_ = std::move(shown);

  // Subscribes anew only when the previews object is another one; the assignment replaces the old
  // subscription, and without previews an empty one takes its place.
  if (overlay_.previews != watched_) {
    watched_ = overlay_.previews;
    thumbnailsChanged_ = watched_ ? watched_->onImagesChanged([this] { updateThumbnails(); }) : Subscription();
  }
  // Needed even when the subscription stays: the items, their order or the style may have changed.
  updateThumbnails();

  searchBar_->setVisible(placed.searchBar.has_value());
  if (placed.searchBar) {
    searchBar_->setGeometry(snapped(*placed.searchBar));
    searchBar_->setTexts(qtText(overlay_.query),
                         qtText(searchCountText(static_cast<std::int64_t>(overlay_.items.size()), overlay_.totalCount)));
  }
  // An absent area empties its member, and paintEvent then leaves that part out.
  message_ = placed.message;
  messageText_ = qtText(emptyStateText(overlay_.query));
  caption_ = placed.caption;
  const auto caption = captionText(overlay_.items, overlay_.selection, layout);
  // A caption row can be there without a selection; the text is then empty and the row stays
  // blank.
  captionText_ = caption ? qtText(*caption) : QString();
  banner_ = placed.banner;
  allowButton_->setVisible(banner_.has_value());
  if (banner_) placeBanner(*banner_);
  update();
}

// Centres the text, the gap and the button as one group. With the banner's middle at 300, text of
// 150 and a button of 100, the group is 258 wide and starts at 171, and the button goes from 329
// to 429. Only the button is placed here; paintEvent measures the text back from it.
void SwitcherOverlayView::placeBanner(const Rect& banner) {
  const qreal text = QFontMetricsF(Fonts::caption()).horizontalAdvance(kBannerText);
  const QSize button = allowButton_->sizeHint();
  const qreal width = text + kBannerSpacing + button.width();
  const qreal left = banner.midX() - width / 2;
  allowButton_->setGeometry(static_cast<int>(std::lround(left + text + kBannerSpacing)),
                            static_cast<int>(std::lround(banner.midY() - button.height() / 2.0)),
                            button.width(), button.height());
}

// Gives every shown card its current image or a null one, so a card loses its old thumbnail when
// the style changes, the previews go or no image is found for its window.
void SwitcherOverlayView::updateThumbnails() {
  const bool thumbnails = overlay_.style == SwitcherStyle::thumbnails && overlay_.previews;
  const WindowImages* images = thumbnails ? &overlay_.previews->images() : nullptr;
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    const SwitchWindow& item = overlay_.items[i];
    SharedBitmap image;
    // Asked before the window number is dereferenced below.
    if (images && mayShowThumbnail(item)) {
      if (auto found = images->find(*item.windowNumber()); found != images->end()) image = found->second;
    }
    shown_[i]->setThumbnail(image);
  }
}

std::vector<WindowEntry*> SwitcherOverlayView::cards() const { return shown_; }

// Also finds cards that are hidden now, unlike cards().
WindowEntry* SwitcherOverlayView::card(const Uuid& window) const {
  const auto found = cards_.find(window);
  return found == cards_.end() ? nullptr : found->second;
}

// Goes through all cached cards, not only those in shown_.
std::vector<QMenu*> SwitcherOverlayView::openMenus() const {
  std::vector<QMenu*> menus;
  for (const auto& [id, card] : cards_) {
    if (QMenu* menu = card->openMenu()) menus.push_back(menu);
  }
  return menus;
}

void SwitcherOverlayView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(*this);
  const QRectF plate(rect());
  const qreal radius = plateCornerRadius(overlay_.style, overlay_.layout);
  if (reduceTransparency_) {
    fillContinuous(painter, plate, radius, Theme::windowBackground(appearance));
  } else {
    fillContinuous(painter, plate, radius, Theme::panelMaterial(appearance));
  }
  strokeContinuousInside(painter, plate, radius, Theme::panelOutline(appearance), 1);

  if (message_) {
    painter.setFont(Fonts::callout());
    painter.setPen(Theme::secondaryText(appearance));
    // Not clipped, so the text shows whole even where its area is lower than a line.
    painter.drawText(qtRect(*message_), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, messageText_);
  }
  if (caption_ && !captionText_.isEmpty()) {
    const QFont font = Fonts::system(overlay_.style == SwitcherStyle::icons ? 15 : 12, QFont::DemiBold);
    const QRectF box = qtRect(*caption_);
    painter.setFont(font);
    painter.setPen(Theme::primaryText(appearance));
    // A title wider than the row loses its middle and keeps both ends.
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(captionText_, Qt::ElideMiddle, box.width()));
  }
  if (banner_) {
    const QRectF button = allowButton_->geometry();
    const QFont font = Fonts::caption();
    const qreal width = QFontMetricsF(font).horizontalAdvance(kBannerText);
    painter.setFont(font);
    painter.setPen(Theme::secondaryText(appearance));
    // Ends 8 points before the button's actual, rounded position, so the gap stays exact. With the
    // button at 329 and text of 150, the box goes from 170 to 321; its one extra point leaves room
    // for fractions of the measured width.
    painter.drawText(QRectF(button.left() - kBannerSpacing - width - 1, banner_->minY(), width + 1,
                            banner_->size.height),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, kBannerText);
  }
}

}  // namespace tarnwick
