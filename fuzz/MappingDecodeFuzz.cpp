// Decodes arbitrary bytes as a stored rule list. Reading must either give rules that write back
// to the same value or fail with JsonError; it must never crash, hang or throw anything else.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "models/Mapping.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<Mapping> rules;
  try {
    rules = readArray(parseJson(text), Mapping::fromJson);
  } catch (const JsonError&) {
    return 0;
  }
  Json written = Json::array();
  for (const Mapping& rule : rules) written.push_back(rule.toJson());
  const std::vector<Mapping> reread = readArray(parseJson(dumpJson(written)), Mapping::fromJson);
  if (reread != rules) std::abort();
  return 0;
}
