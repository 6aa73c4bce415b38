/*
 * Shows which application and keyboard the settings pages edit, and writes the user's choice to
 * the model. The controls keep no scope of their own: a choice sets the model, whose change
 * notification runs refresh to redraw the button, the segments and the detection line. The
 * application menu is rebuilt each time it opens. While the picker is shown it also follows
 * launches and quits, which can change the name on the button as well as the applications on
 * offer.
 */
#include "views/editors/KeyboardScopePicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include "app/AppModel.h"
#include "views/editors/KeyboardScopePickerModel.h"
#include "views/editors/PageParts.h"
#include "views/kit/Accessibility.h"
#include "views/kit/Fonts.h"
#include "views/kit/PushButton.h"
#include "views/kit/SegmentedControl.h"
#include "views/kit/Text.h"

namespace tarnwick {

namespace {

constexpr int kAppMenuMaximumWidth = 280;

// The result holds a reference to the workspace, so it must not outlive the model's platform.
PlatformApplicationDirectory directoryOf(AppModel& model) {
  return PlatformApplicationDirectory(model.platform().workspace);
}

}  // namespace

std::string KeyboardScopePicker::name(AppModel& model, const std::string& bundle) {
  PlatformApplicationDirectory directory = directoryOf(model);
  return applicationName(bundle, directory);
}

KeyboardScope KeyboardScopePicker::current(const AppModel& model) {
  return {model.keyboardAppID(), model.keyboardKind()};
}

std::string KeyboardScopePicker::caption(AppModel& model, const KeyboardScope& scope) {
  PlatformApplicationDirectory directory = directoryOf(model);
  return scopeCaption(scope, directory);
}

KeyboardScopePicker::KeyboardScopePicker(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      directory_(directoryOf(model)),
      appMenu_(new PushButton(QString())),
      menu_(new QMenu(this)),
      keyboards_(nullptr),
      detection_(wrappedLabel(QString(), Fonts::caption(), TextTone::secondary)) {
  // The titles and the callback's index both come from keyboardSegments(), so a segment's position
  // in the control leads straight to its target.
  QStringList titles;
  for (const KeyboardSegment& segment : keyboardSegments()) titles << qtText(segment.title);
  keyboards_ = new SegmentedControl(QStringLiteral("Edit mappings for"), titles, [this](int index) {
    model_.setKeyboardTarget(keyboardSegments().at(static_cast<std::size_t>(index)).target);
  });

  menu_->setFont(Fonts::system(13));
  // Read with the application it applies to as its value (refresh sets it).
  setAccessibleValue(*appMenu_, QString());
  appMenu_->setMenu(menu_);
  // An application's name is outside text: the button cuts it rather than widen the page.
  appMenu_->setMaximumWidth(kAppMenuMaximumWidth);
  appMenu_->setAccessibleName(QStringLiteral("Applies to"));
  // Filled just before it opens, so it reflects the running applications, configuration and names
  // of that moment without being rebuilt on each change.
  connect(menu_, &QMenu::aboutToShow, this, &KeyboardScopePicker::fillMenu);

  auto* applies = new QHBoxLayout;
  applies->setContentsMargins(0, 0, 0, 0);
  applies->addWidget(plainLabel(QStringLiteral("Applies to"), Fonts::headline()));
  applies->addStretch();
  applies->addWidget(appMenu_);

  auto* keyboard = new QHBoxLayout;
  keyboard->setContentsMargins(0, 0, 0, 0);
  keyboard->setSpacing(8);
  keyboard->addWidget(plainLabel(QStringLiteral("Edit mappings for"), Fonts::system(13)));
  keyboard->addWidget(keyboards_);
  keyboard->addStretch();


  QVBoxLayout* layout = pageColumn(*this);
  layout->addLayout(applies);
  layout->addLayout(keyboard);
  layout->addWidget(detection_);

  // Only these three changes affect what the picker shows while its menu is closed. A
  // configuration change needs no refresh, as fillMenu reads the configuration afresh.
  modelChanges_ = model_.observe([this](AppModel::Change change) {
    switch (change) {
      case AppModel::Change::keyboardAppID:
      case AppModel::Change::keyboardTarget:
      case AppModel::Change::detectedKeyboard: refresh(); break;
      default: break;
    }
  });
  // The observer handles later changes; this call shows the state the model already has.
  refresh();
}

void KeyboardScopePicker::refresh() {
  showAppMenuFace();
  const auto& segments = keyboardSegments();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    // Selects the segment whose target equals the model's; without a match the control keeps its
    // present segment.
    if (segments[i].target == model_.keyboardTarget()) keyboards_->setSelected(static_cast<int>(i));
  }
  detection_->setText(
      QString::fromStdString(detectionStatus(model_.detectedKeyboard(), model_.keyboardTarget())));
}

// The application is named as the system names it now: its title follows the application as it
// launches and quits, rather than keep the name it had when it was chosen.
void KeyboardScopePicker::showAppMenuFace() {
  const AppMenuFace face = appMenuFace(model_.keyboardAppID(), directory_);
  const QString title = QString::fromStdString(face.title);
  // Set ahead of the early return, because the symbol depends on whether an application is chosen,
  // not on the title: an application could itself be called "All apps".
  appMenu_->setSymbol(face.symbol);
  // A new text lays the page out again: only when the name changed.
  if (appMenu_->text() == title) return;
  appMenu_->setText(title);
  setAccessibleValue(*appMenu_, title);
}

void KeyboardScopePicker::fillMenu() {
  // Without this, each opening would add another set of items below the last.
  menu_->clear();
  menu_->addAction(QStringLiteral("All apps"), this,
                   [this] { model_.setKeyboardAppID(std::nullopt); });
  menu_->addSeparator();
  for (const AppChoice& choice :
       scopeApplications(runningIDs_, model_.config(), model_.keyboardAppID(), directory_)) {
    // The id is copied into the callback because the list of choices is gone once the loop ends,
    // long before an item is clicked.
    menu_->addAction(menuText(choice.name), this,
                     [this, id = choice.id] { model_.setKeyboardAppID(id); });
  }
  menu_->addSeparator();
  menu_->addAction(QStringLiteral("Choose application…"), this, [this] {
    // When no application comes back, the current scope stays as it was; passing the empty result
    // on would switch to all apps.
    if (std::optional<std::string> chosen = model_.chooseApplication())
      model_.setKeyboardAppID(std::move(chosen));
  });
}

void KeyboardScopePicker::readRunningApplications() {
  runningIDs_ = regularApplicationIDs(model_.platform().workspace.runningApplications());
  // A launch or quit alters neither the chosen scope nor the detected keyboard, so only the
  // button's face needs redrawing.
  showAppMenuFace();
}

void KeyboardScopePicker::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A second show event without a hide between them keeps the present subscriptions.
  if (launched_.isActive()) return;
  Workspace& workspace = model_.platform().workspace;
  launched_ = workspace.onDidLaunchApplication(
      [this](const RunningApplication&) { readRunningApplications(); });
  terminated_ = workspace.onDidTerminateApplication(
      [this](const RunningApplication&) { readRunningApplications(); });
  // Read after subscribing, so that what launched or quit while the picker was hidden is caught up
  // with and later changes arrive through the callbacks.
  readRunningApplications();
}

void KeyboardScopePicker::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Resetting makes isActive false, so the next show subscribes and reads again. Until then
  // runningIDs_ keeps the last list.
  launched_.reset();
  terminated_.reset();
}

}  // namespace tarnwick
