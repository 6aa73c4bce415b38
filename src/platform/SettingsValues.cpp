#include "platform/SettingsValues.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/Utf8Bytes.h"

namespace tarnwick {

namespace {

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

constexpr std::string_view kQtStringForm = "@String(";

// Appends a character code read from an escape; false when it is no Unicode scalar value.
bool appendCodePoint(std::string& out, std::uint32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  appendUtf8(out, static_cast<char32_t>(code));
  return true;
}

// Reads the escape after a backslash at `i` (which points past the backslash) into `out`.
bool readEscape(std::string_view text, std::size_t& i, std::string& out) {
  if (i >= text.size()) return false;
  const char c = text[i++];
  switch (c) {
    case 'a': out.push_back('\a'); return true;
    case 'b': out.push_back('\b'); return true;
    case 'f': out.push_back('\f'); return true;
    case 'n': out.push_back('\n'); return true;
    case 'r': out.push_back('\r'); return true;
    case 't': out.push_back('\t'); return true;
    case 'v': out.push_back('\v'); return true;
    case '"':
    case '\'':
    case '?':
    case '\\': out.push_back(c); return true;
    default: break;
  }
  // A character code, in hexadecimal after 'x' or in octal, as long as digits follow.
  const bool hex = c == 'x';
  if (!hex && !isOctalDigit(c)) return false;
  std::uint32_t code = hex ? 0 : static_cast<std::uint32_t>(c - '0');
  std::size_t digits = hex ? 0 : 1;
  while (i < text.size() && (hex ? isHexDigit(text[i]) : isOctalDigit(text[i]))) {
    const char d = text[i++];
    const std::uint32_t value = d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
    code = code * (hex ? 16 : 8) + value;
    if (code > 0x10FFFF) return false;
    ++digits;
  }
  return digits > 0 && appendCodePoint(out, code);
}

// An ASCII character as "\\x" and its code in lower-case hexadecimal, without leading zeros.
void appendCharacterCode(std::string& out, char c) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  const auto code = static_cast<unsigned char>(c);
  out += "\\x";
  if (code >= 16) out.push_back(kDigits[code >> 4]);
  out.push_back(kDigits[code & 0xF]);
}

// What an item writes as it stands: printable ASCII (DEL too, as Qt writes it) but for the quote
// and the backslash; , ; = make the item quoted.
bool standsAsItIs(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
}

// Text that is not UTF-8 has its ill-formed stretches replaced first, so that the file stays
// readable.
void appendEscapedItem(std::string& out, std::string_view given) {
  const std::string valid = replaceInvalidUtf8(given);
  const std::string_view text = valid;
  const std::size_t start = out.size();
  // Quoted as Qt quotes: for a space at either end (a tab is written "\\t"), or for , ; =.
  const bool quote =
      (!text.empty() && (text.front() == ' ' || text.back() == ' ')) ||
      std::any_of(text.begin(), text.end(), [](char c) { return c == ',' || c == ';' || c == '='; });
  // After a character code, a following hex digit would be read as part of it.
  bool escapeNextIfHexDigit = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (escapeNextIfHexDigit && isHexDigit(c)) {
      appendCharacterCode(out, c);
      ++i;
      continue;
    }
    escapeNextIfHexDigit = false;
    // Printable ASCII other than a quote or a backslash stands as it is, a run at a time: most of
    // a configuration's JSON, stored at every change.
    if (standsAsItIs(c)) {
      std::size_t end = i + 1;
      while (end < text.size() && standsAsItIs(text[end])) ++end;
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    switch (c) {
      case '\0': out += "\\0", escapeNextIfHexDigit = true; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      case '"':
      case '\\': out.append({'\\', c}); break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          appendCharacterCode(out, c);
          escapeNextIfHexDigit = true;
        } else {
          // Well-formed: the text was made so below.
          const std::size_t length = utf8SequenceLength(text, i);
          out.append(text.substr(i, length));
          i += length;
          continue;
        }
        break;
    }
    ++i;
  }
  if (quote) {
    out.insert(start, 1, '"');
    out.push_back('"');
  }
}

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Written into its place rather than a character at a time: the configuration, stored as data at
// every change, is tens of kilobytes.
std::string base64(const Data& bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* next = out.data();
  for (std::size_t i = 0; i < bytes.size(); i += 3, next += 4) {
    const std::uint32_t chunk = (std::uint32_t{bytes[i]} << 16) |
                                (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (i + 2 < bytes.size() ? std::uint32_t{bytes[i + 2]} : 0);
    next[0] = kBase64Alphabet[(chunk >> 18) & 0x3F];
    next[1] = kBase64Alphabet[(chunk >> 12) & 0x3F];
    if (i + 1 < bytes.size()) next[2] = kBase64Alphabet[(chunk >> 6) & 0x3F];
    if (i + 2 < bytes.size()) next[3] = kBase64Alphabet[chunk & 0x3F];
  }
  return out;
}

// Canonical Base64 only: whole groups of four, padding only at the end, unused bits zero.
std::optional<Data> fromBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  Data out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::uint32_t chunk = 0;
    int padding = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=') {
        if (!last || k < 2) return std::nullopt;
        ++padding;
        chunk <<= 6;
        continue;
      }
      if (padding > 0) return std::nullopt;
      const auto value = kBase64Alphabet.find(c);
      if (value == std::string_view::npos) return std::nullopt;
      chunk = (chunk << 6) | static_cast<std::uint32_t>(value);
    }
    if ((padding == 1 && (chunk & 0xFF) != 0) || (padding == 2 && (chunk & 0xFFFF) != 0)) {
      return std::nullopt;
    }
    out.push_back(static_cast<std::uint8_t>(chunk >> 16));
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(chunk >> 8));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(chunk));
  }
  return out;
}

