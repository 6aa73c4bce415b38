#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "models/input/RuleResolver.h"

namespace tarnwick {

// The keys the input engine holds pressed, each with what its press did, so that the release
// and the auto-repeats of a key are answered from its press. A handful of keys are held at a
// time: a flat list with room reserved up front, searched in place, so that the key path never
// allocates.
class HeldKeys {
 public:
  // One press: the keyboard (its sender ID, 0 when unknown) and the key code.
  struct Press {
    std::uint64_t sender = 0;
    std::uint16_t key = 0;
    friend bool operator==(const Press&, const Press&) = default;
  };
  // What the press did: the action it fired, or none when it passed through unchanged.
  using Held = std::optional<KeyAction>;

  HeldKeys() { entries_.reserve(kReserved); }

  // Null when the press is not held.
  const Held* find(const Press& press) const {
    const auto it = position(press);
    return it == entries_.end() ? nullptr : &it->held;
  }
  bool contains(const Press& press) const { return find(press) != nullptr; }

  // Records a press, or overwrites the record of a press held already (its key up was lost).
  // `senderless`: the pressing event carried no sender field.
  void set(const Press& press, Held held, bool senderless = false) {
    const auto it = position(press);
    if (it != entries_.end()) {
      it->held = std::move(held);
      it->senderless = senderless;
    } else {
      entries_.push_back({press, std::move(held), senderless});
    }
  }

  // Takes a press's record out; none when it was not held.
  std::optional<Held> take(const Press& press) {
    const auto it = position(press);
    if (it == entries_.end()) return std::nullopt;
    std::optional<Held> held = std::move(it->held);
    entries_.erase(it);
    return held;
  }

  // The press a release or repeat of `key` without a sender belongs to: the one press of the key
  // made by an event without a sender too, as keyboards that stamp their events never send
  // one without; else the one press of the key. None when that is ambiguous or nothing is held.
  std::optional<Press> onlyPressOf(std::uint16_t key) const {
    std::optional<Press> senderless;
    std::optional<Press> any;
    int senderlessCount = 0;
    int anyCount = 0;
    for (const Entry& entry : entries_) {
      if (entry.press.key != key) continue;
      ++anyCount;
      any = entry.press;
      if (entry.senderless) {
        ++senderlessCount;
        senderless = entry.press;
      }
    }
    if (senderlessCount == 1) return senderless;
    if (senderlessCount == 0 && anyCount == 1) return any;
    return std::nullopt;
  }

  void removeSender(std::uint64_t sender) {
    std::erase_if(entries_, [sender](const Entry& entry) { return entry.press.sender == sender; });
  }
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  static constexpr std::size_t kReserved = 32;

  struct Entry {
    Press press;
    Held held;
    bool senderless = false;
  };
  using Entries = std::vector<Entry>;
  Entries::iterator position(const Press& press) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&press](const Entry& entry) { return entry.press == press; });
  }
  Entries::const_iterator position(const Press& press) const {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&press](const Entry& entry) { return entry.press == press; });
  }

  Entries entries_;
};

}  // namespace tarnwick
