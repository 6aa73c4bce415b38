// Decodes arbitrary bytes as a stored rule list. Reading must either give rules that write back
// to the same value or fail with JsonError; it must never crash, hang or throw anything else.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "models/configuration/Json.h"
#include "models/input/Mapping.h"

namespace {

std::vector<tarnwick::Mapping> decodeRules(std::string_view text) {
  const tarnwick::JsonDocument document = tarnwick::JsonDocument::parse(text);
  return tarnwick::readArray(document.root(), tarnwick::Mapping::fromJson);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<tarnwick::Mapping> rules;
  try {
    rules = decodeRules(text);
  } catch (const tarnwick::JsonError&) {
    return 0;
  }
  tarnwick::JsonWriter out;
  tarnwick::writeArray(out, rules,
                       [](tarnwick::JsonWriter& w, const tarnwick::Mapping& rule) { rule.toJson(w); });
  if (decodeRules(out.text()) != rules) std::abort();
  return 0;
}
