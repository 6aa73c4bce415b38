/*
 * Collects objects in a flat list and serialises them into a binary property list. Each maker
 * method returns the object's index as its reference, so elements are made before the array or
 * dictionary that refers to them. Finishing writes the header, the objects in list order, a table
 * of their byte offsets and a trailer that tells a reader how to find the table and the top
 * object. It changes no state, and objects the root doesn't reach are written too.
 */
#include "models/clipboard/BinaryPlistWriter.h"

#include <algorithm>
#include <stdexcept>

namespace tarnwick {

namespace {

// The fewest of 1, 2, 4 or 8 bytes that hold `value`.
std::uint8_t widthFor(std::uint64_t value) {
  if (value <= 0xFF) return 1;
  if (value <= 0xFFFF) return 2;
  if (value <= 0xFFFFFFFFull) return 4;
  return 8;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, std::uint8_t width) {
  // The shift is signed so that it can pass below zero and end the loop. 0x1234 at width 2 gives
  // 0x12, then 0x34.
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// A marker with its count in the low nibble, or 0xF and the count as an integer object after it.
void putMarker(std::vector<std::uint8_t>& out, std::uint8_t marker, std::uint64_t count) {
  // 15 in the low nibble announces a separate count, so 14 is the largest that fits inline. An
  // ASCII string of 20 bytes starts 0x5F 0x10 0x14; one of 300 starts 0x5F 0x11 0x01 0x2C.
  if (count < 15) {
    out.push_back(static_cast<std::uint8_t>(marker | count));
    return;
  }
  out.push_back(static_cast<std::uint8_t>(marker | 0x0F));
  const std::uint8_t width = widthFor(count);
  // The integer marker stores its width as a power of two: 0 to 3 for 1, 2, 4 or 8 bytes.
  const std::uint8_t log2 = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
  out.push_back(static_cast<std::uint8_t>(0x10 | log2));
  putBigEndian(out, count, width);
}

// UTF-16 big-endian code units of valid UTF-8.
std::vector<std::uint8_t> utf16BigEndian(std::string_view utf8, std::uint64_t& units) {
  std::vector<std::uint8_t> out;
  units = 0;
  auto put = [&](std::uint32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
    out.push_back(static_cast<std::uint8_t>(unit));
    ++units;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off at the end would make the loop below read past the text.
    if (i + length > utf8.size()) throw std::invalid_argument("a string must be valid UTF-8");
    // The mask strips the length bits from the lead byte: for 0xC3 0xA9 it leaves 3, and the next
    // byte's six bits make 0xE9.
    std::uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k)
      code = (code << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
    i += length;
    // Code points above 0xFFFF take a surrogate pair and count as two units: U+1F600 leaves
    // 0xF600, which becomes 0xD83D 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      put(0xD800 | (code >> 10));
      put(0xDC00 | (code & 0x3FF));
    } else {
      put(code);
    }
  }
  return out;
}

}  // namespace

BinaryPlistWriter::Ref BinaryPlistWriter::add(Object object) {
  objects_.push_back(std::move(object));
  return objects_.size() - 1;
}

BinaryPlistWriter::Ref BinaryPlistWriter::string(std::string_view utf8) {
  if (auto found = strings_.find(utf8); found != strings_.end()) return found->second;
  Object object;
  if (std::all_of(utf8.begin(), utf8.end(),
                  [](char c) { return static_cast<std::uint8_t>(c) < 0x80; })) {
    object.marker = 0x50;
    object.count = utf8.size();
    object.bytes.assign(utf8.begin(), utf8.end());
  } else {
    object.marker = 0x60;
    // The count is in UTF-16 units, half the number of bytes stored.
    object.bytes = utf16BigEndian(utf8, object.count);
  }
  const Ref ref = add(std::move(object));
  strings_.emplace(std::string(utf8), ref);
  return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::data(std::span<const std::uint8_t> bytes) {
  // Equal data gets a new object each time, unlike strings, so the output doesn't depend on
  // detecting duplicates.
  return add(Object{
      .marker = 0x40, .count = bytes.size(), .bytes = {bytes.begin(), bytes.end()}, .refs = {}});
}

BinaryPlistWriter::Ref BinaryPlistWriter::array(const std::vector<Ref>& elements) {
  return add(Object{.marker = 0xA0, .count = elements.size(), .bytes = {}, .refs = elements});
}

BinaryPlistWriter::Ref BinaryPlistWriter::dictionary(
    const std::vector<std::pair<Ref, Ref>>& entries) {
  Object object{.marker = 0xD0, .count = entries.size(), .bytes = {}, .refs = {}};
  // The format wants all keys before all values: entries (1, 2) and (3, 4) are stored as 1, 3, 2,
  // 4 with a count of 2.
  for (const auto& entry : entries) object.refs.push_back(entry.first);
  for (const auto& entry : entries) object.refs.push_back(entry.second);
  return add(std::move(object));
}

Data BinaryPlistWriter::finish(Ref root) const {
  if (root >= objects_.size()) throw std::invalid_argument("the top object was never made");
  // The object count is one above the highest reference, so its width fits them all; 256 objects
  // already take two bytes.
  const std::uint8_t refWidth = widthFor(objects_.size());
  Data out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  std::vector<std::uint64_t> offsets;
  offsets.reserve(objects_.size());
  for (const Object& object : objects_) {
    offsets.push_back(out.size());
    putMarker(out, object.marker, object.count);
    out.insert(out.end(), object.bytes.begin(), object.bytes.end());
    for (const Ref ref : object.refs) putBigEndian(out, ref, refWidth);
  }
  const std::uint64_t tableOffset = out.size();
  // The table follows the objects, so its own offset is larger than any it lists and its width
  // suffices for each.
  const std::uint8_t offsetWidth = widthFor(tableOffset);
  for (const std::uint64_t offset : offsets) putBigEndian(out, offset, offsetWidth);
  // The trailer: six unused bytes, the two widths, then the object count, top object and table
  // offset as 64-bit integers.
  out.insert(out.end(), 6, 0);
  out.push_back(offsetWidth);
  out.push_back(refWidth);
  putBigEndian(out, objects_.size(), 8);
  putBigEndian(out, root, 8);
  putBigEndian(out, tableOffset, 8);
  return out;
}

}  // namespace tarnwick
