#pragma once

#include <cstddef>
#include <string_view>

namespace tarnwick {

// User-perceived characters (extended grapheme clusters) of UTF-8 texts.
namespace Graphemes {

// The longest start of `utf8` that holds at most `count` user-perceived characters: a flag, an
// accented letter or a family emoji is never cut apart.
std::string_view prefix(std::string_view utf8, std::size_t count);

}  // namespace Graphemes
}  // namespace tarnwick
