/*
 * Checks the JSON layer in both directions. Text becomes a JsonDocument, whose root goes to strict
 * typed readers, directly or through JsonObject, readArray and readStringMap; an error passing up
 * through these gathers the path to the bad value. JsonWriter goes the other way, emitting members
 * in call order and placing the separators itself. The two sides differ on bad data: the parser
 * throws on invalid UTF-8, while the writer replaces it so that its output can be parsed again.
 */
#include "models/configuration/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace tarnwick {
namespace {

// Parses `text` and reads its root with `read`.
template <class Read>
auto readText(std::string_view text, Read read) {
  // The document is alive while `read` runs and is destroyed on return, so the result must not
  // refer into it.
  const JsonDocument document = JsonDocument::parse(text);
  return read(document.root());
}

// Runs every text against three widths. The expected number is computed from the text itself, so
// the table holds just the verdicts.
TEST(JsonIntegerTest, AcceptsOnlyIntegersThatFitTheField) {
  struct Case {
    const char* text;
    bool fitsUInt16;
    bool fitsInt64;
    bool fitsInt8;
  };
  // The limits are tested on both sides: 65535 fits 16 unsigned bits and 65536 does not; -128 fits
  // 8 signed bits and -129 does not. The form matters too: 3.0 and 1e2 are whole numbers but are
  // refused because they are not written as integers.
  const Case cases[] = {
      {"0", true, true, true},
      {"-0", true, true, true},
      {"127", true, true, true},
      {"-128", false, true, true},
      {"-129", false, true, false},
      {"128", true, true, false},
      {"65535", true, true, false},
      {"65536", false, true, false},
      {"-1", false, true, true},
      {"9223372036854775807", false, true, false},
      {"9223372036854775808", false, false, false},
      {"18446744073709551615", false, false, false},
      {"-9223372036854775808", false, true, false},
      {"3.7", false, false, false},
      {"3.0", false, false, false},
      {"1e2", false, false, false},
      {"true", false, false, false},
      {"\"8\"", false, false, false},
      {"null", false, false, false},
      {"[1]", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.fitsUInt16) {
      // std::stoi runs only for texts marked as fitting, so it does not meet `true` or a number
      // outside its range.
      EXPECT_EQ(readText(c.text, readInteger<std::uint16_t>), std::stoi(c.text));
    } else {
      EXPECT_THROW(readText(c.text, readInteger<std::uint16_t>), JsonError);
    }
    if (c.fitsInt64) {
      EXPECT_EQ(readText(c.text, readInteger<std::int64_t>), std::stoll(c.text));
    } else {
      EXPECT_THROW(readText(c.text, readInteger<std::int64_t>), JsonError);
    }
    if (c.fitsInt8) {
      EXPECT_EQ(readText(c.text, readInteger<std::int8_t>), std::stoi(c.text));
    } else {
      EXPECT_THROW(readText(c.text, readInteger<std::int8_t>), JsonError);
    }
  }
  EXPECT_EQ(readText("18446744073709551615", readInteger<std::uint64_t>), UINT64_MAX);
  // A negative number must fail rather than wrap round to UINT64_MAX.
  EXPECT_THROW(readText("-1", readInteger<std::uint64_t>), JsonError);
}

TEST(JsonScalarTest, TypesAreNeverConverted) {
  EXPECT_THROW(readText("1", readBool), JsonError);
  EXPECT_THROW(readText("\"true\"", readBool), JsonError);
  EXPECT_TRUE(readText("true", readBool));
  EXPECT_FALSE(readText("false", readBool));
  EXPECT_THROW(readText("5", readString), JsonError);
  EXPECT_THROW(readText("null", readString), JsonError);
  // In the raw literal the escape reaches the parser as six characters and is decoded there; in
  // the expected text the compiler has already turned it into the character.
  EXPECT_EQ(readText(R"("a\"\u00e9")", readString), "a\"\u00e9");
  EXPECT_THROW(readText("false", readDouble), JsonError);
  EXPECT_THROW(readText("\"1.5\"", readDouble), JsonError);
  EXPECT_DOUBLE_EQ(readText("2", readDouble), 2.0);
  EXPECT_DOUBLE_EQ(readText("-0.25", readDouble), -0.25);
  // Doubles accept integer text, even above the signed 64-bit range. This value has no exact
  // double, so both sides round to 2^64.
  EXPECT_DOUBLE_EQ(readText("18446744073709551615", readDouble), 18446744073709551615.0);
}

TEST(JsonObjectTest, MissingAndNullMembersReadAsAbsent) {
  const JsonDocument document = JsonDocument::parse(R"({"a": null, "b": true})");
  const JsonObject object(document.root());
  EXPECT_EQ(object.optional("a", readBool), std::nullopt);
  EXPECT_EQ(object.optional("c", readBool), std::nullopt);
  EXPECT_EQ(object.optional("b", readBool), true);
  // A required member treats null like a missing one, but reports it instead of returning nullopt.
  EXPECT_THROW(object.required("a", readBool), JsonError);
  EXPECT_THROW(object.required("c", readBool), JsonError);
  // A present member of the wrong type is an error, also where the member is optional.
  EXPECT_THROW(object.optional("b", readString), JsonError);
}

TEST(JsonObjectTest, RejectsNonObjects) {
  // A null root is an error here; reading null as absent applies to the members of an object, not
  // to the object itself.
  for (const char* text : {"[]", "null", "1", "\"x\""}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(readText(text, [](const JsonValue& v) { return JsonObject(v); }), JsonError);
  }
}

TEST(JsonObjectTest, RepeatedMemberKeepsTheLastValue) {
  const JsonDocument document = JsonDocument::parse(R"({"a": 1, "a": 2})");
  EXPECT_EQ(JsonObject(document.root()).required("a", readInteger<int>), 2);
  const JsonDocument nulled = JsonDocument::parse(R"({"a": 1, "a": null})");
  // The later null hides the earlier 1, so the member reads as absent instead of falling back to
  // the first value.
  EXPECT_EQ(JsonObject(nulled.root()).optional("a", readInteger<int>), std::nullopt);
}

TEST(JsonErrorTest, PathLocatesTheValueThroughObjectsAndArrays) {
  const JsonDocument document = JsonDocument::parse(R"({"rules": [{"key": 1}, {"key": "x"}]})");
  try {
    // The first element reads well and the second fails. On the way out the error gains `key`,
    // then the zero-based index `[1]`, then `rules`, giving `rules[1].key`.
    JsonObject(document.root()).required("rules", [](const JsonValue& rules) {
      return readArray(rules, [](const JsonValue& rule) {
        return JsonObject(rule).required("key", readInteger<int>);
      });
    });
    // Reached only if nothing was thrown; without it a reader that accepted the text would pass
    // the test.
    FAIL() << "expected a JsonError";
  } catch (const JsonError& error) {
    EXPECT_EQ(error.path(), "rules[1].key");
    EXPECT_EQ(std::string(error.what()), "rules[1].key: expected an integer, found a string");
  }
}

TEST(JsonErrorTest, MissingMemberIsNamed) {
  const JsonDocument document = JsonDocument::parse(R"({"outer": {}})");
  try {
    // The path includes the name of the missing member, although there is no value at that place.
    JsonObject(document.root()).required("outer", [](const JsonValue& v) {
      return JsonObject(v).required("inner", readBool);
    });
    FAIL() << "expected a JsonError";
  } catch (const JsonError& error) {
    EXPECT_EQ(error.path(), "outer.inner");
  }
}

TEST(JsonStringMapTest, ReadsEveryMemberAndWritesInKeyOrder) {
  const auto map = readText(R"({"b": 2, "a": 1, "": 0})",
                            [](const JsonValue& v) { return readStringMap(v, readInteger<int>); });
  // The empty text is a valid key and counts as the third entry. Stops the test on a wrong size,
  // before the entries are looked up.
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at("a"), 1);
  EXPECT_EQ(map.at(""), 0);
  JsonWriter out;
  writeStringMap(out, map, [](JsonWriter& w, int v) { w.integer(v); });
  // The input order was b, a, empty; the output is sorted by key, which keeps stored text stable.
  EXPECT_EQ(out.text(), R"({"":0,"a":1,"b":2})");
  const auto readMap = [](const JsonValue& v) { return readStringMap(v, readInteger<int>); };
  // One value of the wrong type fails the whole map instead of being skipped.
  EXPECT_THROW(readText(R"({"a": true})", readMap), JsonError);
  EXPECT_THROW(readText("[]", readMap), JsonError);
}

