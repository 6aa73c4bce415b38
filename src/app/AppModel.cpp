#include "app/AppModel.h"

#include <algorithm>
#include <utility>

#include "services/clipboard/ClipboardHistory.h"
#include "services/clipboard/ClipboardPicker.h"
#include "services/input/InputEngine.h"
#include "services/pointer/PointerTuning.h"

namespace tarnwick {

namespace {

constexpr Duration kRefreshInterval = std::chrono::seconds(2);
constexpr const char* kChooserDirectory = "/Applications";
constexpr const char* kChooserPrompt = "Choose application";
constexpr const char* kPrivacyPane = "x-apple.systempreferences:com.apple.preference.security?";

}  // namespace

AppModel::AppModel(const Platform& platform, AppPresenters presenters)
    : platform_(platform),
      presenters_(std::move(presenters)),
      store_(platform.defaults),
      clipboardHistory_(std::make_unique<ClipboardHistory>(platform)),
      engine_(std::make_unique<InputEngine>(platform)) {
  if (presenters_.switcherPanels) engine_->switcher().setPanels(presenters_.switcherPanels);
  loginStatus_ = platform_.loginItems.status();

  const auto unreadableEarlier = importPrelaunchDefaults(platform_.defaults, kPrelaunchDomain);
  // After the import, so that an imported pointer journal is the one read.
  pointer_ = std::make_unique<PointerTuning>(
      platform_, [this](const std::optional<std::string>& status) {
        publishIfChanged(pointerStatus_, status, Change::pointerStatus);
      });

  // Heard after the call that wrote, never inside it, and on the main thread whichever thread
  // wrote (the pointer's journal is written on its queue).
  defaultsWrites_ = platform_.defaults.onWritten(
      [&main = platform_.scheduler.main(), written = lifetime_.guard([this](bool saved) {
        defaultsWritten(saved);
      })](bool saved) { main.post([written, saved] { written(saved); }); });
  config_ = store_.load();
  toldOfCopies_ = platform_.defaults.unreadableFileCopies();
  if (unreadableEarlier) {
    raise(ConfigurationStore::Notice::unreadable, unreadableEarlier, false, true);
  }

  engine_->clipboardRequested = lifetime_.guard([this] { openClipboard(); });
  engine_->keyboardChanged = lifetime_.guard([this](const std::optional<KeyboardSource>& keyboard) {
    detectedKeyboard_ = keyboard;
    publish(Change::detectedKeyboard);
  });

  // No tap runs yet, so the pointer is put in system mode first: a journal left by an earlier
  // run of this boot session is given back before the curve is applied again by the refresh.
  applyConfiguration();
  refresh(true);

  termination_ = platform_.lifecycle.onWillTerminate(lifetime_.guard([this] { willTerminate(); }));
  activation_ = platform_.lifecycle.onDidBecomeActive(
      lifetime_.guard([this] { didBecomeActive(); }));
  timer_ = platform_.scheduler.main().postRepeating(kRefreshInterval,
                                                    lifetime_.guard([this] { timerFired(); }));
}

AppModel::~AppModel() { timer_.cancel(); }

Subscription AppModel::observe(std::function<void(Change)> handler) {
  return changed_.add(std::move(handler));
}

// --- Configuration ---

void AppModel::setConfig(Configuration config) {
  const auto before = configurationMessage();
  // A record someone else stored meanwhile is the ground the change goes on.
  if (auto onDisk = store_.takeIn(config)) config = std::move(*onDisk);
  config_ = std::move(config);
  storeAndApply();
  publish(Change::config);
  if (configurationMessage() != before) publish(Change::configurationMessage);
}

// What someone else stored (a hand edit, or the record that could be read only now) is taken in
// as soon as a write finds it, with the user's changes made since over it.
void AppModel::takeInFromDisk() {
  const auto before = configurationMessage();
  if (auto onDisk = store_.takeIn(config_)) {
    const bool changed = *onDisk != config_;
    config_ = std::move(*onDisk);
    store_.store(config_);
    if (changed) {
      applyConfiguration();
      updateStatus();
      publish(Change::config);
    }
  }
  if (configurationMessage() != before) publish(Change::configurationMessage);
}

void AppModel::storeAndApply() {
  store_.store(config_);
  applyConfiguration();
  updateStatus();
}

void AppModel::applyConfiguration() {
  engine_->setConfig(config_);
  applyClipboard();
  updatePointer();
}

// Copies trimmed by a lower limit are gone for good: until the change is on disk (a crash, a
// failed write) the limit saved before stays in force. A higher limit removes nothing.
void AppModel::applyClipboard() {
  ClipboardOptions options = config_.clipboard();
  options.limit = std::max(options.limit, store_.savedClipboardLimit());
  clipboardHistory_->configure(options, config_.paused);
}

// A failed write drops the changes it carried: a configuration it dropped is undone here too, so
// what the pages show is what the next start will load. Which write failed does not matter (it
// may be the pointer's journal that carried the change), only whether the change is gone. The
// user is told once, and the message stays until dismissed, whatever is saved later: it must not
// go away under the pointer as the result of a click, and the user may not have read it yet.
void AppModel::defaultsWritten(bool saved) {
  const auto copies = platform_.defaults.unreadableFileCopies();
  if (copies != toldOfCopies_) {
    toldOfCopies_ = copies;
    raise(ConfigurationStore::Notice::unreadable, copies.back(), false, saved);
  }
  if (saved) {
    if (store_.noteWritten()) applyClipboard();
    takeInFromDisk();
    // Notices a failed write dropped reach the disk now that writes get through.
    store_.storeNotices();
    return;
  }
  Configuration onDisk = store_.reloadAfterFailedWrite();
  const bool undone = onDisk != config_;
  if (undone) {
    config_ = std::move(onDisk);
    applyConfiguration();
    updateStatus();
    publish(Change::config);
  }
  // Stored with the next write that gets through: storing it now would only fail again.
  raise(ConfigurationStore::Notice::unsaved, std::nullopt, undone, false);
  if (undone) publish(Change::changeNotSaved);
}

std::optional<std::string> AppModel::configurationMessage() const {
  if (otherCopiesNotKeptOut_) return kOtherCopiesMessage;
  const auto notices = store_.notices();
  if (notices.empty()) return std::nullopt;
  return store_.message(notices.front());
}

void AppModel::noteOtherCopiesNotKeptOut() {
  otherCopiesNotKeptOut_ = true;
  publish(Change::configurationMessage);
}

void AppModel::dismissConfigurationMessage() {
  if (std::exchange(otherCopiesNotKeptOut_, false)) {
    publish(Change::configurationMessage);
    return;
  }
  const auto notices = store_.notices();
  if (notices.empty()) return;
  store_.dismiss(notices.front());
  store_.storeNotices();
  publish(Change::configurationMessage);
}

void AppModel::raise(ConfigurationStore::Notice notice, std::optional<std::string> keptFile,
                     bool changeUndone, bool storeNow) {
  const auto before = configurationMessage();
  store_.raise(notice, std::move(keptFile), changeUndone);
  if (storeNow) store_.storeNotices();
  if (configurationMessage() != before) publish(Change::configurationMessage);
}

// --- What the pages edit ---

void AppModel::setPage(Section page) {
  page_ = page;
  publish(Change::page);
}

void AppModel::setKeyboardAppID(std::optional<std::string> bundle) {
  keyboardAppID_ = std::move(bundle);
  publish(Change::keyboardAppID);
}

void AppModel::setKeyboardTarget(KeyboardEditorTarget target) {
  keyboardTarget_ = target;
  publish(Change::keyboardTarget);
}

std::optional<KeyboardKind> AppModel::keyboardKind() const {
  switch (keyboardTarget_.kind()) {
    case KeyboardEditorTarget::Kind::keyboard: return keyboardTarget_.keyboardKind();
    case KeyboardEditorTarget::Kind::all: return std::nullopt;
    case KeyboardEditorTarget::Kind::automatic: break;
  }
  return detectedKeyboard_ ? detectedKeyboard_->kind : std::nullopt;
}

KeyboardKeycaps AppModel::inputKeycaps() const {
  const auto kind = keyboardKind();
  if (!kind) return KeyboardKeycaps::shared;
  if (*kind == KeyboardKind::builtIn) return KeyboardKeycaps::mac;
  const bool appleExternal = detectedKeyboard_ &&
                             detectedKeyboard_->kind == KeyboardKind::external &&
                             detectedKeyboard_->isAppleExternal;
  return appleExternal ? KeyboardKeycaps::mac : KeyboardKeycaps::windows;
}

Configuration AppModel::selectedKeyboard() const {
  return config_.keyboardConfiguration(keyboardAppID_, keyboardKind());
}

// --- Operations ---

void AppModel::openClipboard() {
  if (!clipboardPicker_) {
    clipboardPicker_ = std::make_unique<ClipboardPicker>(*clipboardHistory_, platform_,
                                                         presenters_.clipboardPanel);
  }
  std::function<void()> enableCapture;
  if (!config_.paused) {
    enableCapture = lifetime_.guard([this] {
      Configuration changed = config_;
      ClipboardOptions options = changed.clipboard();
      options.enabled = true;
      changed.setClipboard(std::move(options));
      setConfig(std::move(changed));
    });
  }
  clipboardPicker_->show(config_.clipboard().pasteOnSelection(), std::move(enableCapture));
}

std::optional<std::string> AppModel::chooseApplication() {
  const auto location = platform_.applicationChooser.chooseApplication(kChooserDirectory,
                                                                       kChooserPrompt);
  if (!location) return std::nullopt;
  return platform_.applicationBundles.bundleIdentifier(*location);
}

void AppModel::selectExcludedApp() {
  const auto bundle = chooseApplication();
  if (!bundle) return;
  const auto& excluded = config_.excludedApps;
  if (std::find(excluded.begin(), excluded.end(), *bundle) != excluded.end()) return;
  Configuration changed = config_;
  changed.excludedApps.push_back(*bundle);
  setConfig(std::move(changed));
}

// --- Following the system ---

void AppModel::refresh(bool checkScreenRecording) {
  AccessPermissions now = permissions_;
  now.accessibility = platform_.permissions.isProcessTrusted();
  if (checkScreenRecording)
    now.screenRecording = platform_.permissions.preflightScreenCaptureAccess();
  publishIfChanged(permissions_, now, Change::permissions);

  if (permissions_.accessibility && !tapRunning()) engine_->start();
  if (!permissions_.accessibility && tapRunning()) engine_->stop();

  publishIfChanged(loginStatus_, platform_.loginItems.status(), Change::loginStatus);
  updatePointer();
  updateStatus();
}

void AppModel::updateStatus() {
  publishIfChanged(status_, engineStatus(config_.paused, permissions_.accessibility, tapRunning()),
                   Change::status);
}

void AppModel::updatePointer() {
  const MouseOptions mouse = config_.mouse();
  const bool active = permissions_.accessibility && tapRunning() && mouse.enabled;
  const PointerMode mode = active && !config_.paused ? mouse.pointerMode : PointerMode::system;
  pointer_->request(mode, mouse.trackingSpeed);
}

bool AppModel::tapRunning() const { return engine_->isTapEnabled(); }

void AppModel::setLogin(bool enabled) {
  auto error = enabled ? platform_.loginItems.registerMainApplication()
                       : platform_.loginItems.unregisterMainApplication();
  publishIfChanged(loginError_, std::move(error), Change::loginError);
  refresh(true);
}

void AppModel::openAccessSettings(bool input) {
  if (input) {
    platform_.permissions.requestListenEventAccess();
  } else {
    platform_.permissions.isProcessTrustedWithPrompt();
  }
  platform_.workspace.openURL(std::string(kPrivacyPane) +
                              (input ? "Privacy_ListenEvent" : "Privacy_Accessibility"));
}

// Accessibility every time; Screen Recording only while the program is in front and still lacks
// it. The settings file too, so that a hand edit, or a file that could be read only now, shows
// in the pages within a tick rather than at the next change.
void AppModel::timerFired() {
  refresh(platform_.lifecycle.isActive() && !permissions_.screenRecording);
  if (platform_.defaults.readAgainIfChanged()) takeInFromDisk();
}

// An Input Monitoring grant made meanwhile in the system settings takes effect without a restart.
void AppModel::didBecomeActive() {
  refresh(true);
  if (platform_.defaults.readAgainIfChanged()) takeInFromDisk();
  if (tapRunning()) engine_->keyboardSources().startReportMatchingIfPermitted();
}

// Every pointer property the tuner changed gets back the value it had before, and every change
// held for a later write reaches the disk.
void AppModel::willTerminate() {
  pointer_->restoreNow();
  platform_.defaults.synchronize();
}

template <typename T>
void AppModel::publishIfChanged(T& field, T value, Change change) {
  if (field == value) return;
  field = std::move(value);
  publish(change);
}

}  // namespace tarnwick
