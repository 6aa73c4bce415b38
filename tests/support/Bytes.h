#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/Data.h"

namespace tarnwick::test_support {

inline Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }

// The whole file as it lies on disk; empty when it cannot be read.
inline Data fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tarnwick::test_support