TEST(JsonParseTest, RejectsWhatIsNotOneValidDocument) {
  // Some of these are close to valid: 1e400 exceeds the range of a double, 01 has a leading zero,
  // one string holds a raw line break, and the last number is an integer too large for 64 bits.
  for (const char* text : {"", " ", "{", "{} x", "[1,]", "{'a':1}", "// c\n{}", "1e400", "\"\xff\"",
                           "[NaN]", "01", "\"a\nb\"", "123456789012345678901234567890"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(JsonDocument::parse(text), JsonError);
  }
  // Stored data that is empty arrives as a view without a buffer.
  EXPECT_THROW(JsonDocument::parse(std::string_view()), JsonError);
}

TEST(JsonParseTest, DeepNestingFailsCleanly) {
  // The brackets balance, so the text is well formed and it is the depth that must be refused. A
  // recursive parser without a limit could run out of stack here.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_THROW(JsonDocument::parse(deep), JsonError);
}

TEST(JsonWriterTest, SeparatesMembersAndElementsInCallOrder) {
  JsonWriter out;
  out.beginObject();
  out.key("z").integer(-1);
  // Covers what follows each kind of element: a value directly after a key takes no comma, while
  // one after a closed object or array does.
  out.key("a").beginArray().boolean(true).null().beginObject().endObject().beginArray().endArray();
  out.endArray();
  out.key("u").unsignedInteger(UINT64_MAX);
  out.endObject();
  EXPECT_EQ(out.text(), R"({"z":-1,"a":[true,null,{},[]],"u":18446744073709551615})");
}

TEST(JsonWriterTest, EscapesStringsAndRepairsInvalidUtf8) {
  struct Case {
    std::string value;
    std::string written;
  };
  // Slashes stay unescaped, and control characters without a short escape are written as four hex
  // digits. The string with an embedded zero needs its explicit length of 5, or it would end after
  // `nul`. The literal with \xff is split because the following b would be read as another hex
  // digit.
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\s/", R"("q\"b\\s/")"},
      {"\n\t\r\b\f", R"("\n\t\r\b\f")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\u00e9\u2190\U0001F600", "\"\u00e9\u2190\U0001F600\""},
      {"a\xff"
       "b",
       "\"a\uFFFDb\""},
      {"\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\""},  // an encoded surrogate
      {"\xc3", "\"\uFFFD\""},                      // truncated sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    JsonWriter out;
    out.string(c.value);
    EXPECT_EQ(out.text(), c.written);
    // Whatever was written parses again.
    EXPECT_NO_THROW(JsonDocument::parse(out.text()));
  }
}

