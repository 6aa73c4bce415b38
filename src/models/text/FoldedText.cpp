/*
 * Turns UTF-8 into the folded form that searches compare, then cuts and compares that form in
 * whole grapheme clusters. foldText sends pure ASCII down a byte-by-byte path and everything else
 * through ICU; either path leaves the bounds empty when no code point can join another.
 * foldedWords cuts a folded text into spans, and matchesAt tests such a span against another
 * folded text. Both sides must already be folded, since nothing is folded again while comparing.
 */
#include "models/text/FoldedText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <string>
#include <vector>

#include "models/text/GraphemeIterator.h"

namespace tarnwick {

bool isWordCharacter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  // The numeric type also admits characters that are no letters, such as ½ or superscript digits.
  return u_isalpha(static_cast<UChar32>(c)) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isSpaceCharacter(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

namespace {

// Plain ASCII folds to lower case, and every character is a cluster of its own but CR LF.
FoldedText foldAscii(std::string_view text) {
  FoldedText folded;
  folded.text.resize(text.size());
  bool crlf = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    folded.text[i] = static_cast<char32_t>(c);
    crlf = crlf || (c == '\n' && i > 0 && text[i - 1] == '\r');
  }
  // Bounds are written only when a pair exists. For "a\r\nb" they become 0, 1, 3, 4: offset 2 is
  // skipped because it lies between CR and LF, which leaves three clusters.
  if (crlf) {
    folded.bounds.push_back(0);
    for (std::size_t i = 1; i <= text.size(); ++i) {
      if (i < text.size() && text[i] == '\n' && text[i - 1] == '\r') continue;
      folded.bounds.push_back(static_cast<std::uint32_t>(i));
    }
  }
  return folded;
}

// Runs an ICU string function that writes into a buffer, growing the buffer once if it was short.
template <typename Call>
std::u16string intoBuffer(std::size_t capacity, Call call) {
  std::u16string out(capacity, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = call(out.data(), static_cast<std::int32_t>(out.size()), &status);
  // On overflow ICU still returns the full length it needs, so the second call has room. Any other
  // failure gives an empty string.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    length = call(out.data(), static_cast<std::int32_t>(out.size()), &status);
  }
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// A code point that never joins its neighbours into one cluster.
bool standsAlone(UChar32 c) {
  switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_OTHER:
    case U_GCB_CONTROL:
    // LF joins only a CR before it, and CR is not listed here, so a CR LF pair still reaches the
    // break iterator.
    case U_GCB_LF: return true;
    default: return false;
  }
}

FoldedText foldUnicode(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkd = unorm2_getNFKDInstance(&status);
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  if (U_FAILURE(status)) return foldAscii(utf8);

  const auto utf16 = intoBuffer(
      utf8.size() + 1, [&](char16_t* out, std::int32_t capacity, UErrorCode* error) {
        std::int32_t length = 0;
        u_strFromUTF8WithSub(out, capacity, &length, utf8.data(),
                             static_cast<std::int32_t>(utf8.size()), 0xFFFD, nullptr, error);
        return length;
      });

  std::u16string narrowed;
  narrowed.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size();) {
    UChar32 c;
    U16_NEXT(utf16.data(), i, utf16.size(), c);
    // Only wide and narrow forms are replaced; other compatibility characters, such as superscript
    // digits, stay. This must come before the marks are dropped: the half-width voiced sound mark
    // U+FF9E becomes U+3099, a non-spacing mark, only here.
    const auto type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
    if (type == U_DT_WIDE || type == U_DT_NARROW) {
      UChar decomposition[8];
      UErrorCode error = U_ZERO_ERROR;
      const auto length = unorm2_getDecomposition(nfkd, c, decomposition, 8, &error);
      if (U_SUCCESS(error) && length > 0) {
        narrowed.append(reinterpret_cast<const char16_t*>(decomposition),
                        static_cast<std::size_t>(length));
        continue;
      }
    }
    char16_t units[2];
    std::size_t count = 0;
    U16_APPEND_UNSAFE(units, count, c);
    narrowed.append(units, count);
  }

  const auto caseFolded = intoBuffer(
      narrowed.size() * 3 + 4, [&](char16_t* out, std::int32_t capacity, UErrorCode* error) {
        return u_strFoldCase(out, capacity, narrowed.data(),
                             static_cast<std::int32_t>(narrowed.size()), U_FOLD_CASE_DEFAULT,
                             error);
      });
  const auto decomposed = intoBuffer(
      caseFolded.size() * 3 + 4, [&](char16_t* out, std::int32_t capacity, UErrorCode* error) {
        return unorm2_normalize(nfd, caseFolded.data(),
                                static_cast<std::int32_t>(caseFolded.size()), out, capacity, error);
      });

  FoldedText folded;
  std::u16string bare;
  bool allAlone = true;
  for (std::size_t i = 0; i < decomposed.size();) {
    UChar32 c;
    U16_NEXT(decomposed.data(), i, decomposed.size(), c);
    // "É" arrives here as "e" and U+0301, and only the "e" is kept. Spacing and enclosing marks
    // stay.
    if (u_charType(c) == U_NON_SPACING_MARK) continue;
    folded.text.push_back(static_cast<char32_t>(c));
    allAlone = allAlone && standsAlone(c);
    char16_t units[2];
    std::size_t count = 0;
    U16_APPEND_UNSAFE(units, count, c);
    bare.append(units, count);
  }
  if (allAlone) return folded;

  // Some code points join others: let the break iterator find the clusters.
  auto* iterator = graphemeIterator();
  // Without an iterator the bounds stay empty, so each code point counts as a cluster.
  if (!iterator) return folded;
  const icu::UnicodeString text(false, bare.data(), static_cast<std::int32_t>(bare.size()));
  iterator->setText(text);
  folded.bounds.push_back(0);
  std::int32_t boundary = iterator->next();
  // The iterator counts UTF-16 units but bounds count code points, so both advance together. A
  // flag of two regional indicators ends at unit 4, which is recorded as code point 2.
  std::size_t codePoints = 0;
  for (std::int32_t i = 0; i < text.length();) {
    i += U16_LENGTH(text.char32At(i));
    ++codePoints;
    if (i == boundary) {
      folded.bounds.push_back(static_cast<std::uint32_t>(codePoints));
      boundary = iterator->next();
    }
  }
  // The thread's iterator outlives this call, so it must not go on referring to the local text.
  iterator->setText(icu::UnicodeString());
  return folded;
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

FoldedText foldText(std::string_view text) {
  return isAscii(text) ? foldAscii(text) : foldUnicode(text);
}

bool matchesAt(const FoldedText& field, std::size_t at, const FoldedSpan& token) {
  if (at + token.count > field.clusters()) return false;
  const std::size_t start = field.bound(at);
  const std::size_t length = token.length();
  // The cluster check above is not enough, as the token's clusters may hold more code points than
  // the field's.
  if (start + length > field.text.size()) return false;
  if (!std::equal(token.data(), token.data() + length, field.text.data() + start)) return false;
  if (field.simple() && token.owner->simple()) return true;
  // Equal code points can still be cut differently: a lone regional indicator equals the first
  // half of a flag, but its cluster ends at 1 and the flag's at 2, so it does not match.
  for (std::size_t k = 1; k <= token.count; ++k) {
    if (field.bound(at + k) - start != token.offset(k)) return false;
  }
  return true;
}

// The spans point into the given text, which must outlive them and stay at its address. "foo
// bar-1" gives clusters 0 to 2, and 4 to 8 with wordOnly false because of the hyphen.
std::vector<FoldedSpan> foldedWords(const FoldedText& text) {
  std::vector<FoldedSpan> found;
  for (std::size_t i = 0; i < text.clusters();) {
    if (isSpaceCharacter(text.first(i))) {
      ++i;
      continue;
    }
    FoldedSpan span{&text, i, 0, true};
    for (; i < text.clusters() && !isSpaceCharacter(text.first(i)); ++i) {
      ++span.count;
      span.wordOnly = span.wordOnly && isWordCharacter(text.first(i));
    }
    found.push_back(span);
  }
  return found;
}

}  // namespace tarnwick
