/*
 * Converts a rectangle to and from its dictionary form; both directions spell the same four keys,
 * so a key changed in one must change in the other.
 */
#include "platform/WindowServer.h"

namespace tarnwick {

std::optional<Rect> rectFromDictionary(const PlistValue& value) {
  const PlistValue* x = value.member("X");
  const PlistValue* y = value.member("Y");
  const PlistValue* width = value.member("Width");
  const PlistValue* height = value.member("Height");
  if (!x || !y || !width || !height) return std::nullopt;
  const auto rx = x->real(), ry = y->real(), rw = width->real(), rh = height->real();
  // Tests presence, not value: a coordinate or size of 0 still gives a rectangle.
  if (!rx || !ry || !rw || !rh) return std::nullopt;
  return Rect{{*rx, *ry}, {*rw, *rh}};
}

PlistValue dictionaryFromRect(const Rect& rect) {
  return PlistValue::Dictionary{{"X", rect.origin.x},
                                {"Y", rect.origin.y},
                                {"Width", rect.size.width},
                                {"Height", rect.size.height}};
}

}  // namespace tarnwick
