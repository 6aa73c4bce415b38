/*
 * Builds the two built-in rule lists and converts rules to and from JSON. The lists are made on
 * first use, and the full list ends with a copy of the shorter desktop and editing list, so an
 * edit to that one shows up in both. An output has two JSON forms, a fixed string or a shortcut's
 * own form, and reading tells them apart by trying the string first.
 */
#include "models/input/Mapping.h"

#include "models/configuration/Json.h"

namespace tarnwick {

namespace {

// Used for both writing and reading; with another spelling, outputs already stored would be handed
// to the shortcut reader instead.
constexpr std::string_view kShowDesktop = "showDesktop";

// Control + letter becomes Command + letter.
struct ControlToCommand {
  const char* title;
  std::uint16_t key;
};

// Keys must stay distinct, since makeDefaults derives the rule's id from them: {"Copy", 8} becomes
// "default.8", mapping key 8 with control to key 8 with command.
constexpr ControlToCommand kControlToCommand[] = {
    {"Copy", 8}, {"Paste", 9}, {"Cut", 7},      {"Select all", 0}, {"Undo", 6},   {"Save", 1},
    {"Find", 3}, {"Open", 31}, {"New tab", 17}, {"Close tab", 13}, {"Print", 35},
};

constexpr Modifiers kCtrl = Modifiers::control;
constexpr Modifiers kOpt = Modifiers::option;
constexpr Modifiers kShift = Modifiers::shift;
constexpr Modifiers kCmd = Modifiers::command;

Mapping rule(std::string id, std::string title, Shortcut input, MappingOutput output) {
  return Mapping{std::move(id), std::move(title), input, output, true};
}

std::vector<Mapping> makeDesktopAndEditing() {
  return {
      rule("showDesktop", "Show desktop", {2, kCmd}, MappingOutput::showDesktop()),
      rule("deletePreviousWord", "Delete previous word", {51, kCtrl}, Shortcut{51, kOpt}),
      rule("deleteNextWord", "Delete next word", {117, kCtrl}, Shortcut{117, kOpt}),
      rule("copyInsert", "Copy with Insert", {114, kCtrl}, Shortcut{8, kCmd}),
      rule("pasteInsert", "Paste with Insert", {114, kShift}, Shortcut{9, kCmd}),
  };
}

std::vector<Mapping> makeDefaults() {
  std::vector<Mapping> rules;
  for (const ControlToCommand& entry : kControlToCommand) {
    rules.push_back(rule("default." + std::to_string(entry.key), entry.title, {entry.key, kCtrl},
                         Shortcut{entry.key, kCmd}));
  }
  const std::vector<Mapping> more = {
      rule("redo", "Redo", {16, kCtrl}, Shortcut{6, kShift | kCmd}),
      rule("prevword", "Previous word", {123, kCtrl}, Shortcut{123, kOpt}),
      rule("nextword", "Next word", {124, kCtrl}, Shortcut{124, kOpt}),
      rule("selectprev", "Select previous word", {123, kCtrl | kShift},
           Shortcut{123, kOpt | kShift}),
      rule("selectnext", "Select next word", {124, kCtrl | kShift}, Shortcut{124, kOpt | kShift}),
      rule("home", "Start of line", {115, Modifiers()}, Shortcut{123, kCmd}),
      rule("end", "End of line", {119, Modifiers()}, Shortcut{124, kCmd}),
      rule("close", "Close window", {118, kOpt}, Shortcut{13, kCmd}),
  };
  rules.insert(rules.end(), more.begin(), more.end());
  // This initialises the other static list from within the first call of defaults(); building that
  // list must therefore not call defaults() in turn.
  const std::vector<Mapping>& tail = Mapping::desktopAndEditing();
  rules.insert(rules.end(), tail.begin(), tail.end());
  return rules;
}

}  // namespace

void MappingOutput::toJson(JsonWriter& out) const {
  if (showsDesktop_) {
    out.string(kShowDesktop);
  } else {
    shortcut_.toJson(out);
  }
}

MappingOutput MappingOutput::fromJson(const JsonValue& value) {
  std::string_view text;
  // get() yields zero on success, so text is compared only when a string was read. Other values,
  // including other strings, go to Shortcut::fromJson.
  if (!value.element().get_string().get(text) && text == kShowDesktop) return showDesktop();
  return MappingOutput(Shortcut::fromJson(value));
}

const std::vector<Mapping>& Mapping::defaults() {
  static const std::vector<Mapping> rules = makeDefaults();
  return rules;
}

const std::vector<Mapping>& Mapping::desktopAndEditing() {
  static const std::vector<Mapping> rules = makeDesktopAndEditing();
  return rules;
}

void Mapping::toJson(JsonWriter& out) const {
  out.beginObject();
  out.key("id").string(id);
  out.key("title").string(title);
  out.key("input");
  input.toJson(out);
  out.key("output");
  output.toJson(out);
  out.key("enabled").boolean(enabled);
  out.endObject();
}

// All five members must be present and not null, so a rule without "enabled" fails instead of
// taking a default.
Mapping Mapping::fromJson(const JsonValue& value) {
  const JsonObject object(value);
  Mapping mapping;
  mapping.id = object.required("id", readString);
  mapping.title = object.required("title", readString);
  mapping.input = object.required("input", Shortcut::fromJson);
  mapping.output = object.required("output", MappingOutput::fromJson);
  mapping.enabled = object.required("enabled", readBool);
  return mapping;
}

}  // namespace tarnwick
