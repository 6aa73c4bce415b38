#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Data.h"

namespace tarnwick {

// Writes a binary property list ("bplist00") that is byte for byte the same whenever the value
// is: objects go out in the order they were made, equal strings are written once, nothing else
// is shared. Stored clipboard payloads are told apart by a digest of these bytes, so a writer
// that shares objects by chance (as libplist's does for data) would store one copy twice.
class BinaryPlistWriter {
 public:
  using Ref = std::uint64_t;

  // Valid UTF-8; written as ASCII when it is, else as UTF-16.
  Ref string(std::string_view utf8);
  Ref data(std::span<const std::uint8_t> bytes);
  Ref array(const std::vector<Ref>& elements);
  // Keys are string references.
  Ref dictionary(const std::vector<std::pair<Ref, Ref>>& entries);

  // The whole list with `root` as its top object.
  Data finish(Ref root) const;

 private:
  struct Object {
    std::uint8_t marker = 0;          // the type's high nibble
    std::uint64_t count = 0;          // length, or number of elements or entries
    std::vector<std::uint8_t> bytes;  // strings and data
    std::vector<Ref> refs;            // arrays, and dictionaries' keys then values
  };

  Ref add(Object object);

  std::vector<Object> objects_;
  std::map<std::string, Ref, std::less<>> strings_;
};

}  // namespace tarnwick
