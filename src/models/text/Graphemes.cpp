#include "models/text/Graphemes.h"

#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <memory>

#include "models/text/GraphemeIterator.h"

namespace tarnwick {

icu::BreakIterator* graphemeIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  return iterator.get();
}

namespace {

bool isAsciiWithoutCarriageReturn(std::string_view utf8) {
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') return false;
  }
  return true;
}

// Runs `walk` with the iterator set on the text (its boundaries are byte offsets over UTF-8
// text); `fallback` when there is no iterator or the text cannot be set.
template <typename Walk, typename Result>
Result overBoundaries(std::string_view utf8, Walk walk, Result fallback) {
  auto* iterator = graphemeIterator();
  if (!iterator) return fallback;
  UErrorCode status = U_ZERO_ERROR;
  UText text = UTEXT_INITIALIZER;
  utext_openUTF8(&text, utf8.data(), static_cast<std::int64_t>(utf8.size()), &status);
  iterator->setText(&text, status);
  Result result = U_SUCCESS(status) ? walk(*iterator) : fallback;
  // The iterator keeps a shallow copy of the text: let go of it before the bytes may go away.
  iterator->setText(icu::UnicodeString());
  utext_close(&text);
  return result;
}

}  // namespace

std::string_view Graphemes::prefix(std::string_view utf8, std::size_t count) {
  // Every character takes at least one byte.
  if (utf8.size() <= count) return utf8;
  if (count == 0) return {};
  const std::size_t end = overBoundaries(
      utf8,
      [&](icu::BreakIterator& iterator) {
        std::int32_t boundary = iterator.first();
        for (std::size_t taken = 0; taken < count && boundary != icu::BreakIterator::DONE;
             ++taken) {
          boundary = iterator.next();
        }
        return boundary == icu::BreakIterator::DONE ? utf8.size()
                                                    : static_cast<std::size_t>(boundary);
      },
      std::size_t{0});
  return utf8.substr(0, end);
}

std::size_t Graphemes::count(std::string_view utf8) {
  // ASCII without CR is one character per byte, the common case of a typed query.
  if (isAsciiWithoutCarriageReturn(utf8)) return utf8.size();
  return overBoundaries(
      utf8,
      [](icu::BreakIterator& iterator) {
        std::size_t characters = 0;
        iterator.first();
        while (iterator.next() != icu::BreakIterator::DONE) ++characters;
        return characters;
      },
      utf8.size());
}

std::string_view Graphemes::withoutLast(std::string_view utf8) {
  if (utf8.empty()) return utf8;
  if (isAsciiWithoutCarriageReturn(utf8)) return utf8.substr(0, utf8.size() - 1);
  const std::size_t end = overBoundaries(
      utf8,
      [](icu::BreakIterator& iterator) {
        iterator.last();
        const std::int32_t before = iterator.previous();
        return before == icu::BreakIterator::DONE ? std::size_t{0}
                                                  : static_cast<std::size_t>(before);
      },
      std::size_t{0});
  return utf8.substr(0, end);
}

}  // namespace tarnwick
