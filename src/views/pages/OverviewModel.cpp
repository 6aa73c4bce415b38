/*
 * Turns the configuration and the keyboard last detected into plain values for a page to show, and
 * returns changed copies of the configuration for its controls. Nothing is kept between calls and
 * no caller's configuration is altered: data goes in as arguments and comes out as results.
 * featureOn reads the same switches that switchingFeature sets, so a feature needs its case in
 * both. featureCards and enabledCountText both walk kOverviewFeatures and ask featureOn, which
 * keeps the cards and the count in agreement.
 */
#include "views/pages/OverviewModel.h"

#include "models/configuration/RawEnum.h"

namespace tarnwick {

namespace {

// Joins two cases into one empty result: no keyboard yet, and a keyboard whose own kind is empty.
std::optional<KeyboardKind> detectedKind(const std::optional<KeyboardSource>& detected) {
  return detected ? detected->kind : std::nullopt;
}

// The switcher has no case because featureCards words its caption from the switch key; a feature
// missing here would get an empty caption.
std::string_view featureDescription(Section feature) {
  switch (feature) {
    case Section::mappings: return "Translate shortcuts and individual keys.";
    case Section::mouse: return "Tune the wheel, pointer, and extra buttons.";
    case Section::snapping: return "Position and resize the focused window.";
    case Section::clipboard: return "Search and reuse recent copies.";
    default: return {};
  }
}

}  // namespace

Configuration overviewKeyboardConfiguration(const Configuration& config,
                                            const std::optional<KeyboardSource>& detected) {
  return config.keyboardConfiguration(std::nullopt, detectedKind(detected));
}

KeyboardKeycaps overviewKeycaps(const std::optional<KeyboardSource>& detected) {
  return detected ? detected->keycaps() : KeyboardKeycaps::shared;
}

bool featureOn(const Configuration& config, Section feature) {
  switch (feature) {
    case Section::mappings: return config.mappingsOn;
    case Section::mouse: return config.mouse().enabled;
    case Section::switcher: return config.switcherOn;
    case Section::snapping: return config.snappingOn;
    case Section::clipboard: return config.clipboard().enabled;
    default: return false;
  }
}

// A section without a switch comes back with the configuration unchanged.
Configuration switchingFeature(Configuration config, Section feature, bool on) {
  switch (feature) {
    case Section::mappings: config.mappingsOn = on; break;
    case Section::switcher: config.switcherOn = on; break;
    case Section::snapping: config.snappingOn = on; break;
    case Section::mouse: {
      MouseOptions mouse = config.mouse();
      mouse.enabled = on;
      config.setMouse(mouse);
      break;
    }
    case Section::clipboard: {
      ClipboardOptions clipboard = config.clipboard();
      clipboard.enabled = on;
      config.setClipboard(clipboard);
      break;
    }
    default: break;
  }
  return config;
}

std::vector<FeatureCardFace> featureCards(const Configuration& config,
                                          const std::optional<KeyboardSource>& detected) {
  // Serves only the switcher's caption; the switches below are read from the global settings in
  // config.
  const Configuration keyboard = overviewKeyboardConfiguration(config, detected);
  std::vector<FeatureCardFace> cards;
  for (Section feature : kOverviewFeatures) {
    std::string caption = feature == Section::switcher
                              ? switcherCaption(keyboard.switchKey, overviewKeycaps(detected))
                              : std::string(featureDescription(feature));
    cards.push_back({feature, rawValue(feature), std::move(caption), featureOn(config, feature)});
  }
  return cards;
}

std::string enabledCountText(const Configuration& config) {
  int count = 0;
  // With only mappings and the switcher on, this gives "2 of 5 enabled". The 5 is written out, so
  // it must change along with kOverviewFeatures.
  for (Section feature : kOverviewFeatures) count += featureOn(config, feature) ? 1 : 0;
  return std::to_string(count) + " of 5 enabled";
}

std::string switcherCaption(SwitchKey key, KeyboardKeycaps keycaps) {
  return "Cycle through open windows with " + std::string(label(keycaps, switchModifiers(key))) +
         " + Tab.";
}

PauseButtonFace pauseButtonFace(bool paused) {
  return paused ? PauseButtonFace{"Resume", "play.fill"} : PauseButtonFace{"Pause", "pause.fill"};
}

// An empty message counts as none, so the banner never shows without text.
ConfigurationBannerFace configurationBanner(const std::optional<std::string>& message) {
  if (!message || message->empty()) return {};
  return {.visible = true, .text = *message};
}

Configuration togglingPause(Configuration config) {
  config.paused = !config.paused;
  return config;
}

}  // namespace tarnwick