// Ill-formed UTF-8 gets one U+FFFD per maximal subpart: the longest start of a well-formed
// sequence, or else a single byte. The cases are the Unicode Standard's own examples.
TEST(JsonWriterTest, RepairsEachMaximalSubpartOfInvalidUtf8WithOneReplacement) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* repaired;
  };
  // In the first case F1 80 80, E1 80 and C2 each start a sequence that breaks off, so six bytes
  // become three replacements before the b. In the second, none of the eight bytes before the A
  // begins a valid sequence that goes on, so each gets its own.
  const Case cases[] = {
      {"truncated sequences and stray continuation bytes",
       {0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64},
       "a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
      {"non-shortest forms",
       {0xC0, 0xAF, 0xE0, 0x80, 0xBF, 0xF0, 0x81, 0x82, 0x41},
       "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDA"},
      {"surrogates",
       {0xED, 0xA0, 0x80, 0xED, 0xBF, 0xBF, 0xED, 0xAF, 0x41},
       "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDA"},
      {"beyond U+10FFFF and never-valid bytes",
       {0xF4, 0x91, 0x92, 0x93, 0xFF, 0x41, 0x80, 0xBF, 0x42},
       "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDA\uFFFD\uFFFDB"},
      {"truncated sequences in a row",
       {0xE1, 0x80, 0xE2, 0xF0, 0x91, 0x92, 0xF1, 0xBF, 0x41},
       "\uFFFD\uFFFD\uFFFD\uFFFDA"},
      {"truncated at the end", {0x6F, 0x6B, 0xF0, 0x9F, 0x98}, "ok\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JsonWriter out;
    out.string(std::string(c.bytes.begin(), c.bytes.end()));
    EXPECT_EQ(out.text(), "\"" + std::string(c.repaired) + "\"");
  }
}

TEST(JsonWriterTest, NumbersReadBackExactly) {
  // Whole numbers just beyond 64 bits, whose shortest text would be an integer the reader
  // refuses, among them.
  for (double value : {0.0, 1.0, -2.5, 0.1, 1e-300, 1.7976931348623157e308, 3.14159,
                       18446744073709551616.0, 123456789012345683968.0, -9223372036854777856.0,
                       -9223372036854775808.0, 12345678901234567168.0, -0.0}) {
    JsonWriter out;
    out.number(value);
    const double read = readText(out.text(), readDouble);
    // Compared exactly, not within a tolerance: the written text must carry enough digits to
    // restore the same double.
    EXPECT_EQ(read, value) << out.text();
    // EXPECT_EQ takes -0 for +0; the sign must survive as well.
    EXPECT_EQ(std::signbit(read), std::signbit(value)) << out.text();
  }
  JsonWriter out;
  // JSON has no notation for NaN or infinity, so both are written as null and do not come back as
  // numbers.
  out.beginArray().number(std::nan("")).number(INFINITY).endArray();
  EXPECT_EQ(out.text(), "[null,null]");
}

}  // namespace
}  // namespace tarnwick
