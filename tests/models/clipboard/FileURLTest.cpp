/*
 * Runs a table of URLs through FileURL::path and FileURL::lastPathComponent, which must agree on
 * which input is refused.
 */
#include "models/clipboard/FileURL.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(FileURLTest, PathsAndLastComponents) {
  struct Case {
    std::string_view url;
    std::optional<std::string> path;
    std::optional<std::string> last;
  };
  const Case cases[] = {
      {"file:///Users/me/notes.txt", "/Users/me/notes.txt", "notes.txt"},
      {"file:///Users/me/My%20File%C3%A9.txt", "/Users/me/My Fileé.txt", "My Fileé.txt"},
      {"file:///Users/me/Folder/", "/Users/me/Folder", "Folder"},
      {"file://localhost/tmp/a?query#fragment", "/tmp/a", "a"},
      {"file:///", "/", "/"},
      {"file://", "", ""},
      {"https://example.com/a/b.html", "/a/b.html", "b.html"},
      {"relative/name.txt", "relative/name.txt", "name.txt"},
      {"", std::nullopt, std::nullopt},
      {"file:///with space", std::nullopt, std::nullopt},
      {"file:///caf\xc3\xa9", std::nullopt, std::nullopt},
      {"file:///bad%zzescape", std::nullopt, std::nullopt},
      {"file:///cut%2", std::nullopt, std::nullopt},
      {"file:///not%FFutf8", std::nullopt, std::nullopt},
      {"1file:///x", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileURL::path(c.url), c.path) << c.url;
    EXPECT_EQ(FileURL::lastPathComponent(c.url), c.last) << c.url;
  }
}

}  // namespace
}  // namespace tarnwick
