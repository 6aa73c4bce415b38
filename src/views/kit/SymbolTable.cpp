/*
 * Holds a compile-time table that ties each symbol name used by the views to a glyph name and code
 * point of the icon font, and answers lookups by name. The lookups share one linear search, and
 * nothing is built or changed at run time. The fields are filled by position, so a row that needs
 * no more than a name, a glyph name and a code point leaves the others at their defaults.
 */
#include "views/kit/SymbolTable.h"

#include <array>

namespace tarnwick {

namespace {

// Glyphs of the Material Icons font (Debian's fonts-material-design-icons-iconfont), chosen for
// the shape each name describes. The font has one style, filled: "pin" is its pin drawn as an
// outline, so that pinned and unpinned differ in shape and not only in colour.
constexpr std::array kSymbols = {
    SymbolGlyph{"app.dashed", "select_all", 0xE162},
    SymbolGlyph{"arrow.down.right.and.arrow.up.left", "close_fullscreen", 0xF1CF},
    SymbolGlyph{"arrow.right", "arrow_forward", 0xE5C8},
    SymbolGlyph{"arrow.up.left.and.arrow.down.right", "open_in_full", 0xF1CE},
    SymbolGlyph{"calendar", "calendar_today", 0xE935},
    SymbolGlyph{"checkmark", "check", 0xE5CA},
    SymbolGlyph{"checkmark.circle.fill", "check_circle", 0xE86C},
    SymbolGlyph{"chevron.down", "expand_more", 0xE5CF},
    SymbolGlyph{"chevron.right", "chevron_right", 0xE5CC},
    SymbolGlyph{"chevron.up", "expand_less", 0xE5CE},
    SymbolGlyph{"circle", "radio_button_unchecked", 0xE836},
    SymbolGlyph{"clipboard", "content_paste", 0xE14F},
    SymbolGlyph{"computermouse", "mouse", 0xE323},
    SymbolGlyph{"desktopcomputer", "desktop_mac", 0xE30B},
    SymbolGlyph{"doc.on.clipboard", "assignment", 0xE85D},
    SymbolGlyph{"doc.on.doc", "content_copy", 0xE14D},
    SymbolGlyph{"exclamationmark.triangle", "warning", 0xE002},
    SymbolGlyph{"eye.slash", "visibility_off", 0xE8F5},
    SymbolGlyph{"keyboard", "keyboard", 0xE312},
    SymbolGlyph{"link", "link", 0xE157},
    SymbolGlyph{"list.bullet.rectangle", "list_alt", 0xE0EE},
    SymbolGlyph{"lock.open", "lock_open", 0xE898},
    SymbolGlyph{"macwindow", "web_asset", 0xE069},
    SymbolGlyph{"macwindow.on.rectangle", "dynamic_feed", 0xEA14},
    SymbolGlyph{"magnifyingglass", "search", 0xE8B6},
    SymbolGlyph{"minus", "remove", 0xE15B},
    SymbolGlyph{"minus.circle", "remove_circle_outline", 0xE15D},
    SymbolGlyph{"note.text", "sticky_note_2", 0xF1FC},
    SymbolGlyph{"pause.fill", "pause", 0xE034},
    SymbolGlyph{"pause.rectangle", "pause_presentation", 0xE0EA},
    SymbolGlyph{"pencil", "edit", 0xE3C9},
    SymbolGlyph{"pin", "push_pin", 0xF10D, 0, true},
    SymbolGlyph{"pin.fill", "push_pin", 0xF10D},
    SymbolGlyph{"play.fill", "play_arrow", 0xE037},
    SymbolGlyph{"plus", "add", 0xE145},
    SymbolGlyph{"power", "power_settings_new", 0xE8AC},
    SymbolGlyph{"rectangle.grid.2x2", "window", 0xF088},
    SymbolGlyph{"rectangle.on.rectangle", "filter_none", 0xE3E0},
    SymbolGlyph{"rectangle.split.2x1", "splitscreen", 0xF06D, 1},  // halves side by side
    SymbolGlyph{"slider.horizontal.3", "tune", 0xE429},
    SymbolGlyph{"square.grid.2x2", "grid_view", 0xE9B0},
    SymbolGlyph{"waveform.path.ecg", "monitor_heart", 0xEAA2},
    SymbolGlyph{"xmark", "close", 0xE5CD},
    SymbolGlyph{"xmark.circle.fill", "cancel", 0xE5C9},
};

}  // namespace

// The span views the static table itself, so it stays valid for the whole run and copies nothing.
std::span<const SymbolGlyph> symbolTable() { return kSymbols; }

// Compares whole names, case included: "pin" does not find "pin.fill". The search does not rely on
// the order of the rows, but were a name entered twice, the first row would win. The pointer leads
// into the static table, so callers neither free it nor need to copy what it points to.
const SymbolGlyph* findSymbol(std::string_view name) {
  for (const SymbolGlyph& symbol : kSymbols) {
    if (symbol.name == name) return &symbol;
  }
  // An unknown name is an ordinary result, so callers must check for null before using the row.
  return nullptr;
}

// Gives the code point alone and drops the row's other fields. "pin" and "pin.fill" both yield
// 0xF10D here, so a caller that must tell them apart, or needs the extra value of
// "rectangle.split.2x1", has to take the row from findSymbol.
std::optional<char32_t> symbolCodePoint(std::string_view name) {
  const SymbolGlyph* symbol = findSymbol(name);
  // Turns the null of a failed search into an empty optional before the row is read.
  if (!symbol) return std::nullopt;
  return symbol->codePoint;
}

}  // namespace tarnwick
