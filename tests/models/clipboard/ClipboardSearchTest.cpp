/*
 * Checks a reusable search object against the entry's own matching rule. Both tests build entries
 * with the local helper, run them through ClipboardSearch and compare positions or counts. One
 * search instance serves many calls, so state kept between calls is tested along with the matching
 * itself.
 */
#include "models/clipboard/ClipboardSearch.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

ClipboardEntry entry(std::int64_t id, std::string title, std::string kind, std::string appName) {
  return ClipboardEntry{
      .id = id, .title = std::move(title), .kind = std::move(kind), .appName = std::move(appName)};
}

std::vector<std::int64_t> ids(const std::vector<ClipboardEntry>& entries,
                              const std::vector<std::size_t>& found) {
  // Keeps the order of the found positions, so comparing the result with a list of ids checks
  // order as well as membership.
  std::vector<std::int64_t> result;
  for (const std::size_t index : found) result.push_back(entries[index].id);
  return result;
}

TEST(ClipboardSearchTest, FindsTheEntriesMatchingEveryWordInTheirOrderAsEachEntryWould) {
  const std::vector<ClipboardEntry> entries = {
      entry(7, "Pinned note", "Text", "Notes"),
      entry(9, "https://example.com", "Link", "Safari"),
      entry(3, "Re\u0301sume\u0301 draft", "Text", "Pages"),  // decomposed accents: clusters of two
      entry(2, "Report.pdf, Notes.txt", "Files", "Finder"),
      entry(4, "\U0001F1E9\U0001F1EA flag and \uFF21\uFF22 wide", "Text", ""),
  };
  const char* queries[] = {"",           "   ",         "notes",       "RESUME",
                           "résumé",     "link safari", "files notes", "e\u0301",
                           "\U0001F1E9", "ab wide",     "nothing",     "s"};
  // The expected ids come from ClipboardEntry::matches, so the loop proves only that both agree;
  // the fixed lists after it pin actual results. "notes" gives 7 through its application name and
  // 2 through its title, in entry order rather than id order.
  ClipboardSearch search;
  for (int round = 0; round < 2; ++round) {  // the second round reuses the folded fields
    for (const char* query : queries) {
      std::vector<std::int64_t> expected;
      for (const auto& e : entries) {
        if (e.matches(query)) expected.push_back(e.id);
      }
      EXPECT_EQ(ids(entries, search.matching(entries, query)), expected) << query;
    }
  }
  EXPECT_EQ(ids(entries, search.matching(entries, "notes")), (std::vector<std::int64_t>{7, 2}));
  EXPECT_EQ(ids(entries, search.matching(entries, "resume")), std::vector<std::int64_t>{3});
  EXPECT_EQ(ids(entries, search.matching(entries, "\U0001F1E9")), std::vector<std::int64_t>{})
      << "half a flag is no character of the title";
}

TEST(ClipboardSearchTest, AnEntrySavedAgainFromAnotherApplicationIsSearchedByItsNewName) {
  ClipboardSearch search;
  std::vector<ClipboardEntry> entries = {entry(1, "shared text", "Text", "Notes")};
  EXPECT_EQ(search.matching(entries, "notes").size(), 1u);
  // Id and title stay the same here, so folded text reused on the strength of either alone would
  // still find "notes".
  entries[0].source = "com.example.Mail";
  entries[0].appName = "Mail";
  EXPECT_TRUE(search.matching(entries, "notes").empty());
  EXPECT_EQ(search.matching(entries, "mail").size(), 1u);
}

}  // namespace
}  // namespace tarnwick
