#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppPresenters.h"
#include "app/ConfigurationStore.h"
#include "app/EngineStatus.h"
#include "models/configuration/Configuration.h"
#include "models/configuration/KeyboardEditorTarget.h"
#include "models/configuration/Section.h"
#include "platform/Platform.h"
#include "platform/runtime/HandlerList.h"
#include "platform/runtime/Lifetime.h"
#include "platform/runtime/Scheduler.h"
#include "services/input/KeyboardSource.h"

namespace tarnwick {

class ClipboardHistory;
class ClipboardPicker;
class InputEngine;
class PointerTuning;

// The one observable model of the program. At creation it builds and wires the engines (the
// clipboard history, the input engine, the pointer tuner), imports the earlier product's settings
// once, loads and applies the configuration, checks the permissions and starts re-checking them
// every 2 seconds. From then on every settings page binds its `config`: each assignment is stored
// in the user defaults and pushed to the engines at once.
//
// Views subscribe with observe() and hear which published value changed; nothing polls. Values
// derived from the system (permissions, status, login item, pointer status) are republished only
// when they change. Main thread only.
class AppModel final {
 public:
  // The published values.
  enum class Change {
    config,
    status,
    permissions,
    loginStatus,
    loginError,
    pointerStatus,
    page,
    keyboardAppID,
    detectedKeyboard,
    keyboardTarget,
    configurationMessage,
    // Not a value: a change could not be saved and was undone (config() is what was saved before
    // it). Heard right after the undone configuration, so the page it was made on can say so.
    changeNotSaved,
  };

  static constexpr const char* kPrelaunchDomain = "app.bramlite.mac";

  // `presenters` are the views' panels for the clipboard picker and the window switcher.
  explicit AppModel(const Platform& platform, AppPresenters presenters = {});
  ~AppModel();
  AppModel(const AppModel&) = delete;
  AppModel& operator=(const AppModel&) = delete;

  // Calls `handler` after each change of a published value, while the subscription lasts.
  Subscription observe(std::function<void(Change)> handler);

  // --- Published values ---
  const Configuration& config() const { return config_; }
  // Stores and applies `config`, also when it equals the current one.
  void setConfig(Configuration config);
  EngineStatus status() const { return status_; }
  AccessPermissions permissions() const { return permissions_; }
  LoginItemStatus loginStatus() const { return loginStatus_; }
  const std::optional<std::string>& loginError() const { return loginError_; }
  const std::optional<std::string>& pointerStatus() const { return pointerStatus_; }
  Section page() const { return page_; }
  void setPage(Section page);
  const std::optional<std::string>& keyboardAppID() const { return keyboardAppID_; }
  void setKeyboardAppID(std::optional<std::string> bundle);
  const std::optional<KeyboardSource>& detectedKeyboard() const { return detectedKeyboard_; }
  KeyboardEditorTarget keyboardTarget() const { return keyboardTarget_; }
  void setKeyboardTarget(KeyboardEditorTarget target);
  // Set when the stored settings could not be read (they were kept, and what could be read is
  // in use) or a change could not be saved; each lasts, across restarts too, until dismissed.
  // Two at once are shown one after the other: the first until it is dismissed.
  std::optional<std::string> configurationMessage() const;
  void dismissConfigurationMessage();
  // Nothing keeps another copy of the program off the settings file this run, and two copies
  // would undo each other's changes: kOtherCopiesMessage shows first among the messages, for this
  // run only, until dismissed.
  void noteOtherCopiesNotKeptOut();
  static constexpr const char* kOtherCopiesMessage =
      "Tarnwick couldn\u2019t make sure that no other copy of it uses your settings. Changes "
      "made in another copy could undo yours.";

  // --- Computed on every read ---
  // The keyboard kind the pages edit: the chosen one, none for all keyboards, or the detected
  // keyboard's kind.
  std::optional<KeyboardKind> keyboardKind() const;
  // The legends the pages name input keys with.
  KeyboardKeycaps inputKeycaps() const;
  // The configuration in effect for the edited application and keyboard kind.
  Configuration selectedKeyboard() const;
  bool needsSetup() const { return !permissions_.accessibility || !permissions_.screenRecording; }

  // The system services the model was made with; the views ask them for what they show of the
  // system (application names, the running applications, the program's own bundle).
  const Platform& platform() const { return platform_; }

  // --- The engines ---
  ClipboardHistory& clipboardHistory() { return *clipboardHistory_; }
  InputEngine& engine() { return *engine_; }

  // --- Operations ---
  // Shows the clipboard picker, or closes it when it shows.
  void openClipboard();
  // Asks for an application and adds it to the excluded applications.
  void selectExcludedApp();
  // The modal application chooser: the chosen application's bundle identifier, or none.
  std::optional<std::string> chooseApplication();
  // Re-reads the permissions (Screen Recording only when asked), starts or stops the engine,
  // re-reads the login item and updates the pointer and the status.
  void refresh(bool checkScreenRecording);
  // Opens the program at login or not; a refusal is published in loginError().
  void setLogin(bool enabled);
  // Asks for Input Monitoring (`input`) or Accessibility and opens its pane of the system
  // settings.
  void openAccessSettings(bool input);

  // Copies the earlier product's configuration and pointer journal once. The name of the earlier
  // product's file when it could not be read whole (what it held there was not copied).
  static std::optional<std::string> importPrelaunchDefaults(UserDefaults& defaults,
                                                            const std::string& domain);

 private:
  void storeAndApply();
  void applyConfiguration();
  void updateStatus();
  void updatePointer();
  bool tapRunning() const;
  void timerFired();
  void didBecomeActive();
  void willTerminate();
  void defaultsWritten(bool saved);
  void takeInFromDisk();
  // The clipboard history's options: the limit is lowered only once that change is saved.
  void applyClipboard();
  void raise(ConfigurationStore::Notice notice, std::optional<std::string> keptFile,
             bool changeUndone, bool storeNow);
  void publish(Change change) { changed_.notify(change); }
  template <typename T>
  void publishIfChanged(T& field, T value, Change change);

  Platform platform_;
  AppPresenters presenters_;
  ConfigurationStore store_;
  std::unique_ptr<ClipboardHistory> clipboardHistory_;
  std::unique_ptr<ClipboardPicker> clipboardPicker_;
  std::unique_ptr<InputEngine> engine_;
  std::unique_ptr<PointerTuning> pointer_;
  Subscription termination_;
  Subscription activation_;
  Subscription defaultsWrites_;
  // The kept copies of unreadable settings files the user was told of.
  std::vector<std::string> toldOfCopies_;
  bool otherCopiesNotKeptOut_ = false;
  TaskHandle timer_;

  Configuration config_;
  EngineStatus status_ = EngineStatus::permission;
  AccessPermissions permissions_;
  LoginItemStatus loginStatus_ = LoginItemStatus::notRegistered;
  std::optional<std::string> loginError_;
  std::optional<std::string> pointerStatus_;
  Section page_ = Section::overview;
  std::optional<std::string> keyboardAppID_;
  std::optional<KeyboardSource> detectedKeyboard_;
  KeyboardEditorTarget keyboardTarget_ = KeyboardEditorTarget::automatic();

  HandlerList<Change> changed_;
  // Callbacks, observers and the timer reach the model through it; last, so it ends first.
  Lifetime lifetime_;
};

}  // namespace tarnwick
