#include "desktop/DesktopText.h"

namespace tarnwick {

namespace {

constexpr const char* kEllipsis = "…";

bool continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string utf8Head(const std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  // Back off to the lead byte of the character the cut would split.
  while (end > 0 && continuation(text[end])) --end;
  return text.substr(0, end) + kEllipsis;
}

std::string utf8Tail(const std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t start = text.size() - maxBytes;
  // Move past the rest of a character whose lead byte is cut off.
  while (start < text.size() && continuation(text[start])) ++start;
  return kEllipsis + text.substr(start);
}

}  // namespace tarnwick
