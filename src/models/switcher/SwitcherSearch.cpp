#include "models/switcher/SwitcherSearch.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "models/text/FoldedText.h"

namespace tarnwick {

namespace {

bool startsWord(const FoldedText& field, std::size_t cluster) {
  return isWordCharacter(field.first(cluster)) &&
         (cluster == 0 || !isWordCharacter(field.first(cluster - 1)));
}

// Whether the first clusters of the field's words, in order, begin with the token.
bool initialsBeginWith(const FoldedText& field, const FoldedSpan& token) {
  std::size_t matched = 0;
  for (std::size_t i = 0; i < field.clusters() && matched < token.count; ++i) {
    if (!startsWord(field, i)) continue;
    const std::size_t size = field.bound(i + 1) - field.bound(i);
    const std::size_t tokenSize = token.offset(matched + 1) - token.offset(matched);
    if (size != tokenSize ||
        !std::equal(field.text.data() + field.bound(i), field.text.data() + field.bound(i) + size,
                    token.data() + token.offset(matched))) {
      return false;
    }
    ++matched;
  }
  return matched == token.count;
}

int fieldScore(const FoldedSpan& token, const FoldedText& field) {
  const bool prefix = matchesAt(field, 0, token);
  if (prefix) return token.count == field.clusters() ? 5 : 4;
  // One pass finds both a match at a word's start (only when the whole token lies inside that
  // word) and one anywhere; the first code point rules out most places cheaply.
  const char32_t head = token.data()[0];
  bool contained = false;
  for (std::size_t at = 1; at + token.count <= field.clusters(); ++at) {
    if (field.first(at) != head || !matchesAt(field, at, token)) continue;
    if (!token.wordOnly) return 2;
    if (startsWord(field, at)) return 3;
    contained = true;
  }
  if (contained) return 2;
  if (token.count < 2) return 0;
  return initialsBeginWith(field, token) ? 1 : 0;
}

}  // namespace

// Spans point into `query`, which a shared pointer keeps at one address.
struct SwitcherSearch::Query::Prepared {
  FoldedText query;
  std::vector<FoldedSpan> words;
};

SwitcherSearch::Query::Query(std::string_view text) {
  auto prepared = std::make_shared<Prepared>();
  prepared->query = foldText(text);
  prepared->words = foldedWords(prepared->query);
  prepared_ = std::move(prepared);
}

namespace {

// The application's name is folded only when the title leaves a word short of equality.
template <typename AppText>
std::optional<std::int64_t> scoreWords(const std::vector<FoldedSpan>& words,
                                       const FoldedText& title, AppText&& app) {
  if (words.empty()) return 0;
  std::int64_t total = 0;
  for (const auto& word : words) {
    int best = fieldScore(word, title);
    if (best < 5) best = std::max(best, fieldScore(word, app()));
    if (best == 0) return std::nullopt;
    total += best;
  }
  return total;
}

}  // namespace

std::optional<std::int64_t> SwitcherSearch::score(const Query& query, std::string_view title,
                                                  std::string_view app) {
  const auto& words = query.prepared_->words;
  if (words.empty()) return 0;
  std::optional<FoldedText> foldedApp;
  return scoreWords(words, foldText(title), [&]() -> const FoldedText& {
    if (!foldedApp) foldedApp = foldText(app);
    return *foldedApp;
  });
}

std::optional<std::int64_t> SwitcherSearch::score(const Query& query, const Subject& subject) {
  static const FoldedText kNoName;
  return scoreWords(query.prepared_->words, subject.title,
                    [&]() -> const FoldedText& { return subject.app ? *subject.app : kNoName; });
}

std::optional<std::int64_t> SwitcherSearch::score(std::string_view query, std::string_view title,
                                                  std::string_view app) {
  return score(Query(query), title, app);
}

}  // namespace tarnwick
