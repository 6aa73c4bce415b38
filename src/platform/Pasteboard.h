#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Data.h"

namespace tarnwick {

// Type identifiers of the pasteboard, as the system spells them.
namespace PasteboardType {
inline constexpr std::string_view fileURL = "public.file-url";
inline constexpr std::string_view string = "public.utf8-plain-text";
inline constexpr std::string_view url = "public.url";
inline constexpr std::string_view rtf = "public.rtf";
inline constexpr std::string_view html = "public.html";
inline constexpr std::string_view png = "public.png";
inline constexpr std::string_view jpeg = "public.jpeg";
inline constexpr std::string_view heic = "public.heic";
inline constexpr std::string_view tiff = "public.tiff";
}  // namespace PasteboardType

// One item to put on the pasteboard: its data under each type, in the order given.
struct PasteboardItem {
  std::vector<std::pair<std::string, Data>> formats;

  friend bool operator==(const PasteboardItem&, const PasteboardItem&) = default;
};

// What a reader takes from the pasteboard in one go: the types, and for each item the data of
// the types asked for that it offers, in the order asked.
struct PasteboardSnapshot {
  std::vector<std::string> types{};                                  // as `types()`
  std::optional<std::vector<std::vector<std::string>>> itemTypes{};  // as `itemTypes()`
  std::vector<PasteboardItem> items{};  // one per item type list; empty when no data was wanted
};

struct PasteboardSnapshotRequest {
  std::vector<std::string> dataTypes{};
  // Seeing the types alone, whether the data is wanted at all (none: always). It may run on
  // another thread, while the reading caller waits.
  std::function<bool(const PasteboardSnapshot&)> wantsData{};
};

// Whether the system lets this program read the pasteboard without asking; newer systems let the
// user deny it for good. Raw values are the system's.
enum class PasteboardAccessBehavior { systemDefault = 0, ask = 1, alwaysAllow = 2, alwaysDeny = 3 };

// The general pasteboard. Every copy by any application raises the change count; contents are
// read item by item, each item offering its data under one or more types. Other applications
// may change it at any moment, so a reader checks the change count around what it reads.
// Reading may be done from any thread; writing on the main thread.
class Pasteboard {
 public:
  virtual ~Pasteboard() = default;

  virtual std::int64_t changeCount() const = 0;

  // Reading the change count needs no access; reading the contents does.
  virtual PasteboardAccessBehavior accessBehavior() const = 0;

  // The types the pasteboard as a whole declares (markers may sit here and on no item).
  virtual std::vector<std::string> types() const = 0;

  // The types of each item, in pasteboard order; none when the item list cannot be read.
  virtual std::optional<std::vector<std::vector<std::string>>> itemTypes() const = 0;

  // The data of one item for one type; none when the item or the type is not there (any more).
  virtual std::optional<Data> data(std::size_t item, std::string_view type) const = 0;

  // Puts these items in place of the contents, types on the pasteboard alone included, as one
  // change. A write that is refused changes nothing: false, and the contents stay as they were.
  virtual bool replaceContents(const std::vector<PasteboardItem>& items) = 0;

  // The types and the data asked for, as one read. The pasteboard's own version reads them one by
  // one; one whose contents live on another thread takes them in a single visit.
  virtual PasteboardSnapshot snapshot(const PasteboardSnapshotRequest& request) const;

  // Writing, as a copy does: clear first, then put the new contents. Each raises the change count.
  virtual void clearContents() = 0;
  virtual bool setString(std::string_view text, std::string_view type) = 0;
  virtual bool writeObjects(const std::vector<PasteboardItem>& items) = 0;
};

}  // namespace tarnwick
