/*
 * Checks that Graphemes cuts and counts text by user-perceived characters rather than bytes or
 * code points. Combining accents, flag pairs, joined emoji and CR LF must each stay in one piece,
 * whether text is kept from the front by prefix() or dropped from the end by withoutLast().
 */
#include "models/text/Graphemes.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(GraphemesTest, PrefixKeepsWholeCharacters) {
  struct Case {
    std::string_view text;
    std::size_t count;
    std::string_view prefix;
  };
  // A count past the end gives the whole text. The entry with NUL bytes passes explicit lengths,
  // since a plain literal would end at its first NUL.
  const Case cases[] = {
      {"hello", 3, "hel"},
      {"hello", 5, "hello"},
      {"hello", 9, "hello"},
      {"hello", 0, ""},
      {"", 2, ""},
      {"e\u0301xyz", 1, "e\u0301"},
      {"\U0001F1EB\U0001F1F7!", 1, "\U0001F1EB\U0001F1F7"},
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467 a", 2,
       "\U0001F468\u200D\U0001F469\u200D\U0001F467 "},
      {std::string_view("a\0b\0c", 5), 3, std::string_view("a\0b", 3)},
      {"\r\nx", 1, "\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Graphemes::prefix(c.text, c.count), c.prefix) << c.text << " " << c.count;
}

TEST(GraphemesTest, CountsAndErasesWholeCharacters) {
  struct Case {
    std::string_view text;
    std::size_t count;
    std::string_view withoutLast;
  };
  const Case cases[] = {
      {"", 0, ""},
      {"abc", 3, "ab"},
      {"caf\u00E9", 4, "caf"},
      {"cafe\u0301", 4, "caf"},
      {"x\U0001F1EB\U0001F1F7", 2, "x"},
      {"a\U0001F468\u200D\U0001F469\u200D\U0001F467", 2, "a"},
      {"a\r\n", 2, "a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Graphemes::count(c.text), c.count) << c.text;
    EXPECT_EQ(Graphemes::withoutLast(c.text), c.withoutLast) << c.text;
  }
}

}  // namespace
}  // namespace tarnwick
