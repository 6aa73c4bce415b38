// Where the feature pages meet the application model: the services they reach through it, and
// each page's constructor on the model, which reads the model's values into the page on every
// change the model publishes (while the page is shown: see RefreshWhenShown) and writes the
// page's changes back.

#include <QWidget>

#include "app/AppModel.h"
#include "platform/RandomUUID.h"
#include "services/clipboard/ClipboardHistory.h"
#include "views/editors/KeyboardScopePicker.h"
#include "views/kit/RefreshWhenShown.h"
#include "views/pages/ClipboardSettings.h"
#include "views/pages/MappingSettings.h"
#include "views/pages/MouseSettings.h"
#include "views/pages/PageServices.h"
#include "views/pages/SwitcherSettings.h"

namespace tarnwick {

namespace {

// Runs anew at each refresh, so the scope, the selected keyboard and the keycaps given to one
// present() call are read together.
MappingPageInputs mappingInputs(AppModel& model) {
  return {.config = model.config(),
          .scope = KeyboardScopePicker::current(model),
          .selected = model.selectedKeyboard(),
          .inputKeycaps = model.inputKeycaps()};
}

// Draws on two sources. The configuration, the ignored apps and the detected keyboard come from
// the model; the saved count, the clear menu, the denial, the error and the notice come from the
// history. The clipboard page has to listen to both for that reason.
ClipboardPageInputs clipboardInputs(AppModel& model, const ClipboardHistory& history) {
  // Made for this one call from the model's workspace, so the ignored apps are looked up again at
  // each refresh.
  PlatformApplicationDirectory applications(model.platform().workspace);
  return {.config = model.config(),
          .ignoredApps = ignoredApps(model.config().clipboard(), applications),
          .detectedKeyboard = model.detectedKeyboard(),
          .savedCount = history.entries().size(),
          .clearMenu = clearHistoryMenu(history.entries()),
          .pasteboardDenied = history.pasteboardDenied(),
          .error = history.error(),
          .notice = history.notice()};
}

// Carries permissions and status besides the configuration, so a page fed from here must refresh
// when those change too, not just after a new configuration.
SwitcherPageInputs inputsOf(AppModel& model) {
  return {.config = model.config(),
          .permissions = model.permissions(),
          .status = model.status(),
          .scope = KeyboardScopePicker::current(model),
          .selected = model.selectedKeyboard(),
          .inputKeycaps = model.inputKeycaps()};
}

}  // namespace

// No parent is given here: the page that receives the picker has to place it in a widget that will
// own it.
QWidget* keyboardScopePicker(AppModel& model) { return new KeyboardScopePicker(model); }

std::string scopeCaption(AppModel& model, const KeyboardScope& scope) {
  return KeyboardScopePicker::caption(model, scope);
}

// --- The pages bound to the model ---

SwitcherSettings::SwitcherSettings(AppModel& model, QWidget* parent)
    : SwitcherSettings(
          Actions{.write = [&model](Configuration config) { model.setConfig(std::move(config)); },
                  .openSwitcher = [&model] { openSwitcherInBrowseMode(model); },
                  .setUpAccessibility = [&model] { model.setPage(Section::preferences); },
                  .allowPreviews = [&model] { allowScreenRecording(model); },
                  .browseKey =
                      [&model](std::optional<std::uint16_t> key, std::uint64_t flags,
                               const std::string& text) {
                        return browseSwitcherKey(model, key, flags, text);
                      }},
          keyboardScopePicker(model), parent) {
  // Holds the one way from the model into the page: whatever asks for a refresh, present() gets a
  // complete new set of inputs, never a single changed field.
  auto* whenShown = new RefreshWhenShown(*this, [this, &model] { present(inputsOf(model)); });
  // The kind of change is ignored, because the inputs span configuration, permissions, status and
  // keyboards. A write from the page comes back this way as well, once the model publishes it.
  observation_ = model.observe([whenShown](AppModel::Change) { whenShown->request(); });
  // Asks for the first fill without waiting for the model to publish a change.
  whenShown->request();
}

// The delegated constructor finishes first. It builds the controls and presents default inputs, so
// the widgets exist before present() brings the model's values. The lambdas hold a reference to
// the model, which must therefore outlive the page.
MouseSettings::MouseSettings(AppModel& model, QWidget* parent)
    : MouseSettings(
          Actions{.write = [&model](Configuration config) { model.setConfig(std::move(config)); },
                  .receiveScroll =
                      [&model](const DeviceScroll& scroll, std::uint64_t flags) {
                        return receivedScroll(model, scroll, flags);
                      }},
          parent) {
  auto* whenShown = new RefreshWhenShown(
      *this, [this, &model] { present(MousePageInputs{model.config(), model.pointerStatus()}); });
  observation_ = model.observe([whenShown](AppModel::Change) { whenShown->request(); });
  whenShown->request();
}

MappingSettings::MappingSettings(AppModel& model, QWidget* parent)
    : MappingSettings(
          Actions{.write = [&model](Configuration config) { model.setConfig(std::move(config)); },
                  .caption =
                      [&model](const KeyboardScope& scope) { return scopeCaption(model, scope); },
                  .newRuleID = [] { return randomUUIDString(); }},
          keyboardScopePicker(model), parent) {
  // The model is read inside the lambda, at the time of the refresh; values captured here would go
  // stale after the first change.
  auto* whenShown = new RefreshWhenShown(*this, [this, &model] { present(mappingInputs(model)); });
  observation_ = model.observe([whenShown](AppModel::Change) { whenShown->request(); });
  whenShown->request();
}

// Both the model and the history are captured by reference and must outlive the page. Clearing
// goes straight to the history, while the settings are written through the model.
ClipboardSettings::ClipboardSettings(AppModel& model, ClipboardHistory& history, QWidget* parent)
    : ClipboardSettings(
          Actions{.write = [&model](Configuration config) { model.setConfig(std::move(config)); },
                  .openClipboard = [&model] { model.openClipboard(); },
                  .chooseApplication = [&model] { return model.chooseApplication(); },
                  .clearHistory = [&history](bool includingPinned) { history.clear(includingPinned); }},
          parent) {
  auto* whenShown = new RefreshWhenShown(
      *this, [this, &model, &history] { present(clipboardInputs(model, history)); });
  observation_ = model.observe([whenShown](AppModel::Change) { whenShown->request(); });
  // A new or cleared entry need not touch the configuration, so the history has a subscription of
  // its own. Both lead to the same refresher, and either one brings a full set of inputs.
  historyObservation_ = history.onChange([whenShown] { whenShown->request(); });
  whenShown->request();
}

}  // namespace tarnwick
