// The system's services around the program in the simulated world: permissions and their prompts,
// the login item, installed bundles and the open panel, and the program's own activation.

#include <gtest/gtest.h>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimApplicationBundles.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimLoginItems.h"
#include "platform/sim/SimProcessInfo.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimWorkspace.h"

namespace tarnwick {
namespace {

// Members are built in declaration order: the scheduler first, because the desktop is constructed
// on it, and the platform last, because it comes from the desktop. Tests call the services through
// platform, as the program does, and arrange or inspect the world through desktop. GoogleTest
// builds a new fixture for each test, so prompts and recorded calls do not carry over.
class SimSystemServicesTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  Platform platform = desktop.platform();
};

TEST_F(SimSystemServicesTest, ChecksNeverAskAndRequestsAskOnlyForWhatIsMissing) {
  // One permission is granted and two are missing, so both outcomes of a request can be seen in
  // one test.
  desktop.setPermissions({.accessibility = false, .screenRecording = false, .inputMonitoring = true});
  EXPECT_FALSE(platform.permissions.isProcessTrusted());
  EXPECT_FALSE(platform.permissions.preflightScreenCaptureAccess());
  // Read before the first request, so an entry here could come only from the two checks above.
  EXPECT_TRUE(desktop.permissionChecks().prompts().empty());

  EXPECT_FALSE(platform.permissions.isProcessTrustedWithPrompt());
  EXPECT_FALSE(platform.permissions.requestScreenCaptureAccess());
  EXPECT_TRUE(platform.permissions.requestListenEventAccess());  // granted: no prompt
  // Three requests leave two entries, in the order they were asked; the granted one adds none.
  EXPECT_EQ(desktop.permissionChecks().prompts(),
            (std::vector<SimPermission>{SimPermission::accessibility, SimPermission::screenRecording}));
  // A prompt the person does not answer changes nothing.
  EXPECT_FALSE(desktop.permissions().accessibility);
  EXPECT_FALSE(desktop.permissions().screenRecording);
}

TEST_F(SimSystemServicesTest, APersonWhoApprovesGrantsWhatThePromptAsks) {
  // grantedWhenAsked plays the person: a request for a missing permission then returns true within
  // the same call, with no run of the scheduler between.
  SimScenario::load(desktop, R"({"permissions": {"accessibility": false, "grantedWhenAsked": true}})");
  EXPECT_FALSE(platform.permissions.preflightListenEventAccess());
  EXPECT_TRUE(platform.permissions.requestListenEventAccess());
  // The grant is kept in the world, so a plain check after the request sees it too.
  EXPECT_TRUE(platform.permissions.preflightListenEventAccess());
  EXPECT_TRUE(platform.permissions.isProcessTrustedWithPrompt());
  EXPECT_TRUE(desktop.permissions().accessibility);
  EXPECT_FALSE(desktop.permissions().screenRecording);  // never asked
  // One prompt for listening and one for accessibility; the checks before and after the request
  // add none.
  EXPECT_EQ(desktop.permissionChecks().prompts().size(), 2u);
}

TEST_F(SimSystemServicesTest, LoginItemRegistersUnregistersAndFailsWithTheSystemsText) {
  auto& items = platform.loginItems;
  EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
  // The result is the error text, so an empty optional means success.
  EXPECT_EQ(items.registerMainApplication(), std::nullopt);
  EXPECT_EQ(items.status(), LoginItemStatus::enabled);
  EXPECT_EQ(items.unregisterMainApplication(), std::nullopt);
  EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);

  // With approval needed, registering still reports no error. The caller learns of the pending
  // approval only by reading the status afterwards.
  desktop.loginItems().setItem({.needsApproval = true});
  EXPECT_EQ(items.registerMainApplication(), std::nullopt);
  EXPECT_EQ(items.status(), LoginItemStatus::requiresApproval);

  // Loading into a desktop already in use replaces the login item set above: the status goes from
  // requiresApproval to enabled, and both calls now fail.
  SimScenario::load(desktop, R"({"loginItem": {"status": "enabled",
      "registerError": "Operation not permitted", "unregisterError": "Invalid argument"}})");
  EXPECT_EQ(items.unregisterMainApplication(), "Invalid argument");
  EXPECT_EQ(items.registerMainApplication(), "Operation not permitted");
  // A failed call leaves the status as it was: the refused unregistering did not turn enabled into
  // notRegistered.
  EXPECT_EQ(items.status(), LoginItemStatus::enabled);

  items.openSystemSettingsLoginItems();
  EXPECT_EQ(desktop.loginItems().item().settingsOpened, 1);
}

