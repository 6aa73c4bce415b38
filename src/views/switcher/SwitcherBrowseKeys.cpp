#include "views/switcher/SwitcherBrowseKeys.h"

#include <QApplication>
#include <QKeyEvent>

#include "views/kit/ModifierFlags.h"

namespace tarnwick {

SwitcherBrowseKeys::SwitcherBrowseKeys(QWidget* owner, BrowseKeyHandler handler)
    : QObject(owner), owner_(owner), handler_(std::move(handler)) {
  // Before any widget of the window hears the key: a focused button would take Return.
  qApp->installEventFilter(this);
}

SwitcherBrowseKeys::~SwitcherBrowseKeys() {
  if (qApp) qApp->removeEventFilter(this);
}

std::optional<std::uint16_t> SwitcherBrowseKeys::keyCode(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return: return 36;
    case Qt::Key_Enter: return 76;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 48;
    case Qt::Key_Backspace: return 51;
    case Qt::Key_Delete: return 117;
    case Qt::Key_Escape: return 53;
    case Qt::Key_Left: return 123;
    case Qt::Key_Right: return 124;
    case Qt::Key_Down: return 125;
    case Qt::Key_Up: return 126;
    default: return std::nullopt;
  }
}

bool SwitcherBrowseKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !owner_ || !handler_ || !watched->isWidgetType())
    return false;
  if (static_cast<QWidget*>(watched)->window() != owner_->window()) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock: return false;  // a modifier alone types nothing
    default: break;
  }
  // Backtab is Tab with Shift, which Qt reports without it on some platforms.
  std::uint64_t flags = eventFlags(key->modifiers());
  if (key->key() == Qt::Key_Backtab) flags |= EventFlag::shift;
  return handler_(keyCode(key->key()), flags, key->text().toStdString());
}

}  // namespace tarnwick
