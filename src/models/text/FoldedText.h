#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// A text folded for searching (letter case, diacritics and character width ignored) as code
// points, cut into grapheme clusters. `bounds` holds the start of every cluster and then the
// text's end; it stays empty in the common case where every code point is a cluster of its own.
struct FoldedText {
  std::u32string text;
  std::vector<std::uint32_t> bounds;

  bool simple() const { return bounds.empty(); }
  std::size_t clusters() const { return simple() ? text.size() : bounds.size() - 1; }
  std::size_t bound(std::size_t cluster) const { return simple() ? cluster : bounds[cluster]; }
  char32_t first(std::size_t cluster) const { return text[bound(cluster)]; }
};

// Width first (full-width and half-width forms to their usual ones), then case folding, then
// canonical decomposition without the non-spacing marks (the diacritics). The result is in
// canonical decomposed form, so canonically equivalent texts fold alike.
FoldedText foldText(std::string_view utf8);

// A run of clusters of a folded text, such as one word of a query.
struct FoldedSpan {
  const FoldedText* owner = nullptr;
  std::size_t start = 0;  // first cluster
  std::size_t count = 0;  // clusters
  bool wordOnly = false;  // every cluster is a letter or digit

  std::size_t offset(std::size_t k) const { return owner->bound(start + k) - owner->bound(start); }
  std::size_t length() const { return offset(count); }
  const char32_t* data() const { return owner->text.data() + owner->bound(start); }
};

bool isWordCharacter(char32_t c);
bool isSpaceCharacter(char32_t c);

// The words of a folded text: its runs of clusters between white space.
std::vector<FoldedSpan> foldedWords(const FoldedText& text);

// Whether the clusters of `field` from cluster `at` on are those of `span`.
bool matchesAt(const FoldedText& field, std::size_t at, const FoldedSpan& span);

}  // namespace tarnwick
