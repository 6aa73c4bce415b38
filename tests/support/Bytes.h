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

// Writes the file anew with exactly these bytes.
inline void writeFileBytes(const std::filesystem::path& path, const Data& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tarnwick::test_support
