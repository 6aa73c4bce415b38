#pragma once

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/Images.h"

namespace tarnwick::test_support {

// Stands in for the system's image reader: the "thumbnail" of a file is "thumbnail:" followed
// by the file's bytes; files that begin with "broken" are not images.
class FakeImages final : public Images {
 public:
  std::optional<Data> thumbnail(std::span<const std::uint8_t> file, int maxPixelSize) override {
    requests.emplace_back(file.begin(), file.end());
    sizes.push_back(maxPixelSize);
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    if (text.starts_with("broken")) return std::nullopt;
    return made(file);
  }

  static Data made(std::span<const std::uint8_t> file) {
    constexpr std::string_view prefix = "thumbnail:";
    Data out;
    out.reserve(prefix.size() + file.size());
    std::copy(prefix.begin(), prefix.end(), std::back_inserter(out));
    std::copy(file.begin(), file.end(), std::back_inserter(out));
    return out;
  }

  std::vector<Data> requests;
  std::vector<int> sizes;
};

}  // namespace tarnwick::test_support
