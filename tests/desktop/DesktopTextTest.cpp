// Cutting the world's UTF-8 texts to a line before the desktop window converts or measures them.

#include "desktop/DesktopText.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// One text with the results of cutting it from either end. maxBytes limits the text kept, not the
// ellipsis added to it: "abcdef" at 3 gives "abc…". The name becomes part of the test's name, so
// it must be unique and free of spaces.
struct CutCase {
  const char* name;
  std::string text;
  std::size_t maxBytes;
  std::string head;
  std::string tail;
};

class Utf8CutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(Utf8CutTest, CutsAtACharacterBoundaryWithAnEllipsis) {
  const CutCase& cut = GetParam();
  // In "aéb" at 2 bytes, the limit falls inside the é from both ends, so the whole letter goes and
  // one byte remains, a or b.
  EXPECT_EQ(utf8Head(cut.text, cut.maxBytes), cut.head);
  EXPECT_EQ(utf8Tail(cut.text, cut.maxBytes), cut.tail);
}

// "é" is two bytes, "€" three, "😀" four.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8CutTest,
                         ::testing::Values(CutCase{"FitsWhole", "héllo", 6, "héllo", "héllo"},
                                           CutCase{"Ascii", "abcdef", 3, "abc…", "…def"},
                                           CutCase{"TwoByteSplit", "aéb", 2, "a…", "…b"},
                                           CutCase{"ThreeByteSplit", "€€", 4, "€…", "…€"},
                                           CutCase{"EmojiSplit", "😀😀", 5, "😀…", "…😀"},
                                           CutCase{"NothingFits", "😀", 3, "…", "…"}),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tarnwick
