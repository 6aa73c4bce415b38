/*
 * Converts shortcuts to and from JSON, modifiers to and from event flags, and both to readable
 * names. Key names come from four static tables, each turned into a list on first use and joined
 * by all(). labelFor() searches that joined list after a smaller table of names that depend on the
 * keycaps, and Shortcut::labels() puts the modifier names and the key name together.
 */
#include "models/input/Shortcut.h"

#include "models/configuration/Json.h"
#include "platform/EventFlags.h"

namespace tarnwick {

namespace {

struct ModifierFlag {
  Modifiers bit;
  std::uint64_t flag;
};

// Both flag conversions walk this table, so a modifier without an entry would be dropped in either
// direction.
constexpr std::array<ModifierFlag, 4> kModifierFlags{{
    {Modifiers::control, EventFlag::control},
    {Modifiers::option, EventFlag::option},
    {Modifiers::shift, EventFlag::shift},
    {Modifiers::command, EventFlag::command},
}};

struct KeyEntry {
  std::uint16_t code;
  const char* label;
};

// Ordered for reading, not by code: A is 0 but B is 11. Keep each code in one table only, since
// the label search stops at the first match.
constexpr KeyEntry kTyping[] = {
    {0, "A"},       {11, "B"},   {8, "C"},  {2, "D"},  {14, "E"}, {3, "F"},      {5, "G"},
    {4, "H"},       {34, "I"},   {38, "J"}, {40, "K"}, {37, "L"}, {46, "M"},     {45, "N"},
    {31, "O"},      {35, "P"},   {12, "Q"}, {15, "R"}, {1, "S"},  {17, "T"},     {32, "U"},
    {9, "V"},       {13, "W"},   {7, "X"},  {16, "Y"}, {6, "Z"},  {29, "0"},     {18, "1"},
    {19, "2"},      {20, "3"},   {21, "4"}, {23, "5"}, {22, "6"}, {26, "7"},     {28, "8"},
    {25, "9"},      {50, "`"},   {27, "-"}, {24, "="}, {33, "["}, {30, "]"},     {42, "\\"},
    {41, ";"},      {39, "'"},   {43, ","}, {47, "."}, {44, "/"}, {49, "Space"}, {48, "Tab"},
    {36, "Return"}, {53, "Esc"},
};

constexpr KeyEntry kNavigation[] = {
    {51, "Backspace"}, {117, "Forward Delete"}, {114, "Insert"},    {115, "Home"},
    {119, "End"},      {116, "Page Up"},        {121, "Page Down"}, {123, "\u2190"},
    {124, "\u2192"},   {126, "\u2191"},         {125, "\u2193"},
};

constexpr KeyEntry kFunctionKeys[] = {
    {122, "F1"},  {120, "F2"},  {99, "F3"},   {118, "F4"},  {96, "F5"},
    {97, "F6"},   {98, "F7"},   {100, "F8"},  {101, "F9"},  {109, "F10"},
    {103, "F11"}, {111, "F12"}, {105, "F13"}, {107, "F14"}, {113, "F15"},
    {106, "F16"}, {64, "F17"},  {79, "F18"},  {80, "F19"},  {90, "F20"},
};

// The codes are not a straight run: Keypad 7 is 89 and Keypad 8 is 91, because 90 belongs to F20.
constexpr KeyEntry kKeypad[] = {
    {82, "Keypad 0"},     {83, "Keypad 1"},      {84, "Keypad 2"},      {85, "Keypad 3"},
    {86, "Keypad 4"},     {87, "Keypad 5"},      {88, "Keypad 6"},      {89, "Keypad 7"},
    {91, "Keypad 8"},     {92, "Keypad 9"},      {65, "Keypad ."},      {67, "Keypad \u00D7"},
    {69, "Keypad +"},     {75, "Keypad \u00F7"}, {78, "Keypad \u2212"}, {81, "Keypad ="},
    {76, "Keypad Enter"}, {71, "Keypad Clear"},
};

template <std::size_t N>
std::vector<KeyChoice> makeList(const KeyEntry (&entries)[N]) {
  std::vector<KeyChoice> list;
  list.reserve(N);
  for (const KeyEntry& entry : entries) list.push_back(KeyChoice{entry.code, entry.label});
  return list;
}

// Names that differ by keycaps: {shared, mac, windows}.
struct KeycapSpecific {
  std::uint16_t code;
  // Indexed by the KeyboardKeycaps value, so the names must follow that enum's order.
  std::array<std::string_view, 3> names;
};

// The shared names repeat the labels of the general tables; change both together, or labelFor()
// and the lists will disagree.
constexpr std::array<KeycapSpecific, 4> kKeycapSpecific{{
    {51, {"Backspace", "Delete \u232B", "Backspace"}},
    {114, {"Insert", "Help / Insert", "Insert"}},
    {36, {"Return", "Return", "Enter"}},
    {117, {"Forward Delete", "Forward Delete", "Delete"}},
}};

}  // namespace

std::uint64_t Modifiers::cgFlags() const {
  std::uint64_t flags = 0;
  for (const ModifierFlag& entry : kModifierFlags) {
    if (contains(entry.bit)) flags |= entry.flag;
  }
  return flags;
}

// Bits that match no entry are ignored, so the result depends on the four modifiers alone.
Modifiers Modifiers::fromEventFlags(std::uint64_t flags) {
  Modifiers mods;
  for (const ModifierFlag& entry : kModifierFlags) {
    if (flags & entry.flag) mods |= entry.bit;
  }
  return mods;
}

void Modifiers::toJson(JsonWriter& out) const { out.integer(rawValue_); }

Modifiers Modifiers::fromJson(const JsonValue& value) {
  return Modifiers(readInteger<std::int64_t>(value));
}

// Expects a single modifier: whatever matches none of the tests, a combination included, is named
// Ctrl. Shared keycaps mix the two styles, with Alt for option but Cmd for command.
std::string_view label(KeyboardKeycaps keycaps, Modifiers bit) {
  if (bit == Modifiers::option) return keycaps == KeyboardKeycaps::mac ? "Option" : "Alt";
  if (bit == Modifiers::shift) return "Shift";
  if (bit == Modifiers::command) return keycaps == KeyboardKeycaps::windows ? "Win" : "Cmd";
  return "Ctrl";
}

// Modifiers come in the order of Modifiers::ordered, the key last. Key 36 with command gives Cmd,
// Return on Mac keycaps and Win, Enter on Windows ones.
std::vector<std::string> Shortcut::labels(KeyboardKeycaps keycaps) const {
  std::vector<std::string> result;
  for (const Modifiers::Named& entry : Modifiers::ordered) {
    const Modifiers bit(entry.bit);
    if (mods.contains(bit)) result.emplace_back(label(keycaps, bit));
  }
  result.push_back(KeyChoice::labelFor(key, keycaps));
  return result;
}

void Shortcut::toJson(JsonWriter& out) const {
  out.beginObject();
  out.key("key").unsignedInteger(key);
  out.key("mods");
  mods.toJson(out);
  out.endObject();
}

Shortcut Shortcut::fromJson(const JsonValue& value) {
  const JsonObject object(value);
  Shortcut shortcut;
  shortcut.key = object.required("key", readInteger<std::uint16_t>);
  shortcut.mods = object.required("mods", Modifiers::fromJson);
  return shortcut;
}

const std::vector<KeyChoice>& KeyChoice::typing() {
  static const std::vector<KeyChoice> list = makeList(kTyping);
  return list;
}

const std::vector<KeyChoice>& KeyChoice::navigation() {
  static const std::vector<KeyChoice> list = makeList(kNavigation);
  return list;
}

const std::vector<KeyChoice>& KeyChoice::functionKeys() {
  static const std::vector<KeyChoice> list = makeList(kFunctionKeys);
  return list;
}

const std::vector<KeyChoice>& KeyChoice::keypad() {
  static const std::vector<KeyChoice> list = makeList(kKeypad);
  return list;
}

// Built once from copies of the four lists, so the returned reference stays valid and later calls
// cost nothing to build.
const std::vector<KeyChoice>& KeyChoice::all() {
  static const std::vector<KeyChoice> list = [] {
    std::vector<KeyChoice> joined;
    for (const auto* part : {&typing(), &navigation(), &functionKeys(), &keypad()}) {
      joined.insert(joined.end(), part->begin(), part->end());
    }
    return joined;
  }();
  return list;
}

std::string KeyChoice::labelFor(std::uint16_t code, KeyboardKeycaps keycaps) {
  // These names must be tried first, since the general tables hold the same codes and would answer
  // with the shared name: 117 is Delete on Windows keycaps, not Forward Delete.
  for (const KeycapSpecific& entry : kKeycapSpecific) {
    if (entry.code == code) return std::string(entry.names[static_cast<std::size_t>(keycaps)]);
  }
  for (const KeyChoice& choice : all()) {
    if (choice.code == code) return choice.label;
  }
  // A code in no table still gets a name: 10 becomes Key 10.
  return "Key " + std::to_string(code);
}

}  // namespace tarnwick