template <typename Number>
std::optional<Number> wholeNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::vector<StoredItem>> storedItems(std::string_view text) {
  std::vector<StoredItem> items;
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && isBlank(text[i])) ++i;
    StoredItem item;
    if (i < text.size() && text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        const char c = text[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\') {
          if (!readEscape(text, i, item.text)) return std::nullopt;
        } else {
          item.text.push_back(c);
        }
      }
      if (!closed) return std::nullopt;
      while (i < text.size() && isBlank(text[i])) ++i;
      if (i < text.size() && text[i] != ',') return std::nullopt;
    } else {
      std::size_t kept = 0;  // the length without the blanks that end the item
      while (i < text.size() && text[i] != ',') {
        const char c = text[i++];
        if (c == '"') return std::nullopt;
        if (c == '\\') {
          if (!readEscape(text, i, item.text)) return std::nullopt;
          kept = item.text.size();
        } else {
          item.text.push_back(c);
          if (!isBlank(c)) kept = item.text.size();
        }
      }
      item.text.resize(kept);
    }
    // Quoted or not: "@@" stands for "@", and a lone "@" starts one of Qt's typed forms.
    if (item.text.starts_with("@@")) {
      item.text.erase(0, 1);
    } else if (item.text.starts_with('@')) {
      item.typed = true;
    }
    items.push_back(std::move(item));
    if (i >= text.size()) return items;
    ++i;  // the comma
  }
}

std::string storedText(const DefaultsValue& value) {
  std::string out;
  const auto item = [&out](std::string_view kind, std::string_view text) {
    out.append(kind);
    out += ", ";
    std::string plain;
    if (text.find('\0') != std::string_view::npos) {
      // As Qt writes a string that holds a zero character.
      plain.append(kQtStringForm);
      plain.append(text);
      plain.push_back(')');
    } else {
      // Qt's reader takes a text that starts with "@" for one of its typed forms: doubled.
      if (text.starts_with('@')) plain.push_back('@');
      plain.append(text);
    }
    appendEscapedItem(out, plain);
  };
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          item("bool", v ? "1" : "0");
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          item("int", std::to_string(v));
        } else if constexpr (std::is_same_v<T, double>) {
          std::array<char, 64> buffer{};
          const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
          item("double", std::string_view(buffer.data(), result.ptr));
        } else if constexpr (std::is_same_v<T, std::string>) {
          item("string", v);
        } else {
          item("data", base64(v));
        }
      },
      value);
  return out;
}

