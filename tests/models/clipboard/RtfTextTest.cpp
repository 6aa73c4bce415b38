/*
 * Feeds small RTF documents to RtfText::plainText and compares the extracted UTF-8 text, or
 * nullopt where the input must be refused. One table covers documents that can be read, the other
 * covers broken or oversized ones, and both share the same case type. The depth and size limits
 * are tested on both sides of the boundary, using the constants RtfText exposes.
 */
#include "models/clipboard/RtfText.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

// The name is printed when a case fails. A text of nullopt means that the document is refused,
// which differs from a document whose text is empty.
struct RtfCase {
  const char* name;
  std::string rtf;
  std::optional<std::string> text;
};

// The opening "{\rtf1 " already counts as one level, so the first loop starts at 1 while the
// closing loop starts at 0. A depth of 3 gives "{\rtf1 {{x}}}".
std::string nested(std::size_t depth) {
  std::string rtf = "{\\rtf1 ";
  for (std::size_t i = 1; i < depth; ++i) rtf += "{";
  rtf += "x";
  for (std::size_t i = 0; i < depth; ++i) rtf += "}";
  return rtf;
}

TEST(RtfTextTest, ReadsTheCharactersOfADocument) {
  using namespace std::string_literals;
  // The s suffix on the case with trailing data is needed because a plain literal would end at its
  // NUL. In the surrogate case, adding 65536 to -10179 and -8704 gives 0xD83D and 0xDE00, which
  // join into U+1F600. In the binary case the four bytes after "\bin4 " are "}{\}", so only the
  // brace after them closes the picture group.
  const RtfCase cases[] = {
      {"paragraphs", R"({\rtf1\ansi Hello\par World})", "Hello\nWorld"},
      {"text editor's own document",
       "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2761\n\\cocoatextscaling0\\cocoaplatform0"
       "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n{\\colortbl;\\red255\\green255\\blue255;}\n"
       "{\\*\\expandedcolortbl;;}\n\\pard\\tx566\\pardirnatural\\partightenfactor0\n\n"
       "\\f0\\fs24 \\cf0 Caf\\'e9 costs 3\\uc0\\u8364  \\'97 done}",
       "Café costs 3€ — done"},
      {"breaks and symbols",
       R"({\rtf1 a\line b\tab c\~d\_e\-f\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\{\}\\})",
       "a\nb\tc\u00A0d\u2011ef\u2014\u2013\u2022\u2018\u2019\u201C\u201D{}\\"},
      {"escaped line end is a paragraph", "{\\rtf1 a\\\nb}", "a\nb"},
      {"raw line ends are not text", "{\\rtf1 a\r\nb\n}", "ab"},
      {"table cells and rows", R"({\rtf1 a\cell b\cell\row c})", "a\tb\t\nc"},
      {"unicode with one fallback", R"({\rtf1 a\u233?b})", "aéb"},
      {"unicode with two hex fallbacks", R"({\rtf1\uc2 \u8364\'80\'80x})", "€x"},
      {"fallback count belongs to its group", R"({\rtf1 {\uc2 \u8364 ab}\u8364 ab})", "€€b"},
      {"a group ends the fallback", R"({\rtf1\uc3 \u8364{}ab})", "€ab"},
      {"negative values and surrogate pairs", R"({\rtf1\uc0 \u-10179\u-8704 !})", "\U0001F600!"},
      {"lone surrogates", R"({\rtf1\uc0 \u55357 a\u56832 b})", "\uFFFDa\uFFFDb"},
      {"windows-1252 bytes", R"({\rtf1\ansi \'93quoted\'94 \'80})", "\u201Cquoted\u201D €"},
      {"raw bytes of the code page", "{\\rtf1\\ansi caf\xe9}", "café"},
      {"document code page", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", "При"},
      {"a number that names no code page but a compression scheme",
       R"({\rtf1\ansicpg1215 \'fc\'c7})", "\uFFFD\uFFFD"},
      {"mac character set", R"({\rtf1\mac \'8e})", "é"},
      {"font character sets",
       R"({\rtf1\ansi{\fonttbl{\f0 Times;}{\f1\fcharset204 Arial Cyr;}{\f2\fcharset128 MS Gothic;}})"
       R"(\f1 \'cf\'f0\'e8{\f2 \'82\'a0}\'e8\f0 \'e9})",
       "Приあиé"},
      {"default font's character set", R"({\rtf1\deff1{\fonttbl{\f1\fcharset204 Cyr;}}\'cf})", "П"},
      {"skipped destinations",
       R"({\rtf1{\info{\title T}{\author A}}{\stylesheet{\s0 Normal;}}{\*\generator G;})"
       R"({\header H}{\footnote F}{\*\unknown{\nested U}}a{\pict\picw1 0123abcd}b})",
       "ab"},
      {"binary data is skipped whole", "{\\rtf1 a{\\pict\\bin4 }{\\}}b}", "ab"},
      {"fields show their result",
       R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}} end})", "link end"},
      {"unknown words are formatting", R"({\rtf1\b bold\b0\i\ulnone  x})", "bold x"},
      {"whatever follows the document", "{\\rtf1 a}\0trailing"s, "a"},
      {"deepest nesting allowed", nested(RtfText::maxDepth), "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(RtfText::plainText(c.rtf), c.text) << c.name;
}

TEST(RtfTextTest, RefusesWhatIsNotACompleteDocument) {
  const RtfCase cases[] = {
      {"empty", "", std::nullopt},
      {"plain text", "Hello", std::nullopt},
      {"other opening", R"({\pict1 x})", std::nullopt},
      {"never closed", R"({\rtf1 Hello)", std::nullopt},
      {"bad hex byte", R"({\rtf1 \'zz})", std::nullopt},
      {"cut hex byte", "{\\rtf1 \\'4", std::nullopt},
      {"binary beyond the end", R"({\rtf1 \bin99 x})", std::nullopt},
      {"negative binary length", R"({\rtf1 \bin-1 x})", std::nullopt},
      {"backslash at the end", "{\\rtf1 \\", std::nullopt},
      {"control word too long", "{\\rtf1 \\" + std::string(33, 'a') + "}", std::nullopt},
      {"parameter too long", R"({\rtf1 \fs12345678901 x})", std::nullopt},
      {"nested too deep", nested(RtfText::maxDepth + 1), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(RtfText::plainText(c.rtf), c.text) << c.name;

  // The header takes 7 bytes and the closing brace 1, which leaves maxSize - 8 letters of text in
  // a document of exactly the allowed size.
  std::string large = "{\\rtf1 ";
  large.resize(RtfText::maxSize, 'a');
  large.back() = '}';
  EXPECT_EQ(RtfText::plainText(large).value_or("").size(), RtfText::maxSize - 8);
  // Inserting just behind the 7-byte header keeps the document well formed with its brace last, so
  // its size is the only reason left to refuse it.
  large.insert(large.begin() + 7, 'a');
  EXPECT_EQ(RtfText::plainText(large), std::nullopt) << "one byte beyond the limit";
}

}  // namespace
}  // namespace tarnwick
