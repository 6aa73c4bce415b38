#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tarnwick {

// A system symbol name as the views use it ("keyboard", "chevron.down") and the glyph that draws
// it: a code point of the Material Icons font, named there as `iconName`, turned clockwise by
// `quarterTurns` right angles where the font draws the shape on its side, and drawn as its outline
// where the name asks for the outlined form of a glyph the font has only filled.
struct SymbolGlyph {
  std::string_view name;
  std::string_view iconName;
  char32_t codePoint;
  int quarterTurns = 0;
  bool outlined = false;
};

// Every system symbol the views use, each once, in name order.
std::span<const SymbolGlyph> symbolTable();

// The table's entry for a symbol name; none for a name the table does not hold.
const SymbolGlyph* findSymbol(std::string_view name);

// The glyph of a symbol name; none for a name the table does not hold.
std::optional<char32_t> symbolCodePoint(std::string_view name);

}  // namespace tarnwick
