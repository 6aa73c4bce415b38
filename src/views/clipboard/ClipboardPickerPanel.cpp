/*
 * Hosts the picker's view in a frameless window that stays on top, and stands between Qt's events
 * and the picker's key handling. An event filter sees key presses before the focused widget does,
 * turns them into key codes with modifier flags and offers them to the handler. A key it declines
 * goes on to the widget, unless it is the word deletion done here. Losing activation is reported
 * through a second callback.
 */
#include "views/clipboard/ClipboardPickerPanel.h"

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <map>

#include "platform/EventFlags.h"
#include "platform/KeyLayout.h"
#include "platform/qt/ScreenMapping.h"
#include "views/clipboard/ClipboardPickerView.h"
#include "views/kit/ContinuousCorners.h"
#include "views/kit/Theme.h"
#include "views/kit/ModifierFlags.h"

namespace tarnwick {

namespace {

constexpr qreal kCornerRadius = 10;
constexpr std::uint16_t kNoKey = 0xFFFF;

// Typed characters to the ANSI key that types them, with or without Shift.
const std::map<char32_t, std::uint16_t>& keysByCharacter() {
  static const auto table = [] {
    std::map<char32_t, std::uint16_t> keys;
    // Tries each code without and with Shift, so a shifted character leads to its key too. Only
    // single characters from 0x20 to 0x7E are entered. emplace keeps the first: when two codes
    // type one character, the lower code stays.
    for (std::uint16_t code = 0; code < 128; ++code) {
      for (std::uint64_t flags : {std::uint64_t{0}, EventFlag::shift}) {
        const std::string typed = usAnsiCharacters(code, flags);
        if (typed.size() == 1 && typed[0] >= 0x20 && typed[0] < 0x7F) keys.emplace(static_cast<char32_t>(typed[0]), code);
      }
    }
    return keys;
  }();
  return table;
}

std::uint16_t keyCode(const QKeyEvent& event) {
  const bool keypad = event.modifiers() & Qt::KeypadModifier;
  switch (event.key()) {
    case Qt::Key_Escape: return 53;
    case Qt::Key_Return: return 36;
    case Qt::Key_Enter: return 76;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 48;
    case Qt::Key_Backspace: return 51;
    case Qt::Key_Delete: return 117;
    case Qt::Key_Home: return 115;
    case Qt::Key_End: return 119;
    case Qt::Key_PageUp: return 116;
    case Qt::Key_PageDown: return 121;
    case Qt::Key_Left: return 123;
    case Qt::Key_Right: return 124;
    case Qt::Key_Down: return 125;
    case Qt::Key_Up: return 126;
    default: break;
  }
  const int key = event.key();
  // Checked before the character lookup, as Qt gives keypad digits the same key values as the
  // number row. The codes skip 90: keypad 7 gives 89, keypad 8 gives 91.
  if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) {
    static constexpr std::uint16_t kKeypadDigits[] = {82, 83, 84, 85, 86, 87, 88, 89, 91, 92};
    return kKeypadDigits[key - Qt::Key_0];
  }
  if (key < 0x20 || key >= 0x7F) return kNoKey;
  // Qt names letter keys by their capital.
  const char32_t typed = key >= 'A' && key <= 'Z' ? static_cast<char32_t>(key - 'A' + 'a') : static_cast<char32_t>(key);
  const auto& keys = keysByCharacter();
  const auto it = keys.find(typed);
  return it == keys.end() ? kNoKey : it->second;
}

}  // namespace

PickerKey pickerKey(const QKeyEvent& event) {
  PickerKey key;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  key.flags |= eventFlags(modifiers);
  if (modifiers & Qt::KeypadModifier) key.flags |= EventFlag::numericPad;
  key.keyCode = keyCode(event);
  // Shift is the one modifier passed on, so with Control or Option held this is still the plain or
  // shifted character. It needs the key code set above; without one the characters are left unset.
  if (key.keyCode != kNoKey) key.charactersIgnoringModifiers = usAnsiCharacters(key.keyCode, key.flags & EventFlag::shift);
  return key;
}

ClipboardPickerPanel::ClipboardPickerPanel(const ScreenMapping& mapping, PanelSurface surface)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      mapping_(mapping) {
  setWindowTitle(QStringLiteral("Clipboard history"));
  preparePanelWindow(*this, surface);
  setFixedSize(static_cast<int>(contentSize.width), static_cast<int>(contentSize.height));
  shapePanelWindow(*this, surface, kCornerRadius);
}

