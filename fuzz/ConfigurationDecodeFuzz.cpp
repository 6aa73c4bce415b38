// Decodes arbitrary bytes as a stored configuration. Reading must either fail with JsonError or
// give a record that writes back to text which reads as the same record and writes the same
// bytes; resolving it for any application and keyboard must not fail.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "models/configuration/Configuration.h"

using tarnwick::Configuration;
using tarnwick::KeyboardKind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Configuration config;
  try {
    config = Configuration::decode(text);
  } catch (const tarnwick::JsonError&) {
    return 0;
  }
  const std::string written = config.encode();
  const Configuration reread = Configuration::decode(written);
  if (!(reread == config) || reread.encode() != written) std::abort();

  std::vector<std::string> apps = config.configuredKeyboardApps();
  apps.emplace_back("com.example.unknown");
  for (const std::string& app : apps) {
    for (std::optional<KeyboardKind> kind :
         {std::optional<KeyboardKind>(), std::optional(KeyboardKind::builtIn),
          std::optional(KeyboardKind::external)}) {
      const Configuration resolved = config.keyboardConfiguration(app, kind);
      if (resolved.keyboardProfiles || resolved.deviceProfiles) std::abort();
    }
  }
  Configuration migrated = config;
  migrated.addMissingMappingPresets();
  if (migrated.addMissingMappingPresets()) std::abort();
  return 0;
}
