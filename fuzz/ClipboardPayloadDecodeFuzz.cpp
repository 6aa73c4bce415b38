// Decodes arbitrary bytes as a stored clipboard payload. Reading must either give a payload that
// stores back to bytes that read as the same payload, or fail with CodingError; it must never
// crash, hang or throw anything else. The derived texts of what was read are made as well.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "models/clipboard/ClipboardPayload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarnwick::ClipboardPayload;
  ClipboardPayload payload;
  try {
    payload = ClipboardPayload::decode(std::span<const std::uint8_t>(data, size));
  } catch (const ClipboardPayload::CodingError&) {
    return 0;
  }
  const auto stored = payload.encode();
  if (ClipboardPayload::decode(stored) != payload || payload.encode() != stored) std::abort();
  (void)payload.title();
  (void)payload.kind();
  (void)payload.plainText();
  (void)payload.image();
  return 0;
}
