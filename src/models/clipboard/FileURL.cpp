/*
 * Extracts the path or its last component from a URL text. encodedPath() checks the characters and
 * cuts out the path while it is still encoded, and percentDecoded() then turns it into UTF-8.
 * Cutting comes first because an escaped "%3F" or "%23" belongs to the path and must not start a
 * query or a fragment.
 */
#include "models/clipboard/FileURL.h"

#include <algorithm>

#include "models/text/AsciiText.h"
#include "platform/Utf8Bytes.h"

namespace tarnwick {

namespace {

// Unreserved, reserved and the percent sign: every character a URL may hold as written.
bool isURLCharacter(char c) {
  if (isAsciiLetter(c) || isAsciiDigit(c)) return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case ':':
    case '/':
    case '?':
    case '#':
    case '[':
    case ']':
    case '@':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case '%': return true;
    default: return false;
  }
}

std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Two digits must follow. In "a%2" the sign is at 1, and 1 + 2 reaches the size 3, so the text
    // is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexDigitValue(text[i + 1]);
    const int low = hexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  // Checked on the whole result, since one character can span several escapes, as in "%C3%A9".
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

// The encoded path of a URL text: after the scheme and the authority, before the query and the
// fragment.
std::optional<std::string_view> encodedPath(std::string_view url) {
  if (url.empty()) return std::nullopt;
  for (const char c : url) {
    if (!isURLCharacter(c)) return std::nullopt;
  }
  std::string_view rest = url;
  const std::size_t colon = rest.find(':');
  // A colon after the first of these characters is part of what follows, as in "./a:b", and ends
  // no scheme. When none of them occurs, npos is greater than the colon's position.
  if (colon != std::string_view::npos && rest.find_first_of("/?#") > colon) {
    const std::string_view scheme = rest.substr(0, colon);
    if (scheme.empty() || !isAsciiLetter(scheme[0])) return std::nullopt;
    for (const char c : scheme) {
      const bool allowed = isAsciiLetter(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.';
      if (!allowed) return std::nullopt;
    }
    rest.remove_prefix(colon + 1);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    rest.remove_prefix(std::min(rest.find_first_of("/?#"), rest.size()));
  }
  return rest.substr(0, std::min(rest.find_first_of("?#"), rest.size()));
}

}  // namespace

std::optional<std::string> FileURL::path(std::string_view url) {
  const auto encoded = encodedPath(url);
  if (!encoded) return std::nullopt;
  auto decoded = percentDecoded(*encoded);
  if (!decoded) return std::nullopt;
  if (decoded->size() > 1 && decoded->back() == '/') decoded->pop_back();
  return decoded;
}

std::optional<std::string> FileURL::lastPathComponent(std::string_view url) {
  auto full = path(url);
  if (!full) return std::nullopt;
  if (*full == "/") return full;
  const std::size_t slash = full->rfind('/');
  if (slash == std::string::npos) return full;
  return full->substr(slash + 1);
}

}  // namespace tarnwick
