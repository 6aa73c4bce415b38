/*
 * Turns JSON text into typed values and typed values into compact JSON. Parsed text becomes a
 * document that owns its buffers, and the readers check an element's type before handing out its
 * value. On a mismatch they throw an error whose path starts empty and gains a segment per
 * enclosing member or index as it unwinds. The writer appends to a single string and keeps one
 * flag per open container, from which beforeValue decides whether a comma is due.
 */
#include "models/configuration/Json.h"

#include <charconv>
#include <cmath>

#include "platform/Utf8Bytes.h"

namespace tarnwick {

// --- JsonError ---------------------------------------------------------------------------------

JsonError::JsonError(std::string reason) : reason_(std::move(reason)), text_(reason_) {}

void JsonError::prependMember(std::string_view name) { prependSegment(std::string(name)); }

void JsonError::prependIndex(std::size_t index) {
  // Built piece by piece: "[" + std::string&& trips a false -Wrestrict in GCC 12.
  std::string segment = "[";
  segment += std::to_string(index);
  segment += ']';
  prependSegment(segment);
}

// Segments arrive innermost first, so each goes in front, with a dot only where a member name
// follows. For "key", "input", "[2]" and "rules" the path grows from "key" to "input.key",
// "[2].input.key" and "rules[2].input.key".
void JsonError::prependSegment(const std::string& segment) {
  if (path_.empty() || path_.front() == '[') {
    path_ = segment + path_;
  } else {
    path_ = segment + "." + path_;
  }
  text_ = path_ + ": " + reason_;
}

// --- Reading -----------------------------------------------------------------------------------

JsonDocument JsonDocument::parse(std::string_view text) {
  // An empty text is no JSON; say so before the parser sees a buffer that may be null.
  if (text.empty()) throw JsonError("not valid JSON (empty text)");
  JsonDocument document;
  // The parser sits on the heap so that its address survives a move of the document: root_ refers
  // back into it, and a parser held by value would leave root_ dangling.
  document.parser_ = std::make_unique<simdjson::dom::parser>();
  // The parser copies the text into its own padded buffer.
  const simdjson::error_code error =
      document.parser_->parse(text.data(), text.size(), /*realloc_if_needed=*/true)
          .get(document.root_);
  if (error) {
    throw JsonError(std::string("not valid JSON (") + simdjson::error_message(error) + ")");
  }
  return document;
}

std::string_view jsonTypeName(const JsonValue& value) {
  switch (value.element().type()) {
    case simdjson::dom::element_type::NULL_VALUE: return "null";
    case simdjson::dom::element_type::BOOL: return "a Boolean";
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64: return "an integer";
    case simdjson::dom::element_type::DOUBLE: return "a number";
    case simdjson::dom::element_type::STRING: return "a string";
    case simdjson::dom::element_type::ARRAY: return "an array";
    case simdjson::dom::element_type::OBJECT: return "an object";
  }
  return "an unknown value";
}

namespace detail {

void throwTypeMismatch(const JsonValue& value, std::string_view expected) {
  throw JsonError("expected " + std::string(expected) + ", found " +
                  std::string(jsonTypeName(value)));
}

void throwIntegerRange(std::string_view value, std::string_view min, std::string_view max) {
  throw JsonError("integer " + std::string(value) + " is outside " + std::string(min) + "..." +
                  std::string(max));
}

JsonInteger readJsonInteger(const JsonValue& value) {
  const simdjson::dom::element& element = value.element();
  switch (element.type()) {
    case simdjson::dom::element_type::INT64: {
      const std::int64_t v = element.get_int64().value_unsafe();
      // Negated as unsigned, because -v would overflow for the smallest int64. For -5 the cast
      // gives 2^64 - 5 and the subtraction 5; for -2^63 the result is 2^63.
      const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v)
                                            : static_cast<std::uint64_t>(v);
      return {v < 0, magnitude};
    }
    case simdjson::dom::element_type::UINT64: return {false, element.get_uint64().value_unsafe()};
    // 3.0 lands here too, since simdjson types it as a double, and fails with "expected an
    // integer, found a number".
    default: throwTypeMismatch(value, "an integer");
  }
}

}  // namespace detail

bool readBool(const JsonValue& value) {
  bool result = false;
  if (value.element().get_bool().get(result)) detail::throwTypeMismatch(value, "a Boolean");
  return result;
}

std::string readString(const JsonValue& value) {
  std::string_view result;
  if (value.element().get_string().get(result)) detail::throwTypeMismatch(value, "a string");
  // Copied, because the view points into the parser's buffer and would dangle once the document is
  // gone.
  return std::string(result);
}

