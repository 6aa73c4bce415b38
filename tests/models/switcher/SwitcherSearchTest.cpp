#include "models/switcher/SwitcherSearch.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

struct SearchCase {
  const char* query;
  const char* title;
  const char* app;
  std::optional<std::int64_t> expected;
};

TEST(SwitcherSearchTest, ScoresQueriesAgainstTitleAndApplication) {
  const SearchCase cases[] = {
      // Each word takes the better of its title and application scores.
      {"notes", "Inbox – Notes", "Notes", 5},
      {"notes", "Inbox – Notes", "Mail", 3},
      {"pn", "Project Notes", "Project Notes", 1},
      {"p", "Project Notes", "Project Notes", 4},
      {"x", "Project Notes", "Project Notes", std::nullopt},
      {"new notes", "New Page", "Notes", 9},
      {"new xyz", "New Page", "Notes", std::nullopt},
      {"   ", "Anything", "Else", 0},
      {"", "Anything", "Else", 0},
      {"ote", "Inbox – Notes", "Mail", 2},
      // One letter never matches initials alone; it matches as a prefix or inside.
      {"i", "Inbox", "", 4},
      {"q", "Quiet Time", "", 4},
      {"z", "Quiet Time", "", std::nullopt},
      // Initials come from runs of letters and digits; punctuation separates words.
      {"rn", "release-notes_v2", "", 1},
      {"rnv", "release-notes_v2", "", 1},
      {"v2", "release-notes_v2", "", 3},
      {"se-no", "release-notes_v2", "", 2},
      {"notes_v", "release-notes_v2", "", 2},  // a word prefix must fit inside its word
      {"release notes", "release-notes_v2", "", 7},
      {"pnq", "Project Notes", "", std::nullopt},  // longer than the initials
      // Digits of any script belong to words.
      {"१२", "Chapter १२", "", 3},
      {"  new   page  ", "New Page", "", 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SwitcherSearch::score(c.query, c.title, c.app), c.expected)
        << '"' << c.query << "\" in \"" << c.title << "\" / \"" << c.app << '"';
  }
}

TEST(SwitcherSearchTest, FoldsCaseDiacriticsAndWidth) {
  const SearchCase cases[] = {
      {"resume", "RÉSUMÉ draft", "", 4},
      {"résumé", "Resume draft", "", 4},
      {"RESUME", "re\u0301sume\u0301", "", 5},      // decomposed accents
      {"\u00e9t\u00e9", "E\u0301TE\u0301", "", 5},  // precomposed against decomposed
      {"ｎｏｔｅｓ", "Notes", "", 5},               // full-width letters
      {"notes", "ＮＯＴＥＳ", "", 5},
      {"ｶﾀ", "カタログ", "", 4},  // half-width katakana
      {"strasse", "Straße", "", 5},
      {"i", "İstanbul", "", 4},
      {"new\u3000page", "New Page", "", 7},  // ideographic space separates words
      {"new\u00a0page", "New Page", "", 7},  // so does a no-break space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SwitcherSearch::score(c.query, c.title, c.app), c.expected)
        << '"' << c.query << "\" in \"" << c.title << '"';
  }
}

TEST(SwitcherSearchTest, ComparesWholeCharacters) {
  const SearchCase cases[] = {
      // The syllable 가 is the start of 각 as code points, but not as a character.
      {"가", "각 item", "", std::nullopt},
      {"각", "각 item", "", 4},
      {"가다", "가나 다라", "", 1},
      {"東京", "東京 station", "", 4},
      // A flag is one character of two code points; half of it matches nothing.
      {"\U0001F1EB", "\U0001F1EB\U0001F1F7 Paris", "", std::nullopt},
      {"\U0001F1EB\U0001F1F7", "Trip \U0001F1EB\U0001F1F7", "", 2},
      // An emoji with a skin-tone modifier is one character.
      {"\U0001F44B", "\U0001F44B\U0001F3FD hello", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SwitcherSearch::score(c.query, c.title, c.app), c.expected)
        << '"' << c.query << "\" in \"" << c.title << '"';
  }
}

TEST(SwitcherSearchTest, PreparedQueryScoresAWholeListLikeTheTextItself) {
  const std::pair<const char*, const char*> windows[] = {
      {"Résumé — final", "Pages"}, {"Inbox", "Mail"}, {"notes", "Café"}, {"", "Résumé Builder"}};
  for (const char* text : {"résumé", "cafe in", "  ", "RES"}) {
    SwitcherSearch::Query query(text);
    const SwitcherSearch::Query copy = query;
    for (const auto& [title, app] : windows) {
      const auto expected = SwitcherSearch::score(std::string_view(text), title, app);
      EXPECT_EQ(SwitcherSearch::score(query, title, app), expected) << text << " / " << title;
      EXPECT_EQ(SwitcherSearch::score(copy, title, app), expected) << text << " / " << title;
      const SwitcherSearch::Subject folded(title,
                                           std::make_shared<const FoldedText>(foldText(app)));
      EXPECT_EQ(SwitcherSearch::score(query, folded), expected) << text << " / " << title;
    }
  }
}

TEST(SwitcherSearchTest, InvalidTextIsScoredNotRejected) {
  EXPECT_EQ(SwitcherSearch::score("ab", "ab\xff\xfe", ""), 4);
  EXPECT_EQ(SwitcherSearch::score("\xc3", "x", "y"), std::nullopt);
}

}  // namespace
}  // namespace tarnwick
