/*
 * Builds a collapsible group whose expanded state lives in one place, the checked flag of its
 * header button. A click on the header or a call to setExpanded() changes that flag; the toggled
 * signal then shows or hides the content, and the header picks its chevron from the same flag when
 * it paints.
 */
#include "views/kit/DisclosureGroup.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"
#include "views/kit/Theme.h"
#include "views/kit/FocusRing.h"

namespace tarnwick {

namespace {

constexpr int kChevronSize = 11;
constexpr int kGap = 6;

}  // namespace

// The chevron and the title: one button, checked while expanded.
class DisclosureGroup::Header : public QAbstractButton {
 public:
  Header(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setAccessibleName(title);
    // The whole group rests on this: a button that is not checkable ignores setChecked() and never
    // emits toggled.
    setCheckable(true);
    // The header is reached with the Tab key, while a click on it leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setFont(Fonts::system(13, QFont::DemiBold));
    // The header takes the full width of the group, so a click to the right of the title toggles
    // it too.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    const QFontMetricsF metrics(font());
    const qreal chevron = symbolExtent(kChevronSize);
    // The same chevron extent and gap place the title in paintEvent(), so a change to one has to
    // be made in the other.
    return {static_cast<int>(std::ceil(chevron + kGap + metrics.horizontalAdvance(text()))),
            static_cast<int>(std::ceil(std::max(chevron, metrics.height())))};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Theme::appearance(*this);
    const qreal chevron = symbolExtent(kChevronSize);
    const QRectF box(0, (height() - chevron) / 2, chevron, chevron);
    paintSymbol(painter, box, isChecked() ? "chevron.down" : "chevron.right", kChevronSize,
                QFont::Bold, Theme::secondaryText(appearance));
    painter.setPen(Theme::primaryText(appearance));
    painter.setFont(font());
    const QRectF text(chevron + kGap, 0, width() - chevron - kGap, height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, this->text());
    if (showsFocusRing(*this)) {
      painter.setPen(QPen(Theme::accent(appearance), 1.5));
      painter.setBrush(Qt::NoBrush);
      // A pen is centred on its path, so moving the path in by half of 1.5 keeps the whole ring
      // inside the widget.
      painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
  }
};

DisclosureGroup::DisclosureGroup(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), header_(new Header(title, this)), content_(content) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header_);
  column->addWidget(content_);
  // The header starts unchecked and emits nothing for that, so the content has to be hidden here
  // to match. Hidden explicitly, it also stays hidden when the group itself is shown.
  content_->hide();
  connect(header_, &QAbstractButton::toggled, this, [this](bool on) { content_->setVisible(on); });
}

QAbstractButton* DisclosureGroup::header() const { return header_; }

bool DisclosureGroup::isExpanded() const { return header_->isChecked(); }

// Asking for the state it already has emits no signal and leaves the content as it is.
void DisclosureGroup::setExpanded(bool expanded) { header_->setChecked(expanded); }

}  // namespace tarnwick
