// The preferences page and the permissions guide on a live model.

#include "views/pages/Preferences.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <functional>
#include <random>
#include <QLabel>
#include <QTest>

#include "platform/sim/SimApplicationBundles.h"
#include "platform/sim/SimLoginItems.h"
#include "platform/sim/SimProcessInfo.h"
#include "platform/sim/SimWorkspace.h"
#include "settings/SettingsWorld.h"
#include "views/kit/ApplicationIcons.h"
#include "views/kit/DisclosureGroup.h"
#include "views/kit/ElidedText.h"
#include "views/kit/LinkButton.h"
#include "views/kit/PlainButton.h"
#include "views/kit/PushButton.h"
#include "views/kit/SettingRow.h"
#include "views/kit/Text.h"
#include "views/kit/Toggle.h"
#include "views/pages/AccessSetup.h"
#include "views/pages/PreferencesModel.h"
#include "views/ShownIcons.h"

namespace tarnwick {
namespace {

// Shows any page that is built from the model alone, tall enough for the controls the tests click
// in the middle. The world is the test's own and must outlive this, as the page keeps working on
// its model.
template <class Page>
struct Shown {
  explicit Shown(SettingsWorld& world) : world(world), page(world.model()) {
    page.resize(706, 1200);
    page.show();
    world.settle();
  }
  void click(QWidget* control) {
    // A fatal assertion leaves only this function: a null control is recorded as a failure and not
    // clicked, but the calling test goes on to its next line.
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
    world.settle();
  }
  SettingsWorld& world;
  Page page;
};

// Finds the button by its exact accessible name, which ends in the bundle identifier. Hidden
// buttons are passed over, so null means that no visible row offers to remove this application,
// and the tests use it in both senses: to click a row's button and to prove that the row is gone.
PlainButton* removeButton(QWidget& page, const QString& bundle) {
  // The kit's buttons have no meta-object of their own: found as buttons, then told apart.
  for (auto* found : page.findChildren<QAbstractButton*>()) {
    auto* button = dynamic_cast<PlainButton*>(found);
    if (button && button->accessibleName() == "Remove exception for " + bundle && button->isVisible()) return button;
  }
  return nullptr;
}

TEST(PreferencesTest, AnInstalledExceptionWearsTheIconOfTheSourceTheProgramGives) {
  SettingsWorld world;
  QImage terminal(64, 64, QImage::Format_ARGB32_Premultiplied);
  terminal.fill(QColor(40, 40, 40));
  // Declared before the page, as is the image: the page's icon source captures both by reference,
  // and locals are destroyed in reverse order, so the page goes first.
  std::vector<RunningApplication> asked;
  Preferences page(world.model(), [&](const RunningApplication& application) {
    asked.push_back(application);
    return terminal;
  });
  page.resize(706, 1200);
  page.show();
  world.settle();
  const std::vector<ApplicationIconView*> icons = viewtest::shownIcons(*page.exceptionsCard());
  // Fatal on a wrong count, because front() on an empty vector is undefined.
  ASSERT_EQ(icons.size(), 1u) << "Terminal's row; iTerm2 is not installed and keeps the symbol";
  EXPECT_EQ(icons.front()->image(), terminal);
  ASSERT_FALSE(asked.empty());
  // The whole value is compared, so the page must pass on the name and the location along with the
  // identifier. Only the last request is looked at: the page may ask more than once.
  EXPECT_EQ(asked.back(), (RunningApplication{.bundleIdentifier = "com.apple.Terminal",
                                              .localizedName = "Terminal",
                                              .bundleLocation = "/Applications/Terminal.app"}));
}

TEST(PreferencesTest, ExceptionsAreAddedOnceAndRemovedAtOnce) {
  SettingsWorld world;
  Shown<Preferences> shown(world);
  ASSERT_NE(removeButton(shown.page, "com.googlecode.iterm2"), nullptr);

  // Each click on the add button takes one queued answer. The second answer repeats the first, so
  // the second click is the duplicate that must leave the list alone. The chooser answers with a
  // path, while the configuration stores the bundle's identifier: Calendar.app becomes
  // com.apple.iCal, at the end of the list.
  world.desktop().applicationChooser().answerNext("/Applications/Calendar.app");
  world.desktop().applicationChooser().answerNext("/Applications/Calendar.app");
  shown.click(shown.page.addAppButton());
  shown.click(shown.page.addAppButton());
  EXPECT_EQ(world.model().config().excludedApps,
            (std::vector<std::string>{"com.apple.Terminal", "com.googlecode.iterm2", "com.apple.iCal"}));

  shown.click(removeButton(shown.page, "com.googlecode.iterm2"));
  EXPECT_EQ(world.model().config().excludedApps, (std::vector<std::string>{"com.apple.Terminal", "com.apple.iCal"}));
  // The row must be gone as well as the entry in the configuration.
  EXPECT_EQ(removeButton(shown.page, "com.googlecode.iterm2"), nullptr);
  shown.click(removeButton(shown.page, "com.apple.Terminal"));
  shown.click(removeButton(shown.page, "com.apple.iCal"));
  EXPECT_TRUE(world.model().config().excludedApps.empty());
  // Every visible label of the card is gathered and the whole list compared, so a label left over
  // from a removed row would fail the test just as a missing sentence would.
  QStringList texts;
  for (auto* label : shown.page.exceptionsCard()->findChildren<QLabel*>()) {
    if (label->isVisible()) texts << label->text();
  }
  EXPECT_EQ(texts, QStringList{"Mappings apply in every app."});
}

// The names the exceptions' rows show, top to bottom.
QStringList exceptionNames(Preferences& page) {
  // Qt does not run deferred deletes in an ordinary pass of processEvents, so a replaced row could
  // still be among the card's children and its name be counted twice.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // rows replaced go
  QStringList names;
  // The names come in the order of the object tree, not by their place on screen. The two agree
  // only while the rows are children of the card in the order in which they are laid out.
  for (auto* child : page.exceptionsCard()->findChildren<QWidget*>()) {
    auto* text = dynamic_cast<ElidedText*>(child);
    // Each row shows its name over its identifier: the names are the semibold ones.
    if (text && text->isVisible() && text->font().weight() == QFont::DemiBold) names << text->text();
  }
  return names;
}

// The rows show the applications as the system knows them at the model's last change, whatever
// changed: an application installed or removed since shows its new name and icon. A row whose
// application is as it was is not made again.
TEST(PreferencesTest, ExceptionRowsShowTheInstalledApplicationsAtEveryPublishedChange) {
  SettingsWorld world;
  Configuration config = world.model().config();
  // The second identifier belongs to no installed application yet, so its row starts with the
  // identifier in place of a name.
  config.excludedApps = {"com.apple.Terminal", "com.example.Tool"};
  world.model().setConfig(config);
  QImage tile(64, 64, QImage::Format_ARGB32_Premultiplied);
  tile.fill(QColor(40, 120, 200));
  Preferences page(world.model(), [&](const RunningApplication&) { return tile; });
  page.resize(706, 1200);
  page.show();
  world.settle();
  EXPECT_EQ(exceptionNames(page), (QStringList{"Terminal", "com.example.Tool"}));

  struct Published {
    const char* name;
    std::function<void()> change;
  };
  // Lives outside the table because the permission change flips it on every call: setting the same
  // permissions again would be no change for the model to publish.
  bool screenRecording = true;
  const Published changes[] = {
      {"the pause switch", [&] { QTest::mouseClick(page.pauseSwitch(), Qt::LeftButton); }},
      {"a permission",
       [&] {
         screenRecording = !screenRecording;
         world.setPermissions({.accessibility = true, .screenRecording = screenRecording});
       }},
      {"the keyboard the pages edit",
       [&] { world.model().setKeyboardTarget(KeyboardEditorTarget::all()); }},
      {"the application the pages edit",
       [&] { world.model().setKeyboardAppID("com.apple.Notes"); }},
  };
  // Each kind of change is made three times: after the tool is installed, after it is removed, and
  // once more with nothing different. The keyboard and application entries set the same value each
  // time, and the rows are still expected to follow.
  for (const Published& published : changes) {
    SCOPED_TRACE(published.name);
    for (const bool installed : {true, false}) {
      // Only the simulated disk changes here, and the model is not told. The order matters: the
      // change published next is what must bring the rows up to date. Without an identifier the
      // location no longer counts as the tool, so its row falls back from "Tool Box" to
      // "com.example.Tool".
      world.desktop().applicationBundles().addBundle(
          "/Applications/Tool Box.app",
          installed ? std::optional<std::string>("com.example.Tool") : std::nullopt);
      published.change();
      world.settle();
      EXPECT_EQ(exceptionNames(page),
                (QStringList{"Terminal", installed ? "Tool Box" : "com.example.Tool"}));
      // Terminal wears its icon in both rounds. The tool adds the second one only while it is
      // installed.
      EXPECT_EQ(viewtest::shownIcons(*page.exceptionsCard()).size(), installed ? 2u : 1u);
    }
    // Taken after the last round, when the rows have settled. The same pointer afterwards means
    // that the row was kept; a row built anew would have another button, and would lose focus or a
    // press in progress.
    PlainButton* before = removeButton(page, "com.apple.Terminal");
    published.change();
    world.settle();
    EXPECT_EQ(removeButton(page, "com.apple.Terminal"), before) << "nothing the rows show changed";
  }
}

// The rule behind the rows: after any change the model publishes, each row shows what the system
// says of its application then, whatever was installed, removed, launched or quit before it.
// Random sequences, fixed seed.
TEST(PreferencesTest, ExceptionRowsAlwaysShowTheApplicationsAsTheSystemKnowsThemAtTheLastChange) {
  SettingsWorld world;
  Preferences page(world.model(), [](const RunningApplication&) {
    QImage tile(32, 32, QImage::Format_ARGB32_Premultiplied);
    tile.fill(QColor(200, 90, 40));
    return tile;
  });
  page.resize(706, 1200);
  page.show();
  world.settle();
  const std::vector<std::string> bundles{"com.example.one", "com.example.two", "com.apple.Terminal",
                                         "com.example.three"};
  const std::vector<std::string> locations{"/Applications/One.app", "/Applications/Two Tools.app",
                                           "/Applications/Utilities/Other.app"};
  std::mt19937 random(109);
  // Gives an index from 0 to count - 1. The count must not be zero, as the unsigned subtraction
  // would wrap round to a huge upper bound.
  const auto pick = [&random](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  std::int32_t nextPid = 3000;
  bool screenRecording = true;
  for (int step = 0; step < 200; ++step) {
    // Installed or removed without a word to anyone...
    if (pick(2) == 0) {
      // One more than the number of bundles, so the draw runs from 0 to 4: 0 to 3 choose an
      // identifier to put at the location, and 4 leaves it with none, as when an application is
      // removed. With three locations for four identifiers, one application can also turn up at
      // two places, or a location can change hands.
      const std::size_t which = pick(bundles.size() + 1);
      world.desktop().applicationBundles().addBundle(
          locations[pick(locations.size())],
          which < bundles.size() ? std::optional(bundles[which]) : std::nullopt);
    }
    // ...then a change the model publishes.
    switch (pick(4)) {
      case 0: {
        Configuration config = world.model().config();
        const std::string& bundle = bundles[pick(bundles.size())];
        // Switches the exception: std::erase returns how many entries it removed, and only when
        // that is none is the bundle added. An absent "com.example.one" gives 0 and is appended;
        // drawn again, it gives 1 and stays out. The list therefore never gets a duplicate.
        if (std::erase(config.excludedApps, bundle) == 0) config.excludedApps.push_back(bundle);
        world.model().setConfig(config);
        break;
      }
      case 1:
        // A fresh process number for each launch keeps the running applications apart, even when
        // the same bundle is drawn twice. The bundle may be running without being installed.
        world.desktop().addApplication(
            {.pid = nextPid++, .bundleIdentifier = bundles[pick(bundles.size())], .name = "Running"});
        // The launch is followed by a change to the model, so that the rows have something
        // published to follow.
        world.model().setKeyboardAppID(bundles[pick(bundles.size())]);
        break;
      case 2: world.model().setKeyboardTarget(KeyboardEditorTarget::all()); break;
      default:  // a permission that changes: the model publishes only real changes of the system
        screenRecording = !screenRecording;
        world.setPermissions({.accessibility = true, .screenRecording = screenRecording});
        break;
    }
    world.settle();
    // The expected rows are worked out only after settling, with a new directory that reads the
    // system as it is now. They come from exceptionRows, so this test shows that the page is up to
    // date, not that exceptionRows itself is right.
    PlatformApplicationDirectory directory(world.model().platform().workspace);
    QStringList expected;
    std::size_t installed = 0;
    for (const ExceptionRowFace& row : exceptionRows(world.model().config().excludedApps, directory)) {
      expected << QString::fromStdString(row.name);
      // Only a row with a location counts as installed, and only such a row is expected to wear an
      // icon.
      if (row.location) ++installed;
    }
    if (expected.isEmpty()) expected << "Mappings apply in every app.";
    QStringList shown = exceptionNames(page);
    // The sentence for an empty list is a plain label, which exceptionNames does not collect, so
    // it is looked up on its own.
    if (shown.isEmpty()) {
      for (auto* label : page.exceptionsCard()->findChildren<QLabel*>()) {
        if (label->isVisible()) shown << label->text();
      }
    }
    // Fatal, since later steps build on this state: the first wrong step is the one to report, and
    // the fixed seed brings it back.
    ASSERT_EQ(shown, expected) << "step " << step;
    ASSERT_EQ(viewtest::shownIcons(*page.exceptionsCard()).size(), installed) << "step " << step;
  }
}

TEST(PreferencesTest, TheLoginSwitchShowsWhatTheSystemReportsAndItsRefusal) {
  SettingsWorld world;
  SimLoginItem refusing;
  refusing.registerError = "Operation not permitted";
  // Set before the page is built, so the page starts from an item that is not registered and has
  // no error to show yet.
  world.desktop().loginItems().setItem(refusing);
  Shown<Preferences> shown(world);
  EXPECT_FALSE(shown.page.loginErrorLabel()->isVisible());
  shown.click(shown.page.loginSwitch());
  // The switch follows the system and not the click: registration was refused, so it goes back to
  // off and the reason appears in the system's own words.
  EXPECT_FALSE(shown.page.loginSwitch()->isChecked());
  EXPECT_TRUE(shown.page.loginErrorLabel()->isVisible());
  EXPECT_EQ(shown.page.loginErrorLabel()->text(), "Operation not permitted");

  SimLoginItem approving;
  approving.needsApproval = true;
  // The item is replaced under a page already shown, which still displays the old refusal. The
  // next click must register the new item, clear that error and count an item awaiting approval as
  // on.
  world.desktop().loginItems().setItem(approving);
  shown.click(shown.page.loginSwitch());
  EXPECT_TRUE(shown.page.loginSwitch()->isChecked());
  EXPECT_FALSE(shown.page.loginErrorLabel()->isVisible());
  EXPECT_TRUE(shown.page.loginItemsButton()->isVisible());
  EXPECT_EQ(shown.page.loginRow()->detailLabel()->text(), "Approve Tarnwick in System Settings → General → Login Items.");
  shown.click(shown.page.loginItemsButton());
  // Exactly one opening: turning the switch on must not have opened the system's settings by
  // itself.
  EXPECT_EQ(world.desktop().loginItems().item().settingsOpened, 1);
}

TEST(PreferencesTest, PauseSwitchAndPrivacyLink) {
  SettingsWorld world;
  {
    // The inner scope destroys this page before the policy is added. The link is then looked for
    // on a page built afterwards, over the same world, which is still paused.
    Shown<Preferences> shown(world);
    EXPECT_EQ(shown.page.privacyLink(), nullptr);  // the program carries no policy here
    shown.click(shown.page.pauseSwitch());
    EXPECT_TRUE(world.model().config().paused);
    EXPECT_FALSE(shown.page.inputMonitoringRow()->isVisible());
  }
  world.desktop().process().addResource("privacy", "html", "/opt/tarnwick/privacy.html");
  Shown<Preferences> shown(world);
  ASSERT_NE(shown.page.privacyLink(), nullptr);
  shown.click(shown.page.privacyLink());
  EXPECT_EQ(world.desktop().workspace().openedURLs().back(), "file:///opt/tarnwick/privacy.html");
}

TEST(PreferencesTest, ThePrivacyLinkOpensItsFileByAnEncodedUrl) {
  SettingsWorld world;
  // The name holds a space, a number sign and a letter outside ASCII, each of which must be
  // percent-encoded: the space becomes %20, # becomes %23 and é its two UTF-8 bytes, %C3%A9. A
  // bare # would start a fragment and cut the path off after "privacy ". The slashes stay as they
  // are.
  world.desktop().process().addResource("privacy", "html",
                                        "/Users/ada/Tarnwick Files/privacy #2 é.html");
  Shown<Preferences> shown(world);
  shown.click(shown.page.privacyLink());
  EXPECT_EQ(
      world.desktop().workspace().openedURLs(),
      std::vector<std::string>{"file:///Users/ada/Tarnwick%20Files/privacy%20%232%20%C3%A9.html"})
      << "a path as it stands is no URL: nothing would open it";
}

// The Input Monitoring row leads the engine card only while Accessibility is granted and the
// event tap still cannot run; its button asks the system for Input Monitoring and opens that pane.
TEST(PreferencesTest, InputMonitoringIsOfferedOnlyWhileTheTapCannotRunWithAccessibility) {
  // The first three flags set up the situation; the last says whether the row must show.
  struct Case {
    const char* name;
    bool accessibility;
    bool tapFails;
    bool paused;
    bool offered;
  };
  // The first case meets all three conditions. Each of the others changes just one of them, so a
  // condition dropped from the page's rule fails the case that bears its name.
  const Case cases[] = {
      {"the tap unavailable", true, true, false, true},
      {"the tap unavailable while paused", true, true, true, false},
      {"the engine running", true, false, false, false},
      {"no Accessibility", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsWorld world({.accessibility = c.accessibility, .screenRecording = true});
    // Must come before the restart: the world has already started a model with a working tap, and
    // only a model started after this meets the failure.
    world.desktop().eventTaps().setTapCreationFails(c.tapFails);
    world.restartModel();  // the program starts with the tap as the system gives it
    // The pause is set on the model obtained after the restart, and the page is built later still,
    // so that neither works with the earlier one.
    if (c.paused) {
      Configuration config = world.model().config();
      config.paused = true;
      world.model().setConfig(config);
    }
    Shown<Preferences> shown(world);
    EXPECT_EQ(shown.page.inputMonitoringRow()->isVisible(), c.offered);
    if (!c.offered) continue;
    // Stays null if no such button is found; click() then reports it.
    PushButton* openSettings = nullptr;
    for (auto* found : shown.page.inputMonitoringRow()->findChildren<QAbstractButton*>()) {
      if (found->text() == "Open settings") openSettings = dynamic_cast<PushButton*>(found);
    }
    shown.click(openSettings);
    // The whole list is compared: the button may ask for Input Monitoring once and for nothing
    // else.
    EXPECT_EQ(world.desktop().permissionChecks().prompts(),
              std::vector<SimPermission>{SimPermission::inputMonitoring});
    ASSERT_FALSE(world.desktop().workspace().openedURLs().empty());
    EXPECT_EQ(world.desktop().workspace().openedURLs().back(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent");
  }
}

TEST(PreferencesTest, TheChecklistAsksForWhatIsMissingAndHidesItsHintOnceAllIsGranted) {
  // With both permissions missing, the hint and both allow buttons are there to be tested. The
  // steps below then grant them one at a time.
  SettingsWorld world({.accessibility = false, .screenRecording = false});
  Shown<Preferences> shown(world);
  PermissionChecklist* checklist = shown.page.checklist();
  EXPECT_TRUE(shown.page.permissionsHint()->isVisible());
  EXPECT_TRUE(checklist->hintLabel()->isVisible());
  // The bundle's path as it is, never read as markup.
  EXPECT_EQ(checklist->showAppButton()->toolTip(), plainToolTip("/Applications/Tarnwick.app"));
  shown.click(checklist->showAppButton());
  // The outer list holds one entry for each request, the inner one the paths shown together: one
  // click, one request, one path.
  EXPECT_EQ(world.desktop().workspace().revealedInFileViewer(),
            (std::vector<std::vector<std::string>>{{"/Applications/Tarnwick.app"}}));

  shown.click(checklist->allowButton(AccessStep::accessibility));
  shown.click(checklist->allowButton(AccessStep::screenRecording));
  // Each button asks for its own permission, in the order clicked.
  EXPECT_EQ(world.desktop().permissionChecks().prompts(),
            (std::vector<SimPermission>{SimPermission::accessibility, SimPermission::screenRecording}));

  // Screen Recording alone is granted first, to show that a step is marked as allowed on its own
  // while the other is still missing. The texts are read without settling, so the checklist must
  // have followed by then.
  world.setPermissions({.accessibility = false, .screenRecording = true});
  EXPECT_TRUE(checklist->allowedBadge(AccessStep::screenRecording)->isVisible());
  EXPECT_EQ(checklist->allowedBadge(AccessStep::screenRecording)->accessibleName(), "Screen Recording allowed");
  EXPECT_EQ(checklist->detailLabel(AccessStep::screenRecording)->text(),
            "Shows window thumbnails and full-size previews in the switcher.");
  // The hints go only now, with nothing left to allow.
  world.setPermissions({.accessibility = true, .screenRecording = true});
  EXPECT_FALSE(shown.page.permissionsHint()->isVisible());
  EXPECT_FALSE(checklist->hintLabel()->isVisible());
  EXPECT_FALSE(checklist->showAppButton()->isVisible());
}

TEST(AccessSetupTest, TheGuideWalksTheStepsAndAsksTheSystem) {
  // Here a request is granted as soon as it is made, so the guide can be walked to its end.
  SettingsWorld world({.accessibility = false, .screenRecording = false, .grantedWhenAsked = true});
  Shown<AccessSetup> shown(world);
  AccessSetup& guide = shown.page;
  // The guide opens on the first missing permission, with the focus on its button so that Return
  // works without a click.
  EXPECT_EQ(guide.currentStep(), AccessStep::accessibility);
  EXPECT_TRUE(guide.primaryButton()->hasFocus());
  EXPECT_TRUE(guide.helpGroup()->isVisible());
  EXPECT_FALSE(guide.helpGroup()->isExpanded());
  // The current step needs no link to itself; the other missing step offers one. Following that
  // link swaps the two.
  EXPECT_FALSE(guide.setUpLink(AccessStep::accessibility)->isVisible());
  ASSERT_TRUE(guide.setUpLink(AccessStep::screenRecording)->isVisible());

  shown.click(guide.setUpLink(AccessStep::screenRecording));
  EXPECT_EQ(guide.currentStep(), AccessStep::screenRecording);
  EXPECT_EQ(guide.primaryButton()->text(), "Allow Screen Recording…");
  EXPECT_TRUE(guide.setUpLink(AccessStep::accessibility)->isVisible());

  // Return presses the primary button: the person approves, and the grant shows at once.
  QTest::keyClick(&guide, Qt::Key_Return);
  world.settle();
  EXPECT_TRUE(world.model().permissions().screenRecording);
  // The steps need not be done in order: with Screen Recording granted first, the guide turns back
  // to the step still missing.
  EXPECT_EQ(guide.currentStep(), AccessStep::accessibility);
  EXPECT_TRUE(guide.allowedLabel(AccessStep::screenRecording)->isVisible());
  EXPECT_EQ(guide.allowedLabel(AccessStep::screenRecording)->accessibleName(), "Screen Recording allowed");

  shown.click(guide.primaryButton());  // "Allow Accessibility…": the prompt, then the pane
  EXPECT_EQ(world.desktop().workspace().openedURLs().back(),
            "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
  // Unlike the Screen Recording step, where settling was enough, the model is refreshed here
  // before the guide is expected to be finished.
  world.model().refresh(true);
  world.settle();
  // No value means that no step is missing. The same button then reads "Done" and leads to the
  // overview instead of asking for anything.
  EXPECT_FALSE(guide.currentStep().has_value());
  EXPECT_EQ(guide.primaryButton()->text(), "Done");
  EXPECT_FALSE(guide.laterButton()->isVisible());
  EXPECT_FALSE(guide.helpGroup()->isVisible());
  EXPECT_FALSE(guide.reopenLine()->isVisible());
  shown.click(guide.primaryButton());
  EXPECT_EQ(world.model().page(), Section::overview);
}

TEST(AccessSetupTest, SetUpLaterReturnsToTheOverviewAndARefusalChangesNothing) {
  SettingsWorld world({.accessibility = false, .screenRecording = false});
  // The model starts on the guide's page, so that the last check sees the page change and cannot
  // pass on a page that was the overview all along.
  world.model().setPage(Section::access);
  Shown<AccessSetup> shown(world);
  // The request is made but not granted: the guide must stay on its step, with the same button
  // text, so that the person can ask again or leave it for later.
  shown.click(shown.page.primaryButton());
  EXPECT_EQ(shown.page.currentStep(), AccessStep::accessibility);
  EXPECT_EQ(shown.page.primaryButton()->text(), "Allow Accessibility…");
  shown.click(shown.page.laterButton());
  EXPECT_EQ(world.model().page(), Section::overview);
}

}  // namespace
}  // namespace tarnwick
