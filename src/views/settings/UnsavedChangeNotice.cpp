/*
 * Builds and paints the floating notice, which stays hidden until it is told to appear. A caller
 * sets the text with setMessage and then calls tell, which neither changes the text nor places the
 * notice. "Dismiss" only hides the widget, so the same one serves for the next message.
 */
#include "views/settings/UnsavedChangeNotice.h"

#include <QAccessible>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/LinkButton.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr qreal kNoticeCornerRadius = 10;
constexpr QMargins kNoticePadding(14, 10, 14, 10);

}  // namespace

UnsavedChangeNotice::UnsavedChangeNotice(QWidget* parent)
    : QWidget(parent),
      message_(wrappedLabel(QString(), Fonts::system(12))),
      dismiss_(new LinkButton(QStringLiteral("Dismiss"), Fonts::system(12, QFont::DemiBold))) {
  dismiss_->setAccessibleName(QStringLiteral("Dismiss settings message"));
  connect(dismiss_, &QAbstractButton::clicked, this, &QWidget::hide);

  // As the overview says it: the symbol, the message, and the link that acts on it.
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(kNoticePadding);
  layout->setSpacing(8);
  // Aligned to the top, like the link, so that both stay beside the first line when the message
  // wraps.
  layout->addWidget(new SymbolView("exclamationmark.triangle", 12, QFont::Normal,
                                   [](Appearance a) { return Theme::systemOrange(a); }),
                    0, Qt::AlignTop);
  layout->addWidget(message_, 1);
  layout->addWidget(dismiss_, 0, Qt::AlignTop);

  // It floats over the page: a shadow sets it apart from the cards under it.
  setGraphicsEffect(new QGraphicsDropShadowEffect(this));
  // Must come after setGraphicsEffect, since it works on the installed effect.
  followAppearance();
  // Hidden explicitly, so that showing the parent does not bring the notice up with it.
  hide();
}

void UnsavedChangeNotice::setMessage(const QString& message) {
  message_->setText(message);
  setAccessibleName(message);
}

// Showing comes first, so that the alert is raised for a notice already visible; raise puts it
// over siblings created later.
void UnsavedChangeNotice::tell() {
  show();
  raise();
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

void UnsavedChangeNotice::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(*this);
  fillContinuous(painter, rect(), kNoticeCornerRadius, Theme::card(appearance));
  strokeContinuousInside(painter, rect(), kNoticeCornerRadius, Theme::line(appearance), 1);
}

void UnsavedChangeNotice::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) followAppearance();
}

void UnsavedChangeNotice::followAppearance() {
  // The cast is unchecked: it relies on the effect being the drop shadow set in the constructor.
  auto* shadow = static_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
  const bool dark = Theme::appearance(*this) == Appearance::dark;
  shadow->setBlurRadius(18);
  shadow->setOffset(0, 3);
  // Black at 140 of 255, about 55%, in the dark appearance, and at 46, about 18%, otherwise.
  shadow->setColor(QColor(0, 0, 0, dark ? 140 : 46));
}

}  // namespace tarnwick
