#pragma once

#include <string>
#include <vector>

#include "models/configuration/JsonError.h"
#include "models/input/Shortcut.h"

namespace tarnwick {

// What a key-mapping rule sends: another shortcut, or the show-desktop action.
class MappingOutput {
 public:
  // Sends `shortcut` in place of the pressed one.
  MappingOutput(Shortcut shortcut) : shortcut_(shortcut) {}  // NOLINT: a shortcut is an output
  static MappingOutput showDesktop() { return MappingOutput(); }

  bool isShowDesktop() const { return showsDesktop_; }
  // The shortcut sent; null for show desktop.
  const Shortcut* shortcut() const { return showsDesktop_ ? nullptr : &shortcut_; }

  // JSON form: the string "showDesktop", else the shortcut's object.
  void toJson(JsonWriter& out) const;
  static MappingOutput fromJson(const JsonValue& value);

  // Show desktop always holds the empty shortcut, so member-wise equality is the equality of
  // outputs.
  friend bool operator==(const MappingOutput&, const MappingOutput&) = default;

 private:
  MappingOutput() : showsDesktop_(true) {}

  Shortcut shortcut_;
  bool showsDesktop_ = false;
};

// One key-mapping rule. Profile rules replace inherited rules of the same `id`.
struct Mapping {
  std::string id;
  std::string title;
  Shortcut input;
  MappingOutput output = Shortcut{};
  bool enabled = true;

  // The 24 rules of a new configuration, all enabled; the last five are desktopAndEditing().
  static const std::vector<Mapping>& defaults();
  // The presets that older configurations are offered once: show desktop, delete previous and
  // next word, copy and paste with Insert.
  static const std::vector<Mapping>& desktopAndEditing();

  // JSON form: {"id", "title", "input", "output", "enabled"}; all required.
  void toJson(JsonWriter& out) const;
  static Mapping fromJson(const JsonValue& value);

  friend bool operator==(const Mapping&, const Mapping&) = default;
};

}  // namespace tarnwick
