/*
 * Checks the rules behind the access setup page through plain function calls, with no window. Two
 * permissions and an optional chosen step go in; the current step, the two step cards, the footer
 * and the texts come out. The choice matters only while its permission is missing, and no step is
 * current once both are granted. The expected wording is compared in full, so a change of text in
 * the model fails here.
 */
#include "views/pages/AccessSetupModel.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// The first flag is Accessibility and the second Screen Recording. The values are positional, so
// swapping the fields would turn these names round without a compile error.
constexpr AccessPermissions kNone{false, false};
constexpr AccessPermissions kAccessibilityOnly{true, false};
constexpr AccessPermissions kScreenOnly{false, true};
constexpr AccessPermissions kBoth{true, true};

TEST(AccessSetupModelTest, CurrentStepIsTheChosenMissingOneElseTheFirstMissing) {
  using S = AccessStep;
  struct Case {
    std::optional<S> chosen;
    AccessPermissions permissions;
    // Empty means that nothing is left to allow.
    std::optional<S> current;
  };
  const Case cases[] = {
      {std::nullopt, kNone, S::accessibility},
      {S::screenRecording, kNone, S::screenRecording},
      {S::accessibility, kAccessibilityOnly, S::screenRecording},  // granted: moves on by itself
      {S::screenRecording, kScreenOnly, S::accessibility},
      {std::nullopt, kScreenOnly, S::accessibility},
      {S::accessibility, kBoth, std::nullopt},
      {std::nullopt, kBoth, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(currentStep(c.chosen, c.permissions), c.current);
}

TEST(AccessSetupModelTest, StepCardsShowAllowedCurrentOrASetUpLink) {
  // Nothing granted: Accessibility is current, Screen Recording offers "Set up".
  auto cards = stepCards(std::nullopt, kNone);
  ASSERT_EQ(cards.size(), 2u);
  // The fields run: step, granted, is current, status, accessible status name. The current card
  // has neither a status nor a name for one.
  EXPECT_EQ(cards[0], (StepCardFace{AccessStep::accessibility, false, true, StepStatus::none, ""}));
  EXPECT_EQ(cards[1], (StepCardFace{AccessStep::screenRecording, false, false, StepStatus::setUpLink,
                                    "Set up Screen Recording"}));

  // "Set up" on Screen Recording while Accessibility is missing.
  cards = stepCards(AccessStep::screenRecording, kNone);
  // The choice moves the current mark to the second card, so the first, still missing, now offers
  // the link.
  EXPECT_EQ(cards[0].status, StepStatus::setUpLink);
  EXPECT_EQ(cards[0].statusName, "Set up Accessibility");
  EXPECT_TRUE(cards[1].isCurrent);

  // Screen Recording granted, Accessibility missing.
  cards = stepCards(std::nullopt, kScreenOnly);
  EXPECT_TRUE(cards[0].isCurrent);
  EXPECT_EQ(cards[1], (StepCardFace{AccessStep::screenRecording, true, false, StepStatus::allowed,
                                    "Screen Recording allowed"}));

  // Both granted: both allowed, none current.
  for (const StepCardFace& card : stepCards(AccessStep::accessibility, kBoth)) {
    EXPECT_TRUE(card.granted);
    EXPECT_FALSE(card.isCurrent);
    EXPECT_EQ(card.status, StepStatus::allowed);
  }
}

TEST(AccessSetupModelTest, FooterAndHelpFollowTheCurrentStep) {
  EXPECT_EQ(accessFooter(AccessStep::accessibility), (AccessFooterFace{"Allow Accessibility…", true, true}));
  EXPECT_EQ(accessFooter(AccessStep::screenRecording), (AccessFooterFace{"Allow Screen Recording…", true, true}));
  // Without a current step both flags turn false along with the change of title.
  EXPECT_EQ(accessFooter(std::nullopt), (AccessFooterFace{"Done", false, false}));
}

TEST(AccessSetupModelTest, StepTextsAndTheChecklistDetails) {
  EXPECT_EQ(accessStepBadge(AccessStep::accessibility), "1");
  EXPECT_EQ(accessStepBadge(AccessStep::screenRecording), "2");
  EXPECT_EQ(accessStepExplanation(AccessStep::screenRecording),
            "See the contents of each window in the switcher. Enable Tarnwick under Screen & System Audio "
            "Recording.");
  EXPECT_EQ(checklistDetail(AccessStep::screenRecording, true),
            "Shows window thumbnails and full-size previews in the switcher.");
  EXPECT_EQ(checklistDetail(AccessStep::screenRecording, false),
            "Shows window thumbnails and full-size previews. In System Settings, look for Screen & System "
            "Audio Recording or Screen Recording.");
  // Accessibility reads the same whether granted or not, unlike Screen Recording, whose text adds
  // where to look while it is missing.
  EXPECT_EQ(checklistDetail(AccessStep::accessibility, false), checklistDetail(AccessStep::accessibility, true));
  EXPECT_EQ(allowedAccessibleName(AccessStep::accessibility), "Accessibility allowed");
}

}  // namespace
}  // namespace tarnwick
