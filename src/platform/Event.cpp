/*
 * Keeps an event's numbered fields and compares whole events. Reads and writes share one linear
 * scan of the slots in use, and writing a new field appends a slot. Each slot remembers the kind
 * last written, and readers convert from it.
 */
#include "platform/Event.h"

#include <cmath>
#include <limits>

namespace tarnwick {

namespace {

std::int64_t toInteger(double value) {
  if (std::isnan(value)) return 0;
  // Saturate rather than overflow: a converted out-of-range double is undefined behaviour.
  constexpr double lo = static_cast<double>(std::numeric_limits<std::int64_t>::min());
  // 2^63 - 1 has no exact double and rounds up to 2^63, so the test against it must include
  // equality.
  constexpr double hi = static_cast<double>(std::numeric_limits<std::int64_t>::max());
  if (value <= lo) return std::numeric_limits<std::int64_t>::min();
  if (value >= hi) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(value);
}

}  // namespace

const Event::Slot* Event::find(std::uint32_t field) const {
  for (std::uint8_t i = 0; i < fieldCount_; ++i) {
    if (slots_[i].field == field) return &slots_[i];
  }
  return nullptr;
}

// A new slot gets only its number here; the caller must set kind and value. Searching first lets a
// full table still overwrite its fields.
Event::Slot* Event::slotFor(std::uint32_t field) {
  if (auto* found = find(field)) return const_cast<Slot*>(found);
  if (fieldCount_ == kMaxFields) return nullptr;
  Slot& slot = slots_[fieldCount_++];
  slot.field = field;
  return &slot;
}

std::int64_t Event::integerField(std::uint32_t field) const {
  const Slot* slot = find(field);
  if (!slot) return 0;
  // Truncates toward zero: a stored 2.9 reads as 2.
  return slot->isDouble ? toInteger(slot->real) : slot->integer;
}

double Event::doubleField(std::uint32_t field) const {
  const Slot* slot = find(field);
  if (!slot) return 0;
  return slot->isDouble ? slot->real : static_cast<double>(slot->integer);
}

bool Event::setIntegerField(std::uint32_t field, std::int64_t value) {
  Slot* slot = slotFor(field);
  if (!slot) return false;
  slot->isDouble = false;
  slot->integer = value;
  return true;
}

bool Event::setDoubleField(std::uint32_t field, double value) {
  Slot* slot = slotFor(field);
  if (!slot) return false;
  slot->isDouble = true;
  slot->real = value;
  return true;
}

bool operator==(const Event& a, const Event& b) {
  if (a.type_ != b.type_ || a.flags_ != b.flags_ || a.timestamp_ != b.timestamp_ ||
      a.location_ != b.location_ || a.fieldCount_ != b.fieldCount_) {
    return false;
  }
  // Field numbers are unique within an event, so equal counts and a one-way lookup suffice,
  // whatever the order. Integer 1 and double 1.0 differ.
  for (std::uint8_t i = 0; i < a.fieldCount_; ++i) {
    const Event::Slot& s = a.slots_[i];
    const Event::Slot* t = b.find(s.field);
    if (!t || t->isDouble != s.isDouble) return false;
    if (s.isDouble ? t->real != s.real : t->integer != s.integer) return false;
  }
  return true;
}

}  // namespace tarnwick
