/*
 * Builds the page for permissions, the input engine and the key mapping exceptions, and keeps it
 * in step with the model. The constructor makes the widgets once; clicks go to the model or the
 * platform, and the model's changes come back through observe and RefreshWhenShown to refresh,
 * which sets the widgets from the model's values. makeEngineCard creates widgets that refresh
 * writes to, so it must run before the first refresh is requested. The exception rows are the part
 * that is rebuilt, by refreshExceptions, and only when the list differs from the one on show.
 */
#include "views/pages/Preferences.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QByteArray>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "views/editors/PageParts.h"
#include "views/kit/ApplicationIcons.h"
#include "views/kit/CardSurface.h"
#include "views/kit/Divider.h"
#include "views/kit/ElidedText.h"
#include "views/kit/Fonts.h"
#include "views/kit/LinkButton.h"
#include "views/kit/PageTitle.h"
#include "views/kit/PlainButton.h"
#include "views/kit/PushButton.h"
#include "views/kit/RefreshWhenShown.h"
#include "views/kit/SettingRow.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Toggle.h"
#include "views/pages/AccessSetup.h"
#include "views/pages/PreferencesModel.h"

namespace tarnwick {

namespace {

constexpr int kIconSide = 28;
constexpr int kPreferencesRowInset = 15;
constexpr int kPreferencesRowHeight = 49;
// The platform's standard padding around a view.
constexpr int kDefaultInset = 16;

// An installed application as the icon source is asked for it: not running, known by its
// identifier, name and location.
RunningApplication installedApplication(const ExceptionRowFace& row) {
  return {
      .bundleIdentifier = row.bundle, .localizedName = row.name, .bundleLocation = row.location};
}

// The closing stretch pushes whatever the caller adds afterwards, such as a button, to the right
// edge.
QHBoxLayout* headingRow(const QString& title) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(plainLabel(title, Fonts::headline()));
  row->addStretch();
  return row;
}

QVBoxLayout* group(int spacing) {
  auto* layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

}  // namespace

Preferences::Preferences(AppModel& model, ApplicationIcons icons, QWidget* parent)
    : QWidget(parent),
      model_(model),
      icons_(std::move(icons)),
      directory_(model.platform().workspace),
      setupGuide_(new PushButton(QStringLiteral("View setup guide"))),
      hint_(wrappedLabel(
          QStringLiteral(
              "Choose a permission below and turn on Tarnwick in System Settings → Privacy & "
              "Security."),
          Fonts::subheadline(), TextTone::secondary)),
      checklist_(new PermissionChecklist(model)),
      addApp_(new PushButton(QStringLiteral("Add app"))),
      exceptions_(new QWidget),
      exceptionsLayout_(new QVBoxLayout(exceptions_)) {
  connect(setupGuide_, &QAbstractButton::clicked, this,
          [this] { model_.setPage(Section::access); });
  QHBoxLayout* permissionsHeading = headingRow(QStringLiteral("Permissions"));
  permissionsHeading->addWidget(setupGuide_);
  QVBoxLayout* permissions = group(10);
  permissions->addLayout(permissionsHeading);
  permissions->addWidget(hint_);
  permissions->addWidget(checklist_);

  QVBoxLayout* engine = group(10);
  engine->addWidget(plainLabel(QStringLiteral("Input engine"), Fonts::headline()));
  engine->addWidget(makeEngineCard());

  addApp_->setSymbol("plus");
  connect(addApp_, &QAbstractButton::clicked, this, [this] { model_.selectExcludedApp(); });
  QHBoxLayout* exceptionsHeading = headingRow(QStringLiteral("Key mapping exceptions"));
  exceptionsHeading->addWidget(addApp_);
  exceptionsLayout_->setContentsMargins(0, 0, 0, 0);
  exceptionsLayout_->setSpacing(0);
  QVBoxLayout* exceptions = group(9);
  exceptions->addLayout(exceptionsHeading);
  exceptions->addWidget(
      plainLabel(QStringLiteral("These apps keep their original keyboard mappings."),
                 Fonts::caption(), TextTone::secondary));
  exceptions->addWidget(cardSurface(exceptions_));

  QVBoxLayout* page = pageColumn(*this);
  page->addWidget(
      new PageTitle(QStringLiteral("Preferences"),
                    QStringLiteral("Manage access, startup, and app-specific exceptions.")));
  page->addLayout(permissions);
  page->addLayout(engine);
  page->addLayout(exceptions);
  // When the resource is not found, the page simply ends without the link.
  if (const auto policy = model_.platform().process.resourceLocation("privacy", "html")) {
    privacy_ = new LinkButton(QStringLiteral("Privacy policy"), Fonts::system(13));
    // The file's own bytes, percent-encoded: a folder whose name is not UTF-8 stays itself.
    const QByteArray url = "file://" + QByteArray::fromStdString(*policy).toPercentEncoding("/");
    // The address is copied into the handler, because the local is gone by the time of a click. In
    // it a space has become %20, while the slashes were left out of the encoding and still
    // separate the folders.
    connect(privacy_, &QAbstractButton::clicked, this, [this, url = url.toStdString()] {
      model_.platform().workspace.openURL(url);
    });
    page->addWidget(privacy_);
  }

  // While the page is shown; a page put away catches up when it shows again.
  auto* whenShown = new RefreshWhenShown(*this, [this] { refresh(); });
  // Lets through the changes whose values refresh reads: the configuration for the pause switch
  // and exceptions, permissions and status for the hint and the Input Monitoring row, and the two
  // login values. A new value shown by refresh needs its change listed here, or it would go stale.
  modelChanges_ = model_.observe([whenShown](AppModel::Change change) {
    switch (change) {
      case AppModel::Change::config:
      case AppModel::Change::permissions:
      case AppModel::Change::status:
      case AppModel::Change::loginStatus:
      case AppModel::Change::loginError: whenShown->request(); break;
      default: break;
    }
  });
  // The first fill. It comes last, when the widgets that refresh touches exist.
  whenShown->request();
}

QWidget* Preferences::makeEngineCard() {
  auto* openSettings = new PushButton(QStringLiteral("Open settings"));
  connect(openSettings, &QAbstractButton::clicked, this,
          [this] { model_.openAccessSettings(true); });
  auto* inputMonitoringRow = new SettingRow(
      QStringLiteral("Input Monitoring"),
      QStringLiteral("Enable Tarnwick in Input Monitoring and reopen it if macOS asks."),
      openSettings);
  // The row and the divider under it share one container, so refresh hides both with one call and
  // no stray line is left at the top of the card.
  inputMonitoring_ = new QWidget;
  auto* inputMonitoringLayout = new QVBoxLayout(inputMonitoring_);
  inputMonitoringLayout->setContentsMargins(0, 0, 0, 0);
  inputMonitoringLayout->setSpacing(0);
  inputMonitoringLayout->addWidget(inputMonitoringRow);
  inputMonitoringLayout->addWidget(new Divider);

  pause_ = new Toggle(QString());
  // The visible title belongs to the SettingRow, and the switch itself has no text, so a screen
  // reader needs this name.
  pause_->setAccessibleName(QStringLiteral("Pause all behaviors"));
  connect(pause_, &QAbstractButton::clicked, this, [this](bool on) {
    // The whole configuration is copied, changed in one field and handed back, so the other
    // settings keep their values.
    Configuration config = model_.config();
    config.paused = on;
    model_.setConfig(std::move(config));
  });

  loginItems_ = new PushButton(QStringLiteral("Login Items"));
  connect(loginItems_, &QAbstractButton::clicked, this,
          [this] { model_.platform().loginItems.openSystemSettingsLoginItems(); });
  login_ = new Toggle(QString());
  login_->setAccessibleName(QStringLiteral("Open at login"));
  connect(login_, &QAbstractButton::clicked, this, [this](bool on) {
    // The click has already flipped the switch. If the login status does not follow, the refresh
    // turns the switch back.
    model_.setLogin(on);
    // The switch keeps no value of its own: it shows the status the system reports.
    refresh();
  });
  auto* loginControls = new QWidget;
  auto* loginControlsLayout = new QHBoxLayout(loginControls);
  loginControlsLayout->setContentsMargins(0, 0, 0, 0);
  loginControlsLayout->setSpacing(16);
  loginControlsLayout->addWidget(loginItems_);
  loginControlsLayout->addWidget(login_);
  // The detail starts out empty; refresh words it from the login status through detailLabel().
  loginRow_ = new SettingRow(QStringLiteral("Open at login"), QString(), loginControls);
  login_->setAccessibleDescription(QString());

  loginError_ = wrappedLabel(QString(), Fonts::caption(), TextTone::secondary);
  loginError_->setContentsMargins(kDefaultInset, kDefaultInset, kDefaultInset, kDefaultInset);

  auto* card = new QWidget;
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(inputMonitoring_);
  layout->addWidget(new SettingRow(
      QStringLiteral("Pause all behaviors"),
      QStringLiteral("Keep your choices saved while using the normal Mac controls."), pause_));
  layout->addWidget(new Divider);
  layout->addWidget(loginRow_);
  layout->addWidget(loginError_);
  return cardSurface(card);
}

void Preferences::refresh() {
  hint_->setVisible(model_.needsSetup());
  inputMonitoring_->setVisible(showsInputMonitoringRow(model_.permissions(), model_.status()));
  // setChecked does not emit clicked, and the handlers listen to clicked only, so setting the
  // switches from here does not write back to the model or start a loop.
  pause_->setChecked(model_.config().paused);
  const LoginRowFace login = loginRowFace(model_.loginStatus());
  loginRow_->detailLabel()->setText(qtText(login.detail));
  loginItems_->setVisible(login.showsLoginItemsButton);
  login_->setChecked(login.switchOn);
  const std::optional<std::string>& error = model_.loginError();
  // Without an error the text is cleared and the label hidden, so an earlier message does not
  // linger.
  loginError_->setText(error ? QString::fromStdString(*error) : QString());
  loginError_->setVisible(error.has_value());
  refreshExceptions();
}

void Preferences::refreshExceptions() {
  const std::vector<std::string>& excluded = model_.config().excludedApps;
  // Skips the rebuild when, say, only a permission changed. The test for existing rows matters on
  // the first call: an empty list would equal the still empty shownExceptions_, and the line for
  // the empty list would never be made. The comparison includes the order, so a reordered list is
  // rebuilt too.
  if (exceptionRows_ && excluded == shownExceptions_) return;
  shownExceptions_ = excluded;
  // The remove button that asked for this change may be the one being replaced.
  if (exceptionRows_) {
    // Hidden at once, because deleteLater leaves the old rows alive until control returns to the
    // event loop, and they would show together with the new ones.
    exceptionRows_->hide();
    exceptionRows_->deleteLater();
  }
  exceptionRows_ = new QWidget;
  auto* rows = new QVBoxLayout(exceptionRows_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  // The loop below adds nothing for an empty list, so this line keeps the card from being blank.
  if (excluded.empty()) {
    auto* empty = plainLabel(QStringLiteral("Mappings apply in every app."), Fonts::caption(),
                             TextTone::secondary);
    empty->setAlignment(Qt::AlignCenter);
    empty->setContentsMargins(16, 16, 16, 16);
    rows->addWidget(empty);
  }
  for (const ExceptionRowFace& face : exceptionRows(excluded, directory_)) {
    auto* row = new QWidget;
    row->setFixedHeight(kPreferencesRowHeight);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    // This stretch and the one after the texts share the spare height equally, which centres the
    // two lines in the fixed row of 49.
    texts->addStretch();
    // Outside texts: cut to the column, so a long identifier never widens the page.
    texts->addWidget(new ElidedText(qtText(face.name), Fonts::system(12, QFont::DemiBold)));
    texts->addWidget(
        new ElidedText(qtText(face.bundle), Fonts::monospaced(10), TextTone::secondary));
    texts->addStretch();

    auto* remove = new PlainButton;
    auto* removeContent = new QHBoxLayout;
    removeContent->setContentsMargins(2, 2, 2, 2);
    removeContent->addWidget(
        new SymbolView("minus.circle", 13, QFont::Normal, secondaryTextColour()));
    remove->setContent(removeContent);
    // The remove buttons look alike, so the name carries the identifier, which tells apart even
    // two apps of the same name.
    remove->setAccessibleName("Remove exception for " + QString::fromStdString(face.bundle));
    // The identifier is captured by value, since face lives only as long as this loop. The click
    // changes the configuration, which comes back through the observer and replaces these rows,
    // this button included.
    connect(remove, &QAbstractButton::clicked, this, [this, bundle = face.bundle] {
      model_.setConfig(removingException(model_.config(), bundle));
    });

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kPreferencesRowInset, 0, kPreferencesRowInset, 0);
    layout->setSpacing(10);
    // An icon is asked for only when the app's location is known and an icon source was given.
    // Otherwise, or when the source returns a null image, the window symbol takes its place.
    const QImage icon = face.location && icons_ ? icons_(installedApplication(face)) : QImage();
    if (!icon.isNull()) {
      layout->addWidget(new ApplicationIconView(icon, kIconSide));
    } else {
      auto* symbol = new SymbolView("macwindow", 17, QFont::Normal, secondaryTextColour());
      // As wide as a real icon, so the names line up down the list whether or not an icon was
      // found.
      symbol->setFixedWidth(kIconSide);
      layout->addWidget(symbol);
    }
    // The stretch factor gives the texts all the width left over, which keeps the remove button at
    // the right edge.
    layout->addLayout(texts, 1);
    layout->addWidget(remove);
    rows->addWidget(row);
    if (face.dividerBelow) rows->addWidget(new Divider(kPreferencesRowInset, kPreferencesRowInset));
  }
  // The filled rows go into the layout that the constructor made and that outlives each rebuild;
  // the old rows drop out of it when they are deleted.
  exceptionsLayout_->addWidget(exceptionRows_);
}

}  // namespace tarnwick
