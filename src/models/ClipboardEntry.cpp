/*
 * Decides whether a clipboard entry answers a search: the query is folded and split into words,
 * and each word must occur somewhere in the title, source, application name or kind, though
 * different words may match different fields.
 */
#include "models/ClipboardEntry.h"

#include <array>
#include <vector>

#include "models/FoldedText.h"

namespace tarnwick {

namespace {

bool contains(const FoldedText& field, const FoldedSpan& word) {
  // The addition stands on the left because subtracting from an unsigned cluster count would wrap
  // when the word is longer than the field.
  for (std::size_t at = 0; at + word.count <= field.clusters(); ++at) {
    if (matchesAt(field, at, word)) return true;
  }
  return false;
}

}  // namespace

bool ClipboardEntry::matches(std::string_view query) const {
  const FoldedText folded = foldText(query);
  const std::vector<FoldedSpan> words = foldedWords(folded);
  if (words.empty()) return true;
  const std::array<FoldedText, 4> fields = {foldText(title), foldText(source), foldText(appName), foldText(kind)};
  for (const auto& word : words) {
    bool found = false;
    for (const auto& field : fields) found = found || contains(field, word);
    if (!found) return false;
  }
  return true;
}

}  // namespace tarnwick
