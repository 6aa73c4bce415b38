// The application model on a simulated Mac, in virtual time: what it stores, what it applies to
// the engines, and how it follows the permissions and the login item.

#include "app/AppModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "models/configuration/RawEnum.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimLoginItems.h"
#include "services/clipboard/ClipboardHistory.h"
#include "services/input/InputEngine.h"
#include "services/pointer/PointerTuner.h"
#include "support/SettingsRecord.h"

namespace tarnwick {
namespace {

// Runs the whole application model against a simulated desktop whose clock moves only when a test
// advances it. A test first puts settings, permissions or faults into the desktop, then calls
// start(), and afterwards changes the configuration or the desktop and lets the scheduler run.
// Results are read from both ends: from the model, and from the stored defaults, the mouse's
// properties and the engine. Since the desktop outlives the model, calling start() again acts as a
// restart on the same settings.
constexpr const char* kStoreKey = "Tarnwick.configuration.v1";
// Holds the copy of a stored value that could not be read. If it is already taken, the next copy
// goes under this key with ".2" added.
constexpr const char* kUnreadableKey = "Tarnwick.configuration.v1.unreadable";
// Set by the first start even when there was nothing to import, which is why that start is not
// free of writes altogether.
constexpr const char* kImportDoneKey = "Tarnwick.didImportPrelaunchDefaults";
constexpr std::int64_t kSystemSpeed = 45056;  // the mouse's own acceleration before the program
constexpr std::int64_t kSystemCurve = 0;

Data dataOf(std::string_view text) { return Data(text.begin(), text.end()); }

using test_support::withLinearPointer;

class AppModelTest : public ::testing::Test {
 protected:
  // Every test begins with one mouse that has known values, so that giving the pointer back can be
  // told from never having touched it.
  AppModelTest() {
    SimMouse mouse;
    mouse.name = "Mouse";
    mouse.properties[PointerTuner::kSpeedKey] = kSystemSpeed;
    mouse.properties[PointerTuner::kCurveKey] = kSystemCurve;
    mouseID = desktop.addMouse(mouse);
  }

