// The raw values of the settings enumerations are their stored form and, for most, the texts the
// settings pages show: each one, in case order, exactly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/configuration/Section.h"
#include "models/input/KeyboardKind.h"
#include "models/input/ModifierLayout.h"
#include "models/pointer/MouseOptions.h"
#include "models/switcher/SwitchKey.h"
#include "models/switcher/SwitcherOptions.h"
#include "models/windows/SnapAction.h"

namespace tarnwick {
namespace {

// The raw values of all cases in case order; each one converts back to its case.
template <RawValueEnum E>
std::vector<std::string> rawValuesInOrder() {
  // Copies the texts into owned strings, so the result can be compared with a plain list.
  std::vector<std::string> result;
  for (E value : allCases<E>()) {
    result.emplace_back(rawValue(value));
    // Also catches two cases that share a text: the lookup can return just one of them, so the
    // other would not convert back to itself.
    EXPECT_EQ(fromRawValue<E>(rawValue(value)), value);
  }
  return result;
}

using Texts = std::vector<std::string>;

// Comparing whole lists makes a case that is added, removed, renamed or moved fail here. A changed
// text matters beyond display, since records stored with the old one would no longer convert.
TEST(RawValuesTest, EveryCaseInOrder) {
  EXPECT_EQ(rawValuesInOrder<ModifierKey>(), (Texts{"Control", "Option", "Command", "Shift"}));
  EXPECT_EQ(rawValuesInOrder<WheelDirection>(), (Texts{"System", "Windows", "Natural"}));
  EXPECT_EQ(rawValuesInOrder<PointerMode>(), (Texts{"System", "Linear", "Accelerated"}));
  EXPECT_EQ(rawValuesInOrder<MouseButtonAction>(),
            (Texts{"System default", "Back", "Forward", "New tab", "Close tab", "Custom shortcut",
                   "Do nothing"}));
  EXPECT_EQ(rawValuesInOrder<SwitcherStyle>(), (Texts{"Thumbnails", "App icons", "Compact list"}));
  EXPECT_EQ(rawValuesInOrder<WindowScope>(), (Texts{"All apps", "Active app", "Current display"}));
  EXPECT_EQ(rawValuesInOrder<SnapAction>(), (Texts{"left", "right", "maximize", "restore"}));
  EXPECT_EQ(rawValuesInOrder<SnapKey>(), (Texts{"Command (Win)", "Control + Option"}));
  EXPECT_EQ(rawValuesInOrder<SwitchKey>(), (Texts{"Option (Alt)", "Control", "Command"}));
  EXPECT_EQ(rawValuesInOrder<KeyboardKind>(), (Texts{"builtIn", "external"}));
  // Clipboard history comes last, after the access page, so the order here does not group related
  // pages.
  EXPECT_EQ(rawValuesInOrder<Section>(),
            (Texts{"Overview", "Key mappings", "Mouse", "Window switcher", "Window snapping",
                   "Preferences", "Set up access", "Clipboard history"}));
}

// Each text is a near miss for a real value: different capitals, the name of the case, or a
// trailing space.
TEST(RawValuesTest, OnlyAnExactMatchConverts) {
  EXPECT_EQ(fromRawValue<MouseButtonAction>("New Tab"), std::nullopt);
  EXPECT_EQ(fromRawValue<MouseButtonAction>("newTab"), std::nullopt);
  EXPECT_EQ(fromRawValue<SwitcherStyle>("App icons "), std::nullopt);
  // This is a complete raw value of SwitchKey and ModifierKey, but SnapKey stores `Command (Win)`,
  // so texts cannot be carried from one enumeration to another.
  EXPECT_EQ(fromRawValue<SnapKey>("Command"), std::nullopt);
  EXPECT_EQ(fromRawValue<KeyboardKind>("builtin"), std::nullopt);
  EXPECT_EQ(fromRawValue<ModifierKey>(""), std::nullopt);
}

}  // namespace
}  // namespace tarnwick
