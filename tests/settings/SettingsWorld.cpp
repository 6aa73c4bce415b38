/*
 * Builds the simulated desktop, then the model on its platform, and drives both by hand. Nothing
 * runs in the background: work posted to the scheduler or to Qt waits for settle(), which the
 * constructor, restarts, time steps and permission changes all end with.
 */
#include "settings/SettingsWorld.h"

#include <QApplication>

#include "platform/sim/SimScenario.h"
#include "views/ViewTestSupport.h"

namespace tarnwick {

namespace {

constexpr const char* kSettingsScenario = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "visibleFrame": [0, 70, 1512, 879], "scale": 2}],
  "applications": [
    {"pid": 310, "bundle": "com.apple.finder", "name": "Finder"},
    {"pid": 420, "bundle": "com.apple.Safari", "name": "Safari"},
    {"pid": 530, "bundle": "com.apple.Notes", "name": "Notes"},
    {"pid": 640, "bundle": "com.apple.Terminal", "name": "Terminal"},
    {"pid": 970, "bundle": "com.example.clipper", "name": "Clipper", "policy": "accessory"}
  ],
  "bundles": [{"location": "/Applications/Calendar.app", "identifier": "com.apple.iCal"}],
  "front": 420
})";

}  // namespace

SettingsWorld::SettingsWorld(SimPermissions permissions, const char* scenario, AppPresenters presenters) {
  viewtest::application();
  SimScenario::load(desktop_, scenario ? scenario : kSettingsScenario);
  desktop_.setPermissions(permissions);
  desktop_.files().setApplicationSupportDirectory(folder_.path() / "Application Support");
  model_ = std::make_unique<AppModel>(desktop_.platform(), std::move(presenters));
  settle();
}

void SettingsWorld::restartModel() {
  // The old model is destroyed before the new one is built; assigning alone would have both alive
  // on one platform for a moment. The new model gets default presenters, not those given to the
  // constructor.
  model_.reset();
  model_ = std::make_unique<AppModel>(desktop_.platform());
  settle();
}

SettingsWorld::~SettingsWorld() {
  // The model goes while the scheduler it runs on still works.
  model_.reset();
  scheduler_.shutdown();
}

void SettingsWorld::settle() {
  scheduler_.runUntilIdle();
  QApplication::processEvents();
}

void SettingsWorld::advance(Duration time) {
  scheduler_.advance(time);
  settle();
}

void SettingsWorld::setPermissions(SimPermissions permissions) {
  desktop_.setPermissions(permissions);
  model_->refresh(true);
  settle();
}

}  // namespace tarnwick
