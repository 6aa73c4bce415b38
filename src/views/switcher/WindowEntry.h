#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <optional>

#include "platform/Bitmap.h"
#include "services/switcher/SwitchWindow.h"
#include "views/switcher/MarkedText.h"
#include "views/switcher/ThumbnailScaler.h"
#include "views/switcher/WindowEntryModel.h"

class QMenu;

namespace tarnwick {

class EntryActionPill;

// What a card reports: the pointer moved over it, it was clicked, an action was chosen.
struct WindowEntryCallbacks {
  std::function<void(const Uuid&)> highlight;
  std::function<void(const Uuid&)> choose;
  std::function<void(const Uuid&, SwitchWindowAction)> performAction;
};

// The fields of a card that the overlay sets on every presentation besides the window.
struct WindowEntryFields {
  SwitcherStyle style = SwitcherStyle::thumbnails;
  std::string query{};
  double scale = 1;
  bool selected = false;
  bool showActions = false;
  friend bool operator==(const WindowEntryFields&, const WindowEntryFields&) = default;
};

// One card of the switcher overlay: a thumbnail card, an icon tile or a list row. Painted whole
// (title, icon, badges, image, selection) so that a panel of hundreds of cards stays light; the
// action pill is a child made on first hover. A click chooses the window; the pointer moving
// over it hovers and highlights it (a card that comes under a resting pointer waits for it to
// move); the context menu and the pill act on it. Its size is set by the overlay.
class WindowEntry : public QAbstractButton {
  Q_OBJECT

 public:
  // Large thumbnails are scaled by `scaler` when there is one (it outlives the card), else at once.
  WindowEntry(WindowEntryCallbacks callbacks, ThumbnailScaler* scaler, QWidget* parent = nullptr);
  ~WindowEntry() override;

  // Shows `window` with `fields`; repaints only what changed.
  void setEntry(const SwitchWindow& window, const WindowEntryFields& fields);
  // The window's latest thumbnail (thumbnail cards), none to show its icon instead.
  void setThumbnail(const SharedBitmap& bitmap);
  // The application's icon; none for the generic window symbol.
  void setIcon(const QImage& image);

  const SwitchWindow& window() const { return window_; }
  const SharedBitmap& thumbnail() const { return thumbnailBitmap_; }
  // Whether its last paint showed a picture of the window rather than the icon standing in.
  bool paintedPicture() const { return paintedPicture_; }
  const WindowEntryFields& fields() const { return fields_; }
  bool isHovered() const { return hovered_; }
  // Forgets the hovering of a card that is hidden while the pointer is over it.
  void clearHover();
  EntryLook look() const;

  // The card's open context menu, if any (a window of the panel that lies outside it).
  QMenu* openMenu() const;
  // The action pill while it shows, else none.
  EntryActionPill* actionPill() const;

  // For the accessibility interface.
  QString accessibleValue() const;
  QString helpText() const;
  bool isSelectedCard() const { return fields_.selected; }
  // The badges as last drawn: where (in the card) and their accessible labels.
  std::vector<std::pair<QRectF, QString>> drawnBadges() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }

 private:
  void hover();
  void updatePill();
  void paintThumbnailCard(QPainter& painter, const EntryLook& look, const QRectF& content);
  void paintIconTile(QPainter& painter, const EntryLook& look, const QRectF& content);
  void paintTitleRow(QPainter& painter, const EntryLook& look, const QRectF& row);
  qreal titleRowHeight(const EntryLook& look) const;
  void paintIcon(QPainter& painter, const QRectF& box);
  void paintPreview(QPainter& painter, const EntryLook& look, const QRectF& area);
  // The thumbnail's corners and shadow, in points.
  struct PreviewShape {
    qreal radius = 0;
    qreal shadowRadius = 0;
    qreal shadowOffset = 0;
    friend bool operator==(const PreviewShape&, const PreviewShape&) = default;
  };
  static qreal shadowMargin(const PreviewShape& shape);
  // Which picture a scaled thumbnail is: of which bitmap, at what size and density, in what shape.
  struct Sharp {
    const Bitmap* bitmap = nullptr;
    QSize pixels;
    qreal density = 0;
    PreviewShape shape;
    friend bool operator==(const Sharp&, const Sharp&) = default;
  };
  void takeSharp(const Sharp& sharp, QImage picture);
  // Has the scaler's workers scale the thumbnail; the card repaints when it is done.
  void requestSharp(const Sharp& sharp);
  // Where the thumbnail goes in a thumbnail card's content.
  QRectF previewArea(const EntryLook& look, const QRectF& content) const;
  // The picture the card will paint at `density`; none without a thumbnail to show.
  std::optional<Sharp> wantedSharp(const EntryLook& look, qreal density) const;
  // Takes the scaler's kept picture of this very thumbnail, or has it made, before any paint
  // needs it.
  void prepareSharp();
  // The scaler's kept picture of this window for `sharp`, of whichever capture; null when none.
  const ThumbnailScaler::Scaled* keptPicture(const Sharp& sharp) const;
  // Badges laid out in a row from 0, measured once per set of badges and size.
  struct BadgeRow {
    struct Item {
      qreal start = 0;
      qreal textStart = 0;
      qreal end = 0;
      QString text;
      QString help;
      QString label;
      std::string symbol;
      bool framed = false;
    };
    qreal fontSize = -1;
    qreal scale = -1;
    qreal height = 0;
    std::vector<Item> items;
    // The width of the first `shown` items.
    qreal width(std::size_t shown) const;
  };
  // The card's badges in its own form, or all compact.
  const BadgeRow& badgeRow(const EntryLook& look, bool compact);
  // The row of badges that fits `width`, and how many of its badges show.
  std::pair<const BadgeRow*, std::size_t> fittedBadges(const EntryLook& look, qreal width);
  // Draws the first `shown` badges of `row` from `origin` (left, vertically centred on it).
  void paintBadges(QPainter& painter, const EntryLook& look, QPointF origin, const BadgeRow& row,
                   std::size_t shown);
  QString badgeHelpAt(QPoint position) const;

  WindowEntryCallbacks callbacks_;
  ThumbnailScaler* scaler_;
  SwitchWindow window_;
  WindowEntryFields fields_;
  bool hovered_ = false;
  QString title_;
  MarkedLine titleLine_;  // the title laid out for its width
  QList<TextMark> marks_;
  std::vector<EntryBadge> badges_;
  std::vector<EntryBadge> compactBadges_;
  bool badgesChanged_ = true;
  BadgeRow badgeRows_[2];  // the card's own form, compact
  SharedBitmap thumbnailBitmap_;
  QImage thumbnail_;  // the same pixels
  QImage icon_;
  QPixmap scaledThumbnail_;  // the thumbnail as last drawn, with its margin for the shadow
  Sharp sharp_;              // what scaledThumbnail_ shows
  Sharp requested_;          // what a worker is scaling
  bool paintedPicture_ = false;
  // Where each badge was last drawn, its tooltip and its accessible label.
  struct DrawnBadge {
    QRectF box;
    QString help;
    QString label;
  };
  std::vector<DrawnBadge> drawnBadges_;
  EntryActionPill* pill_ = nullptr;
  // Cleared by Qt when the menu goes, also while the card itself is being destroyed.
  QPointer<QMenu> menu_;
};

}  // namespace tarnwick
