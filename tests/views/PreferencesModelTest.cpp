/*
 * Checks the functions behind the preferences page: whether the input monitoring row shows, what
 * the login row says, and how the list of excluded applications is displayed and edited. Each
 * takes plain state and returns a value to compare, with a fake directory standing in for the
 * installed applications.
 */
#include "views/pages/PreferencesModel.h"

#include <gtest/gtest.h>

#include "FakeApplicationDirectory.h"

namespace tarnwick {
namespace {

TEST(PreferencesModelTest, InputMonitoringRowOnlyWhenGrantedButTheTapCannotRun) {
  struct Case {
    AccessPermissions permissions;
    EngineStatus status;
    bool shown;
  };
  // The row needs the first permission granted and the engine unavailable. The second permission
  // makes no difference: {true, true} and {true, false} both show the row.
  const Case cases[] = {
      {{true, true}, EngineStatus::unavailable, true},  {{true, false}, EngineStatus::unavailable, true},
      {{false, true}, EngineStatus::unavailable, false}, {{true, true}, EngineStatus::running, false},
      {{true, true}, EngineStatus::paused, false},       {{false, false}, EngineStatus::permission, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(showsInputMonitoringRow(c.permissions, c.status), c.shown) << rawValue(c.status);
  }
}

TEST(PreferencesModelTest, LoginRowFollowsTheLoginItemStatus) {
  const std::string_view signIn = "Start Tarnwick when you sign in to this Mac.";
  // An item waiting for approval shares its last field with an enabled one, and differs from it in
  // the text and the middle field.
  EXPECT_EQ(loginRowFace(LoginItemStatus::requiresApproval),
            (LoginRowFace{"Approve Tarnwick in System Settings → General → Login Items.", true, true}));
  EXPECT_EQ(loginRowFace(LoginItemStatus::enabled), (LoginRowFace{signIn, false, true}));
  EXPECT_EQ(loginRowFace(LoginItemStatus::notRegistered), (LoginRowFace{signIn, false, false}));
  EXPECT_EQ(loginRowFace(LoginItemStatus::notFound), (LoginRowFace{signIn, false, false}));
}

TEST(PreferencesModelTest, ExceptionRowsNameInstalledAppsByTheirBundleAndOthersByIdentifier) {
  FakeApplicationDirectory directory;
  // Only one of the two applications excluded by default is installed, so one list covers both
  // kinds of row.
  directory.installed["com.apple.Terminal"] = "/System/Applications/Utilities/Terminal.app";

  const auto rows = exceptionRows(Configuration{}.excludedApps, directory);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (ExceptionRowFace{"com.apple.Terminal", "Terminal",
                                       "/System/Applications/Utilities/Terminal.app", true}));
  // A missing application can still get a readable name, but has no location. An identifier
  // without a known name, such as the one below, is shown as it is. The last row has no divider
  // below it.
  EXPECT_EQ(rows[1], (ExceptionRowFace{"com.googlecode.iterm2", "iTerm2", std::nullopt, false}));

  const auto one = exceptionRows({"com.example.gone"}, directory);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].name, "com.example.gone");
  EXPECT_FALSE(one[0].dividerBelow);
  EXPECT_TRUE(exceptionRows({}, directory).empty());
}

TEST(PreferencesModelTest, RemovingAnExceptionRemovesEveryCopyAndKeepsTheOrder) {
  Configuration config;
  config.excludedApps = {"a", "b", "c", "b"};
  // Both copies of "b" go, from positions 1 and 3, and the rest keep their order.
  EXPECT_EQ(removingException(config, "b").excludedApps, (std::vector<std::string>{"a", "c"}));
  // Removing an identifier that is not listed changes nothing.
  EXPECT_EQ(removingException(config, "z").excludedApps, config.excludedApps);
}

}  // namespace
}  // namespace tarnwick
