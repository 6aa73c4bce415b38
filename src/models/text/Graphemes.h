#pragma once

#include <cstddef>
#include <string_view>

namespace tarnwick {

// User-perceived characters (extended grapheme clusters) of UTF-8 texts.
namespace Graphemes {

// The longest start of `utf8` that holds at most `count` user-perceived characters: a flag, an
// accented letter or a family emoji is never cut apart.
std::string_view prefix(std::string_view utf8, std::size_t count);

// How many user-perceived characters `utf8` holds.
std::size_t count(std::string_view utf8);

// `utf8` without its last user-perceived character (empty stays empty).
std::string_view withoutLast(std::string_view utf8);

}  // namespace Graphemes
}  // namespace tarnwick
