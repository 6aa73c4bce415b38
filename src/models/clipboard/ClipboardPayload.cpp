/*
 * Derives a copy's text, kind, title and image from its formats, and converts the payload to and
 * from a binary property list. The derived values look formats up by exact type, and title()
 * builds on kind() and plainText(). The stored form is a dictionary whose "items" array holds one
 * array per item, made of dictionaries with "type" and "data". encode() writes that shape, and
 * decode() requires it and throws CodingError at the first mismatch.
 */
#include "models/clipboard/ClipboardPayload.h"

#include <plist/plist.h>

#include <algorithm>
#include <memory>

#include "models/clipboard/BinaryPlistWriter.h"
#include "models/clipboard/FileURL.h"
#include "models/clipboard/RtfText.h"
#include "platform/Utf8Bytes.h"

namespace tarnwick {

namespace {

using Format = ClipboardPayload::Format;
using CodingError = ClipboardPayload::CodingError;

// The first match wins when a type occurs twice. The pointer leads into the item and holds only
// while that vector is unchanged.
const Format* format(const std::vector<Format>& item, std::string_view type) {
  const auto found = std::find_if(item.begin(), item.end(),
                                  [&](const Format& f) { return f.type == type; });
  return found == item.end() ? nullptr : &*found;
}

// The data of the item's first format of exactly this type, as UTF-8 text.
std::optional<std::string> string(const std::vector<Format>& item, std::string_view type) {
  const Format* found = format(item, type);
  if (!found) return std::nullopt;
  std::string text(found->data.begin(), found->data.end());
  if (!isValidUtf8(text)) return std::nullopt;
  return text;
}

// Tries the types in a fixed order of preference. Text that is not valid UTF-8 and a file URL that
// does not parse fall through to the next type, but an empty string counts as text and ends the
// search.
std::optional<std::string> itemText(const std::vector<Format>& item) {
  if (auto text = string(item, PasteboardType::string)) return text;
  if (auto text = string(item, PasteboardType::url)) return text;
  if (const auto url = string(item, PasteboardType::fileURL)) {
    if (auto path = FileURL::path(*url)) return path;
  }
  if (const Format* rich = format(item, PasteboardType::rtf)) {
    return RtfText::plainText(
        std::string_view(reinterpret_cast<const char*>(rich->data.data()), rich->data.size()));
  }
  return std::nullopt;
}

// Freeing the root releases the whole tree, so only the root is owned; nodes taken out of it are
// borrowed.
struct PlistFree {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// decodeFormat() applies the same rule, so a type that could not be read back is refused before it
// is stored.
void checkType(const Format& format) {
  if (!isValidUtf8(format.type) || format.type.find('\0') != std::string::npos) {
    throw CodingError("a pasteboard type must be UTF-8 text without NUL characters");
  }
}

plist_t member(plist_t dictionary, const char* key, plist_type type) {
  plist_t value = plist_dict_get_item(dictionary, key);
  if (!value) throw CodingError(std::string("missing \"") + key + "\"");
  if (plist_get_node_type(value) != type)
    throw CodingError(std::string("\"") + key + "\" has the wrong kind");
  return value;
}

Format decodeFormat(plist_t node) {
  if (plist_get_node_type(node) != PLIST_DICT) throw CodingError("a format is not a dictionary");
  Format format;
  std::uint64_t length = 0;
  const char* type = plist_get_string_ptr(member(node, "type", PLIST_STRING), &length);
  if (!type) throw CodingError("unreadable type");
  // Copied by length and not up to the first NUL, so that the check below can see a NUL inside the
  // type.
  format.type.assign(type, length);
  if (!isValidUtf8(format.type) || format.type.find('\0') != std::string::npos) {
    throw CodingError("a type is not UTF-8 text");
  }
  length = 0;
  const char* data = plist_get_data_ptr(member(node, "data", PLIST_DATA), &length);
  // Empty data is valid whatever pointer came with it; a null pointer is an error only when the
  // length is not zero.
  if (length > 0) {
    if (!data) throw CodingError("unreadable data");
    format.data.assign(reinterpret_cast<const std::uint8_t*>(data),
                       reinterpret_cast<const std::uint8_t*>(data) + length);
  }
  return format;
}

}  // namespace

bool ClipboardPayload::isIgnored(std::string_view type) {
  return std::find(ignored.begin(), ignored.end(), type) != ignored.end();
}

// One item without text leaves the whole payload without text. Items "a" and "b" give "a\nb", and
// a payload without items gives the empty text, not nullopt.
std::optional<std::string> ClipboardPayload::plainText() const {
  std::string joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto text = itemText(items[i]);
    if (!text) return std::nullopt;
    if (i > 0) joined.push_back('\n');
    joined += *text;
  }
  return joined;
}

std::string_view ClipboardPayload::kind() const {
  if (items.empty()) return "Text";
  // The order settles copies that carry several types: a file URL wins over an image, and an image
  // over a link. Only the first item is looked at.
  if (string(items.front(), PasteboardType::fileURL)) return "Files";
  if (image()) return "Image";
  if (string(items.front(), PasteboardType::url)) return "Link";
  return "Text";
}

std::string ClipboardPayload::title() const {
  const std::string_view kind = this->kind();
  if (kind == "Files") {
    std::string names;
    bool first = true;
    for (const auto& item : items) {
      const auto url = string(item, PasteboardType::fileURL);
      const auto name = url ? FileURL::lastPathComponent(*url) : std::nullopt;
      if (!name) continue;
      // A flag and not names.empty(), because a name can itself be empty and still needs a
      // separator after it.
      if (!first) names += ", ";
      names += *name;
      first = false;
    }
    return names;
  }
  if (auto text = plainText(); text && !text->empty()) return std::move(*text);
  return kind == "Image" ? "Image" : "Formatted text";
}

std::optional<std::span<const std::uint8_t>> ClipboardPayload::image() const {
  if (items.empty()) return std::nullopt;
  // The order of imageTypes sets the preference, not the order within the item. The span points
  // into this payload's data and must not outlive it.
  for (const std::string_view type : imageTypes) {
    if (const Format* found = format(items.front(), type))
      return std::span<const std::uint8_t>(found->data);
  }
  return std::nullopt;
}

// Written by our own writer, not libplist's: the digest that tells copies apart covers these
// bytes, and libplist shares equal data objects only when their addresses happen to hash alike.
Data ClipboardPayload::encode() const {
  BinaryPlistWriter writer;
  std::vector<BinaryPlistWriter::Ref> list;
  list.reserve(items.size());
  for (const auto& item : items) {
    std::vector<BinaryPlistWriter::Ref> formats;
    formats.reserve(item.size());
    for (const auto& f : item) {
      checkType(f);
      formats.push_back(writer.dictionary({{writer.string("type"), writer.string(f.type)},
                                           {writer.string("data"), writer.data(f.data)}}));
    }
    list.push_back(writer.array(formats));
  }
  return writer.finish(writer.dictionary({{writer.string("items"), writer.array(list)}}));
}

ClipboardPayload ClipboardPayload::decode(std::span<const std::uint8_t> stored) {
  // The parser takes a 32-bit length, so a larger size would be cut by the cast below.
  if (stored.size() > UINT32_MAX) throw CodingError("too large for a property list");
  plist_t parsed = nullptr;
  plist_from_bin(reinterpret_cast<const char*>(stored.data()),
                 static_cast<std::uint32_t>(stored.size()), &parsed);
  // Owned before any further check, so each throw from here on releases the tree.
  const Plist root(parsed);
  if (!root) throw CodingError("not a binary property list");
  if (plist_get_node_type(root.get()) != PLIST_DICT)
    throw CodingError("the root is not a dictionary");

  plist_t list = member(root.get(), "items", PLIST_ARRAY);
  ClipboardPayload payload;
  const std::uint32_t count = plist_array_get_size(list);
  payload.items.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    plist_t formats = plist_array_get_item(list, i);
    if (plist_get_node_type(formats) != PLIST_ARRAY) throw CodingError("an item is not an array");
    std::vector<Format> item;
    const std::uint32_t formatCount = plist_array_get_size(formats);
    item.reserve(formatCount);
    for (std::uint32_t k = 0; k < formatCount; ++k)
      item.push_back(decodeFormat(plist_array_get_item(formats, k)));
    payload.items.push_back(std::move(item));
  }
  return payload;
}

}  // namespace tarnwick