double readDouble(const JsonValue& value) {
  const simdjson::dom::element& element = value.element();
  switch (element.type()) {
    case simdjson::dom::element_type::INT64:
      // Integers beyond 2^53 may round here: 9007199254740993 becomes 9007199254740992.
      return static_cast<double>(element.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
      return static_cast<double>(element.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE: return element.get_double().value_unsafe();
    default: detail::throwTypeMismatch(value, "a number");
  }
}

// Keys and values stay references into the document, which must outlive this object. Members past
// the inline array go to the vector in the layout at() expects: the thirteenth, i = 12, is
// overflow_[0].
JsonObject::JsonObject(const JsonValue& value) {
  simdjson::dom::object object;
  if (value.element().get_object().get(object)) detail::throwTypeMismatch(value, "an object");
  for (const simdjson::dom::key_value_pair& member : object) {
    if (count_ < kInlineMembers) {
      inline_[count_] = Member{member.key, member.value};
    } else {
      overflow_.push_back(Member{member.key, member.value});
    }
    ++count_;
  }
}

std::optional<JsonValue> JsonObject::find(std::string_view name) const {
  // From the end, so that of repeated names the last one counts.
  for (std::size_t i = count_; i-- > 0;) {
    const Member& member = at(i);
    if (member.key == name) {
      // A null in the last occurrence hides earlier ones: {"a":1,"a":null} finds nothing for "a".
      if (member.value.is_null()) return std::nullopt;
      return JsonValue(member.value);
    }
  }
  return std::nullopt;
}

void JsonObject::throwMissing(std::string_view name) {
  JsonError error("required member is missing or null");
  error.prependMember(name);
  throw error;
}

// --- Writing -----------------------------------------------------------------------------------

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Appends `value` as the body of a JSON string: quotes, backslashes and control characters
// escaped, everything else as UTF-8.
void appendEscaped(std::string& out, std::string_view value) {
  for (const char c : value) {
    // char may be signed; without the cast, UTF-8 bytes from 0x80 up would be negative and pass
    // for control characters.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
}

// Printable ASCII without quote or backslash, written as it stands: most names and identifiers.
bool isPlainAscii(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') return false;
  }
  return true;
}

}  // namespace

// After a key the comma has already been dealt with, so only the flag is cleared. Otherwise the
// innermost container's flag decides: in [1,2] it is 0 before the 1 and 1 before the 2. At the top
// level nothing is written.
void JsonWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasElements_.empty()) {
    if (hasElements_.back()) text_ += ',';
    hasElements_.back() = 1;
  }
}

void JsonWriter::open(char bracket) {
  // Must come before the push: the new container counts as an item of its parent, not of itself.
  beforeValue();
  text_ += bracket;
  hasElements_.push_back(0);
}

void JsonWriter::close(char bracket) {
  text_ += bracket;
  if (!hasElements_.empty()) hasElements_.pop_back();
}

JsonWriter& JsonWriter::beginObject() {
  open('{');
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  close('}');
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  open('[');
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  close(']');
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  string(name);
  text_ += ':';
  // Set only after string(), whose own beforeValue call writes the comma before the name and would
  // consume the flag.
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::null() {
  beforeValue();
  text_ += "null";
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  beforeValue();
  text_ += value ? "true" : "false";
  return *this;
}

namespace {

template <std::integral T>
void appendDecimal(std::string& text, T value) {
  char buffer[24];  // room for any 64-bit integer with its sign
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminator, so its end pointer bounds the text; the longest case, 20
  // characters, fits the buffer.
  text.append(buffer, result.ptr);
}

}  // namespace

JsonWriter& JsonWriter::integer(std::int64_t value) {
  beforeValue();
  appendDecimal(text_, value);
  return *this;
}

JsonWriter& JsonWriter::unsignedInteger(std::uint64_t value) {
  beforeValue();
  appendDecimal(text_, value);
  return *this;
}

JsonWriter& JsonWriter::number(double value) {
  // Leaves ahead of beforeValue, because null() calls it itself and a second call would add a
  // stray comma.
  if (!std::isfinite(value)) return null();
  beforeValue();
  // The shortest text of -0.0, "-0", is an integer and reads back as +0.
  if (value == 0 && std::signbit(value)) {
    text_ += "-0.0";
    return *this;
  }
  char buffer[32];
  // The shortest text of a whole number just beyond 64 bits (2^64 is "18446744073709551616") is
  // an integer the reader refuses; with an exponent it reads back as the same double.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // -2^63 still fits a signed 64-bit integer and keeps the plain form, while 2^64 is already too
  // large and becomes "1.8446744073709552e+19".
  const bool integerBeyond64Bits = value >= 2 * kTwoTo63 || value < -kTwoTo63;
  const auto result = integerBeyond64Bits ? std::to_chars(buffer, buffer + sizeof buffer, value,
                                                          std::chars_format::scientific)
                                          : std::to_chars(buffer, buffer + sizeof buffer, value);
  text_.append(buffer, result.ptr);
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view value) {
  beforeValue();
  text_ += '"';
  // Plain text skips both validation and escaping, and an empty string counts as plain. The last
  // branch repairs before it escapes, since appendEscaped copies bytes from 0x80 up unchanged.
  if (isPlainAscii(value)) {
    text_ += value;
  } else if (simdjson::validate_utf8(value.data(), value.size())) {
    appendEscaped(text_, value);
  } else {
    appendEscaped(text_, replaceInvalidUtf8(value));
  }
  text_ += '"';
  return *this;
}

}  // namespace tarnwick
