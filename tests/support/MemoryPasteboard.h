/*
 * Keeps a pasteboard's items, board-level types and change count in memory. A test fills it
 * through copy(), as another application would, and reads and writes go through the Pasteboard
 * interface. copy(), replaceContents() and clearContents() each raise the count by one;
 * setString() and writeObjects() replace the items alone, so a writer that needs a new count
 * clears first.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/Pasteboard.h"

namespace tarnwick::test_support {

// A pasteboard held in memory, with knobs for what a real one may do to a reader.
class MemoryPasteboard final : public Pasteboard {
 public:
  // A copy by some application: new items, and types declared on the pasteboard alone.
  void copy(std::vector<PasteboardItem> items, std::vector<std::string> boardTypes = {}) {
    items_ = std::move(items);
    boardTypes_ = std::move(boardTypes);
    ++changeCount_;
  }

  const std::vector<PasteboardItem>& items() const { return items_; }

  // Knobs.
  bool itemsUnreadable = false;
  // Checked before anything is touched, so a refused write leaves items, types and count as they
  // were; copy() and clearContents() ignore it.
  bool refusesWrites = false;
  std::function<void()> onDataRead;  // runs before each data read, as another copy might

  std::int64_t changeCount() const override { return changeCount_; }
  PasteboardAccessBehavior accessBehavior() const override { return PasteboardAccessBehavior::systemDefault; }

  std::vector<std::string> types() const override {
    // Board types come first, then item types not yet listed: board {a} with items {a, b} and {b,
    // c} gives a, b, c.
    std::vector<std::string> all = boardTypes_;
    for (const auto& item : items_) {
      for (const auto& [type, data] : item.formats) {
        if (std::find(all.begin(), all.end(), type) == all.end()) all.push_back(type);
      }
    }
    return all;
  }

  std::optional<std::vector<std::vector<std::string>>> itemTypes() const override {
    if (itemsUnreadable) return std::nullopt;
    std::vector<std::vector<std::string>> all;
    for (const auto& item : items_) {
      // An item without formats still gets an empty list, so positions here match the index data()
      // takes.
      auto& types = all.emplace_back();
      for (const auto& [type, data] : item.formats) types.push_back(type);
    }
    return all;
  }

  std::optional<Data> data(std::size_t item, std::string_view type) const override {
    // Runs ahead of the bounds check and lookup, so if it calls copy(), this read already sees the
    // new items.
    if (onDataRead) onDataRead();
    ++dataReads;
    if (item >= items_.size()) return std::nullopt;
    for (const auto& [name, data] : items_[item].formats) {
      if (name == type) return data;
    }
    return std::nullopt;
  }

  bool replaceContents(const std::vector<PasteboardItem>& items) override {
    if (refusesWrites) return false;
    items_ = items;
    boardTypes_.clear();
    ++changeCount_;
    return true;
  }

  void clearContents() override {
    items_.clear();
    boardTypes_.clear();
    ++changeCount_;
  }

  bool setString(std::string_view text, std::string_view type) override {
    if (refusesWrites) return false;
    items_ = {PasteboardItem{{{std::string(type), Data(text.begin(), text.end())}}}};
    return true;
  }

  bool writeObjects(const std::vector<PasteboardItem>& items) override {
    if (refusesWrites) return false;
    items_ = items;
    return true;
  }

  mutable int dataReads = 0;

 private:
  std::int64_t changeCount_ = 0;
  std::vector<PasteboardItem> items_;
  std::vector<std::string> boardTypes_;
};

}  // namespace tarnwick::test_support
