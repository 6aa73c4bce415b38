/*
 * Turns a Qt key into a Mac virtual key code by lookup in two constant tables, with no state kept
 * between calls. A right-hand modifier recognised by its native scan code is answered first, then
 * the keypad table is tried if the event has the keypad flag, and the main table comes last. The
 * order matters because the same Qt key can have different codes: Qt::Key_1 is 83 on the keypad
 * and 18 on the number row. A key found nowhere gives an empty optional.
 */
#include "desktop/QtKeyTranslation.h"

#include <array>
#include <utility>

namespace tarnwick {

namespace {

namespace mac {
// These are the codes the tables use for left-hand modifiers; Caps Lock has just this one.
constexpr std::uint16_t kCommand = 55, kShift = 56, kCapsLock = 57, kOption = 58, kControl = 59;
constexpr std::uint16_t kRightCommand = 54, kRightShift = 60, kRightOption = 61, kRightControl = 62;
}  // namespace mac

// X11 key codes (evdev + 8) of the right-hand modifiers.
constexpr std::uint32_t kX11RightShift = 62, kX11RightControl = 105, kX11RightAlt = 108,
                        kX11RightSuper = 134;

using KeyPair = std::pair<int, std::uint16_t>;

// Keys by what they type, unshifted and shifted, and the keys that type nothing.
constexpr std::array kMainKeys = std::to_array<KeyPair>({
    {Qt::Key_A, 0},
    {Qt::Key_S, 1},
    {Qt::Key_D, 2},
    {Qt::Key_F, 3},
    {Qt::Key_H, 4},
    {Qt::Key_G, 5},
    {Qt::Key_Z, 6},
    {Qt::Key_X, 7},
    {Qt::Key_C, 8},
    {Qt::Key_V, 9},
    {Qt::Key_B, 11},
    {Qt::Key_Q, 12},
    {Qt::Key_W, 13},
    {Qt::Key_E, 14},
    {Qt::Key_R, 15},
    {Qt::Key_Y, 16},
    {Qt::Key_T, 17},
    {Qt::Key_O, 31},
    {Qt::Key_U, 32},
    {Qt::Key_I, 34},
    {Qt::Key_P, 35},
    {Qt::Key_L, 37},
    {Qt::Key_J, 38},
    {Qt::Key_K, 40},
    {Qt::Key_N, 45},
    {Qt::Key_M, 46},
    // The number row, and what it types with Shift.
    {Qt::Key_1, 18},
    {Qt::Key_Exclam, 18},
    {Qt::Key_2, 19},
    {Qt::Key_At, 19},
    {Qt::Key_3, 20},
    {Qt::Key_NumberSign, 20},
    {Qt::Key_4, 21},
    {Qt::Key_Dollar, 21},
    {Qt::Key_5, 23},
    {Qt::Key_Percent, 23},
    {Qt::Key_6, 22},
    {Qt::Key_AsciiCircum, 22},
    {Qt::Key_7, 26},
    {Qt::Key_Ampersand, 26},
    {Qt::Key_8, 28},
    {Qt::Key_Asterisk, 28},
    {Qt::Key_9, 25},
    {Qt::Key_ParenLeft, 25},
    {Qt::Key_0, 29},
    {Qt::Key_ParenRight, 29},
    {Qt::Key_Minus, 27},
    {Qt::Key_Underscore, 27},
    {Qt::Key_Equal, 24},
    {Qt::Key_Plus, 24},
    // Punctuation.
    {Qt::Key_BracketLeft, 33},
    {Qt::Key_BraceLeft, 33},
    {Qt::Key_BracketRight, 30},
    {Qt::Key_BraceRight, 30},
    {Qt::Key_Backslash, 42},
    {Qt::Key_Bar, 42},
    {Qt::Key_Semicolon, 41},
    {Qt::Key_Colon, 41},
    {Qt::Key_Apostrophe, 39},
    {Qt::Key_QuoteDbl, 39},
    {Qt::Key_Comma, 43},
    {Qt::Key_Less, 43},
    {Qt::Key_Period, 47},
    {Qt::Key_Greater, 47},
    {Qt::Key_Slash, 44},
    {Qt::Key_Question, 44},
    {Qt::Key_QuoteLeft, 50},
    {Qt::Key_AsciiTilde, 50},
    {Qt::Key_Space, 49},
    // Keys that type nothing, or a control character.
    {Qt::Key_Return, 36},
    {Qt::Key_Tab, 48},
    {Qt::Key_Backtab, 48},
    {Qt::Key_Backspace, 51},
    {Qt::Key_Escape, 53},
    {Qt::Key_Delete, 117},
    {Qt::Key_Insert, 114},
    {Qt::Key_Help, 114},
    {Qt::Key_Home, 115},
    {Qt::Key_End, 119},
    {Qt::Key_PageUp, 116},
    {Qt::Key_PageDown, 121},
    {Qt::Key_Left, 123},
    {Qt::Key_Right, 124},
    {Qt::Key_Down, 125},
    {Qt::Key_Up, 126},
    {Qt::Key_Enter, 76},
    {Qt::Key_Menu, 110},
    {Qt::Key_Print, 105},
    {Qt::Key_ScrollLock, 107},
    {Qt::Key_Pause, 113},
    {Qt::Key_NumLock, 71},
    {Qt::Key_Clear, 71},
    {Qt::Key_VolumeUp, 72},
    {Qt::Key_VolumeDown, 73},
    {Qt::Key_VolumeMute, 74},
    // Function keys.
    {Qt::Key_F1, 122},
    {Qt::Key_F2, 120},
    {Qt::Key_F3, 99},
    {Qt::Key_F4, 118},
    {Qt::Key_F5, 96},
    {Qt::Key_F6, 97},
    {Qt::Key_F7, 98},
    {Qt::Key_F8, 100},
    {Qt::Key_F9, 101},
    {Qt::Key_F10, 109},
    {Qt::Key_F11, 103},
    {Qt::Key_F12, 111},
    {Qt::Key_F13, 105},
    {Qt::Key_F14, 107},
    {Qt::Key_F15, 113},
    {Qt::Key_F16, 106},
    {Qt::Key_F17, 64},
    {Qt::Key_F18, 79},
    {Qt::Key_F19, 80},
    {Qt::Key_F20, 90},
    // Modifiers: their left-hand keys (the right-hand ones are told apart below).
    {Qt::Key_Shift, mac::kShift},
    {Qt::Key_Control, mac::kControl},
    {Qt::Key_Alt, mac::kOption},
    {Qt::Key_AltGr, mac::kRightOption},
    {Qt::Key_Meta, mac::kCommand},
    {Qt::Key_Super_L, mac::kCommand},
    {Qt::Key_Super_R, mac::kRightCommand},
    {Qt::Key_CapsLock, mac::kCapsLock},
});

// The keypad's keys, when Qt flags the event as coming from it.
constexpr std::array kKeypadKeys = std::to_array<KeyPair>({
    {Qt::Key_0, 82},
    {Qt::Key_1, 83},
    {Qt::Key_2, 84},
    {Qt::Key_3, 85},
    {Qt::Key_4, 86},
    {Qt::Key_5, 87},
    {Qt::Key_6, 88},
    {Qt::Key_7, 89},
    {Qt::Key_8, 91},
    {Qt::Key_9, 92},
    {Qt::Key_Period, 65},
    {Qt::Key_Asterisk, 67},
    {Qt::Key_Plus, 69},
    {Qt::Key_Slash, 75},
    {Qt::Key_Minus, 78},
    {Qt::Key_Equal, 81},
    {Qt::Key_Enter, 76},
    {Qt::Key_Comma, 65},
    // With Num Lock off the keypad's digits arrive as the navigation keys they double as; a Mac
    // keypad has no such mode, so they stay digits.
    {Qt::Key_Insert, 82},
    {Qt::Key_End, 83},
    {Qt::Key_Down, 84},
    {Qt::Key_PageDown, 85},
    {Qt::Key_Left, 86},
    {Qt::Key_Clear, 87},
    {Qt::Key_Right, 88},
    {Qt::Key_Home, 89},
    {Qt::Key_Up, 91},
    {Qt::Key_PageUp, 92},
    {Qt::Key_Delete, 65},
});

// Scans from the front and returns the first match, so if a Qt key were listed twice the later row
// would have no effect. Several Qt keys may share one code, as Qt::Key_1 and Qt::Key_Exclam share
// 18; a key pressed with Shift and released without it therefore still yields the same code both
// times.
template <std::size_t N>
std::optional<std::uint16_t> find(const std::array<KeyPair, N>& table, int qtKey) {
  for (const auto& [key, code] : table) {
    if (key == qtKey) return code;
  }
  return std::nullopt;
}

}  // namespace

// Callers must test whether the result has a value, not whether the code is nonzero: Qt::Key_A is
// code 0, a valid key.
std::optional<std::uint16_t> macKeyCode(int qtKey, Qt::KeyboardModifiers modifiers,
                                        std::uint32_t nativeScanCode) {
  // The scan code counts only together with a matching Qt key, because the same number can mean
  // another key where scan codes are not X11's. Scan code 62 with Qt::Key_Shift gives 60, the
  // right Shift; with Qt::Key_A it breaks out and the main table gives 0. A scan code of 0 matches
  // no case, so Qt::Key_Shift then ends as 56, the left one.
  switch (nativeScanCode) {
    case kX11RightShift:
      if (qtKey == Qt::Key_Shift) return mac::kRightShift;
      break;
    case kX11RightControl:
      if (qtKey == Qt::Key_Control) return mac::kRightControl;
      break;
    case kX11RightAlt:
      // The right Alt key arrives as Qt::Key_AltGr on layouts that use it for a third level, and
      // as Qt::Key_Alt on others. The main table already sends AltGr to the right Option key, so
      // the scan code makes the difference just for Qt::Key_Alt.
      if (qtKey == Qt::Key_Alt || qtKey == Qt::Key_AltGr) return mac::kRightOption;
      break;
    case kX11RightSuper:
      if (qtKey == Qt::Key_Meta || qtKey == Qt::Key_Super_R) return mac::kRightCommand;
      break;
    default: break;
  }
  if (modifiers.testFlag(Qt::KeypadModifier)) {
    // Tests that a code was found, not its value. A flagged key the keypad table lacks goes on to
    // the main table: Qt::Key_End with the flag is 83, while Qt::Key_NumLock with the flag falls
    // through to 71.
    if (auto code = find(kKeypadKeys, qtKey)) return code;
  }
  return find(kMainKeys, qtKey);
}

// Press and release events take the same path, as the event's type is not looked at.
std::optional<std::uint16_t> macKeyCode(const QKeyEvent& event) {
  return macKeyCode(event.key(), event.modifiers(), event.nativeScanCode());
}

}  // namespace tarnwick
