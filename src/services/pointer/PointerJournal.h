#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/UserDefaults.h"

namespace tarnwick {

// The earlier value of one device property the pointer tuner changed.
struct PointerChange {
  std::int64_t original = 0;  // the value to give back
  std::int64_t applied = 0;   // the value the tuner wrote
  // Only while a write is under way: the value the property had just before it.
  std::optional<std::int64_t> pendingFrom;

  friend bool operator==(const PointerChange&, const PointerChange&) = default;
};

// Device id → property key → change.
using PointerJournal = std::map<std::string, std::map<std::string, PointerChange>>;

// The journal's stored form: UTF-8 JSON, {"<device id>": {"<property key>": {"original": …,
// "applied": …, "pendingFrom": …}}}, "pendingFrom" only when present. None when the journal
// cannot be encoded.
std::optional<Data> encodePointerJournal(const PointerJournal& journal);

// None unless `data` is a journal in that form: integer "original" and "applied" required,
// "pendingFrom" an integer, missing or null.
std::optional<PointerJournal> decodePointerJournal(const Data& data);

}  // namespace tarnwick
