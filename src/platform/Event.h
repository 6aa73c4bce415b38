#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/Geometry.h"

namespace tarnwick {

// Event types by the window server's numbers.
namespace EventType {
inline constexpr std::uint32_t null = 0;
inline constexpr std::uint32_t leftMouseDown = 1;
inline constexpr std::uint32_t leftMouseUp = 2;
inline constexpr std::uint32_t rightMouseDown = 3;
inline constexpr std::uint32_t rightMouseUp = 4;
inline constexpr std::uint32_t mouseMoved = 5;
inline constexpr std::uint32_t leftMouseDragged = 6;
inline constexpr std::uint32_t rightMouseDragged = 7;
inline constexpr std::uint32_t keyDown = 10;
inline constexpr std::uint32_t keyUp = 11;
inline constexpr std::uint32_t flagsChanged = 12;
inline constexpr std::uint32_t scrollWheel = 22;
inline constexpr std::uint32_t otherMouseDown = 25;
inline constexpr std::uint32_t otherMouseUp = 26;
inline constexpr std::uint32_t otherMouseDragged = 27;
inline constexpr std::uint32_t tapDisabledByTimeout = 0xFFFFFFFE;
inline constexpr std::uint32_t tapDisabledByUserInput = 0xFFFFFFFF;
}  // namespace EventType

// Event fields by the window server's numbers.
namespace EventField {
inline constexpr std::uint32_t mouseEventNumber = 0;
inline constexpr std::uint32_t mouseButtonNumber = 3;
inline constexpr std::uint32_t keyboardAutorepeat = 8;
inline constexpr std::uint32_t keyboardKeycode = 9;
inline constexpr std::uint32_t keyboardType = 10;
inline constexpr std::uint32_t scrollDeltaAxis1 = 11;
inline constexpr std::uint32_t scrollDeltaAxis2 = 12;
inline constexpr std::uint32_t sourceUnixProcessID = 41;
inline constexpr std::uint32_t sourceUserData = 42;
inline constexpr std::uint32_t sourceStateID = 45;
inline constexpr std::uint32_t senderID = 87;
inline constexpr std::uint32_t scrollIsContinuous = 88;
inline constexpr std::uint32_t scrollFixedPtDeltaAxis1 = 93;
inline constexpr std::uint32_t scrollFixedPtDeltaAxis2 = 94;
inline constexpr std::uint32_t scrollPointDeltaAxis1 = 96;
inline constexpr std::uint32_t scrollPointDeltaAxis2 = 97;
inline constexpr std::uint32_t scrollPhase = 99;
inline constexpr std::uint32_t scrollMomentumPhase = 123;
}  // namespace EventField

// One input event as a plain value: type, flag word, timestamp, location and the numbered fields
// it carries. Fields live in a small inline table, so copying or changing an event never
// allocates; it is made and rewritten inside the event tap, on the hot path. Only the fields in
// use are initialized and copied.
//
// A field holds one number; reading it as an integer or as a double converts, as the platform
// does for the fixed-point scroll fields. A field never set reads as 0.
class Event {
 public:
  static constexpr std::size_t kMaxFields = 24;

  Event() = default;
  explicit Event(std::uint32_t type) : type_(type) {}
  Event(const Event& other) { copyFrom(other); }
  Event& operator=(const Event& other) {
    if (this != &other) copyFrom(other);
    return *this;
  }

  std::uint32_t type() const { return type_; }
  void setType(std::uint32_t type) { type_ = type; }

  std::uint64_t flags() const { return flags_; }
  void setFlags(std::uint64_t flags) { flags_ = flags; }

  // Nanoseconds of the monotonic clock.
  std::uint64_t timestamp() const { return timestamp_; }
  void setTimestamp(std::uint64_t timestamp) { timestamp_ = timestamp; }

  // Global top-left screen coordinates.
  Point location() const { return location_; }
  void setLocation(Point location) { location_ = location; }

  std::int64_t integerField(std::uint32_t field) const;
  double doubleField(std::uint32_t field) const;
  bool hasField(std::uint32_t field) const { return find(field) != nullptr; }

  // Returns false, changing nothing, when the event already carries kMaxFields other fields.
  bool setIntegerField(std::uint32_t field, std::int64_t value);
  bool setDoubleField(std::uint32_t field, double value);

  friend bool operator==(const Event& a, const Event& b);

 private:
  // Set whole by slotFor and its caller before it is read.
  struct Slot {
    std::uint32_t field;
    bool isDouble;
    union {
      std::int64_t integer;
      double real;
    };
  };

  void copyFrom(const Event& other) {
    type_ = other.type_;
    flags_ = other.flags_;
    timestamp_ = other.timestamp_;
    location_ = other.location_;
    fieldCount_ = other.fieldCount_;
    std::copy_n(other.slots_.begin(), fieldCount_, slots_.begin());
  }

  const Slot* find(std::uint32_t field) const;
  Slot* slotFor(std::uint32_t field);

  std::uint32_t type_ = EventType::null;
  std::uint64_t flags_ = 0;
  std::uint64_t timestamp_ = 0;
  Point location_;
  std::array<Slot, kMaxFields> slots_;  // the first fieldCount_ are in use
  std::uint8_t fieldCount_ = 0;
};

}  // namespace tarnwick
