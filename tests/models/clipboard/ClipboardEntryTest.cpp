/*
 * Checks the search over a clipboard entry: a query is split at white space and each word must
 * occur in some field, without regard to case or accents.
 */
#include "models/clipboard/ClipboardEntry.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(ClipboardEntryTest, EveryWordMustBeInSomeField) {
  const ClipboardEntry entry{.id = 1,
                             .title = "Café menu for Friday",
                             .kind = "Text",
                             .source = "com.example.Notes",
                             .appName = "Notes",
                             .pinned = false,
                             .thumbnail = std::nullopt};
  struct Case {
    std::string_view query;
    bool matches;
  };
  // "fri menu" matches because word order is free and part of a word is enough; "menu saturday"
  // fails on its second word alone.
  const Case cases[] = {
      {"", true},         {"  \t\n ", true},    {"cafe", true},
      {"CAFÉ", true},     {"notes text", true}, {"NOTES\tTEXT", true},
      {"fri menu", true}, {"example.no", true}, {"menu saturday", false},
      {"image", false},   {"caféx", false},
  };
  for (const auto& c : cases) EXPECT_EQ(entry.matches(c.query), c.matches) << c.query;
}

}  // namespace
}  // namespace tarnwick
