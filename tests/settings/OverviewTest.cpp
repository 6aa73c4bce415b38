// The overview on a live model: its switches and the pause button write the configuration, the
// count follows, and its cards and banner select pages.

#include "views/pages/Overview.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "settings/SettingsWorld.h"
#include "views/kit/LinkButton.h"
#include "views/kit/PlainButton.h"
#include "views/kit/PushButton.h"
#include "views/kit/Toggle.h"
#include "views/pages/OverviewModel.h"

namespace tarnwick {
namespace {

// Puts the page on screen at a fixed size and settles the world before a test reads it. The world
// belongs to the test and is held by reference, so it must be declared before this and outlive the
// page.
struct ShownOverview {
  explicit ShownOverview(SettingsWorld& world) : world(world), page(world.model()) {
    page.resize(706, 900);
    page.show();
    world.settle();
  }
  void click(QWidget* control) {
    // The point is 3 pixels from the right edge, halfway down: a control 300 wide and 40 high is
    // clicked at (297, 20). On a card that is past its texts, so the card itself has to take the
    // click.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() - 3, control->height() / 2));
    world.settle();
  }
  SettingsWorld& world;
  Overview page;
};

TEST(OverviewTest, SwitchesWriteTheConfigurationAndTheCountFollows) {
  SettingsWorld world;
  ShownOverview shown(world);
  EXPECT_EQ(shown.page.countLabel()->text(), QString::fromStdString(enabledCountText(world.model().config())));
  for (std::size_t i = 0; i < std::size(kOverviewFeatures); ++i) {
    const Section feature = kOverviewFeatures[i];
    // Read before the click, since the world is shared by all rounds and each flipped feature
    // stays flipped.
    const bool was = featureOn(world.model().config(), feature);
    EXPECT_EQ(shown.page.card(i).enabled->isChecked(), was);
    shown.click(shown.page.card(i).enabled);
    EXPECT_EQ(featureOn(world.model().config(), feature), !was) << rawValue(feature);
    EXPECT_EQ(shown.page.card(i).enabled->isChecked(), !was);
    EXPECT_EQ(shown.page.countLabel()->text(), QString::fromStdString(enabledCountText(world.model().config())));
  }
  // A change made elsewhere shows at once.
  world.model().setConfig(switchingFeature(world.model().config(), Section::clipboard, true));
  world.settle();
  // The clipboard's card is found by the fixed index 4, while the loop pairs cards with
  // kOverviewFeatures: reordering that list means changing this number.
  EXPECT_TRUE(shown.page.card(4).enabled->isChecked());
}

TEST(OverviewTest, PauseButtonFlipsThePausedSwitch) {
  SettingsWorld world;
  ShownOverview shown(world);
  EXPECT_EQ(shown.page.pauseButton()->text(), "Pause");
  shown.click(shown.page.pauseButton());
  EXPECT_TRUE(world.model().config().paused);
  EXPECT_EQ(shown.page.pauseButton()->text(), "Resume");
  EXPECT_EQ(shown.page.pauseButton()->toolTip(), "Pause or resume all behaviors");
  shown.click(shown.page.pauseButton());
  EXPECT_FALSE(world.model().config().paused);
}

TEST(OverviewTest, CardsAndTheirChevronsOpenTheFeaturesPages) {
  SettingsWorld world;
  for (std::size_t i = 0; i < std::size(kOverviewFeatures); ++i) {
    ShownOverview shown(world);
    EXPECT_EQ(shown.page.card(i).open->accessibleName(), QString::fromUtf8(rawValue(kOverviewFeatures[i]).data()));
    EXPECT_EQ(shown.page.card(i).enabled->accessibleName(),
              "Enable " + QString::fromUtf8(rawValue(kOverviewFeatures[i]).data()));
    // Kept to show that opening a card does not also flip its switch.
    const Configuration before = world.model().config();
    shown.click(shown.page.card(i).open);  // the empty space after the texts
    EXPECT_EQ(world.model().page(), kOverviewFeatures[i]);
    EXPECT_EQ(world.model().config(), before);
    // Without going back, the feature's page would still be selected and the chevron's check would
    // pass with no click at all.
    world.model().setPage(Section::overview);
    shown.click(shown.page.card(i).chevron);
    EXPECT_EQ(world.model().page(), kOverviewFeatures[i]);
  }
}

TEST(OverviewTest, TheBannerShowsWhileAPermissionIsMissingAndLeadsToTheGuide) {
  // One missing permission of the two is enough for the banner.
  SettingsWorld world({.accessibility = true, .screenRecording = false});
  ShownOverview shown(world);
  ASSERT_TRUE(shown.page.setupBanner()->isVisible());
  auto* setUp = dynamic_cast<LinkButton*>(shown.page.setupBanner()->findChild<QAbstractButton*>());
  ASSERT_NE(setUp, nullptr);
  EXPECT_EQ(setUp->text(), "Set up access");
  shown.click(setUp);
  EXPECT_EQ(world.model().page(), Section::access);
  // No settling follows: the banner must be gone by the time this returns.
  world.setPermissions({.accessibility = true, .screenRecording = true});
  EXPECT_FALSE(shown.page.setupBanner()->isVisible());
}

}  // namespace
}  // namespace tarnwick