  // The new model is built before the old one is destroyed, so both exist for a moment; tests that
  // count writes reset the model themselves first. Observation begins after construction, so heard
  // holds nothing the constructor did. It is not cleared here either, and keeps the notices of an
  // earlier start.
  void start() {
    model = std::make_unique<AppModel>(desktop.platform());
    observation = model->observe([this](AppModel::Change change) { heard.push_back(change); });
  }
  // Call before start(): it writes behind the model's back, as an earlier run would have left it.
  void store(const Configuration& config) {
    defaults().setValue(kStoreKey, dataOf(config.encode()));
  }
  // Reads the defaults and not the model, so comparing the two proves that a configuration was
  // written and survives encoding and decoding.
  std::optional<Configuration> stored() {
    const auto data = defaults().data(kStoreKey);
    if (!data) return std::nullopt;
    return Configuration::decode(
        std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  }
  SimUserDefaults& defaults() { return desktop.defaults(); }
  // A property of another type gives none, which equals no expected number, so the comparison
  // fails instead of reading a wrong value.
  std::optional<std::int64_t> pointer(const char* key) const {
    const auto value = desktop.mouse(mouseID)->properties.at(key);
    const auto* number = std::get_if<std::int64_t>(&value);
    return number ? std::optional(*number) : std::nullopt;
  }
  // Speed and curve must both be back; one restored without the other would still change how the
  // mouse moves.
  bool pointerIsTheSystems() const {
    return pointer(PointerTuner::kSpeedKey) == kSystemSpeed &&
           pointer(PointerTuner::kCurveKey) == kSystemCurve;
  }
  // The state that withLinearPointer() is expected to produce once the tuner has run.
  bool pointerIsLinearAtTwice() const {
    return pointer(PointerTuner::kSpeedKey) == PointerTuner::speedValue(2.0) &&
           pointer(PointerTuner::kCurveKey) == 1;
  }
  std::string_view statusText() const { return rawValue(model->status()); }
  // Changes this one permission and keeps the rest. A running model is not told; it finds out at
  // its next refresh, so tests advance the clock afterwards.
  void grantAccessibility(bool granted) {
    SimPermissions permissions = desktop.permissions();
    permissions.accessibility = granted;
    desktop.setPermissions(permissions);
  }
  // Looks for the notice anywhere in heard, whatever its place or number. Where order or count
  // matters, the tests compare heard directly.
  bool heardOf(AppModel::Change change) const {
    return std::find(heard.begin(), heard.end(), change) != heard.end();
  }

  // The order of these members matters: the desktop holds on to the scheduler and the model to the
  // desktop, and members are destroyed from the last to the first. The subscription thus ends
  // before the model goes, and the model before the desktop.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  std::uint64_t mouseID = 0;
  std::unique_ptr<AppModel> model;
  Subscription observation;
  std::vector<AppModel::Change> heard;
};

TEST_F(AppModelTest, FirstStartWithEmptyDefaultsWritesNothingUntilTheFirstChange) {
  start();
  EXPECT_EQ(model->config(), Configuration());
  EXPECT_FALSE(defaults().value(kStoreKey));
  // The import counts as done although there was nothing to import.
  EXPECT_EQ(defaults().boolean(kImportDoneKey), true);
  EXPECT_FALSE(model->configurationMessage());
  EXPECT_EQ(statusText(), "Engine running");

  // Long enough for several refreshes, which must not store the defaults in passing.
  scheduler.advance(seconds(10));
  EXPECT_FALSE(defaults().value(kStoreKey)) << "the refresh stores nothing";

  Configuration changed = model->config();
  changed.switcherOn = false;
  model->setConfig(changed);
  EXPECT_EQ(stored(), changed);
}

TEST_F(AppModelTest, TheEarlierProductsConfigurationIsLoadedInTheSameStartUpUnlessOursExists) {
  Configuration earlier;
  earlier.snappingOn = false;
  Configuration ours;
  ours.mappingsOn = false;
  struct Case {
    const char* name;
    // Holds any kind of defaults value, so that a case can supply one of the wrong type.
    DefaultsValue earlierValue;
    std::optional<Configuration> oursStored;
    Configuration loaded;
  };
  // The third case stores the same text as a string instead of data. Its content would decode, so
  // only the type can be the reason it is skipped.
  const Case cases[] = {
      {"copied and loaded", dataOf(earlier.encode()), std::nullopt, earlier},
      {"ours wins", dataOf(earlier.encode()), ours, ours},
      {"a mistyped earlier value is skipped", DefaultsValue(earlier.encode()), std::nullopt,
       Configuration()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a desktop of its own; on a shared one, the first case's import mark would
    // keep the later ones from importing.
    ManualScheduler clock;
    SimDesktop world(clock);
    world.defaults().setPersistentDomain("app.bramlite.mac",
                                         {{"Bramlite.configuration.v1", c.earlierValue}});
    if (c.oursStored) world.defaults().setValue(kStoreKey, dataOf(c.oursStored->encode()));
    AppModel started(world.platform());
    EXPECT_EQ(started.config(), c.loaded);
    EXPECT_FALSE(started.configurationMessage()) << "nothing unreadable is ours";
    // The engine must have the imported configuration from this same start, not only from the
    // next.
    EXPECT_EQ(started.engine().config(), c.loaded);
  }

  // Once imported, never again: our own configuration removed later stays removed.
  ManualScheduler clock;
  SimDesktop world(clock);
  world.defaults().setPersistentDomain("app.bramlite.mac",
                                       {{"Bramlite.configuration.v1", dataOf(earlier.encode())}});
  { AppModel first(world.platform()); }
  // The first model is gone by now, and the earlier product's configuration is still in place.
  // Only the import mark can keep the second model from loading it again.
  world.defaults().remove(kStoreKey);
  AppModel second(world.platform());
  EXPECT_EQ(second.config(), Configuration());
}

TEST_F(AppModelTest, PresetMigrationIsStoredAtOnce) {
  Configuration old;
  old.rules.clear();
  // No value here, unlike false, stands for settings stored before the presets existed, and that
  // is what triggers the migration.
  old.includesDesktopAndEditingPresets.reset();
  store(old);
  start();
  EXPECT_FALSE(model->config().rules.empty()) << "the presets were offered";
  EXPECT_EQ(model->config().includesDesktopAndEditingPresets, true);
  // Compared with the model's configuration, not with old: the migrated form must have replaced
  // the one stored above.
  EXPECT_EQ(stored(), model->config()) << "stored without any change by the user";
  EXPECT_EQ(model->engine().config(), model->config());
}

TEST_F(AppModelTest, EveryChangeIsStoredAndAppliedEvenAnEqualOne) {
  start();
  heard.clear();
  Configuration changed = withLinearPointer();
  ClipboardOptions clipboard;
  clipboard.enabled = true;
  clipboard.limit = 20;
  changed.setClipboard(clipboard);
  model->setConfig(changed);
  // setConfig returns before the tuner has run, so there is no status until the scheduler gets its
  // turn.
  EXPECT_EQ(model->pointerStatus(), std::nullopt) << "the pointer is tuned on its own queue";
  scheduler.runUntilIdle();

  EXPECT_EQ(stored(), changed);
  EXPECT_EQ(model->engine().config(), changed);
  EXPECT_EQ(model->clipboardHistory().options(), clipboard);
  EXPECT_TRUE(model->clipboardHistory().monitoring());
  EXPECT_TRUE(pointerIsLinearAtTwice());
  EXPECT_EQ(model->pointerStatus(), "Applied to 1 connected mouse.");
  EXPECT_TRUE(heardOf(AppModel::Change::config));
  EXPECT_TRUE(heardOf(AppModel::Change::pointerStatus));

  // The same configuration again is stored and announced again.
  const std::size_t writes = defaults().writeCount(kStoreKey);
  heard.clear();
  model->setConfig(changed);
  scheduler.runUntilIdle();
  EXPECT_EQ(stored(), changed);
  EXPECT_EQ(defaults().writeCount(kStoreKey), writes + 1);
  // The whole list is compared: one config notice, and none for the pointer, whose status text is
  // the same as before.
  EXPECT_EQ(heard, std::vector{AppModel::Change::config});
}

TEST_F(AppModelTest, AnUnreadableStoredConfigurationIsKeptBeforeTheFirstStoreOverIt) {
  const std::string message =
      "Your saved settings could not be read. They were kept, and defaults are in use.";
  const std::string secondKey = std::string(kUnreadableKey) + ".2";
  // Each case says what is stored at the start, what copy may already exist, and what must be kept
  // once the first change is stored.
  struct Case {
    const char* name;
    std::optional<DefaultsValue> stored;  // none: the store reads it as unreadable
    std::optional<std::string> raw;       // the unreadable text the store could read
    std::optional<DefaultsValue> earlierCopy;
    std::optional<DefaultsValue> kept;  // what the first store keeps, under keptKey
    std::string keptKey;
  };
  const Case cases[] = {
      {"data that is no configuration",
       dataOf(R"({"paused": "yes")"),
       {},
       {},
       dataOf(R"({"paused": "yes")"),
       kUnreadableKey},
      {"a value of another type",
       DefaultsValue(std::int64_t{42}),
       {},
       {},
       DefaultsValue(std::int64_t{42}),
       kUnreadableKey},
      {"a value not in the store's form",
       {},
       "bool, 1, 2",
       {},
       DefaultsValue(std::string("bool, 1, 2")),
       kUnreadableKey},
      {"a store that cannot be read keeps its file itself", {}, {}, {}, {}, kUnreadableKey},
      {"a later unreadable value goes beside the earlier copy",
       dataOf("[1]"),
       {},
       DefaultsValue(std::string("the first")),
       dataOf("[1]"),
       secondKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualScheduler clock;
    SimDesktop world(clock);
    SimUserDefaults& stored = world.defaults();
    // With neither a value nor raw text, the store reports the key as unreadable and has nothing
    // to hand over, so no copy is expected.
    if (c.stored) {
      stored.setValue(kStoreKey, *c.stored);
    } else {
      stored.setUnreadable(kStoreKey, c.raw);
    }
    if (c.earlierCopy) stored.setValue(kUnreadableKey, *c.earlierCopy);
    AppModel started(world.platform());

    Configuration defaultsInUse;
    ClipboardOptions keepsEveryCopy;
    // The expected configuration is not quite the default one: the clipboard limit is raised to
    // 500, because a lower default could trim copies the user's lost settings had allowed.
    keepsEveryCopy.limit = 500;
    defaultsInUse.setClipboard(keepsEveryCopy);
    EXPECT_EQ(started.config(), defaultsInUse) << "defaults in use, deleting no copy";
    EXPECT_EQ(started.configurationMessage(), message);
    EXPECT_FALSE(stored.read(kStoreKey).absent()) << "untouched until the first change";
    // Loading alone makes no copy; the key still holds the earlier copy or nothing.
    EXPECT_EQ(stored.value(kUnreadableKey), c.earlierCopy);

    Configuration changed = started.config();
    changed.paused = true;
    started.setConfig(changed);
    // The first change must save the old value before writing over it. In the last case "the
    // first" already occupies the plain key, so "[1]" is expected under the one ending in ".2".
    EXPECT_EQ(stored.value(c.keptKey), c.kept);
    if (c.earlierCopy) {
      EXPECT_EQ(stored.value(kUnreadableKey), c.earlierCopy) << "never overwritten";
    }
    EXPECT_EQ(stored.data(kStoreKey), dataOf(changed.encode()));

    // By now the stored configuration is readable, so a second change has nothing to keep and no
    // further key may appear.
    changed.paused = false;
    started.setConfig(changed);
    EXPECT_EQ(stored.value(c.keptKey), c.kept) << "copied once";
    EXPECT_FALSE(stored.value(std::string(kUnreadableKey) + ".3"));
  }
}

// The message goes only when the user dismisses it: a later save does not take it away, nor
// does a restart, before or after that save.
TEST_F(AppModelTest, TheMessageLastsAcrossRestartsUntilDismissed) {
  // Valid JSON, but a list and no configuration, so it counts as unreadable.
  defaults().setValue(kStoreKey, dataOf("[1]"));
  start();
  ASSERT_TRUE(model->configurationMessage());
  Configuration changed = model->config();
  changed.snappingOn = false;
  model->setConfig(changed);
  scheduler.runUntilIdle();
  EXPECT_TRUE(model->configurationMessage()) << "saving is no answer to it";

  // The stored configuration is readable by now, so the message can only come from having been
  // stored itself.
  start();
  EXPECT_EQ(model->config(), changed) << "the change was saved";
  ASSERT_TRUE(model->configurationMessage()) << "and the message outlives the restart";
  heard.clear();
  model->dismissConfigurationMessage();
  EXPECT_FALSE(model->configurationMessage());
  EXPECT_TRUE(heardOf(AppModel::Change::configurationMessage));

  // A third start shows that the dismissal is stored too, and does not just hide the message for
  // one run.
  start();
  EXPECT_FALSE(model->configurationMessage());
}

// That no lock keeps another copy off the settings file is said first, for this run only: it
// is never stored, and the stored message shows once it is dismissed.
TEST_F(AppModelTest, OtherCopiesNotKeptOutIsSaidFirstForThisRunOnly) {
  defaults().setValue(kStoreKey, dataOf("[1]"));
  start();
  // Remembered to check that the same text returns once the other message is out of the way.
  const auto unreadable = model->configurationMessage();
  ASSERT_TRUE(unreadable);
  heard.clear();
  model->noteOtherCopiesNotKeptOut();
  EXPECT_EQ(model->configurationMessage(), AppModel::kOtherCopiesMessage);
  EXPECT_TRUE(heardOf(AppModel::Change::configurationMessage));
  // Dismissing removes only the message on show; the stored one behind it needs a dismissal of its
  // own.
  model->dismissConfigurationMessage();
  EXPECT_EQ(model->configurationMessage(), unreadable);

  // Raised again and left undismissed, so the restart alone has to make it go.
  model->noteOtherCopiesNotKeptOut();
  start();
  EXPECT_EQ(model->configurationMessage(), unreadable);
}

TEST_F(AppModelTest, AChangeThatCannotBeSavedIsUndoneAndSaysSo) {
  Configuration saved;
  saved.switcherOn = false;
  store(saved);
  start();
  // Set after start(), so that loading and the start's own writes still succeed and only the
  // change below fails.
  defaults().setWritesFail(true);

  Configuration changed = model->config();
  changed.snappingOn = false;
  // The change also touches the pointer, so the undoing concerns more than one engine.
  changed.setMouse(withLinearPointer().mouse());
  model->setConfig(changed);
  // Cleared after setConfig, which announces the change itself; the config notice looked for below
  // must be that of the undoing.
  heard.clear();
  scheduler.runUntilIdle();
  EXPECT_EQ(model->config(), saved) << "what the pages show is what the next start loads";
  // The second search starts at the config notice, so changeNotSaved counts only if it comes
  // later. Without any config notice both searches end at the end of the list, and the check
  // fails.
  const auto undone = std::find(heard.begin(), heard.end(), AppModel::Change::config);
  EXPECT_NE(std::find(undone, heard.end(), AppModel::Change::changeNotSaved), heard.end())
      << "the page is told, after it was given the undone configuration";
  EXPECT_EQ(model->engine().config(), saved);
  EXPECT_EQ(stored(), saved);
  EXPECT_EQ(model->configurationMessage(),
            "Your last change could not be saved. The settings saved before it are in use.");

  defaults().setWritesFail(false);
  // The very same change is tried again, to show that a failed save does not block later ones.
  model->setConfig(changed);
  heard.clear();
  scheduler.runUntilIdle();
  EXPECT_EQ(model->config(), changed);
  EXPECT_FALSE(heardOf(AppModel::Change::changeNotSaved));
  EXPECT_EQ(stored(), changed);
  // A save that succeeds does not take back the message about the one that failed.
  EXPECT_TRUE(model->configurationMessage()) << "until dismissed";
}

TEST_F(AppModelTest, ASecondStartWithNothingChangedWritesNothing) {
  Configuration saved;
  saved.snappingOn = false;
  store(saved);
  start();
  scheduler.advance(seconds(4));
  model.reset();
  // Taken after the first start, which may write the import mark, and after the model is gone, so
  // that writes on shutdown are included. The second round runs through the same steps, so any
  // write in it shows.
  const std::size_t writes = defaults().writeCount();

  start();
  scheduler.advance(seconds(4));
  model.reset();
  EXPECT_EQ(defaults().writeCount(), writes);
}

TEST_F(AppModelTest, AccessibilityGrantedAndRevokedStartsAndStopsTheEngineWithin2Seconds) {
  grantAccessibility(false);
  // The stored settings ask for a linear pointer, so an untouched pointer below is due to the
  // missing permission and not to the settings.
  store(withLinearPointer());
  start();
  EXPECT_FALSE(model->engine().hasTap());
  EXPECT_FALSE(model->permissions().accessibility);
  EXPECT_EQ(statusText(), "Accessibility needed");
  EXPECT_TRUE(model->needsSetup());
  EXPECT_TRUE(pointerIsTheSystems()) << "no curve without the tap";

  // Nothing changed: the refresh announces nothing.
  scheduler.advance(seconds(4));
  // Covers start() as well, since heard has not been cleared: nothing was announced from the
  // moment observation began.
  EXPECT_TRUE(heard.empty());

  grantAccessibility(true);
  // Two seconds is the longest the model may take to notice, in either direction.
  scheduler.advance(seconds(2));
  EXPECT_TRUE(model->engine().isTapEnabled());
  EXPECT_TRUE(model->permissions().accessibility);
  EXPECT_EQ(statusText(), "Engine running");
  EXPECT_TRUE(pointerIsLinearAtTwice());
  EXPECT_TRUE(heardOf(AppModel::Change::permissions));
  EXPECT_TRUE(heardOf(AppModel::Change::status));

  // Cleared so that the status notice from the granting cannot pass for the one from the revoking.
  heard.clear();
  grantAccessibility(false);
  scheduler.advance(seconds(2));
  EXPECT_FALSE(model->engine().hasTap());
  EXPECT_EQ(statusText(), "Accessibility needed");
  EXPECT_TRUE(pointerIsTheSystems()) << "the pointer is given back";
  EXPECT_TRUE(heardOf(AppModel::Change::status));
}

TEST_F(AppModelTest, ScreenRecordingIsReadByTheTimerOnlyWhileTheProgramIsActive) {
  // Only this permission is named; the others keep their default values, so it alone decides the
  // needsSetup() check below.
  desktop.setPermissions({.screenRecording = false});
  start();
  EXPECT_FALSE(model->permissions().screenRecording);
  desktop.setPermissions({.screenRecording = true});
  scheduler.advance(seconds(4));
  EXPECT_FALSE(model->permissions().screenRecording) << "in the background";

  // No time is advanced here: the activation itself has to cause the reading, not the timer.
  desktop.lifecycle().setActive(true);
  scheduler.runUntilIdle();
  EXPECT_TRUE(model->permissions().screenRecording) << "read on activation";
  EXPECT_FALSE(model->needsSetup());

  // Once granted, the timer no longer reads it: a revocation shows at the next activation.
  desktop.setPermissions({.screenRecording = false});
  // The program is still active here, so being in the background is not what keeps the revocation
  // from showing.
  scheduler.advance(seconds(4));
  EXPECT_TRUE(model->permissions().screenRecording);
}

TEST_F(AppModelTest, APausedConfigurationPausesEverythingWhateverThePermissions) {
  // Asks for a tuned pointer and a monitored clipboard, so that both would be running if the pause
  // did not hold them back.
  Configuration paused = withLinearPointer();
  paused.paused = true;
  ClipboardOptions clipboard;
  clipboard.enabled = true;
  paused.setClipboard(clipboard);
  store(paused);
  start();
  EXPECT_EQ(statusText(), "Engine paused");
  // The tap depends on the permission and not on the pause, so resuming does not have to create
  // it.
  EXPECT_TRUE(model->engine().isTapEnabled()) << "the tap runs; the engine itself stands still";
  EXPECT_TRUE(pointerIsTheSystems());
  EXPECT_FALSE(model->clipboardHistory().monitoring());

  // Two reasons to stand still now hold at once, and the status may name only one.
  grantAccessibility(false);
  scheduler.advance(seconds(2));
  EXPECT_EQ(statusText(), "Engine paused") << "paused wins";

  // Given back before resuming, because without it the status would turn to the missing permission
  // instead of running.
  grantAccessibility(true);
  scheduler.advance(seconds(2));
  // Starts from the model's configuration, so pointer and clipboard settings stay and only the
  // pause is lifted.
  Configuration resumed = model->config();
  resumed.paused = false;
  model->setConfig(resumed);
  scheduler.runUntilIdle();
  EXPECT_EQ(statusText(), "Engine running");
  EXPECT_TRUE(pointerIsLinearAtTwice());
  EXPECT_TRUE(model->clipboardHistory().monitoring());
}

TEST_F(AppModelTest, LoginItemChangesPublishTheStatusOrTheSystemsRefusal) {
  start();
  EXPECT_EQ(model->loginStatus(), LoginItemStatus::notRegistered);

  model->setLogin(true);
  // Checked without running the scheduler: the new status is there when setLogin returns.
  EXPECT_EQ(model->loginStatus(), LoginItemStatus::enabled);
  EXPECT_FALSE(model->loginError());

  const std::string refusal = "Operation not permitted";
  // The item is read, changed and put back, so it stays registered and only its removal will be
  // refused.
  SimLoginItem item = desktop.loginItems().item();
  item.unregisterError = refusal;
  desktop.loginItems().setItem(item);
  heard.clear();
  model->setLogin(false);
  EXPECT_EQ(model->loginError(), refusal);
  EXPECT_EQ(model->loginStatus(), LoginItemStatus::enabled) << "still registered";
  // No notice for the status, because the refusal left it as it was.
  EXPECT_EQ(heard, std::vector{AppModel::Change::loginError});

  item = desktop.loginItems().item();
  item.unregisterError.reset();
  desktop.loginItems().setItem(item);
  // Switching off again now succeeds, which must both clear the error and change the status.
  model->setLogin(false);
  EXPECT_FALSE(model->loginError()) << "the next success clears it";
  EXPECT_EQ(model->loginStatus(), LoginItemStatus::notRegistered);
}

}  // namespace
}  // namespace tarnwick