ClipboardPickerPanel::~ClipboardPickerPanel() = default;

void ClipboardPickerPanel::setContent(ClipboardPanelContent content) {
  removeContent();
  view_ = new ClipboardPickerView(std::move(content), this);
  view_->move(0, 0);
  // The old view may have gone in the middle of a composition. Left true, this would keep key
  // presses from the handler.
  composing_ = false;
  view_->installEventFilter(this);
  // Key presses go to the focused widget first; a filter on the view alone would see only those
  // that widget passed up.
  for (QWidget* child : view_->findChildren<QWidget*>()) child->installEventFilter(this);
  if (QWidget::isVisible()) view_->show();
}

void ClipboardPickerPanel::removeContent() {
  if (!view_) return;
  // The view may be what called: it goes once the call has returned.
  view_->hide();
  view_->deleteLater();
  // Cleared at once, so the other methods treat the view as gone although it is deleted later.
  view_ = nullptr;
}

void ClipboardPickerPanel::prepare(ClipboardHistory& history) {
  winId();  // the native window, made now rather than at the first showing
  // A view of its own, gone before any showing; shown only within the hidden panel. Its enable
  // action draws the empty state's button too.
  ClipboardPickerView view({.history = history,
                            .selection = std::make_shared<ClipSelection>(),
                            .enableCapture = [] {},
                            .pasteByDefault = false,
                            .choose = {},
                            .close = {}},
                           this);
  view.show();
  // Sized in device pixels: at a ratio of 2, a 300 by 200 panel would take 600 by 400. The image
  // is dropped after one drawing, and view_ is not touched.
  QImage image(size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio());
  image.fill(Qt::transparent);
  render(&image);
}

void ClipboardPickerPanel::setFrameOrigin(Point origin) {
  const QRect geometry = mapping_.panelGeometry({origin, contentSize});
  move(geometry.topLeft());
}

void ClipboardPickerPanel::makeKeyAndOrderFront() {
  show();
  if (view_) view_->show();
  raise();
  activateWindow();
}

void ClipboardPickerPanel::orderOut() { hide(); }

void ClipboardPickerPanel::setHandlers(std::function<bool(const PickerKey&)> handleKey,
                                       std::function<void()> didResignKey) {
  handleKey_ = std::move(handleKey);
  didResignKey_ = std::move(didResignKey);
}

bool ClipboardPickerPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::InputMethod) {
    // A non-empty preedit means an input method is composing, and key presses then skip the
    // handler. A commit without further preedit ends this. The event itself still goes on to the
    // field.
    composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
  } else if (event->type() == QEvent::KeyPress && !composing_) {
    if (keyPressed(*static_cast<QKeyEvent*>(event))) return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool ClipboardPickerPanel::keyPressed(QKeyEvent& event) {
  const PickerKey key = pickerKey(event);
  if (handleKey_ && handleKey_(key)) return true;
  // Option+Delete that the picker leaves to the search field deletes the word before the cursor,
  // as it does in the platform's text fields.
  if (key.keyCode == 51 && (key.flags & (EventFlag::option | EventFlag::command | EventFlag::control)) == EventFlag::option &&
      view_ && view_->searchField().hasFocus()) {
    QLineEdit& field = view_->searchField();
    if (field.hasSelectedText()) {
      field.del();
    } else {
      field.cursorWordBackward(true);
      field.del();
    }
    return true;
  }
  return false;
}

void ClipboardPickerPanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The event comes on gaining activation as well as on losing it, hence the isActiveWindow test.
  // A change that arrives once the panel is hidden is not reported.
  if (event->type() == QEvent::ActivationChange && QWidget::isVisible() && !isActiveWindow() && didResignKey_) {
    didResignKey_();
  }
}

void ClipboardPickerPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(*this);
  // The radius is the one given to shapePanelWindow, so the painted corners match the window's.
  // The outline comes last to lie over the fill.
  fillContinuous(painter, rect(), kCornerRadius, Theme::canvas(appearance));
  strokeContinuousInside(painter, rect(), kCornerRadius, Theme::line(appearance), 1);
}

}  // namespace tarnwick
