#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/configuration/Configuration.h"
#include "models/configuration/Section.h"
#include "services/input/KeyboardSource.h"

namespace tarnwick {

// The keyboard the overview describes: the one typed on last, or none yet. Its rules come from
// the configuration for all applications on that keyboard's kind, labelled on its keycaps.
Configuration overviewKeyboardConfiguration(const Configuration& config,
                                            const std::optional<KeyboardSource>& detected);
KeyboardKeycaps overviewKeycaps(const std::optional<KeyboardSource>& detected);

// The five features the overview switches, in display order.
inline constexpr Section kOverviewFeatures[] = {
    Section::mappings, Section::mouse, Section::switcher, Section::snapping, Section::clipboard};

// One feature card: the section's title, its caption and whether its switch is on.
struct FeatureCardFace {
  Section section = Section::overview;
  std::string_view title{};
  std::string caption{};
  bool on = false;
  friend bool operator==(const FeatureCardFace&, const FeatureCardFace&) = default;
};

std::vector<FeatureCardFace> featureCards(const Configuration& config,
                                          const std::optional<KeyboardSource>& detected);

// Whether a feature is on in the global settings (the clipboard counts as off until its options
// are stored).
bool featureOn(const Configuration& config, Section feature);
// The configuration with a feature switched; the mouse and clipboard options are stored whole.
Configuration switchingFeature(Configuration config, Section feature, bool on);

// "N of 5 enabled".
std::string enabledCountText(const Configuration& config);

// "Cycle through open windows with <modifier> + Tab.", the modifier named on the keycaps.
std::string switcherCaption(SwitchKey key, KeyboardKeycaps keycaps);

// The heading's button: "Pause" with a pause symbol, or "Resume" with a play symbol.
struct PauseButtonFace {
  std::string_view title;
  std::string_view symbol;
};
PauseButtonFace pauseButtonFace(bool paused);

// The banner about the stored settings (unreadable, or a change not saved): shown while the
// model has a message, with that message.
struct ConfigurationBannerFace {
  bool visible = false;
  std::string text{};
  friend bool operator==(const ConfigurationBannerFace&, const ConfigurationBannerFace&) = default;
};
ConfigurationBannerFace configurationBanner(const std::optional<std::string>& message);

// The configuration with every behaviour paused or resumed.
Configuration togglingPause(Configuration config);

}  // namespace tarnwick
