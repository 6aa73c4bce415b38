/*
 * Tests one history entry against a search query, folding the query and four of the entry's fields
 * anew on each call.
 */
#include "models/clipboard/ClipboardEntry.h"

#include <array>
#include <vector>

#include "models/clipboard/ClipboardSearch.h"
#include "models/text/FoldedText.h"

namespace tarnwick {

bool ClipboardEntry::matches(std::string_view query) const {
  const FoldedText folded = foldText(query);
  const std::vector<FoldedSpan> words = foldedWords(folded);
  if (words.empty()) return true;
  // Folded only after the exit above, so a query without words costs nothing here.
  const std::array<FoldedText, 4> fields = {foldText(title), foldText(source), foldText(appName),
                                            foldText(kind)};
  for (const auto& word : words) {
    bool found = false;
    for (const auto& field : fields) found = found || containsWord(field, word);
    if (!found) return false;
  }
  return true;
}

}  // namespace tarnwick