std::optional<DefaultsValue> valueFromStoredText(std::string_view text) {
  const auto items = storedItems(text);
  if (!items || items->size() != 2 || (*items)[0].typed) return std::nullopt;
  const std::string& kind = (*items)[0].text;
  if ((*items)[1].typed) {
    // Qt's form of a string that holds a zero character.
    const std::string& typed = (*items)[1].text;
    if (kind == "string" && typed.starts_with(kQtStringForm) && typed.ends_with(')')) {
      return DefaultsValue(typed.substr(kQtStringForm.size(),
                                        typed.size() - kQtStringForm.size() - 1));
    }
    return std::nullopt;
  }
  const std::string& value = (*items)[1].text;
  if (kind == "bool") {
    if (value == "1") return DefaultsValue(true);
    if (value == "0") return DefaultsValue(false);
    return std::nullopt;
  }
  if (kind == "int") {
    if (auto number = wholeNumber<std::int64_t>(value)) return DefaultsValue(*number);
    return std::nullopt;
  }
  if (kind == "double") {
    if (auto number = wholeNumber<double>(value)) return DefaultsValue(*number);
    return std::nullopt;
  }
  if (kind == "string") return DefaultsValue(value);
  if (kind == "data") {
    if (auto bytes = fromBase64(value)) return DefaultsValue(std::move(*bytes));
    return std::nullopt;
  }
  return std::nullopt;
}

namespace {

constexpr std::string_view kUpperHexDigits = "0123456789ABCDEF";

// Qt's escape of one UTF-16 code unit of a key.
void appendEscapedKeyUnit(std::string& out, char16_t unit) {
  const bool plain = (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') ||
                     (unit >= '0' && unit <= '9') || unit == '_' || unit == '-' || unit == '.';
  if (plain) {
    out.push_back(static_cast<char>(unit));
  } else if (unit == '/') {
    out.push_back('\\');
  } else if (unit <= 0xFF) {
    out.push_back('%');
    out.push_back(kUpperHexDigits[unit >> 4]);
    out.push_back(kUpperHexDigits[unit & 0xF]);
  } else {
    out += "%U";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kUpperHexDigits[(unit >> shift) & 0xF]);
  }
}

// The UTF-16 code units of well-formed UTF-8 text, as Qt holds a key.
std::u16string utf16Units(std::string_view text) {
  std::u16string units;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = std::max<std::size_t>(utf8SequenceLength(text, i), 1);
    char32_t code = static_cast<unsigned char>(text[i]);
    if (length > 1) {
      code &= 0x7F >> length;
      for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (text[i + k] & 0x3F);
    }
    i += length;
    if (code >= 0x10000) {
      code -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(code));
    }
  }
  return units;
}

std::optional<char16_t> hexUnit(std::u16string_view digits) {
  char16_t value = 0;
  for (const char16_t d : digits) {
    int digit = -1;
    if (d >= '0' && d <= '9') digit = d - '0';
    if (d >= 'a' && d <= 'f') digit = d - 'a' + 10;
    if (d >= 'A' && d <= 'F') digit = d - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = static_cast<char16_t>(value * 16 + digit);
  }
  return value;
}

}  // namespace

std::string escapedKey(std::string_view key) {
  std::string out;
  for (const char16_t unit : utf16Units(key)) appendEscapedKeyUnit(out, unit);
  return out;
}

// As Qt reads a key: '\\' is '/', "%XX" and "%UXXXX" are code units, and anything else, a '%'
// without its digits too, stands for itself.
std::string canonicalKey(std::string_view written) {
  const std::u16string units = utf16Units(written);
  std::string out;
  for (std::size_t i = 0; i < units.size();) {
    const char16_t unit = units[i];
    if (unit == '\\') {
      appendEscapedKeyUnit(out, '/');
      ++i;
      continue;
    }
    if (unit == '%' && i + 1 < units.size()) {
      const bool wide = units[i + 1] == 'U';
      const std::size_t first = i + 1 + (wide ? 1 : 0);
      const std::size_t digits = wide ? 4 : 2;
      if (first + digits <= units.size()) {
        if (const auto code = hexUnit(std::u16string_view(units).substr(first, digits))) {
          appendEscapedKeyUnit(out, *code);
          i = first + digits;
          continue;
        }
      }
    }
    appendEscapedKeyUnit(out, unit);
    ++i;
  }
  return out;
}

}  // namespace tarnwick
