#pragma once

// The configuration record in a settings file as a person sees it: its line, the record the next
// start would load, and the file edited by hand as an editor saves it.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "app/ConfigurationStore.h"
#include "models/configuration/Configuration.h"
#include "platform/SettingsFile.h"
#include "platform/SettingsValues.h"
#include "support/faults/BytesOnDisk.h"

namespace tarnwick::test_support {

// Read past any failure a test injects.
inline std::string settingsText(const std::filesystem::path& path) { return bytesOnDisk(path); }

// Writes the file anew as an editor saves it: beside it, then renamed over it.
inline void saveAsAnEditorDoes(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path beside = path.string() + ".editing";
  std::ofstream(beside, std::ios::binary | std::ios::trunc) << text;
  std::filesystem::rename(beside, path);
}

// The record's line: "Tarnwick.configuration.v1=data, ...".
inline std::string configurationLine(const Configuration& config) {
  const std::string json = config.encode();
  return std::string(ConfigurationStore::kKey) + "=" + storedText(Data(json.begin(), json.end()));
}

// The mouse options on, with the linear curve at twice the speed: a program started on it changes
// the mouse as soon as it runs, and so writes the pointer's journal to the disk first.
inline Configuration withLinearPointer(Configuration config = {}) {
  MouseOptions mouse;
  mouse.enabled = true;
  mouse.pointerMode = PointerMode::linear;
  mouse.trackingSpeed = 2.0;
  config.setMouse(mouse);
  return config;
}

// The settings text with the record's line replaced (or added) by `line`.
inline std::string withConfigurationLine(const std::string& text, const std::string& line) {
  SettingsFile file = SettingsFile::parse(text);
  file.set(ConfigurationStore::kKey, line.substr(line.find('=') + 1));
  return file.text();
}

// The record the next start would load from the file, as its JSON; none when there is no
// readable record.
inline std::optional<std::string> recordOnDisk(const std::filesystem::path& path) {
  const auto text = SettingsFile::parse(settingsText(path)).find(ConfigurationStore::kKey);
  if (!text) return std::nullopt;
  const auto value = valueFromStoredText(*text);
  const auto* data = value ? std::get_if<Data>(&*value) : nullptr;
  if (!data) return std::nullopt;
  try {
    return Configuration::decode(
               std::string_view(reinterpret_cast<const char*>(data->data()), data->size()))
        .encode();
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

}  // namespace tarnwick::test_support
