#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Geometry.h"
#include "platform/RunLoopSource.h"

namespace tarnwick {

// Result codes of accessibility calls, with the platform's values. Callers mostly tell only
// success apart.
enum class AXError : std::int32_t {
  success = 0,
  failure = -25200,
  illegalArgument = -25201,
  invalidUIElement = -25202,
  cannotComplete = -25204,
  attributeUnsupported = -25205,
  actionUnsupported = -25206,
  notImplemented = -25208,
  apiDisabled = -25211,
  noValue = -25212,
};

// A reference to one accessibility element of one process: an application, a window, a menu
// item. References are equal when they denote the same element, however each was obtained; the
// implementation that made a reference alone knows what its token means.
//
// The messaging time-out travels with the reference (setting it on a copy leaves the original
// alone) and is no part of its identity. Zero means the system-wide default.
class AXElement {
 public:
  AXElement(std::int32_t pid, std::uint64_t token) : pid_(pid), token_(token) {}

  std::int32_t pid() const { return pid_; }
  std::uint64_t token() const { return token_; }

  double messagingTimeout() const { return messagingTimeout_; }
  // A negative time-out is refused, as the platform does.
  AXError setMessagingTimeout(double seconds) {
    if (!(seconds >= 0)) return AXError::illegalArgument;
    messagingTimeout_ = seconds;
    return AXError::success;
  }

  friend bool operator==(const AXElement& a, const AXElement& b) {
    return a.pid_ == b.pid_ && a.token_ == b.token_;
  }

 private:
  std::int32_t pid_;
  std::uint64_t token_;
  double messagingTimeout_ = 0;
};

// An attribute's value as the platform types it. Points, sizes and rectangles are the wrapped
// geometry values; everything else is an element, a string, a Boolean, a number or an array.
class AXValue {
 public:
  using Array = std::vector<AXValue>;
  enum class Type { element, string, boolean, number, point, size, rect, array };

  AXValue(AXElement element) : data_(std::move(element)) {}
  AXValue(std::string text) : data_(std::move(text)) {}
  AXValue(const char* text) : data_(std::string(text)) {}
  AXValue(bool value) : data_(value) {}
  AXValue(double value) : data_(value) {}
  AXValue(Point value) : data_(value) {}
  AXValue(Size value) : data_(value) {}
  AXValue(Rect value) : data_(value) {}
  AXValue(Array values) : data_(std::move(values)) {}

  Type type() const { return static_cast<Type>(data_.index()); }
  // Whether this is one of the wrapped geometry values (point, size or rectangle).
  bool isGeometry() const {
    return type() == Type::point || type() == Type::size || type() == Type::rect;
  }

  // Each gives the value only when it has exactly that type.
  const AXElement* element() const { return std::get_if<AXElement>(&data_); }
  const std::string* string() const { return std::get_if<std::string>(&data_); }
  std::optional<bool> boolean() const { return get<bool>(); }
  std::optional<double> number() const { return get<double>(); }
  std::optional<Point> point() const { return get<Point>(); }
  std::optional<Size> size() const { return get<Size>(); }
  std::optional<Rect> rect() const { return get<Rect>(); }
  const Array* array() const { return std::get_if<Array>(&data_); }

  friend bool operator==(const AXValue& a, const AXValue& b) { return a.data_ == b.data_; }

 private:
  template <typename T>
  std::optional<T> get() const {
    if (const T* value = std::get_if<T>(&data_)) return *value;
    return std::nullopt;
  }

  // Order matches Type.
  std::variant<AXElement, std::string, bool, double, Point, Size, Rect, Array> data_;
};

// One attribute read: a value only with success.
struct AXAttributeRead {
  AXError error = AXError::failure;
  std::optional<AXValue> value;
};

// Runs for each notification an observer registered for, on the run loop its source was added
// to: the element it concerns and the notification's name ("AXFocusedWindowChanged"). It stands
// in for the platform's callback and its context: whatever it needs it captures, and it must
// stay safe to call after its owner is gone, as a notification already on its way when the
// observer goes is still delivered.
using AXObserverCallback =
    std::function<void(const AXElement& element, const std::string& notification)>;

// Hears the notifications of one application's elements. Its callbacks run only while its
// run-loop source is in the main run loop. It may be used and destroyed on any thread;
// destroying it ends its notifications.
class AXObserver {
 public:
  virtual ~AXObserver() = default;

  // Registers for a notification of an element of the observed application. Like every call to
  // that application it may time out (the element's messaging time-out).
  virtual AXError addNotification(const AXElement& element, const std::string& notification) = 0;
  virtual RunLoopSource& runLoopSource() = 0;
};

// The platform's accessibility interface: elements, their attributes and actions by the
// platform's own names ("AXFocusedWindow", "AXPress"), and the optional window-number entry
// point. Calls are synchronous and may be made from any thread; a call to an application that
// does not answer gives up after the reference's messaging time-out.
class Accessibility {
 public:
  virtual ~Accessibility() = default;

  // The element of the application with that process id. Always made; calls through it fail
  // when there is no such application.
  virtual AXElement application(std::int32_t pid) = 0;

  virtual AXAttributeRead copyAttributeValue(const AXElement& element, const std::string& attribute) = 0;
  virtual AXError setAttributeValue(const AXElement& element, const std::string& attribute,
                                    const AXValue& value) = 0;
  virtual AXError performAction(const AXElement& element, const std::string& action) = 0;
  // Whether the attribute can be written; `settable` is set only with success.
  virtual AXError isAttributeSettable(const AXElement& element, const std::string& attribute,
                                      bool& settable) = 0;

  // An observer of the application with that process id; none when one cannot be made.
  virtual std::unique_ptr<AXObserver> createObserver(std::int32_t pid,
                                                     AXObserverCallback callback) = 0;

  // The system's "_AXUIElementGetWindow", looked up by name among the images already loaded:
  // writes the window-server number of a window element. Empty when the system has none.
  using GetWindowFunction = std::function<AXError(const AXElement& element, std::uint32_t* window)>;
  virtual GetWindowFunction lookupGetWindow() = 0;
};

}  // namespace tarnwick
