/*
 * Checks the functions behind the scope picker without making a widget: how an application
 * identifier becomes a name, which applications the menu lists and in what order, and the
 * sentences that describe a scope and the keyboard last typed on. A FakeApplicationDirectory takes
 * the place of the system; each test that needs one fills its running and installed maps, so the
 * applications found are the ones written in the test. The caption and detection sentences are
 * tables of cases run through one loop.
 */
#include "views/editors/KeyboardScopePickerModel.h"

#include <gtest/gtest.h>

#include "FakeApplicationDirectory.h"

namespace tarnwick {
namespace {

// The sender is set even when the kind is empty, so in the detection cases it is the missing kind
// alone that leads to the sentence about no physical keyboard ID.
KeyboardSource keyboard(std::optional<KeyboardKind> kind, std::optional<std::string> name = std::nullopt,
                        bool apple = false) {
  KeyboardSource source;
  source.sender = 7;
  source.kind = kind;
  source.name = std::move(name);
  source.isAppleExternal = apple;
  return source;
}

// Sets nothing but the switch key. The list test needs a profile to exist for an application and
// does not look at what it holds.
AppKeyboardProfile profileWithSwitchKey(SwitchKey key) {
  AppKeyboardProfile profile;
  profile.switchKey = key;
  return profile;
}

// Keeps the order and any repeats, so comparing the result also checks the sorting and that no
// application is listed twice.
std::vector<std::string> names(const std::vector<AppChoice>& choices) {
  std::vector<std::string> result;
  for (const AppChoice& choice : choices) result.push_back(choice.name);
  return result;
}

TEST(KeyboardScopePickerModelTest, NamesAnApplicationByWhatTheSystemKnowsOfIt) {
  FakeApplicationDirectory directory;
  // Notes is also installed further down under another file name, "Old Notes.app". The name
  // reported by the running application has to win over it.
  directory.running["com.example.notes"] = {"Notes", "/Applications/Notes.app"};
  directory.running["com.example.nameless"] = {std::nullopt, "/Applications/Nameless Tool.app"};
  // Running, but with neither a name nor a path, so the name has to come from the installed path:
  // "/Applications/Ghost.app" gives "Ghost".
  directory.running["com.example.ghost"] = {std::nullopt, std::nullopt};
  directory.installed["com.example.ghost"] = "/Applications/Ghost.app";
  directory.installed["com.example.notes"] = "/Applications/Old Notes.app";
  directory.installed["com.example.installed"] = "/Applications/Utilities/Console.app";

  EXPECT_EQ(applicationName("com.example.notes", directory), "Notes");
  EXPECT_EQ(applicationName("com.example.nameless", directory), "Nameless Tool");
  EXPECT_EQ(applicationName("com.example.ghost", directory), "Ghost");
  EXPECT_EQ(applicationName("com.example.installed", directory), "Console");
  // With nothing known about it, an application is called by its identifier, so the name is never
  // empty here.
  EXPECT_EQ(applicationName("com.example.unknown", directory), "com.example.unknown");
  // Only the trailing slash and the last suffix go. The dot inside "My.Tool" stays, so cutting at
  // the first dot would give the wrong name.
  EXPECT_EQ(bundleFileName("/Applications/My.Tool.app/"), "My.Tool");
}

TEST(KeyboardScopePickerModelTest, ListsOnlyRegularRunningApplicationsWithAnIdentifier) {
  // Processes 1 and 6 rely on the defaults of RunningApplication, which count as regular and still
  // running. Each of the four between them fails on one point: accessory, prohibited, without an
  // identifier, or terminated.
  const std::vector<RunningApplication> running{
      {.pid = 1, .bundleIdentifier = "com.example.editor"},
      {.pid = 2, .bundleIdentifier = "com.example.agent", .activationPolicy = ActivationPolicy::accessory},
      {.pid = 3, .bundleIdentifier = "com.example.daemon", .activationPolicy = ActivationPolicy::prohibited},
      {.pid = 4},
      {.pid = 5, .bundleIdentifier = "com.example.quit", .terminated = true},
      {.pid = 6, .bundleIdentifier = "com.example.viewer"},
  };
  EXPECT_EQ(regularApplicationIDs(running), (std::vector<std::string>{"com.example.editor", "com.example.viewer"}));
}

TEST(KeyboardScopePickerModelTest, MenuListsRunningInstalledExceptionsProfilesAndTheChoiceOnceByName) {
  FakeApplicationDirectory directory;
  directory.running["com.example.app10"] = {"App 10", std::nullopt};
  directory.running["com.example.app2"] = {"App 2", std::nullopt};
  directory.running["com.example.both"] = {"Both", std::nullopt};
  directory.installed["com.apple.Terminal"] = "/System/Applications/Utilities/Terminal.app";
  // iTerm2 is excluded by default but not installed here: it is left out.

  Configuration config;
  // This application is also passed in as running, so it reaches the list by two ways and must
  // appear once. The one on the next line has only its profile: it neither runs nor is installed,
  // and is listed under its identifier.
  config.setAppProfile("com.example.both", profileWithSwitchKey(SwitchKey::control));
  config.setAppProfile("com.example.gone", profileWithSwitchKey(SwitchKey::command));

  // The first argument says what runs; the directory's running map only supplies names for it.
  // Three running applications, Terminal, the chosen one and "com.example.gone" make six entries.
  // The last check passes an empty first argument, and there Terminal alone remains, although the
  // running map is still filled.
  const auto choices = scopeApplications({"com.example.app10", "com.example.both", "com.example.app2"}, config,
                                         std::string("com.example.chosen"), directory);
  EXPECT_EQ(names(choices), (std::vector<std::string>{"App 2", "App 10", "Both", "com.example.chosen",
                                                      "com.example.gone", "Terminal"}));
  EXPECT_EQ(choices[0].id, "com.example.app2");

  // Without a choice, only what runs, is installed and excluded, or has a profile.
  EXPECT_EQ(scopeApplications({}, Configuration{}, std::nullopt, directory).size(), 1u);
}

TEST(KeyboardScopePickerModelTest, SortsNamesAsTheFileBrowserDoes) {
  // Digits are compared as numbers, so 2 comes before 10, where a comparison by character would
  // put "10" first.
  EXPECT_TRUE(namesAscending("Item 2", "Item 10"));
  EXPECT_FALSE(namesAscending("Item 10", "Item 2"));
  EXPECT_TRUE(namesAscending("apple", "Banana"));
  EXPECT_FALSE(namesAscending("Same", "Same"));
  // Names that differ only in case count as equal: the answer is false both ways round, as
  // std::sort requires of its comparison for equal elements.
  EXPECT_FALSE(namesAscending("same", "Same"));
  EXPECT_FALSE(namesAscending("Same", "same"));
  // É sorts with E and so before F. By code point it would come after every unaccented Latin
  // letter.
  EXPECT_TRUE(namesAscending("Éclair", "Fig"));
}

TEST(KeyboardScopePickerModelTest, MenuFaceAndCaptionNameTheScope) {
  FakeApplicationDirectory directory;
  directory.running["com.example.notes"] = {"Notes", std::nullopt};
  // No identifier means the scope of all applications, which has a title and a symbol of its own
  // and needs nothing from the directory.
  const AppMenuFace all = appMenuFace(std::nullopt, directory);
  EXPECT_EQ(all.title, "All apps");
  EXPECT_EQ(all.symbol, "square.grid.2x2");
  const AppMenuFace notes = appMenuFace(std::string("com.example.notes"), directory);
  EXPECT_EQ(notes.title, "Notes");
  EXPECT_EQ(notes.symbol, "macwindow");

  struct Case {
    KeyboardScope scope;
    std::string caption;
  };
  // The keyboard part follows a middle dot and is left out when no kind is set. The application
  // part is there in each row, as "all apps", a name, or the bare identifier when the directory
  // does not know it.
  const Case cases[] = {
      {{}, "Applies to all apps"},
      {{std::nullopt, KeyboardKind::builtIn}, "Applies to all apps · Built-in keyboard"},
      {{"com.example.notes", std::nullopt}, "Applies to Notes"},
      {{"com.example.notes", KeyboardKind::external}, "Applies to Notes · External keyboards"},
      {{"com.example.unknown", KeyboardKind::builtIn}, "Applies to com.example.unknown · Built-in keyboard"},
  };
  for (const Case& c : cases) EXPECT_EQ(scopeCaption(c.scope, directory), c.caption);
}

TEST(KeyboardScopePickerModelTest, DetectionLineSaysWhatAutomaticDetectionDoes) {
  const auto automatic = KeyboardEditorTarget::automatic();
  const auto external = KeyboardEditorTarget::keyboard(KeyboardKind::external);
  struct Case {
    // Empty is not the same as a source whose kind is empty; the two lead to different sentences.
    std::optional<KeyboardSource> detected;
    KeyboardEditorTarget target;
    std::string line;
  };
  // With no source, the target picks the sentence: automatic invites typing, a fixed target only
  // states what is applied. With a source of unknown kind the target makes no difference. With a
  // known kind the line joins the keyboard's name, or its kind if it has none, the key style and
  // the profile. An external keyboard reads as Mac keys when isAppleExternal is set and as Windows
  // keys otherwise.
  const Case cases[] = {
      {std::nullopt, automatic,
       "Type on a keyboard to edit its profile automatically. Currently editing All keyboards."},
      {std::nullopt, KeyboardEditorTarget::all(),
       "Tarnwick automatically applies the profile for the keyboard you type on."},
      {std::nullopt, external, "Tarnwick automatically applies the profile for the keyboard you type on."},
      {keyboard(std::nullopt), automatic, "Last input had no physical keyboard ID. It used All keyboards."},
      {keyboard(std::nullopt), external, "Last input had no physical keyboard ID. It used All keyboards."},
      {keyboard(KeyboardKind::builtIn), automatic,
       "Built-in keyboard · Mac keys · Built-in keyboard profile"},
      {keyboard(KeyboardKind::external), automatic,
       "External keyboard · Windows keys · External keyboards profile"},
      {keyboard(KeyboardKind::external, "Magic Keyboard", true),
       external, "Magic Keyboard · Mac keys · External keyboards profile"},
      {keyboard(KeyboardKind::external, "K120"), automatic,
       "K120 · Windows keys · External keyboards profile"},
  };
  for (const Case& c : cases) EXPECT_EQ(detectionStatus(c.detected, c.target), c.line);
}

TEST(KeyboardScopePickerModelTest, SegmentsInOrderWithTheirTargets) {
  const auto& segments = keyboardSegments();
  // Has to stop the test, since the lines below index up to 3 and would read past the end of a
  // shorter list.
  ASSERT_EQ(segments.size(), 4u);
  EXPECT_EQ(segments[0].title, "Automatic");
  EXPECT_EQ(segments[1].target, KeyboardEditorTarget::all());
  EXPECT_EQ(segments[2].title, "Built-in keyboard");
  EXPECT_EQ(segments[3].target, KeyboardEditorTarget::keyboard(KeyboardKind::external));
}

}  // namespace
}  // namespace tarnwick