TEST_F(SimSystemServicesTest, TheWorldsApplicationsAreInstalledBundles) {
  // Zed and Atlas give no location, so their bundles are placed by name: Atlas becomes
  // /Applications/Atlas.app. The last bundle is put at the path Zed would get, under another
  // identifier, and takes its place.
  SimScenario::load(desktop, R"({
    "applications": [{"pid": 2, "bundle": "com.example.zed", "name": "Zed"},
                     {"pid": 3, "bundle": "com.example.atlas", "name": "Atlas"}],
    "bundles": [{"location": "/Applications/Broken.app"},
                {"location": "/Applications/Utilities/Console.app", "identifier": "com.example.console"},
                {"location": "/Applications/Zed.app", "identifier": "com.example.zed2"}]
  })");
  auto& bundles = platform.applicationBundles;
  // The list is sorted by path and holds what lies directly in the folder, so Console in Utilities
  // is left out. Broken stays although it has no identifier, and Zed.app appears once although two
  // entries lead to it.
  EXPECT_EQ(bundles.applications("/Applications/"),
            (std::vector<std::string>{"/Applications/Atlas.app", "/Applications/Broken.app", "/Applications/Zed.app"}));
  EXPECT_EQ(bundles.bundleIdentifier("/Applications/Atlas.app"), "com.example.atlas");
  EXPECT_EQ(bundles.bundleIdentifier("/Applications/Zed.app"), "com.example.zed2");
  // A lookup by path also reaches bundles that the folder's list leaves out.
  EXPECT_EQ(bundles.bundleIdentifier("/Applications/Utilities/Console.app"), "com.example.console");
  // A bundle without an identifier and a path without a bundle give the same empty answer.
  EXPECT_EQ(bundles.bundleIdentifier("/Applications/Broken.app"), std::nullopt);
  EXPECT_EQ(bundles.bundleIdentifier("/Applications/Missing.app"), std::nullopt);

  // The workspace finds them by identifier: a bundle that replaced an application's own is found
  // by its own.
  auto& workspace = platform.workspace;
  EXPECT_EQ(workspace.urlForApplication("com.example.atlas"), "/Applications/Atlas.app");
  EXPECT_EQ(workspace.urlForApplication("com.example.console"), "/Applications/Utilities/Console.app");
  EXPECT_EQ(workspace.urlForApplication("com.example.zed2"), "/Applications/Zed.app");
  // Process 2 runs under this identifier, yet the search goes by installed bundles, and the one at
  // Zed's path now says com.example.zed2.
  EXPECT_EQ(workspace.urlForApplication("com.example.zed"), std::nullopt);
  EXPECT_EQ(workspace.urlForApplication("com.example.missing"), std::nullopt);
}

TEST_F(SimSystemServicesTest, TheProgramKnowsItsBundleAndTheResourcesItCarries) {
  EXPECT_EQ(platform.process.bundleLocation(), "/Applications/Tarnwick.app");
  EXPECT_EQ(platform.process.resourceLocation("privacy", "html"), std::nullopt);
  desktop.process().addResource("privacy", "html", "/tmp/privacy.html");
  // Moving the bundle after adding the resource shows that the two are independent: the resource
  // keeps the path it was given.
  desktop.process().setBundleLocation("/Users/me/Downloads/Tarnwick.app");
  EXPECT_EQ(platform.process.resourceLocation("privacy", "html"), "/tmp/privacy.html");
  // Name and extension must both match; the same name with another extension finds nothing.
  EXPECT_EQ(platform.process.resourceLocation("privacy", "txt"), std::nullopt);
  EXPECT_EQ(platform.process.bundleLocation(), "/Users/me/Downloads/Tarnwick.app");

  // A call is recorded as one list of paths, hence the nested list below: one call that selected
  // one path.
  platform.workspace.activateFileViewerSelecting({platform.process.bundleLocation()});
  EXPECT_EQ(desktop.workspace().revealedInFileViewer(),
            (std::vector<std::vector<std::string>>{{"/Users/me/Downloads/Tarnwick.app"}}));
}

