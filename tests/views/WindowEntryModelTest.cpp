/*
 * Checks the functions that decide what a window's card shows, by value and without making a
 * widget: its texts, the marked parts of its title, its look, its badges and its actions. A test
 * builds a SwitchWindow and, where size or state matter, an EntryInput, passes them to a function
 * and compares the plain values that come back. Most tests walk a table with EXPECT checks, so one
 * wrong row does not stop the rows after it. The tests share no state, only the small builders at
 * the top.
 */
#include "views/switcher/WindowEntryModel.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// The name is optional so that a test can also stand for an application that gives none, which is
// the last step of the title's fallback.
RunningApplication app(std::optional<std::string> name) {
  return {.pid = 40, .localizedName = std::move(name)};
}

// A window an accessibility element stands behind, so it can be acted on.
SwitchWindow actionable(std::string title = "Notes") {
  // The element is what the action tests turn on: entryActions and entryMenu are expected to offer
  // something for this window, and the menu to be empty once the element is reset. Its 40 repeats
  // the pid set in app().
  return {.element = AXElement(40, 1), .app = app("Editor"), .windowTitle = std::move(title)};
}

// Turns the ranges into the text they cover, so that a case can be read without counting bytes.
// Offsets are bytes of the UTF-8 title and the end is exclusive: "term doc" in "Terminal docs"
// marks 0 to 4 and 9 to 12, giving "Term" and "doc". The parts keep the order of the ranges, and
// repeated ranges stay repeated. A range that starts past the title's end makes substr throw,
// which fails the test.
std::vector<std::string> marked(std::string_view title, std::string_view query) {
  std::vector<std::string> parts;
  for (const TextRange& range : markedRanges(title, query)) {
    parts.emplace_back(title.substr(range.start, range.end - range.start));
  }
  return parts;
}

