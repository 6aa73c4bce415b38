#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "models/clipboard/ClipboardEntry.h"
#include "models/text/FoldedText.h"

namespace tarnwick {

// The search test of ClipboardEntry::matches over a list that is searched again and again (the
// picker searches at every keystroke): each entry's fields are folded once and kept while the
// entry is listed, so a keystroke costs only the matching, however long the copied texts are.
class ClipboardSearch {
 public:
  // The indices of the entries that match the query, in their order.
  std::vector<std::size_t> matching(const std::vector<ClipboardEntry>& entries,
                                    std::string_view query);

 private:
  struct Folded {
    std::string source;   // an entry's source (and so its application) may change when the
    std::string appName;  // same copy is saved again; its title and kind never do
    std::array<FoldedText, 4> fields;
  };

  std::unordered_map<std::int64_t, Folded> folded_;
};

// Whether the folded word occurs in the folded field, on cluster boundaries.
bool containsWord(const FoldedText& field, const FoldedSpan& word);

}  // namespace tarnwick
