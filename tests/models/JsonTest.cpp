/*
 * Pins down how strictly JSON is read and how it is written. Text goes through parseJson, then
 * through the scalar readers directly or by way of JsonObject, readArray and readStringMap, and a
 * mismatch at any of these steps is expected to surface as JsonError. The error tests also check
 * the path that nested readers build up, and the dump tests check member order and the handling of
 * bad UTF-8.
 */
#include "models/Json.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(JsonIntegerTest, AcceptsOnlyIntegersThatFitTheField) {
  struct Case {
    const char* text;
    bool fitsUInt16;
    bool fitsInt64;
  };
  // The rows sit on both sides of each limit: 65535 fits 16 bits and 65536 does not,
  // 9223372036854775807 fits 64 signed bits and one more does not. "3.0" is refused although its
  // value is whole, because it is written as a fraction.
  const Case cases[] = {
      {"0", true, true},
      {"65535", true, true},
      {"65536", false, true},
      {"-1", false, true},
      {"9223372036854775807", false, true},
      {"9223372036854775808", false, false},
      {"-9223372036854775808", false, true},
      {"3.7", false, false},
      {"3.0", false, false},
      {"true", false, false},
      {"\"8\"", false, false},
      {"null", false, false},
      {"[1]", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Json value = parseJson(c.text);
    if (c.fitsUInt16) {
      EXPECT_EQ(readInteger<std::uint16_t>(value), value.get<std::uint16_t>());
    } else {
      EXPECT_THROW(readInteger<std::uint16_t>(value), JsonError);
    }
    if (c.fitsInt64) {
      EXPECT_NO_THROW(readInteger<std::int64_t>(value));
    } else {
      EXPECT_THROW(readInteger<std::int64_t>(value), JsonError);
    }
  }
}

TEST(JsonScalarTest, TypesAreNeverConverted) {
  EXPECT_THROW(readBool(parseJson("1")), JsonError);
  EXPECT_THROW(readBool(parseJson("\"true\"")), JsonError);
  EXPECT_TRUE(readBool(parseJson("true")));
  EXPECT_THROW(readString(parseJson("5")), JsonError);
  EXPECT_EQ(readString(parseJson("\"a\"")), "a");
  EXPECT_THROW(readDouble(parseJson("false")), JsonError);
  EXPECT_THROW(readDouble(parseJson("\"1.5\"")), JsonError);
  // The one widening allowed here: a JSON integer is accepted where a double is wanted.
  EXPECT_DOUBLE_EQ(readDouble(parseJson("2")), 2.0);
  EXPECT_DOUBLE_EQ(readDouble(parseJson("-0.25")), -0.25);
}

TEST(JsonObjectTest, MissingAndNullMembersReadAsAbsent) {
  const Json document = parseJson(R"({"a": null, "b": true})");
  const JsonObject object(document);
  EXPECT_EQ(object.optional("a", readBool), std::nullopt);
  EXPECT_EQ(object.optional("c", readBool), std::nullopt);
  EXPECT_EQ(object.optional("b", readBool), true);
  // Null counts as absent, so a required member that is present but null fails just like a missing
  // one.
  EXPECT_THROW(object.required("a", readBool), JsonError);
  EXPECT_THROW(object.required("c", readBool), JsonError);
  // A present member of the wrong type is an error, also where the member is optional.
  EXPECT_THROW(object.optional("b", readString), JsonError);
}

TEST(JsonObjectTest, RejectsNonObjects) {
  for (const char* text : {"[]", "null", "1", "\"x\""}) {
    SCOPED_TRACE(text);
    const Json document = parseJson(text);
    // The braces are needed: as a statement, JsonObject(document) would declare a new variable
    // called document instead of constructing from this one.
    EXPECT_THROW(JsonObject{document}, JsonError);
  }
}

TEST(JsonErrorTest, PathLocatesTheValueThroughObjectsAndArrays) {
  // Only the second rule has a string key, so the index in the path must be 1, counted from zero.
  const Json document = parseJson(R"({"rules": [{"key": 1}, {"key": "x"}]})");
  try {
    JsonObject(document).required("rules", [](const Json& rules) {
      return readArray(rules, [](const Json& rule) {
        return JsonObject(rule).required("key", readInteger<int>);
      });
    });
    // Reached only when nothing was thrown; without it the test would pass without checking the
    // path.
    FAIL() << "expected a JsonError";
  } catch (const JsonError& error) {
    EXPECT_EQ(error.path(), "rules[1].key");
    EXPECT_EQ(std::string(error.what()), "rules[1].key: expected an integer, found a string");
  }
}

TEST(JsonErrorTest, MissingMemberIsNamed) {
  const Json document = parseJson(R"({"outer": {}})");
  try {
    JsonObject(document).required("outer", [](const Json& v) {
      return JsonObject(v).required("inner", readBool);
    });
    FAIL() << "expected a JsonError";
  } catch (const JsonError& error) {
    // The path ends with the member that was looked for, although no such value exists in the
    // document.
    EXPECT_EQ(error.path(), "outer.inner");
  }
}

TEST(JsonStringMapTest, ReadsEveryMemberAndWritesInKeyOrder) {
  // The input has b before a, so the dump below shows that the map's key order decides the output,
  // not the order in the document.
  const auto map = readStringMap(parseJson(R"({"b": 2, "a": 1})"), readInteger<int>);
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("a"), 1);
  EXPECT_EQ(dumpJson(writeStringMap(map, [](int v) { return Json(v); })), R"({"a":1,"b":2})");
  EXPECT_THROW(readStringMap(parseJson(R"({"a": true})"), readInteger<int>), JsonError);
  EXPECT_THROW(readStringMap(parseJson("[]"), readInteger<int>), JsonError);
}

TEST(JsonParseTest, RejectsWhatIsNotOneValidDocument) {
  // 1e400 is valid JSON grammar but beyond the range of a double, and the last text holds a byte
  // that is not valid UTF-8. Comments and trailing commas are refused too.
  for (const char* text : {"", "{", "{} x", "[1,]", "{'a':1}", "// c\n{}", "1e400", "\"\xff\""}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseJson(text), JsonError);
  }
}

TEST(JsonParseTest, DuplicateMembersKeepTheLastValue) {
  const Json value = parseJson(R"({"a": 1, "a": 2})");
  EXPECT_EQ(value.size(), 1u);
  EXPECT_EQ(JsonObject(value).required("a", readInteger<int>), 2);
}

TEST(JsonDumpTest, KeepsInsertionOrder) {
  Json object = Json::object();
  // Inserted out of alphabetical order, so a sorting container behind Json would fail here.
  object["z"] = 1;
  object["a"] = true;
  EXPECT_EQ(dumpJson(object), R"({"z":1,"a":true})");
}

TEST(JsonDumpTest, InvalidUtf8IsReplacedNotThrown) {
  // The parser refuses this byte, but a string built in code can still hold it, and dumping must
  // cope.
  const Json value = std::string("a\xff");
  EXPECT_NO_THROW(dumpJson(value));
}

}  // namespace
}  // namespace tarnwick
