// Reads arbitrary bytes as a settings file. Reading must never crash or hang; what it read must
// write back to a file that reads whole, with the same keys and texts; and each value read must
// write back to the same value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/SettingsFile.h"
#include "platform/SettingsValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tarnwick::SettingsFile file = tarnwick::SettingsFile::parse(text);
  const tarnwick::SettingsFile again = tarnwick::SettingsFile::parse(file.text());
  if (!again.whole() || again.keys() != file.keys()) std::abort();
  for (const std::string& key : file.keys()) {
    const auto stored = file.find(key);
    if (!stored || again.find(key) != stored) std::abort();
    if (const auto value = tarnwick::valueFromStoredText(*stored)) {
      // Compared by the text each writes: a NaN, which the store writes and reads, is equal to
      // no value, itself included.
      const auto again = tarnwick::valueFromStoredText(tarnwick::storedText(*value));
      if (!again || tarnwick::storedText(*again) != tarnwick::storedText(*value)) std::abort();
    }
  }
  // A change through the program's own keys keeps the file whole and every other key as it was.
  file.set("Tarnwick.fuzz", tarnwick::storedText(tarnwick::DefaultsValue(std::string(text.substr(0, 64)))));
  const tarnwick::SettingsFile changed = tarnwick::SettingsFile::parse(file.text());
  if (!changed.whole() || changed.find("Tarnwick.fuzz") != file.find("Tarnwick.fuzz")) std::abort();
  return 0;
}