// The help joins application and title with a dash but says a shared name once, while the
// accessible label always has both halves: an untitled Editor window expects the help "Editor" and
// the label "Editor, Editor".
TEST(WindowEntryModelTest, TitleFallsBackToTheApplicationThenToApplication) {
  struct Case {
    SwitchWindow window;
    std::string title, help, label;
  };
  const Case cases[] = {
      {{.app = app("Editor"), .windowTitle = "Notes"}, "Notes", "Editor \u2014 Notes",
       "Notes, Editor"},
      {{.app = app("Editor")}, "Editor", "Editor", "Editor, Editor"},
      {{.app = app(std::nullopt)}, "Application", "Application", "Application, Application"},
      {{.app = app("Mail"), .windowTitle = "Mail"}, "Mail", "Mail", "Mail, Mail"},
      // Outside text stays as it is: the widgets show it as plain text.
      {{.app = app("<b>Tool</b>"), .windowTitle = "a & <i>b</i>"}, "a & <i>b</i>",
       "<b>Tool</b> \u2014 a & <i>b</i>", "a & <i>b</i>, <b>Tool</b>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entryTitle(c.window), c.title);
    EXPECT_EQ(entryHelp(c.window), c.help);
    EXPECT_EQ(entryAccessibleLabel(c.window), c.label);
  }
  // The value lists the states, parted by commas, and is empty rather than a placeholder for a
  // window without any.
  EXPECT_EQ(entryAccessibleValue({.minimized = true, .spaceNumbers = {2}}), "Minimized, Space 2");
  EXPECT_EQ(entryAccessibleValue({}), "");
}

TEST(WindowEntryModelTest, MarksTheFirstOccurrenceOfEveryQueryWord) {
  struct Case {
    std::string title, query;
    std::vector<std::string> marks;
  };
  // A mark covers whole characters of the title even where folding changes their number. "ß" folds
  // to two letters, so "SS" marks all of it, but "sx" finds nothing in "ßx": its match in the
  // folded "ssx" would start halfway through the "ß".
  const Case cases[] = {
      {"Terminal docs", "term doc", {"Term", "doc"}},
      {"Terminal docs", "zz", {}},
      {"Terminal docs", "", {}},
      {"Terminal docs", "   ", {}},
      {"Résumé", "e", {"é"}},                     // diacritics ignored: the first e or é
      {"Re\u0301sume\u0301", "sume", {"sume\u0301"}},  // a decomposed accent goes with its letter
      {"ＡＢＣ report", "abc", {"ＡＢＣ"}},         // full-width letters match their usual ones
      {"Straße", "SS", {"ß"}},
      {"ßx", "sx", {}},                           // never from the middle of a folded letter
      {"abc abc", "abc abc", {"abc", "abc"}},     // a later word marks the first occurrence again
      {"Ünïcödé", "NICO", {"nïcö"}},
      {"Plan", "plan\u3000x", {"Plan"}},          // ideographic space splits words
  };
  for (const Case& c : cases) EXPECT_EQ(marked(c.title, c.query), c.marks) << c.title << " / " << c.query;
  // Malformed bytes do not trip the search.
  EXPECT_EQ(marked("a\xff\xfe" "b", "b"), std::vector<std::string>{"b"});
}

TEST(WindowEntryModelTest, ShapeFillAndBorderFollowTheStyleAndState) {
  const SwitchWindow window = actionable();
  struct Case {
    const char* what;
    EntryInput input;
    double radius, inset, fill, border, borderOpacity;
  };
  // Rows that leave out the style expect thumbnail values, so they rest on EntryInput's default.
  // Selection wins over hover: fill 0.2, not 0.1. Radius and border grow with the scale, 16 × 1.6
  // = 25.6, but a selected border of 3 × 1.6 = 4.8 stops at 3. A plain card keeps its border width
  // and hides it with opacity 0. The 120 by 100 icon tile is inset by half the difference, 10.
  const Case cases[] = {
      {"thumbnail, plain", {.style = SwitcherStyle::thumbnails, .scale = 1, .width = 226, .height = 156},
       16, 0, 0, 1.5, 0},
      {"thumbnail, hovered", {.scale = 1, .width = 226, .height = 156, .hovered = true}, 16, 0, 0.1, 1.5,
       0.7},
      {"thumbnail, selected", {.scale = 1, .width = 226, .height = 156, .selected = true}, 16, 0, 0.2, 3,
       1},
      {"thumbnail, selected and hovered",
       {.scale = 1, .width = 226, .height = 156, .selected = true, .hovered = true}, 16, 0, 0.2, 3, 1},
      {"large thumbnail: border capped at 3",
       {.scale = 1.6, .width = 360, .height = 250, .selected = true}, 25.6, 0, 0.2, 3, 1},
      {"list, selected: border capped at 2",
       {.style = SwitcherStyle::list, .scale = 1, .width = 282, .height = 40, .selected = true}, 9, 0,
       0.2, 2, 1},
      {"list, hovered at half scale",
       {.style = SwitcherStyle::list, .scale = 0.5, .width = 141, .height = 20, .hovered = true}, 4.5, 0,
       0.1, 0.75, 0.7},
      {"icon tile 120 by 100",
       {.style = SwitcherStyle::icons, .scale = 1, .width = 120, .height = 100, .selected = true}, 27,
       10, 0.2, 3, 1},
      {"icon tile taller than wide",
       {.style = SwitcherStyle::icons, .scale = 1, .width = 100, .height = 120}, 27, 0, 0, 1.5, 0},
  };
  // These are computed doubles, so they are compared within a few units of the last place; plain
  // equality could fail on a product such as 16 × 1.6.
  for (const Case& c : cases) {
    const EntryLook look = entryLook(window, c.input);
    EXPECT_DOUBLE_EQ(look.cornerRadius, c.radius) << c.what;
    EXPECT_DOUBLE_EQ(look.iconInset, c.inset) << c.what;
    EXPECT_DOUBLE_EQ(look.fillOpacity, c.fill) << c.what;
    EXPECT_DOUBLE_EQ(look.borderWidth, c.border) << c.what;
    EXPECT_DOUBLE_EQ(look.borderOpacity, c.borderOpacity) << c.what;
  }
}

TEST(WindowEntryModelTest, TitleRowAndBadgesMoveWithTheCardsWidthAndScale) {
  SwitchWindow window = actionable();
  // With a state to show, a row that expects BadgePlace::none proves that the layout left the
  // badges out, not that there were none.
  window.minimized = true;
  struct Case {
    const char* what;
    EntryInput input;
    bool titleRow;
    BadgePlace badges;
  };
  const Case cases[] = {
      {"wide thumbnail", {.scale = 1, .width = 226, .height = 156}, true, BadgePlace::titleRow},
      {"thumbnail exactly 185 wide", {.scale = 1, .width = 185, .height = 156}, true,
       BadgePlace::belowPreview},
      {"small scale, wide card: no title row, no badges", {.scale = 0.3, .width = 100, .height = 47},
       false, BadgePlace::none},
      {"small scale, narrow card", {.scale = 0.3, .width = 50, .height = 47}, false,
       BadgePlace::belowPreview},
      {"icons", {.style = SwitcherStyle::icons, .scale = 1, .width = 128, .height = 110}, false,
       BadgePlace::belowIcon},
      {"list", {.style = SwitcherStyle::list, .scale = 1, .width = 282, .height = 40}, true,
       BadgePlace::titleRow},
      {"list, hovered with actions: the pill takes the badges' place",
       {.style = SwitcherStyle::list, .scale = 1, .width = 282, .height = 40, .hovered = true,
        .showActions = true},
       true, BadgePlace::none},
  };
  for (const Case& c : cases) {
    const EntryLook look = entryLook(window, c.input);
    EXPECT_EQ(look.titleRow, c.titleRow) << c.what;
    EXPECT_EQ(look.badges, c.badges) << c.what;
  }
  // The same card as the 185 wide row above, which puts its badges below the preview; only the
  // minimized state is gone.
  EXPECT_EQ(entryLook(actionable(), {.scale = 1, .width = 185, .height = 156}).badges, BadgePlace::none)
      << "no states, no badges";
  EXPECT_DOUBLE_EQ(entryLook(window, {.scale = 0.4, .width = 100, .height = 60}).titleFontSize, 7)
      << "titles never smaller than 7 points";
  // No scale is given here, so the expected side also depends on EntryInput's default scale.
  EXPECT_DOUBLE_EQ(entryLook(window, {.style = SwitcherStyle::icons, .width = 128, .height = 110}).iconSide,
                   75.9);
}

TEST(WindowEntryModelTest, BadgesAreWideOnlyWhereTheyFit) {
  const SwitchWindow two{.minimized = true, .spaceNumbers = {3}};
  const SwitchWindow space{.spaceNumbers = {3}};
  // Joins text, symbol and help with bars so that an empty field still shows: "3||Space 3" is a
  // badge with no symbol.
  const auto texts = [](const std::vector<EntryBadge>& badges) {
    std::vector<std::string> list;
    for (const EntryBadge& badge : badges) list.push_back(badge.text + "|" + badge.symbol + "|" + badge.help);
    return list;
  };
  using List = std::vector<std::string>;
  // The width needed depends on the number of badges: two are wide at 200 and compact at 160, one
  // is still wide at 100 and compact at 80. A compact state badge moves its word from the text to
  // the help, so the word is not lost.
  EXPECT_EQ(texts(entryBadges(two, SwitcherStyle::thumbnails, 200, 1)),
            (List{"Minimized|minus.circle|", "Space 3||Space 3"}));
  EXPECT_EQ(texts(entryBadges(two, SwitcherStyle::thumbnails, 160, 1)),
            (List{"|minus.circle|Minimized", "3||Space 3"}));
  EXPECT_EQ(texts(entryBadges(space, SwitcherStyle::thumbnails, 100, 1)), (List{"Space 3||Space 3"}));
  EXPECT_EQ(texts(entryBadges(space, SwitcherStyle::thumbnails, 80, 1)), (List{"3||Space 3"}));
  EXPECT_EQ(texts(entryBadges(space, SwitcherStyle::list, 400, 1)), (List{"3||Space 3"}))
      << "only thumbnail cards have wide badges";
  // Two Spaces share one badge, so hidden, full screen and {1, 2} make three badges, not four.
  const auto badges = entryBadges(SwitchWindow{.hidden = true, .fullScreen = true, .spaceNumbers = {1, 2}},
                                  SwitcherStyle::icons, 128, 1);
  // An ASSERT, because the lines below index the list and must not run on a shorter one.
  ASSERT_EQ(badges.size(), 3u);
  EXPECT_EQ(badges[0].symbol, "eye.slash");
  EXPECT_EQ(badges[1].symbol, "arrow.up.left.and.arrow.down.right");
  EXPECT_EQ(badges[2].symbol, "rectangle.on.rectangle");
  EXPECT_EQ(badges[2].accessibleLabel, "Multiple Spaces");
  EXPECT_TRUE(entryBadges(space, SwitcherStyle::icons, 128, 1)[0].framed);
}

TEST(WindowEntryModelTest, EveryBadgeReadsOutItsLabelInEitherForm) {
  const SwitchWindow window{.minimized = true, .fullScreen = true, .spaceNumbers = {3}};
  // At 400 wide the first list is in the wide form and the second is compact. Both must give the
  // same labels in the same order, although the compact Space badge shows only "3".
  for (const auto& badges :
       {entryBadges(window, SwitcherStyle::thumbnails, 400, 1), compactEntryBadges(window)}) {
    std::vector<std::string> labels;
    for (const EntryBadge& badge : badges) labels.push_back(badge.accessibleLabel);
    EXPECT_EQ(labels, (std::vector<std::string>{"Minimized", "Full screen", "Space 3"}));
  }
  EXPECT_EQ(compactEntryBadges(window)[2].text, "3");
}

TEST(WindowEntryModelTest, BadgesKeepTheirFormUnlessWiderThanTheirWholeRow) {
  // Two badges: 90 and 60 wide in the card's own form, 14 and 20 compact; 4 between them.
  const BadgeRoom two{.spacing = 4, .ownWidths = {90, 60}, .compactWidths = {14, 20}};
  struct Case {
    const char* what;
    double width;
    BadgeFit fit;
  };
  // A fit is the number of badges kept and whether they are compact. Own form needs 90 + 4 + 60 =
  // 154. Compact needs 14 + 4 + 20 = 38, so 37 keeps only the first badge, and 13 is too little
  // even for its 14.
  const Case cases[] = {
      {"the row holds them in their own form", 154, {2, false}},
      {"a point short: compact", 153, {2, true}},
      {"even compact both are too wide: the last drops", 37, {1, true}},
      {"no room at all", 13, {0, true}},
  };
  for (const Case& c : cases) {
    // Copied for each case, so that a width never carries over to the next.
    BadgeRoom room = two;
    room.width = c.width;
    EXPECT_EQ(fitBadges(room), c.fit) << c.what;
  }
}

TEST(WindowEntryModelTest, ActionsNeedAnElementAndFollowTheWindowsState) {
  SwitchWindow window = actionable("Draft");
  window.minimized = true;
  // This flag brings the third action; a window without it has two. The fullScreen state below
  // then only changes the wording to "Exit full screen".
  window.canToggleFullScreen = true;
  window.fullScreen = true;

  const auto actions = entryActions(window);
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0].symbol, "xmark");
  EXPECT_EQ(actions[0].accessibleLabel, "Close Draft");
  EXPECT_EQ(actions[0].help, "Close window");
  EXPECT_EQ(actions[1].symbol, "plus");
  EXPECT_EQ(actions[1].name, "Restore");
  EXPECT_EQ(actions[2].symbol, "arrow.down.right.and.arrow.up.left");
  EXPECT_EQ(actions[2].name, "Exit full screen");
  EXPECT_EQ(actions[2].tint, ActionTint::green);

  using Menu = std::vector<EntryMenuItem>;
  // The menu has its own order: Close comes last here but first among the actions above.
  EXPECT_EQ(entryMenu(window, true),
            (Menu{{"Restore", SwitchWindowAction::minimizeOrRestore},
                  {"Exit full screen", SwitchWindowAction::fullScreen},
                  {"Close", SwitchWindowAction::close}}));
  EXPECT_EQ(entryMenu(actionable(), true),
            (Menu{{"Minimize", SwitchWindowAction::minimizeOrRestore}, {"Close", SwitchWindowAction::close}}));
  EXPECT_EQ(entryActions(actionable())[1].symbol, "minus");
  EXPECT_EQ(entryActions(actionable()).size(), 2u);
  EXPECT_TRUE(entryMenu(window, false).empty()) << "actions off";
  // Differs from the window above only in its missing element, so the empty menu can have no other
  // cause.
  SwitchWindow menuOnly = window;
  menuOnly.element.reset();
  EXPECT_TRUE(entryMenu(menuOnly, true).empty()) << "no element";

  const EntryInput hoveredList{.style = SwitcherStyle::list, .scale = 1, .width = 282, .height = 40,
                               .hovered = true, .showActions = true};
  EXPECT_FALSE(entryLook(menuOnly, hoveredList).actionsAvailable);
  EXPECT_TRUE(entryLook(window, hoveredList).actionsAvailable);
  // Three actions reserve 68 and two reserve 48, so the room kept follows the number of actions
  // offered.
  EXPECT_DOUBLE_EQ(entryLook(window, hoveredList).actionsPlaceholder, 68);
  EXPECT_DOUBLE_EQ(entryLook(actionable(), hoveredList).actionsPlaceholder, 48);
  // Neither input is hovered: the pill's top is worked out all the same. It is 35 at full scale
  // and 0, the card's top edge, on the small card.
  EXPECT_DOUBLE_EQ(entryLook(window, {.scale = 1, .width = 226, .height = 156}).pillTop, 35);
  EXPECT_DOUBLE_EQ(entryLook(window, {.scale = 0.3, .width = 70, .height = 47}).pillTop, 0);
}

}  // namespace
}  // namespace tarnwick
