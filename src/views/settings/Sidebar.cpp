/*
 * Builds the sidebar and paints its rows and the engine's status button by hand. The constructor
 * creates the rows once; afterwards refresh only shows, hides, checks and updates what exists,
 * from the model's page, need for setup and status. Control runs in a circle through the model: a
 * click writes the model's page, the model reports the change to the observer, and refresh brings
 * the rows into line. No widget here keeps the current page as its own state, so a page set from
 * elsewhere shows in the same way.
 */
#include "views/settings/Sidebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "views/kit/BrandMark.h"
#include "views/kit/ContinuousCorners.h"
#include "views/kit/Divider.h"
#include "views/kit/Fonts.h"
#include "views/kit/SectionStyleModel.h"
#include "views/kit/SmallLabel.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"
#include "views/settings/ContentViewModel.h"
#include "views/kit/FocusRing.h"

namespace tarnwick {

namespace {

constexpr int kSidebarRowHeight = 34;
constexpr int kSidebarRowInset = 11;
constexpr int kSidebarRowSpacing = 11;
constexpr int kSymbolBox = 18;
constexpr int kSidebarRowMargin = 10;
constexpr int kSidebarRowGap = 2;
constexpr qreal kSidebarRowRadius = 7;
constexpr int kStatusTile = 30;

// Takes a pointer alone, so the text must be null-terminated Latin-1. The label has no parent yet;
// the layout it is added to gives it one.
QLabel* groupHeading(const char* text) {
  auto* label = new QLabel(QString::fromLatin1(text));
  label->setTextFormat(Qt::PlainText);
  smallLabel(*label);
  return label;
}

}  // namespace

// --- SidebarRow ---

SidebarRow::SidebarRow(Section section, QWidget* parent) : QAbstractButton(parent), section_(section) {
  setCheckable(true);
  setText(qtText(rawValue(section)));
  setAccessibleName(text());
  // Tab reaches the row, but a mouse click does not move the keyboard focus to it.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The width is what the sidebar leaves a row: 199 less kSidebarRowMargin on both sides, 199 - 2 *
// 10 = 179. Change the one with the other.
QSize SidebarRow::sizeHint() const { return {179, kSidebarRowHeight}; }

void SidebarRow::paintEvent(QPaintEvent*) {
  const Appearance appearance = Theme::appearance(*this);
  const bool selected = isChecked();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Selection wins over the press: a selected row keeps its accent background while it is held
  // down.
  if (selected) {
    QColor background = Theme::accent(appearance);
    background.setAlphaF(0.115f);
    fillContinuous(painter, rect(), kSidebarRowRadius, background);
  } else if (isDown()) {
    fillContinuous(painter, rect(), kSidebarRowRadius, Theme::foreground(appearance, 0.05));
  }
  if (showsFocusRing(*this)) {
    QColor ring = Theme::accent(appearance);
    ring.setAlphaF(0.5f);
    strokeContinuousInside(painter, rect(), kSidebarRowRadius, ring, 2);
  }
  const QColor foreground = selected ? Theme::accent(appearance) : Theme::foreground(appearance, 0.8);
  const QFont::Weight weight = selected ? QFont::DemiBold : QFont::Normal;
  // The symbol gets a box of constant width, so the labels line up whatever the width of each
  // symbol.
  paintSymbol(painter, QRectF(kSidebarRowInset, 0, kSymbolBox, height()), symbolName(section_), 14,
              weight, foreground);
  painter.setFont(Fonts::system(13, weight));
  painter.setPen(foreground);
  // 11 + 18 + 11 starts the label at 40; a row 179 wide leaves it 179 - 40 - 11 = 128.
  const int textLeft = kSidebarRowInset + kSymbolBox + kSidebarRowSpacing;
  painter.drawText(QRect(textLeft, 0, width() - textLeft - kSidebarRowInset, height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

// --- EngineStatusButton ---

EngineStatusButton::EngineStatusButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The status is painted, not held in a child label, so the description is what gives it to
// assistive technology and update() is what brings it to the screen.
void EngineStatusButton::setStatus(EngineStatus status) {
  status_ = status;
  setAccessibleName(QStringLiteral("Input engine"));
  setAccessibleDescription(qtText(rawValue(status)));
  update();
}

// 199 less the status row's margins of 17 on both sides: 165.
QSize EngineStatusButton::sizeHint() const { return {165, kStatusTile}; }

void EngineStatusButton::paintEvent(QPaintEvent*) {
  const Appearance appearance = Theme::appearance(*this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (showsFocusRing(*this)) {
    QColor ring = Theme::accent(appearance);
    ring.setAlphaF(0.5f);
    strokeContinuousInside(painter, rect().adjusted(-4, -4, 4, 4), kSidebarRowRadius, ring, 2);
  }
  const QRectF tile(0, (height() - kStatusTile) / 2.0, kStatusTile, kStatusTile);
  fillContinuous(painter, tile, 7, Theme::foreground(appearance, 0.045));
  paintSymbol(painter, tile, "waveform.path.ecg", 15, QFont::Medium, Theme::secondaryText(appearance));

  // "Input engine" over the dot and the status, 3 apart, centred on the tile.
  const QFont title = Fonts::system(11, QFont::DemiBold);
  const QFont status = Fonts::system(10);
  const QFontMetricsF titleMetrics(title);
  const QFontMetricsF statusMetrics(status);
  // The two lines are centred as one block. With a title 14 high and a status 12 high the block is
  // 29, so in a button 30 high it starts at 0.5.
  const qreal block = titleMetrics.height() + 3 + statusMetrics.height();
  const qreal left = kStatusTile + 9;
  const qreal top = (height() - block) / 2;
  painter.setFont(title);
  painter.setPen(Theme::primaryText(appearance));
  painter.drawText(QRectF(left, top, width() - left, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Input engine"));
  const qreal statusTop = top + titleMetrics.height() + 3;
  const QColor dot = statusDot(status_) == StatusDot::accent ? Theme::accent(appearance)
                                                              : Theme::systemOrange(appearance);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dot);
  // The dot is 5 across, centred on the status line's height; the text follows 4 after it, which
  // is the 9 taken off its width below.
  painter.drawEllipse(QRectF(left, statusTop + (statusMetrics.height() - 5) / 2, 5, 5));
  painter.setFont(status);
  painter.setPen(Theme::secondaryText(appearance));
  painter.drawText(QRectF(left + 5 + 4, statusTop, width() - left - 9, statusMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, qtText(rawValue(status_)));
  const qreal chevron = symbolExtent(8);
  paintSymbol(painter, QRectF(width() - chevron, (height() - chevron) / 2, chevron, chevron), "chevron.right", 8,
              QFont::Normal, Theme::tertiaryText(appearance));
}

// --- Sidebar ---

Sidebar::Sidebar(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), status_(new EngineStatusButton) {
  setFixedWidth(199);

  auto* brand = new QHBoxLayout;
  brand->setContentsMargins(19, 47, 19, 35);
  brand->setSpacing(10);
  auto* mark = new BrandMark;
  mark->setFixedSize(33, 33);
  brand->addWidget(mark);
  brand->addWidget(plainLabel(QStringLiteral("Tarnwick"), Fonts::system(22, QFont::Bold, -0.9)));
  brand->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(brand);
  bool first = true;
  // Asks for the groups as they are with the access page shown and setup needed, so that the
  // access row is created too. refresh can only hide or show rows found in rows_; a section left
  // out here could never appear later.
  for (const SidebarGroup& group : sidebarGroups(Section::access, true)) {
    QLabel* heading = groupHeading(group.heading.data());
    // The first heading needs no space above it, as the brand's bottom margin of 35 already sets
    // it apart; later groups get 28.
    heading->setContentsMargins(21, first ? 0 : 28, 0, 9);
    layout->addWidget(heading);
    first = false;
    for (Section section : group.rows) {
      auto* row = new SidebarRow(section);
      // Only the model is written here. The section is captured by value because the loop variable
      // is gone by the time of the click.
      connect(row, &QAbstractButton::clicked, this, [this, section] { model_.setPage(section); });
      rows_[section] = row;
      auto* margins = new QHBoxLayout;
      margins->setContentsMargins(kSidebarRowMargin, 0, kSidebarRowMargin, kSidebarRowGap);
      margins->addWidget(row);
      layout->addLayout(margins);
    }
  }
  layout->addStretch();
  auto* line = new QHBoxLayout;
  line->setContentsMargins(17, 0, 17, 0);
  line->addWidget(new Divider);
  layout->addLayout(line);
  auto* status = new QHBoxLayout;
  status->setContentsMargins(17, 17, 17, 17);
  status->addWidget(status_);
  layout->addLayout(status);
  connect(status_, &QAbstractButton::clicked, this, [this] { model_.setPage(Section::preferences); });

  // These changes cover what refresh reads: the page, whether setup is needed, and the status. If
  // refresh comes to read more of the model, its change belongs in this list.
  modelChanges_ = model_.observe([this](AppModel::Change change) {
    switch (change) {
      case AppModel::Change::page:
      case AppModel::Change::permissions:
      case AppModel::Change::status: refresh(); break;
      default: break;
    }
  });
  // Sets the first state, before any change is reported. It has to follow the layouts: they have
  // made the rows children of the sidebar by now, and showing a row without a parent would open it
  // as a window.
  refresh();
}

// Asks isHidden rather than isVisible: a listed row counts even while the window itself is not on
// screen.
SidebarRow* Sidebar::nav(Section section) const {
  const auto found = rows_.find(section);
  return found == rows_.end() || found->second->isHidden() ? nullptr : found->second;
}

void Sidebar::refresh() {
  const Section page = model_.page();
  std::vector<Section> listed;
  for (const SidebarGroup& group : sidebarGroups(page, model_.needsSetup())) {
    listed.insert(listed.end(), group.rows.begin(), group.rows.end());
  }
  // Goes over all rows, not just the listed ones, so that a row no longer listed gets hidden.
  // setChecked does not emit clicked, so this never writes the page back to the model.
  for (auto& [section, row] : rows_) {
    const bool shown = std::find(listed.begin(), listed.end(), section) != listed.end();
    row->setVisible(shown);
    row->setChecked(section == page);
  }
  status_->setStatus(model_.status());
}

void Sidebar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::sidebarMaterial(Theme::appearance(*this)));
}

}  // namespace tarnwick
