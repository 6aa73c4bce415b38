#pragma once

#include <optional>
#include <string>

#include "platform/Accessibility.h"

namespace tarnwick {

// A Boolean attribute of an element; none when it cannot be read or is no Boolean.
inline std::optional<bool> readBool(Accessibility& accessibility, const AXElement& element,
                                    const std::string& attribute) {
  const AXAttributeRead read = accessibility.copyAttributeValue(element, attribute);
  if (read.error != AXError::success || !read.value) return std::nullopt;
  return read.value->boolean();
}

}  // namespace tarnwick
