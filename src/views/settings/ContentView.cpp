#include "views/settings/ContentView.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "app/AppModel.h"
#include "app/ConfigurationStore.h"
#include "views/kit/Divider.h"
#include "views/kit/FocusRing.h"
#include "views/kit/SlimScrollBar.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"
#include "views/pages/AccessSetup.h"
#include "views/pages/ClipboardSettings.h"
#include "views/pages/MappingSettings.h"
#include "views/pages/MouseSettings.h"
#include "views/pages/Overview.h"
#include "views/pages/Preferences.h"
#include "views/pages/SwitcherSettings.h"
#include "views/pages/WindowSettings.h"
#include "views/settings/ContentViewModel.h"
#include "views/settings/Sidebar.h"
#include "views/settings/UnsavedChangeNotice.h"

namespace tarnwick {

namespace {

constexpr int kColumnMaximum = 1050;
constexpr int kContentViewPageSpacing = 22;
constexpr QMargins kColumnPadding(30, 38, 30, 28);

Rect rectOf(const QRect& rect) {
  return {{static_cast<double>(rect.x()), static_cast<double>(rect.y())},
          {static_cast<double>(rect.width()), static_cast<double>(rect.height())}};
}

}  // namespace

QWidget* ContentView::makePage(Section section, AppModel& model, const ApplicationIcons& icons) {
  switch (section) {
    case Section::overview: return new Overview(model);
    case Section::snapping: return new WindowSettings(model);
    case Section::preferences: return new Preferences(model, icons);
    case Section::access: return new AccessSetup(model);
    case Section::mappings: return new MappingSettings(model);
    case Section::mouse: return new MouseSettings(model);
    case Section::switcher: return new SwitcherSettings(model);
    case Section::clipboard: return new ClipboardSettings(model, model.clipboardHistory());
  }
  return new Overview(model);
}

ContentView::ContentView(AppModel& model, ApplicationIcons icons, QWidget* parent)
    : QWidget(parent),
      model_(model),
      icons_(std::move(icons)),
      sidebar_(new Sidebar(model)),
      notice_(new UnsavedChangeNotice(this)) {
  notice_->setMessage(QString::fromUtf8(ConfigurationStore::kUnsavedMessage));
  setMinimumSize(kMinimumSize);
  trackFocusReasons();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(sidebar_);
  layout->addWidget(Divider::vertical());
  showPage();

  modelChanges_ = model_.observe([this](AppModel::Change change) {
    if (change == AppModel::Change::page && model_.page() != shown_) showPage();
    if (change == AppModel::Change::changeNotSaved) tellUnsavedChange();
  });
}

void ContentView::showPage() {
  // The page may be replaced from within one of its own controls: it goes once that is done.
  // When none of them runs, it goes at once.
  if (scroll_) {
    scroll_->hide();
    if (routingOnShow_) {
      delete scroll_;
    } else {
      scroll_->deleteLater();
    }
  }
  // The notice is about a change made on the page left.
  notice_->hide();
  shown_ = model_.page();
  page_ = makePage(shown_, model_, icons_);

  // The column and the content around it draw nothing themselves: when the page's height changes,
  // Qt draws again only what that uncovers, not the whole page in sight.
  auto* column = new QWidget;
  column->setAttribute(Qt::WA_StaticContents);
  column->setMaximumWidth(kColumnMaximum);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(kColumnPadding);
  columnLayout->setSpacing(kContentViewPageSpacing);
  columnLayout->addWidget(page_);
  columnLayout->addStretch();
  column_ = column;
  columnLayout_ = columnLayout;

  auto* content = new QWidget;
  content->setAttribute(Qt::WA_StaticContents);
  auto* centred = new QHBoxLayout(content);
  centred->setContentsMargins(0, 0, 0, 0);
  centred->addStretch(0);
  centred->addWidget(column, 1);
  centred->addStretch(0);

  scroll_ = new QScrollArea;
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBar(new SlimScrollBar);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  scroll_->setWidget(content);
  scroll_->setAccessibleName(qtText(rawValue(shown_)));
  static_cast<QHBoxLayout*>(layout())->addWidget(scroll_, 1);
  scroll_->show();
}

void ContentView::tellUnsavedChange() {
  if (shown_ == Section::overview) return;  // its banner says it
  if (notice_->isHidden()) placeNotice(true);
  notice_->tell();
}

void ContentView::placeNotice(bool choose) {
  if (!scroll_ || !column_ || (!choose && notice_->isHidden())) return;
  const int left = column_->mapTo(this, QPoint()).x() + kColumnPadding.left();
  const int width = std::max(0, column_->width() - kColumnPadding.left() - kColumnPadding.right());
  const int height = notice_->heightForWidth(width);
  const Rect area = rectOf(scroll_->geometry());
  if (choose) {
    std::optional<Point> pointer;
    if (const QPoint at = mapFromGlobal(QCursor::pos()); rect().contains(at)) {
      pointer = Point{static_cast<double>(at.x()), static_cast<double>(at.y())};
    }
    noticeAtTop_ = noticePlacement(area, left, width, height, pointer).atTop;
  }
  const int top = noticeAtTop_ ? static_cast<int>(area.minY() + kNoticeMargin)
                               : static_cast<int>(area.maxY() - kNoticeMargin) - height;
  notice_->setGeometry(left, top, width, height);
  // At the foot, the page can scroll what the notice covers into view. Room added below the page
  // moves nothing on it; it stays until the page is left, so that no dismissal moves the page.
  if (!noticeAtTop_) {
    QMargins padding = columnLayout_->contentsMargins();
    padding.setBottom(std::max(padding.bottom(),
                               kColumnPadding.bottom() + height + static_cast<int>(kNoticeMargin)));
    columnLayout_->setContentsMargins(padding);
  }
}

void ContentView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeNotice(false);
}

void ContentView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_.refresh(true);
  const Section routed = routedPage(model_.page(), model_.needsSetup());
  if (routed == model_.page()) return;
  // Deleted later, the page that the window opened on at launch would stay, hidden, until the
  // program ends: Qt keeps a deletion asked for before the event loop runs until that loop ends.
  const QScopedValueRollback routing(routingOnShow_, true);
  model_.setPage(routed);
}

void ContentView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::canvas(Theme::appearance(*this)));
}

}  // namespace tarnwick
