#include "views/kit/StillUnderPointer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace tarnwick {

namespace {

QScrollArea* enclosingScrollArea(QWidget& widget) {
  for (QWidget* ancestor = widget.parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(ancestor)) return area;
  }
  return nullptr;
}

// Lays out the page and what holds it now rather than on later turns of the event loop, one
// level at each: the area's range and the page's places are then those of the change.
void settle(QWidget& page, QScrollArea& area) {
  for (QWidget* widget = &page; widget && widget != area.viewport();
       widget = widget->parentWidget()) {
    if (QLayout* layout = widget->layout()) layout->activate();
  }
  QEvent request(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(&area, &request);
}

}  // namespace

StillUnderPointer::StillUnderPointer(QWidget& page)
    : page_(&page), area_(enclosingScrollArea(page)) {
  if (!area_ || !area_->widget() || !page.isVisible()) return;
  const QPoint pointer = QCursor::pos();
  QWidget* viewport = area_->viewport();
  if (!viewport->rect().contains(viewport->mapFromGlobal(pointer))) return;
  QWidget* content = area_->widget();
  anchor_ = content->childAt(content->mapFromGlobal(pointer));
  if (anchor_) top_ = anchor_->mapToGlobal(QPoint()).y();
}

int StillUnderPointer::follow() {
  if (!page_ || !area_ || !anchor_) return 0;
  settle(*page_, *area_);
  const int moved = anchor_->mapToGlobal(QPoint()).y() - top_;
  QScrollBar* bar = area_->verticalScrollBar();
  const int wanted = bar->value() + moved;
  bar->setValue(std::clamp(wanted, bar->minimum(), bar->maximum()));
  if (wanted <= bar->maximum()) return 0;
  // The content fills the area where it is shorter: room below it first makes up the difference.
  const QWidget& content = *area_->widget();
  const int natural = content.hasHeightForWidth() ? content.heightForWidth(content.width())
                                                  : content.sizeHint().height();
  return wanted - bar->maximum() + std::max(0, area_->viewport()->height() - natural);
}

}  // namespace tarnwick
