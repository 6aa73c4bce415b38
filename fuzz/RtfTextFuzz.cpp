// Reads arbitrary bytes as a rich-text document. Reading must give valid UTF-8 no longer than
// three bytes for each byte read, or none; it must never crash, hang or throw.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "models/clipboard/RtfText.h"
#include "platform/Utf8Bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
  const auto text = tarnwick::RtfText::plainText(rtf);
  if (text && (!tarnwick::isValidUtf8(*text) || text->size() > 3 * size)) std::abort();
  return 0;
}
