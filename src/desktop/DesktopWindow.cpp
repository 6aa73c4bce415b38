#include "desktop/DesktopWindow.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVariant>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "desktop/DesktopScreenView.h"
#include "desktop/DesktopText.h"
#include "platform/qt/DisplayText.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/sim/SimDesktop.h"

namespace tarnwick {

namespace {

QFrame* separator() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Plain);
  line->setFixedHeight(18);
  line->setStyleSheet(QStringLiteral("color: palette(mid);"));
  return line;
}

// A name from the world as the strip shows it: short enough that the strip keeps its width.
QString stripText(const std::string& name) {
  constexpr qsizetype kShown = 60;
  return displayPrefix(QString::fromStdString(utf8Head(name, 4 * kShown)), Qt::ElideRight, kShown);
}

// Controls of the strip never take the focus: every key belongs to the simulated keyboard.
template <typename Control>
Control* unfocused(Control* control, const QString& name) {
  control->setFocusPolicy(Qt::NoFocus);
  control->setAccessibleName(name);
  return control;
}

// A dot that says a permission's state in either appearance: filled green when granted, a grey
// ring when not.
QIcon permissionIcon(bool granted) {
  constexpr int kSize = 12;
  QPixmap dot(kSize * 2, kSize * 2);
  dot.setDevicePixelRatio(2);
  dot.fill(Qt::transparent);
  QPainter painter(&dot);
  painter.setRenderHint(QPainter::Antialiasing);
  if (granted) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 190, 70));
  } else {
    painter.setPen(QPen(QColor(142, 142, 147), 1.5));
    painter.setBrush(Qt::NoBrush);
  }
  painter.drawEllipse(QRectF(2, 2, kSize - 4, kSize - 4));
  return QIcon(dot);
}

// The face is drawn again only when the permission changed: a new icon repaints the button, and
// the world changes at every step of a pointer-speed drag (the mice are tuned); each new icon also
// left its scaled pictures in Qt's pixmap cache, about 10 KB for each panel opened.
void showPermission(QPushButton* button, bool granted) {
  static constexpr const char* kShown = "tarnwickPermissionShown";
  const QSignalBlocker quiet(button);
  button->setChecked(granted);
  const QVariant shown = button->property(kShown);
  if (shown.isValid() && shown.toBool() == granted) return;
  button->setProperty(kShown, granted);
  button->setIcon(permissionIcon(granted));
  button->setToolTip(button->accessibleName() +
                     (granted ? QStringLiteral(": granted. Click to revoke.")
                              : QStringLiteral(": not granted. Click to grant.")));
}

}  // namespace

DesktopWindow::DesktopWindow(SimDesktop& desktop, ScreenMapping& mapping, QWidget* parent)
    : QWidget(parent), desktop_(desktop), keyboards_(desktop) {
  setWindowTitle(QStringLiteral("Simulated Mac"));
  setAccessibleName(QStringLiteral("Simulated Mac"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeControls());
  screen_ = new DesktopScreenView(desktop, mapping, keyboards_, this);
  layout->addWidget(screen_, 1);
  setFocusProxy(screen_);

  worldChanges_ = desktop.onChange(
      [posted = repaintPosted_, &scheduler = desktop.scheduler(), token = lifetime_.token(), this] {
        // Any thread, inside the world's calls: only post, once until the post has run.
        if (posted->exchange(true)) return;
        scheduler.main().post([posted, token, this] {
          posted->store(false);
          if (token.isAlive()) worldChanged();
        });
      });
  worldChanged();
}

// The picture goes first: as it goes it lets go of the keys held, through the keyboards this
// window keeps, which QWidget would otherwise destroy before its children.
DesktopWindow::~DesktopWindow() { delete screen_; }

QWidget* DesktopWindow::makeControls() {
  auto* strip = new QWidget;
  strip->setAccessibleName(QStringLiteral("Simulated Mac controls"));
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(8);

  keyboardChooser_ = unfocused(new QComboBox, QStringLiteral("Keyboard"));
  keyboardChooser_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  for (std::size_t i = 0; i < keyboards_.entries().size(); ++i)
    keyboardChooser_->addItem(stripText(keyboards_.label(i)));
  keyboardChooser_->setCurrentIndex(static_cast<int>(keyboards_.chosen()));
  connect(keyboardChooser_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) keyboards_.choose(static_cast<std::size_t>(index));
    showControls();
  });
  auto* keyboardLabel = new QLabel(QStringLiteral("Keyboard"));
  keyboardLabel->setBuddy(keyboardChooser_);
  row->addWidget(keyboardLabel);
  row->addWidget(keyboardChooser_);

  plugButton_ = unfocused(new QPushButton(QStringLiteral("Unplug")), QStringLiteral("Unplug"));
  connect(plugButton_, &QPushButton::clicked, this, [this] { togglePlug(); });
  row->addWidget(plugButton_);

  row->addSpacing(4);
  row->addWidget(separator());
  row->addSpacing(4);
  auto toggle = [this, row](const QString& name, DesktopPermission permission) {
    auto* button = unfocused(new QPushButton(name), name);
    button->setCheckable(true);
    connect(button, &QPushButton::toggled, this,
            [this, permission](bool on) { setPermission(permission, on); });
    row->addWidget(button);
    return button;
  };
  accessibility_ = toggle(QStringLiteral("Accessibility"), DesktopPermission::accessibility);
  inputMonitoring_ = toggle(QStringLiteral("Input Monitoring"), DesktopPermission::inputMonitoring);
  screenRecording_ = toggle(QStringLiteral("Screen Recording"), DesktopPermission::screenRecording);

  row->addStretch(1);
  typingStatus_ = new QLabel;
  typingStatus_->setTextFormat(Qt::PlainText);
  typingStatus_->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(typingStatus_);
  return strip;
}

