#pragma once

#include <QKeyEvent>
#include <cstdint>
#include <optional>

namespace tarnwick {

// Which Mac key a key of this machine's keyboard stands for: the virtual key code of a US ANSI
// layout. Qt reports keys by what they type, so the shifted symbols of the number row and
// punctuation ("!", "{") lead back to their keys, and the keypad flag picks the keypad's keys.
// Ctrl is Control, Alt is Option, Super/Meta is Command. PC keys a Mac keyboard lacks are the
// codes a Mac gives them: Insert is Help, Print Screen, Scroll Lock and Pause are F13 to F15.
//
// `nativeScanCode` tells the right-hand modifiers apart where the platform says (X11's key
// codes); 0 when it does not, and the left-hand key is meant.
std::optional<std::uint16_t> macKeyCode(int qtKey, Qt::KeyboardModifiers modifiers,
                                        std::uint32_t nativeScanCode = 0);

// The same for a key event of a widget.
std::optional<std::uint16_t> macKeyCode(const QKeyEvent& event);

}  // namespace tarnwick
