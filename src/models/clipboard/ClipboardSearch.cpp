/*
 * Finds the entries that match a query, reusing the folded fields of the previous call. Each
 * search fills a new cache from the listed entries, moving over what still holds and folding the
 * rest, and then replaces the old cache with it. containsWord() makes the comparison and has a
 * shorter path for text in which both sides are simple.
 */
#include "models/clipboard/ClipboardSearch.h"

namespace tarnwick {

bool containsWord(const FoldedText& field, const FoldedSpan& word) {
  if (field.simple() && word.owner->simple()) {
    // Every code point is a cluster of its own: a plain substring search.
    return std::u32string_view(field.text).find(std::u32string_view(word.data(), word.length())) !=
           std::u32string_view::npos;
  }
  // Written as a sum, since clusters() - word.count would wrap for a word longer than the field.
  for (std::size_t at = 0; at + word.count <= field.clusters(); ++at) {
    if (matchesAt(field, at, word)) return true;
  }
  return false;
}

std::vector<std::size_t> ClipboardSearch::matching(const std::vector<ClipboardEntry>& entries,
                                                   std::string_view query) {
  const FoldedText foldedQuery = foldText(query);
  const std::vector<FoldedSpan> words = foldedWords(foldedQuery);

  // Entries no longer listed are forgotten; the others keep their folded fields.
  std::unordered_map<std::int64_t, Folded> kept;
  kept.reserve(entries.size());
  std::vector<std::size_t> found;
  found.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ClipboardEntry& entry = entries[i];
    auto old = folded_.find(entry.id);
    Folded fields;
    if (old != folded_.end() && old->second.source == entry.source &&
        old->second.appName == entry.appName) {
      fields = std::move(old->second);
    } else {
      fields = {entry.source,
                entry.appName,
                {foldText(entry.title), foldText(entry.source), foldText(entry.appName),
                 foldText(entry.kind)}};
    }
    bool matches = true;
    for (const FoldedSpan& word : words) {
      bool inSome = false;
      for (const FoldedText& field : fields.fields) inSome = inSome || containsWord(field, word);
      if (!inSome) {
        matches = false;
        break;
      }
    }
    if (matches) found.push_back(i);
    // Kept whether or not the entry matched, because the next query may match it.
    kept.emplace(entry.id, std::move(fields));
  }
  folded_ = std::move(kept);
  return found;
}

}  // namespace tarnwick
