/*
 * Checks the keyboard picture in two stages: DiagramKey supplies rows of keys with codes, legends
 * and widths in units, and layoutDiagram turns them into placed caps, lit or unlit for a chord.
 * The keycaps setting changes the legends and, for a PC keyboard, the order of the bottom row.
 * Small helpers reduce rows and caps to lists of strings or numbers, so one comparison covers
 * content, order and count together.
 */
#include "views/pages/KeyboardDiagramModel.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tarnwick {
namespace {

using Rows = std::vector<std::vector<DiagramKey>>;

std::vector<std::string> legends(const std::vector<DiagramKey>& row, KeyboardKeycaps keycaps) {
  std::vector<std::string> result;
  for (const DiagramKey& key : row) result.push_back(key.legend(keycaps));
  return result;
}

// A key without a code becomes -1, because 0 is itself a code: it stands second in the fourth row
// of the Mac table.
std::vector<int> codes(const std::vector<DiagramKey>& row) {
  std::vector<int> result;
  for (const DiagramKey& key : row) result.push_back(key.code ? *key.code : -1);
  return result;
}

TEST(KeyboardDiagramModelTest, MacRowsHaveTheirKeysAndCodesAndFifteenUnitsEach) {
  const Rows& rows = DiagramKey::macRows();
  ASSERT_EQ(rows.size(), 6u);
  for (const std::vector<DiagramKey>& row : rows) {
    // The start value must be 0.0: accumulate sums in the type of its start value, so a plain 0
    // would cut fractional widths such as 1.25 down at each step.
    EXPECT_DOUBLE_EQ(std::accumulate(row.begin(), row.end(), 0.0,
                                     [](double sum, const DiagramKey& key) { return sum + key.width; }),
                     15.0);
  }
  // The -1 entries are caps that carry no key code, such as caps lock at the start of the fourth
  // row. The last row has nine keys, in the same order as the nine bottom legends checked in the
  // next test.
  const std::vector<int> expected[] = {
      {53, 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 115, 119},
      {50, 18, 19, 20, 21, 23, 22, 26, 28, 25, 29, 27, 24, 51},
      {48, 12, 13, 14, 15, 17, 16, 32, 34, 31, 35, 33, 30, 42},
      {-1, 0, 1, 2, 3, 5, 4, 38, 40, 37, 41, 39, 36},
      {-1, 6, 7, 8, 9, 11, 45, 46, 43, 47, 44, -1, 126},
      {-1, -1, -1, 49, -1, -1, 123, 125, 124},
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(codes(rows[r]), expected[r]);
  }
  EXPECT_EQ(legends(rows[0], KeyboardKeycaps::mac).front(), "esc");
  EXPECT_EQ(legends(rows[2], KeyboardKeycaps::mac).back(), "\\");
  EXPECT_EQ(rows[3].front().label, "caps");
  EXPECT_EQ(&DiagramKey::macRows(), &rows);  // built once
}

TEST(KeyboardDiagramModelTest, BottomRowAndLegendsPerKeycaps) {
  struct Case {
    KeyboardKeycaps keycaps;
    std::vector<std::string> bottom;
    const char* backspace;
    const char* enter;
  };
  // Shared keycaps keep the Mac order and only read alt for option. Windows keycaps also exchange
  // the two caps beside ctrl, and mirror that on the right of the space bar.
  const Case cases[] = {
      {KeyboardKeycaps::mac, {"ctrl", "option", "cmd", "space", "cmd", "option", "←", "↓", "→"},
       "delete", "return"},
      {KeyboardKeycaps::shared, {"ctrl", "alt", "cmd", "space", "cmd", "alt", "←", "↓", "→"},
       "delete", "return"},
      {KeyboardKeycaps::windows, {"ctrl", "win", "alt", "space", "alt", "win", "←", "↓", "→"},
       "backspace", "enter"},
  };
  for (const Case& c : cases) {
    const Rows rows = DiagramKey::rows(c.keycaps);
    EXPECT_EQ(legends(rows[5], c.keycaps), c.bottom);
    EXPECT_EQ(rows[1].back().legend(c.keycaps), c.backspace);
    EXPECT_EQ(rows[3].back().legend(c.keycaps), c.enter);
  }
  // The exchanged caps keep their widths: win 1.5 and alt 1.25 on the left of a PC keyboard.
  const Rows windows = DiagramKey::rows(KeyboardKeycaps::windows);
  EXPECT_DOUBLE_EQ(windows[5][1].width, 1.5);
  EXPECT_DOUBLE_EQ(windows[5][2].width, 1.25);
  // The win cap carries the command modifier, so the modifier follows the cap to its exchanged
  // place.
  EXPECT_EQ(windows[5][1].modifier, Modifiers::command);
}

TEST(KeyboardDiagramModelTest, LettersFindTheirCodesByLabel) {
  const std::vector<DiagramKey> caps = DiagramKey::letters("C;é");
  // The string holds three characters but four bytes in UTF-8, so splitting it by bytes would give
  // four caps.
  ASSERT_EQ(caps.size(), 3u);
  EXPECT_EQ(caps[0].code, 8);
  EXPECT_EQ(caps[1].code, 41);
  EXPECT_EQ(caps[2].label, "é");  // one cap per character, also beyond ASCII
  EXPECT_FALSE(caps[2].code);
  EXPECT_DOUBLE_EQ(caps[0].width, 1);
}

// Legends come out in the order layoutDiagram returns the caps, so the expected lists depend on
// that order as well as on which caps are lit.
std::vector<std::string> litLegends(KeyboardKeycaps keycaps, std::optional<Shortcut> chord) {
  std::vector<std::string> lit;
  for (const DiagramCap& cap : layoutDiagram(keycaps, chord, 600, 166)) {
    if (cap.lit) lit.push_back(cap.legend);
  }
  return lit;
}

TEST(KeyboardDiagramModelTest, LitCaps) {
  using S = std::vector<std::string>;
  struct Case {
    const char* name;
    KeyboardKeycaps keycaps;
    std::optional<Shortcut> chord;
    S lit;
  };
  // A modifier lights each cap that bears it: shift and cmd have two, ctrl just one. Codes 82, 105
  // and 116 appear in none of the rows listed above, so those chords light their modifiers at
  // most. C comes before ctrl because its row is higher up.
  const Case cases[] = {
      {"no chord", KeyboardKeycaps::mac, std::nullopt, {}},
      {"ctrl+C on a PC", KeyboardKeycaps::windows, Shortcut{8, Modifiers::control}, {"C", "ctrl"}},
      {"cmd+C: both cmd caps", KeyboardKeycaps::mac, Shortcut{8, Modifiers::command}, {"C", "cmd", "cmd"}},
      {"shift+option+←", KeyboardKeycaps::mac, Shortcut{123, Modifiers{Modifiers::option, Modifiers::shift}},
       {"shift", "shift", "option", "option", "←"}},
      {"keypad key: modifiers only", KeyboardKeycaps::mac, Shortcut{82, Modifiers::control}, {"ctrl"}},
      {"F13 has no cap", KeyboardKeycaps::shared, Shortcut{105, {}}, {}},
      {"page up has no cap", KeyboardKeycaps::shared, Shortcut{116, Modifiers::shift}, {"shift", "shift"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(litLegends(c.keycaps, c.chord), c.lit);
  }
}

TEST(KeyboardDiagramModelTest, RowsSpanTheAreaLessMarginsAtMost650AndAreCentred) {
  struct Case {
    double width;
    double rowWidth;
  };
  // The margins take 32 in all: 400 leaves 368 and 682 leaves exactly 650. At 900 the remaining
  // 868 is cut to 650, and centring then leaves 125 on each side.
  for (const Case& c : {Case{400, 368}, Case{682, 650}, Case{900, 650}}) {
    SCOPED_TRACE(c.width);
    const std::vector<DiagramCap> caps = layoutDiagram(KeyboardKeycaps::mac, std::nullopt, c.width, 166);
    // These two gather over all six rows, while left and right start afresh for each row. The huge
    // start values give way to the first cap measured.
    double top = 1e9;
    double bottom = -1e9;
    for (int row = 0; row < 6; ++row) {
      double left = 1e9;
      double right = -1e9;
      for (const DiagramCap& cap : caps) {
        if (cap.row != row) continue;
        left = std::min(left, cap.x);
        right = std::max(right, cap.x + cap.width);
        top = std::min(top, cap.y);
        bottom = std::max(bottom, cap.y + cap.height);
        EXPECT_DOUBLE_EQ(cap.height, row == 0 ? 15 : 22);
      }
      EXPECT_NEAR(right - left, c.rowWidth, 1e-9);
      EXPECT_NEAR(left, (c.width - c.rowWidth) / 2, 1e-9);
    }
    // One row of 15 and five of 22 make 125, and five gaps of 3.5 add 17.5, giving 142.5. In a
    // height of 166 that leaves 11.75 above and below.
    EXPECT_NEAR(bottom - top, 142.5, 1e-9);
    EXPECT_NEAR(top, (166 - 142.5) / 2, 1e-9);
  }
  // Caps of one row stand 3.5 points apart.
  const std::vector<DiagramCap> caps = layoutDiagram(KeyboardKeycaps::mac, std::nullopt, 600, 166);
  EXPECT_NEAR(caps[1].x - (caps[0].x + caps[0].width), 3.5, 1e-9);
}

}  // namespace
}  // namespace tarnwick