void DesktopWindow::setApplicationMenu(QMenu* menu) {
  if (!menuBar_) {
    menuBar_ = new QMenuBar(this);
    menuBar_->setFocusPolicy(Qt::NoFocus);
    menuBar_->setNativeMenuBar(false);
    menuBar_->setAccessibleName(QStringLiteral("Menu bar"));
    static_cast<QVBoxLayout*>(layout())->setMenuBar(menuBar_);
  }
  menuBar_->clear();
  if (menu) menuBar_->addMenu(menu);
}

QAbstractButton* DesktopWindow::permissionToggle(DesktopPermission permission) const {
  switch (permission) {
    case DesktopPermission::accessibility: return accessibility_;
    case DesktopPermission::inputMonitoring: return inputMonitoring_;
    case DesktopPermission::screenRecording: return screenRecording_;
  }
  return nullptr;
}

// The picture moves with the window: the panels must follow it.
void DesktopWindow::moveEvent(QMoveEvent*) { screen_->updateMapping(); }

void DesktopWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  Q_EMIT closed();
}

void DesktopWindow::showEvent(QShowEvent*) {
  screen_->updateMapping();
  if (followsWindow_ || !windowHandle()) return;
  followsWindow_ = true;
  // The window system may place the content apart from the frame (its decorations) without a
  // move of the widget: the native window's own position says where the content is.
  QWindow* native = windowHandle();
  connect(native, &QWindow::xChanged, this, [this] { screen_->updateMapping(); });
  connect(native, &QWindow::yChanged, this, [this] { screen_->updateMapping(); });
  connect(native, &QWindow::screenChanged, this, [this] { screen_->updateMapping(); });
}

void DesktopWindow::setStatusMenu(QMenu* menu) { screen_->setStatusMenu(menu); }

void DesktopWindow::fitToScreen() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QSize display = screen_->sizeHint();
  if (!screen || display.isEmpty()) return;
  const QRect room = screen->availableGeometry();
  const int controls = layout()->itemAt(0)->widget()->sizeHint().height() +
                       (menuBar_ ? menuBar_->sizeHint().height() : 0);
  // Leave room for the window's frame, which the window system draws around it.
  constexpr int kFrame = 40;
  const double scale = std::min(
      {1.0, (room.width() - kFrame / 2.0) / display.width(),
       (room.height() - controls - kFrame) / static_cast<double>(display.height())});
  resize(static_cast<int>(display.width() * scale),
         static_cast<int>(display.height() * scale) + controls);
}

void DesktopWindow::worldChanged() {
  keyboards_.refresh();
  screen_->setScene(readScene(desktop_));
  showControls();
}

void DesktopWindow::showControls() {
  const std::size_t chosen = keyboards_.chosen();
  const bool plugged = keyboards_.isPlugged(chosen);
  const bool any = !keyboards_.entries().empty();
  plugButton_->setEnabled(any);
  const QString action = plugged ? QStringLiteral("Unplug") : QStringLiteral("Plug In");
  plugButton_->setText(action);
  if (any) {
    plugButton_->setAccessibleName(action + QStringLiteral(" ") +
                                   stripText(keyboards_.entries()[chosen].keyboard.name));
  }
  for (std::size_t i = 0; i < keyboards_.entries().size(); ++i) {
    QString label = stripText(keyboards_.label(i));
    if (!keyboards_.isPlugged(i)) label += QStringLiteral(" (unplugged)");
    keyboardChooser_->setItemText(static_cast<int>(i), label);
  }

  const SimPermissions permissions = desktop_.permissions();
  showPermission(accessibility_, permissions.accessibility);
  showPermission(inputMonitoring_, permissions.inputMonitoring);
  showPermission(screenRecording_, permissions.screenRecording);

  QString status;
  if (!any) {
    status = QStringLiteral("The simulated Mac has no keyboard");
  } else if (!plugged) {
    status = stripText(keyboards_.entries()[chosen].keyboard.name) +
             QStringLiteral(" is unplugged: keys go nowhere");
  } else {
    const std::string front = screen_->scene().frontApplication;
    status = front.empty() ? QStringLiteral("Keys go to no application")
                           : QStringLiteral("Keys go to ") + stripText(front);
  }
  typingStatus_->setText(status);
}

void DesktopWindow::togglePlug() {
  const std::size_t chosen = keyboards_.chosen();
  if (keyboards_.isPlugged(chosen)) {
    keyboards_.unplug(chosen);
  } else {
    keyboards_.plug(chosen);
  }
  showControls();
}

void DesktopWindow::setPermission(DesktopPermission permission, bool granted) {
  SimPermissions permissions = desktop_.permissions();
  switch (permission) {
    case DesktopPermission::accessibility: permissions.accessibility = granted; break;
    case DesktopPermission::inputMonitoring: permissions.inputMonitoring = granted; break;
    case DesktopPermission::screenRecording: permissions.screenRecording = granted; break;
  }
  desktop_.setPermissions(permissions);
}

}  // namespace tarnwick
