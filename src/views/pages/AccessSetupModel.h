#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/EngineStatus.h"

namespace tarnwick {

// The two permissions the guide walks through, in order.
enum class AccessStep { accessibility, screenRecording };

inline constexpr AccessStep kAccessSteps[] = {AccessStep::accessibility,
                                              AccessStep::screenRecording};

std::string_view accessStepTitle(AccessStep step);
std::string_view accessStepBadge(AccessStep step);  // "1", "2"
std::string_view accessStepExplanation(AccessStep step);
bool isGranted(AccessStep step, AccessPermissions permissions);

// The step the guide works on: the one chosen with "Set up" while it is still missing, else the
// first missing one; none once both are granted.
std::optional<AccessStep> currentStep(std::optional<AccessStep> chosen,
                                      AccessPermissions permissions);

// What a step's card shows at its right: "Allowed", nothing (the current step), or a "Set up" link.
enum class StepStatus { allowed, none, setUpLink };

struct StepCardFace {
  AccessStep step = AccessStep::accessibility;
  bool granted = false;
  bool isCurrent = false;
  StepStatus status = StepStatus::none;
  std::string
      statusName{};  // accessibility name of the status: "Accessibility allowed", "Set up …"
  friend bool operator==(const StepCardFace&, const StepCardFace&) = default;
};
std::vector<StepCardFace> stepCards(std::optional<AccessStep> chosen,
                                    AccessPermissions permissions);

// The guide's footer: "Done" alone, or "Set up later" and "Allow <step>…". The help under the cards
// ("Can’t find Tarnwick in Settings?" and "Reopen Tarnwick if macOS asks.") shows while a step is
// current.
struct AccessFooterFace {
  std::string primaryTitle{};
  bool showsSetUpLater = false;
  bool showsHelp = false;
  friend bool operator==(const AccessFooterFace&, const AccessFooterFace&) = default;
};
AccessFooterFace accessFooter(std::optional<AccessStep> current);

// The permission checklist of the preferences page.
std::string_view checklistDetail(AccessStep step, bool granted);
std::string allowButtonTitle(AccessStep step);       // "Allow Accessibility…"
std::string allowedAccessibleName(AccessStep step);  // "Accessibility allowed"

}  // namespace tarnwick
