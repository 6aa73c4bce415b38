/*
 * Covers the settings file at two levels. SettingsFile splits INI text into lines, answers lookups
 * by key and writes changes back without disturbing other lines. storedText() and
 * valueFromStoredText() translate between typed values and the text after the equals sign. Damage
 * is reported through whole() rather than by failing the parse, so readable keys stay available,
 * while a value text that does not fit its kind yields no value.
 */
#include "platform/SettingsFile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/SettingsValues.h"

namespace tarnwick {
namespace {

constexpr const char* kConfig = "Tarnwick.configuration.v1";

// Damage a person or a crash could leave in the file: each line that cannot be accounted for
// makes the file not whole, and the keys of lines that were read still read.
TEST(SettingsFileTest, ALineThatCannotBeAccountedForMakesTheFileNotWhole) {
  struct Case {
    const char* name;
    std::string text;
    bool configRead;  // whether the configuration's line is still read
  };
  const std::string config = "Tarnwick.configuration.v1=data, \"e30=\"\n";
  // The configuration is lost when its own line is damaged, when the header above it is broken, or
  // when it appears twice. Damage confined to another line leaves it readable. The junk entry
  // gives its length of 10 because the text starts with a NUL byte.
  const Case cases[] = {
      {"a quote left open on a line before", "[General]\nA=string, \"open\n" + config, true},
      {"the configuration's closing quote missing",
       "[General]\nTarnwick.configuration.v1=data, \"e30=\n", false},
      {"a colon for the equals sign", "[General]\nTarnwick.configuration.v1:data, \"e30=\"\n",
       false},
      {"a section header without its bracket", "[General\n" + config, false},
      {"a section header with text after it", "[General] x\n" + config, false},
      {"binary junk", std::string("\x00\x01\xff\xfe junk\n", 10) + config, true},
      {"bytes that are not UTF-8", "[General]\nA=string, caf\xe9\n" + config, true},
      {"a control character",
       "[General]\nA=string, a\x01"
       "b\n" +
           config,
       true},
      {"an escape that is not known", "[General]\nA=string, \\q\n" + config, true},
      {"a character code that is not Unicode", "[General]\nA=string, \\x110000\n" + config, true},
      {"text after a closing quote", "[General]\nA=string, \"a\"b\n" + config, true},
      {"a line of text only", "[General]\njust words\n" + config, true},
      {"a key with no name", "[General]\n=string, a\n" + config, true},
      {"the configuration given twice", "[General]\n" + config + config, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SettingsFile file = SettingsFile::parse(c.text);
    EXPECT_FALSE(file.whole());
    EXPECT_EQ(file.find(kConfig).has_value(), c.configRead);
  }
}

TEST(SettingsFileTest, WhatQtAndPeopleWriteIsWhole) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Being whole does not require values the program can use: "@Invalid()" and a bare 3 are
  // accepted here as lines. The same key in two sections is no duplicate, since keys count per
  // section.
  const Case cases[] = {
      {"empty", ""},
      {"as Qt writes it",
       "[General]\nTarnwick.configuration.v1=data, \"e30=\"\n"
       "Tarnwick.didImportPrelaunchDefaults=bool, 1\n\n[Other]\nkey=string, x\n"},
      {"comments and blank lines", "; written by hand\n# also a comment\n\n[General]\nA=bool, 0\n"},
      {"Windows line ends", "[General]\r\nA=bool, 0\r\n"},
      {"keys before any header", "A=bool, 0\n[Other]\nA=bool, 1\n"},
      {"spaces around", "  [General]  \n  A  =  string ,  a  \n"},
      {"no newline at the end", "[General]\nA=bool, 0"},
      {"Qt's own forms for values", "[General]\nA=@ByteArray(\\0\\x1)\nB=@Invalid()\nC=3\n"},
      {"escapes Qt writes", "[General]\nA=string, \"a\\\\b \\\"c\\\" \\0\\x31\\n\\t\\x1 \"\n"},
      {"non-ASCII text", "[General]\nA=string, Zoë 🙂\n"},
      {"a DEL as Qt wrote it", "[General]\nA=string, a\x7f" "b\n"},
      {"the same key in two sections", "[General]\nA=bool, 0\n[Other]\nA=bool, 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(SettingsFile::parse(c.text).whole());
  }
}

TEST(SettingsFileTest, KeysUnderABrokenHeaderBelongToNoSectionThatCanBeRead) {
  // A follows the broken header and is not found; the intact header after it starts a readable
  // section again, so B is.
  const SettingsFile file = SettingsFile::parse("[General\nA=bool, 1\n[General]\nB=bool, 1\n");
  EXPECT_FALSE(file.find("A"));
  EXPECT_TRUE(file.find("B"));
}

// The file cannot say which line was meant, so find() gives nothing, even though the first and
// last lines for A agree.
TEST(SettingsFileTest, AKeyGivenTwiceIsAmbiguousUntilSet) {
  SettingsFile file = SettingsFile::parse(
      "[General]\nA=bool, 1\nB=bool, 1\nA=bool, 0\nA=bool, 1\n");
  EXPECT_TRUE(file.ambiguous("A"));
  EXPECT_FALSE(file.find("A"));
  EXPECT_EQ(file.text(), "[General]\nB=bool, 1\n") << "none of its lines is written back";
  // Setting the key settles the question: the new value replaces the doubtful lines and the key
  // can be found again.
  file.set("A", "bool, 0");
  EXPECT_FALSE(file.ambiguous("A"));
  EXPECT_EQ(file.find("A"), "bool, 0");
}

TEST(SettingsFileTest, AFileTooLargeForSettingsIsNotRead) {
  // Blank lines alone are valid, so it is the one byte over the limit that gets this text refused.
  // Nothing of it is kept.
  const std::string huge(SettingsFile::kMaxSize + 1, '\n');
  const SettingsFile file = SettingsFile::parse(huge);
  EXPECT_FALSE(file.whole());
  EXPECT_EQ(file.text(), "");
}

// Comments, other sections and keys the program does not know are a person's: a write keeps them
// where they were, changes only its own lines, and adds new keys to the end of its section.
TEST(SettingsFileTest, ChangesKeepEveryOtherLineInPlace) {
  SettingsFile file = SettingsFile::parse(
      "; my settings\n[General]\nMine.note=string, keep me\nA=bool, 0\n\n[Other]\nx=string, y\n");
  // A is rewritten where it stands, while B is new and goes after the section's last key, ahead of
  // the blank line that separates [Other].
  file.set("A", "bool, 1");
  file.set("B", "int, 2");
  EXPECT_EQ(file.text(),
            "; my settings\n[General]\nMine.note=string, keep me\nA=bool, 1\nB=int, 2\n\n"
            "[Other]\nx=string, y\n");
  file.remove("A");
  EXPECT_EQ(
      file.text(),
      "; my settings\n[General]\nMine.note=string, keep me\nB=int, 2\n\n[Other]\nx=string, y\n");
  EXPECT_EQ(SettingsFile::parse(file.text()).find("B"), "int, 2");
}

TEST(SettingsFileTest, ANewKeyGoesIntoTheGeneralSectionWhereverItIs) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
  };
  // Keys above any header count as General, so no header is added for them. If there is neither
  // such a key nor a [General] header, a new section is put at the top, with a blank line before
  // whatever follows.
  const Case cases[] = {
      {"empty file", "", "[General]\nA=bool, 1\n"},
      {"only another section", "[Other]\nx=bool, 0\n",
       "[General]\nA=bool, 1\n\n[Other]\nx=bool, 0\n"},
      {"keys on top", "B=bool, 0\n[Other]\nx=bool, 0\n",
       "B=bool, 0\nA=bool, 1\n[Other]\nx=bool, 0\n"},
      {"General after another", "[Other]\nx=bool, 0\n[General]\nB=bool, 0\n",
       "[Other]\nx=bool, 0\n[General]\nB=bool, 0\nA=bool, 1\n"},
      {"empty General", "[General]\n\n[Other]\nx=bool, 0\n",
       "[General]\nA=bool, 1\n\n[Other]\nx=bool, 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFile file = SettingsFile::parse(c.before);
    file.set("A", "bool, 1");
    EXPECT_EQ(file.text(), c.after);
    EXPECT_EQ(SettingsFile::parse(file.text()).find("A"), "bool, 1");
  }
}

TEST(SettingsValuesTest, EveryKindOfValueReadsBackAsWritten) {
  // Chosen for what could get lost on the way: -9007199254740993 is one step beyond what a double
  // holds exactly, so it must not pass through one. The strings hold separators, escapes, outer
  // spaces and leading @ signs, and one has a NUL followed by "1a", where the digits could be
  // taken for part of the character code.
  const DefaultsValue values[] = {
      true,
      false,
      std::int64_t{-9007199254740993},
      0.1,
      -0.0,
      1e300,
      std::string(),
      std::string(" leading and trailing "),
      std::string("Zoë, \"quoted\" = ;\\ \n\t\x01"
                  "a end"),
      std::string("@at the start"),
      std::string("@@twice"),
      std::string("@ quoted, at the start"),
      std::string("\0"
                  "1a",
                  3),
      std::string("🙂"),
      std::string("a\x7f" "b"),
      Data{},
      Data{0},
      Data{0, 1, 0xFF, '{', '"'},
      Data{'a', 'b', 'c', 'd'},
  };
  for (const DefaultsValue& value : values) {
    const std::string text = storedText(value);
    SCOPED_TRACE(text);
    // The text goes through the file parser too, so the escaping has to satisfy both the line
    // reader and the value reader.
    const SettingsFile file = SettingsFile::parse("[General]\nK=" + text + "\n");
    // Stops here on failure, because value() below would throw if the key had not been read.
    ASSERT_TRUE(file.whole());
    EXPECT_EQ(valueFromStoredText(file.find("K").value()), value);
  }
}

// The forms Qt's settings class wrote for the same values, so files of earlier versions read.
TEST(SettingsValuesTest, TextsAreWrittenAsQtWritesThem) {
  EXPECT_EQ(storedText(true), "bool, 1");
  EXPECT_EQ(storedText(std::int64_t{-3}), "int, -3");
  EXPECT_EQ(storedText(Data{'{', '"', 'a', '"', ':', '1', '}'}), "data, \"eyJhIjoxfQ==\"");
  EXPECT_EQ(storedText(std::string("Zoë, \"quoted\" = ;\\ \n\t\x01 end ")),
            "string, \"Zoë, \\\"quoted\\\" = ;\\\\ \\n\\t\\x1 end \"");
  // A leading @ is doubled so that the text cannot be mistaken for one of Qt's own forms, such as
  // @Invalid().
  EXPECT_EQ(storedText(std::string("@at")), "string, @@at");
  // The comma is what calls for quotes here; unquoted, it would split the text into a list. The @
  // is doubled inside the quotes as well.
  EXPECT_EQ(storedText(std::string("@a, b")), "string, \"@@a, b\"");
  EXPECT_EQ(storedText(std::string(" x")), "string, \" x\"");
  // The separator and its trailing space are written even for an empty string.
  EXPECT_EQ(storedText(std::string()), "string, ");
  // A reader takes as many hex digits as follow \\x, so a plain "a" after \\x1 would be read as
  // part of the code. The space ends the run, and z is written as it is.
  EXPECT_EQ(storedText(std::string("\x01" "ab z")), "string, \\x1\\x61\\x62 z")
      << "hex digits after a character code are codes too";
  EXPECT_EQ(storedText(std::string(R"({"a":"b,c","d":1})")),
            R"(string, "{\"a\":\"b,c\",\"d\":1}")") << "a configuration's JSON";
  // Seventeen significant digits are enough to give back the same double.
  EXPECT_EQ(valueFromStoredText("double, 0.10000000000000001"), DefaultsValue(0.1));
}

TEST(SettingsValuesTest, OnlyAKindAndATextOfThatKindIsAValue) {
  // Among the less obvious ones: the long integer does not fit in 64 bits, "e30" lacks its
  // padding, "e3=0" has padding in the middle, and "e31=" leaves unused bits set in its last
  // digit. The unquoted comma in "string, a, b" makes a list, not a string.
  const char* texts[] = {
      "bool, 2",
      "bool, true",
      "int, 1.5",
      "int, 99999999999999999999",
      "int, ",
      "double, x",
      "data, e30",
      "data, e3=0",
      "data, !!!!",
      "data, e31=",
      "string",
      "string, a, b",
      "float, 1",
      "@Invalid()",
      "string, @Variant(x)",
      "",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(valueFromStoredText(text));
  }
}

// The store writes a NaN it is given, and reads it back as one.
TEST(SettingsValuesTest, NotANumberReadsBackAsNotANumber) {
  const auto value = valueFromStoredText(storedText(std::nan("")));
  ASSERT_TRUE(value);
  // NaN compares unequal even to itself, so the round trip has to be checked with isnan() instead
  // of ==.
  EXPECT_TRUE(std::isnan(std::get<double>(*value)));
}

TEST(SettingsValuesTest, AStringThatIsNotUtf8IsKeptReadable) {
  // The stray byte is replaced by U+FFFD on writing, EF BF BD in UTF-8. Written raw, it would make
  // the file not whole. The original byte is lost, but the rest of the string survives.
  const std::string text = storedText(std::string("caf\xe9"));
  EXPECT_TRUE(SettingsFile::parse("K=" + text).whole());
  EXPECT_EQ(valueFromStoredText(text), DefaultsValue(std::string("caf\xEF\xBF\xBD")));
}

}  // namespace
}  // namespace tarnwick
