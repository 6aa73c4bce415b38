/*
 * Turns a chosen step and the two permission flags into the texts and states that the permission
 * views draw, without keeping any state. currentStep() decides which step is being worked on;
 * stepCards() builds the cards around that answer, and accessFooter() expects the same answer from
 * its caller. Button titles and accessible names are put together from accessStepTitle(), so a new
 * wording there reaches them all.
 */
#include "views/pages/AccessSetupModel.h"

namespace tarnwick {

std::string_view accessStepTitle(AccessStep step) {
  return step == AccessStep::accessibility ? "Accessibility" : "Screen Recording";
}

std::string_view accessStepBadge(AccessStep step) {
  return step == AccessStep::accessibility ? "1" : "2";
}

std::string_view accessStepExplanation(AccessStep step) {
  return step == AccessStep::accessibility ? "Use your keyboard and mouse mappings in other apps, "
                                             "and bring the selected window forward."
                                           : "See the contents of each window in the switcher. "
                                             "Enable Tarnwick under Screen & System "
                                             "Audio Recording.";
}

bool isGranted(AccessStep step, AccessPermissions permissions) {
  return step == AccessStep::accessibility ? permissions.accessibility
                                           : permissions.screenRecording;
}

std::optional<AccessStep> currentStep(std::optional<AccessStep> chosen,
                                      AccessPermissions permissions) {
  // A choice stands only while its permission is missing. With neither granted, choosing Screen
  // Recording returns it; once it is granted, the loop returns Accessibility instead.
  if (chosen && !isGranted(*chosen, permissions)) return chosen;
  for (AccessStep step : kAccessSteps) {
    if (!isGranted(step, permissions)) return step;
  }
  return std::nullopt;
}

std::vector<StepCardFace> stepCards(std::optional<AccessStep> chosen,
                                    AccessPermissions permissions) {
  const std::optional<AccessStep> current = currentStep(chosen, permissions);
  std::vector<StepCardFace> cards;
  for (AccessStep step : kAccessSteps) {
    // An empty current compares unequal to each step, so no card is current once both are granted.
    // A granted step is never current, as currentStep() returns missing ones only.
    StepCardFace card{
        .step = step, .granted = isGranted(step, permissions), .isCurrent = current == step};
    if (card.granted) {
      card.status = StepStatus::allowed;
      card.statusName = allowedAccessibleName(step);
    } else if (!card.isCurrent) {
      card.status = StepStatus::setUpLink;
      card.statusName = "Set up " + std::string(accessStepTitle(step));
    }
    cards.push_back(std::move(card));
  }
  return cards;
}

AccessFooterFace accessFooter(std::optional<AccessStep> current) {
  // The two flags keep their default of false, which hides "Set up later" and the help.
  if (!current) return {.primaryTitle = "Done"};
  return {.primaryTitle = allowButtonTitle(*current), .showsSetUpLater = true, .showsHelp = true};
}

std::string_view checklistDetail(AccessStep step, bool granted) {
  if (step == AccessStep::accessibility) {
    return "Applies your keyboard and mouse mappings and lets Tarnwick switch and arrange windows.";
  }
  return granted ? "Shows window thumbnails and full-size previews in the switcher."
                 : "Shows window thumbnails and full-size previews. In System Settings, look for "
                   "Screen & "
                   "System Audio Recording or Screen Recording.";
}

std::string allowButtonTitle(AccessStep step) {
  return "Allow " + std::string(accessStepTitle(step)) + "…";
}

std::string allowedAccessibleName(AccessStep step) {
  return std::string(accessStepTitle(step)) + " allowed";
}

}  // namespace tarnwick
