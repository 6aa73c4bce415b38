#include "models/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <memory>

namespace tarnwick {

namespace {

// Break iterators are costly to make and not shareable between threads: one per thread.
icu::BreakIterator* characterIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  return iterator.get();
}

}  // namespace

std::string_view Graphemes::prefix(std::string_view utf8, std::size_t count) {
  // Every character takes at least one byte.
  if (utf8.size() <= count) return utf8;
  if (count == 0) return {};
  auto* iterator = characterIterator();
  if (!iterator) return {};

  UErrorCode status = U_ZERO_ERROR;
  UText text = UTEXT_INITIALIZER;
  utext_openUTF8(&text, utf8.data(), static_cast<std::int64_t>(utf8.size()), &status);
  iterator->setText(&text, status);
  std::size_t end = 0;
  if (U_SUCCESS(status)) {
    // Over UTF-8 text the boundaries are byte offsets.
    std::int32_t boundary = iterator->first();
    for (std::size_t taken = 0; taken < count && boundary != icu::BreakIterator::DONE; ++taken) {
      boundary = iterator->next();
    }
    end = boundary == icu::BreakIterator::DONE ? utf8.size() : static_cast<std::size_t>(boundary);
  }
  // The iterator keeps a shallow copy of the text: let go of it before the bytes may go away.
  iterator->setText(icu::UnicodeString());
  utext_close(&text);
  return utf8.substr(0, end);
}

}  // namespace tarnwick