TEST_F(SimSystemServicesTest, ThePanelGivesItsAnswersInOrderThenCancels) {
  // Answers are queued and taken in order. Two are queued for three questions: a path, an explicit
  // cancel, then the cancel that an empty queue gives.
  desktop.applicationChooser().answerNext("/Applications/Atlas.app");
  desktop.applicationChooser().answerNext(std::nullopt);
  auto& chooser = platform.applicationChooser;
  EXPECT_EQ(chooser.chooseApplication("/Applications", "Choose application"), "/Applications/Atlas.app");
  EXPECT_EQ(chooser.chooseApplication("/Applications", "Choose application"), std::nullopt);
  EXPECT_EQ(chooser.chooseApplication("/Applications", "Choose application"), std::nullopt);
  const SimApplicationChooser::Request request{"/Applications", "Choose application"};
  // Cancelled questions are recorded as well, with the folder and the text they were asked with.
  EXPECT_EQ(desktop.applicationChooser().requests(), (std::vector{request, request, request}));
}

TEST_F(SimSystemServicesTest, OpeningURLsAndApplicationsIsRecordedByTheWorld) {
  EXPECT_TRUE(platform.workspace.openURL("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
  // A URL needs a scheme: this text has no colon, and the next has nothing before its colon. Both
  // are refused and stay out of the record below.
  EXPECT_FALSE(platform.workspace.openURL("not a url"));
  EXPECT_FALSE(platform.workspace.openURL(":no-scheme"));
  EXPECT_EQ(desktop.workspace().openedURLs(),
            (std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"}));

  // Kept in a variable so that the recorded configuration can be compared with it as a whole at
  // the end.
  const Workspace::OpenConfiguration configuration{
      .arguments = {"1"}, .activates = false, .createsNewApplicationInstance = true};
  std::vector<std::optional<std::string>> completions;
  const auto record = [&completions](const std::optional<std::string>& error) { completions.push_back(error); };
  platform.workspace.openApplication("/System/Applications/Mission Control.app", configuration, record);
  // Set after the first request but before its completion runs. The first still completes without
  // an error, so a request's outcome is settled when it is made, not when it is delivered.
  desktop.workspace().setOpenApplicationError("The application can’t be opened.");
  platform.workspace.openApplication("/Applications/Missing.app", {}, record);
  EXPECT_TRUE(completions.empty());  // later
  scheduler.runUntilIdle();
  EXPECT_EQ(completions, (std::vector<std::optional<std::string>>{
                             std::nullopt, "The application can’t be opened."}));
  // The request that failed is recorded too, so there are two entries.
  const auto opened = desktop.workspace().openedApplications();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].path, "/System/Applications/Mission Control.app");
  EXPECT_EQ(opened[0].configuration, configuration);
}

TEST_F(SimSystemServicesTest, BecomingActiveIsHeardOnlyOnTheChange) {
  int heard = 0;
  auto subscription = platform.lifecycle.onDidBecomeActive([&heard] { ++heard; });
  EXPECT_FALSE(platform.lifecycle.isActive());
  desktop.lifecycle().setActive(true);
  // Already active, so this second call is no change and is not heard.
  desktop.lifecycle().setActive(true);
  EXPECT_TRUE(platform.lifecycle.isActive());
  desktop.lifecycle().setActive(false);
  desktop.lifecycle().setActive(true);
  // Two of the four calls turned inactive into active. The subscriber is called within setActive,
  // so the scheduler need not run first.
  EXPECT_EQ(heard, 2);
  // Dropping the subscription ends the delivery: the next change to active leaves the count at 2.
  subscription.reset();
  desktop.lifecycle().setActive(false);
  desktop.lifecycle().setActive(true);
  EXPECT_EQ(heard, 2);
}

TEST_F(SimSystemServicesTest, BrokenSystemMembersNameWhatIsWrong) {
  // Pairs of a scenario and the text its error must contain. The text starts with the path of the
  // wrong member, list positions included, as in bundles[0].
  const std::pair<const char*, const char*> cases[] = {
      {R"({"loginItem": []})", "loginItem: expected an object"},
      {R"({"loginItem": {"status": "on"}})", "loginItem.status: unknown status"},
      {R"({"loginItem": {"registerError": 1}})", "loginItem.registerError: expected a string"},
      {R"({"bundles": [{"identifier": "x"}]})", "bundles[0]: missing \"location\""},
      {R"({"permissions": {"grantedWhenAsked": "yes"}})", "permissions.grantedWhenAsked: expected true or false"},
  };
  for (const auto& [source, message] : cases) {
    // A new world for each case, so that whatever a refused scenario had already loaded cannot
    // affect the next one.
    ManualScheduler otherScheduler;
    SimDesktop other(otherScheduler);
    try {
      SimScenario::load(other, source);
      // Reached only when the broken scenario loads without an exception.
      ADD_FAILURE() << source;
    } catch (const ScenarioError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace tarnwick
