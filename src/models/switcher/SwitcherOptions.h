#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "models/configuration/JsonError.h"
#include "models/configuration/RawEnum.h"

namespace tarnwick {

// How the switcher presents windows.
enum class SwitcherStyle : std::uint8_t { thumbnails, icons, list };

template <>
struct RawValues<SwitcherStyle> {
  static constexpr std::array<std::pair<SwitcherStyle, std::string_view>, 3> table{{
      {SwitcherStyle::thumbnails, "Thumbnails"},
      {SwitcherStyle::icons, "App icons"},
      {SwitcherStyle::list, "Compact list"},
  }};
};

// Which windows the switcher lists.
enum class WindowScope : std::uint8_t {
  all,          // of all applications
  application,  // of the frontmost application
  display,      // on the display the switcher opens on
};

template <>
struct RawValues<WindowScope> {
  static constexpr std::array<std::pair<WindowScope, std::string_view>, 3> table{{
      {WindowScope::all, "All apps"},
      {WindowScope::application, "Active app"},
      {WindowScope::display, "Current display"},
  }};
};

// The window switcher's settings. A default-constructed record holds the defaults. The three
// optional switches were added later and count as on while absent; an absent one is still not
// equal to a stored true.
struct SwitcherOptions {
  SwitcherStyle style = SwitcherStyle::thumbnails;
  WindowScope scope = WindowScope::all;
  bool includeHidden = true;
  bool switchOnRelease = true;
  bool windowActions = true;
  std::optional<bool> fullSizePreviewEnabled{};
  std::optional<bool> autoSizeEnabled{};
  std::optional<bool> rememberWindowPreviews{};

  bool showsFullSizePreview() const { return fullSizePreviewEnabled.value_or(true); }
  bool autoSize() const { return autoSizeEnabled.value_or(true); }
  bool remembersPreviews() const { return rememberWindowPreviews.value_or(true); }

  // JSON form: the first five members required, the optional three written only when present.
  void toJson(JsonWriter& out) const;
  static SwitcherOptions fromJson(const JsonValue& value);

  friend bool operator==(const SwitcherOptions&, const SwitcherOptions&) = default;
};

// One navigation command for an open switcher. Never stored.
class SwitcherCommand {
 public:
  enum class Kind : std::uint8_t {
    type,  // text a key produced, appended to the search query
    next,
    previous,
    up,       // the row above
    down,     // the row below
    commit,   // choose the selected window
    cancel,   // close without switching
    erase,    // delete the last character of the query
    consume,  // swallow the key
  };

  static SwitcherCommand type(std::string text) { return {Kind::type, std::move(text)}; }
  static SwitcherCommand next() { return {Kind::next}; }
  static SwitcherCommand previous() { return {Kind::previous}; }
  static SwitcherCommand up() { return {Kind::up}; }
  static SwitcherCommand down() { return {Kind::down}; }
  static SwitcherCommand commit() { return {Kind::commit}; }
  static SwitcherCommand cancel() { return {Kind::cancel}; }
  static SwitcherCommand erase() { return {Kind::erase}; }
  static SwitcherCommand consume() { return {Kind::consume}; }

  Kind kind() const { return kind_; }
  // The typed text; empty for every other kind.
  const std::string& text() const { return text_; }

  friend bool operator==(const SwitcherCommand&, const SwitcherCommand&) = default;

 private:
  SwitcherCommand(Kind kind, std::string text = {}) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

}  // namespace tarnwick
