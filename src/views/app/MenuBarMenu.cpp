/*
 * Builds one menu and keeps its texts and icon in step with the model. Model changes reach
 * refresh(), which works out a face from the paused switch and the status, compares it with the
 * one last shown, and only on a difference rewrites the menu, the tray icon if there is one, and
 * then notifies the handlers.
 */
#include "views/app/MenuBarMenu.h"

#include <QAction>
#include <QMenu>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QWidgetAction>

#include "app/AppModel.h"
#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"

namespace tarnwick {

namespace {

constexpr int kIconSize = 15;
constexpr int kStatusInset = 28;  // where the menu's item texts begin

}  // namespace

MenuBarMenu::MenuBarMenu(AppModel& model, Commands commands, QObject* parent)
    : QObject(parent), model_(model), menu_(new QMenu) {
  menu_->setFont(Fonts::system(13));
  // A line of text, not a command: shown in the secondary colour, readable in both appearances,
  // rather than dimmed as a disabled command would be.
  auto* status = new QWidgetAction(menu_);
  statusLabel_ = plainLabel(QString(), Fonts::system(13), TextTone::secondary);
  statusLabel_->setContentsMargins(kStatusInset, 4, kStatusInset, 4);
  status->setDefaultWidget(statusLabel_);
  status->setEnabled(false);
  menu_->addAction(status);
  status_ = status;
  menu_->addSeparator();
  clipboard_ = menu_->addAction(QStringLiteral("Clipboard history…"), this, [this] { model_.openClipboard(); });
  pause_ = menu_->addAction(QString(), this, [this] {
    // Edits a copy and hands the whole configuration back; the item's own text is left to
    // refresh(), which runs when the model reports the change.
    Configuration config = model_.config();
    config.paused = !config.paused;
    model_.setConfig(std::move(config));
  });
  open_ = menu_->addAction(QStringLiteral("Open Tarnwick"), this, std::move(commands.openWorkspace));
  menu_->addSeparator();
  quit_ = menu_->addAction(QStringLiteral("Quit Tarnwick"), this, std::move(commands.quit));

  modelChanges_ = model_.observe([this](AppModel::Change change) {
    if (change == AppModel::Change::config || change == AppModel::Change::status) refresh();
  });
  // The pause item and status line have no text until this call; shownFace_ is still empty, so it
  // cannot return early.
  refresh();
}

MenuBarMenu::~MenuBarMenu() {
  // The subscription ends first so that no model change reaches a deleted menu. The tray icon goes
  // before the menu because it points to the menu without owning it.
  modelChanges_.reset();
  delete tray_;
  delete menu_;
}

QString MenuBarMenu::title() const {
  return qtText(menuBarMenuFace(model_.config().paused, model_.status()).title);
}

QIcon MenuBarMenu::icon() const {
  const MenuBarMenuFace face = menuBarMenuFace(model_.config().paused, model_.status());
  return symbolIcon(face.symbol, kIconSize, Theme::primaryText(Theme::appearance(menu_->palette())));
}

bool MenuBarMenu::showInSystemTray() {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
  // The tray icon is created on the first successful call; later calls reuse it and only renew its
  // face.
  if (!tray_) {
    tray_ = new QSystemTrayIcon;
    tray_->setContextMenu(menu_);
  }
  tray_->setIcon(icon());
  tray_->setToolTip(title());
  tray_->show();
  return true;
}

void MenuBarMenu::refresh() {
  const MenuBarMenuFace face = menuBarMenuFace(model_.config().paused, model_.status());
  const Appearance appearance = Theme::appearance(menu_->palette());
  // The appearance counts too, since the icon's colour depends on it: the same face under a dark
  // palette needs a new icon.
  if (face == shownFace_ && appearance == shownAppearance_) return;
  shownFace_ = face;
  shownAppearance_ = appearance;
  status_->setText(qtText(face.status));
  statusLabel_->setText(status_->text());
  pause_->setText(qtText(face.pauseTitle));
  menu_->setTitle(qtText(face.title));
  menu_->setIcon(icon());
  if (tray_) {
    tray_->setIcon(icon());
    tray_->setToolTip(title());
  }
  // Comes last, so handlers that read title() or the menu find the new face in place.
  faceChanged_.notify();
}

}  // namespace tarnwick
