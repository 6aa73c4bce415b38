#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// URL texts as the pasteboard's URL types carry them. A text parses when it is a URL or a
// relative reference made only of the characters URLs allow, with well-formed percent escapes
// that decode to UTF-8; anything else (blanks, non-ASCII characters, a bad scheme) does not.
namespace FileURL {

// The URL's path, percent-decoded, without a trailing slash ("file:///tmp/a%20b/" gives
// "/tmp/a b"; the root stays "/").
std::optional<std::string> path(std::string_view url);

// The last component of the URL's path ("file:///tmp/a.txt" gives "a.txt", "file:///" gives "/",
// a URL without a path the empty text).
std::optional<std::string> lastPathComponent(std::string_view url);

}  // namespace FileURL
}  // namespace tarnwick
