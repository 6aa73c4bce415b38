// The table from this machine's keys to the Mac's virtual key codes of a US layout.

#include "desktop/QtKeyTranslation.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Checks the translation from Qt keys to Mac key codes through both forms of macKeyCode. The first
// test runs a table of cases through the form that takes key, modifiers and scan code separately.
// The second builds whole key events and expects the same answers, so it covers the reading of
// those three values out of an event.
struct KeyCase {
  const char* what;
  int qtKey;
  // Decides between keys that share a Qt key: Key_1 gives 18 without KeypadModifier and 83 with
  // it.
  Qt::KeyboardModifiers modifiers;
  // Tells right from left where the Qt key is the same: Key_Shift gives 56 with 0 here and 60 with
  // 62. It counts only together with a fitting key, so Key_A with 62 stays 0.
  std::uint32_t scanCode;
  // Optional because 0 is a real code, that of the A key; a key without a counterpart has to be
  // std::nullopt.
  std::optional<std::uint16_t> mac;
};

TEST(QtKeyTranslationTest, QtKeysBecomeMacKeyCodesOfAUsLayout) {
  const Qt::KeyboardModifiers none;
  const KeyCase cases[] = {
      {"a letter", Qt::Key_A, none, 0, 0},
      {"a letter with Shift", Qt::Key_A, Qt::ShiftModifier, 0, 0},
      {"the last letter", Qt::Key_Z, none, 0, 6},
      {"a digit", Qt::Key_1, none, 0, 18},
      {"the digit 5, out of order on a Mac", Qt::Key_5, none, 0, 23},
      {"Shift+1 types !, still the 1 key", Qt::Key_Exclam, Qt::ShiftModifier, 0, 18},
      {"Shift+9 types (", Qt::Key_ParenLeft, Qt::ShiftModifier, 0, 25},
      {"Shift+[ types {", Qt::Key_BraceLeft, Qt::ShiftModifier, 0, 33},
      {"the grave accent key", Qt::Key_QuoteLeft, none, 0, 50},
      {"Shift+Tab comes as Backtab", Qt::Key_Backtab, Qt::ShiftModifier, 0, 48},
      {"Return", Qt::Key_Return, none, 0, 36},
      {"Backspace is the Mac's Delete", Qt::Key_Backspace, none, 0, 51},
      {"Delete is forward delete", Qt::Key_Delete, none, 0, 117},
      {"Insert is Help", Qt::Key_Insert, none, 0, 114},
      {"Home", Qt::Key_Home, none, 0, 115},
      {"the left arrow", Qt::Key_Left, none, 0, 123},
      {"F1", Qt::Key_F1, none, 0, 122},
      {"F12", Qt::Key_F12, none, 0, 111},
      {"Print Screen is F13", Qt::Key_Print, none, 0, 105},
      {"Ctrl is Control", Qt::Key_Control, Qt::ControlModifier, 0, 59},
      {"Alt is Option", Qt::Key_Alt, Qt::AltModifier, 0, 58},
      {"Super is Command", Qt::Key_Meta, Qt::MetaModifier, 0, 55},
      {"Super_L is Command", Qt::Key_Super_L, none, 0, 55},
      {"Shift", Qt::Key_Shift, Qt::ShiftModifier, 0, 56},
      {"Caps Lock", Qt::Key_CapsLock, none, 0, 57},
      {"the right Shift by its X11 key code", Qt::Key_Shift, Qt::ShiftModifier, 62, 60},
      {"the right Ctrl", Qt::Key_Control, Qt::ControlModifier, 105, 62},
      {"the right Alt", Qt::Key_Alt, Qt::AltModifier, 108, 61},
      {"AltGr is the right Option", Qt::Key_AltGr, none, 0, 61},
      {"the right Super", Qt::Key_Meta, Qt::MetaModifier, 134, 54},
      {"a right-hand key code on another key changes nothing", Qt::Key_A, none, 62, 0},
      {"the keypad's 1", Qt::Key_1, Qt::KeypadModifier, 0, 83},
      {"the keypad's 8 (after 89, the gap of the Mac's codes)", Qt::Key_8, Qt::KeypadModifier, 0,
       91},
      {"the keypad's Enter", Qt::Key_Enter, Qt::KeypadModifier, 0, 76},
      {"the keypad's minus", Qt::Key_Minus, Qt::KeypadModifier, 0, 78},
      {"the keypad's End with Num Lock off stays its 1", Qt::Key_End, Qt::KeypadModifier, 0, 83},
      {"a key without a Mac counterpart", Qt::Key_Launch0, none, 0, std::nullopt},
      {"no key", 0, none, 0, std::nullopt},
  };
  for (const KeyCase& test : cases) {
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's text
    // names the one that failed.
    EXPECT_EQ(macKeyCode(test.qtKey, test.modifiers, test.scanCode), test.mac) << test.what;
  }
}

TEST(QtKeyTranslationTest, AKeyEventIsTranslatedWithItsModifiersAndScanCode) {
  // The 62 is the native scan code; the two zeros after it are the native virtual key and native
  // modifiers.
  const QKeyEvent rightShift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 62, 0, 0);
  EXPECT_EQ(macKeyCode(rightShift), 60);
  // This shorter constructor leaves the native scan code at 0, so the keypad modifier alone has to
  // lead to 89.
  const QKeyEvent keypadSeven(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, QStringLiteral("7"));
  EXPECT_EQ(macKeyCode(keypadSeven), 89);
}

}  // namespace
}  // namespace tarnwick
