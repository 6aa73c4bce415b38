/*
 * Builds a simulated desktop from JSON text. The small readers each check a value's type and range
 * and report a bad one as a ScenarioError carrying its path, such as
 * applications[0].windows[2].frame; load calls them section by section and hands the results to
 * the desktop. Devices and applications come before the settings that refer to them. Sections are
 * applied as they are read, so an error midway leaves the earlier ones on the desktop. Top-level
 * members that load does not look up are ignored.
 */
#include "platform/sim/SimScenario.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimApplicationBundles.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimFrameworkStrings.h"
#include "platform/sim/SimLoginItems.h"
#include "platform/sim/SimProcessInfo.h"
#include "platform/sim/SimWindowServer.h"

namespace tarnwick {

namespace {

using nlohmann::json;

// Being noreturn lets readers such as transport end in this call without returning a value.
[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw ScenarioError("scenario: " + path + ": " + what);
}

// The reference points into the caller's JSON tree and is valid just as long as that tree is.
const json& member(const json& object, const char* name, const std::string& path) {
  auto it = object.find(name);
  if (it == object.end()) fail(path, std::string("missing \"") + name + "\"");
  return *it;
}

std::string text(const json& value, const std::string& path) {
  if (!value.is_string()) fail(path, "expected a string");
  return value.get<std::string>();
}

double number(const json& value, const std::string& path) {
  // Whole numbers pass as well, so 100 and 100.5 both become doubles.
  if (!value.is_number()) fail(path, "expected a number");
  return value.get<double>();
}

bool flag(const json& value, const std::string& path) {
  if (!value.is_boolean()) fail(path, "expected true or false");
  return value.get<bool>();
}

// Reads an integer of any width and fails instead of wrapping. For std::uint32_t, 4294967295 is
// accepted, while 4294967296 and -1 are out of range. A number written as 1.0 is a floating-point
// value in JSON and is rejected by the type check.
template <typename Int>
Int integer(const json& value, const std::string& path) {
  if (!value.is_number_integer()) fail(path, "expected an integer");
  // The parser stores non-negative literals as unsigned, so values above the signed 64-bit maximum
  // have to be read by this branch to keep their value.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) fail(path, "out of range");
    return static_cast<Int>(v);
  }
  const auto v = value.get<std::int64_t>();
  // The lower bound is compared as signed, and the upper bound as unsigned only once v is
  // positive, since casting a negative v to unsigned would make it a huge number.
  if (v < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
      (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))) {
    fail(path, "out of range");
  }
  return static_cast<Int>(v);
}

// Optional members take their default when absent.
template <typename T, typename Read>
T optional(const json& object, const char* name, const std::string& path, T fallback, Read read) {
  // Only a missing member takes the fallback. An explicit null is present, so it goes to read and
  // fails there as the wrong type. T is deduced from the fallback alone, which is why callers pass
  // std::string() or 0u and not a bare literal of another type.
  auto it = object.find(name);
  return it == object.end() ? fallback : read(*it, path + "." + name);
}

// Hands its argument back, so a caller can check the type and iterate in one expression.
const json& array(const json& value, const std::string& path) {
  if (!value.is_array()) fail(path, "expected an array");
  return value;
}

Rect rect(const json& value, const std::string& path) {
  if (!value.is_array() || value.size() != 4) fail(path, "expected [x, y, width, height]");
  Rect r{{number(value[0], path), number(value[1], path)}, {number(value[2], path), number(value[3], path)}};
  // A zero width or height is accepted, and the origin may be negative, as for a display placed to
  // the left of another.
  if (r.size.width < 0 || r.size.height < 0) fail(path, "negative size");
  return r;
}

Point point(const json& value, const std::string& path) {
  if (!value.is_array() || value.size() != 2) fail(path, "expected [x, y]");
  return {number(value[0], path), number(value[1], path)};
}

SimTransport transport(const json& value, const std::string& path) {
  const auto name = text(value, path);
  if (name == "builtIn") return SimTransport::builtIn;
  if (name == "usb") return SimTransport::usb;
  if (name == "bluetooth") return SimTransport::bluetooth;
  if (name == "virtual") return SimTransport::virtualDevice;
  fail(path, "unknown transport \"" + name + "\"");
}

ActivationPolicy policy(const json& value, const std::string& path) {
  const auto name = text(value, path);
  if (name == "regular") return ActivationPolicy::regular;
  if (name == "accessory") return ActivationPolicy::accessory;
  if (name == "prohibited") return ActivationPolicy::prohibited;
  fail(path, "unknown policy \"" + name + "\"");
}

// Seconds of a delay: a finite number, not negative.
double delay(const json& value, const std::string& path) {
  const double seconds = number(value, path);
  // The negated comparison also rejects NaN, for which seconds < 0 would be false. Both 0 and 3600
  // are accepted.
  if (!(seconds >= 0) || seconds > 3600) fail(path, "expected seconds from 0 to 3600");
  return seconds;
}

Size size(const json& value, const std::string& path) {
  if (!value.is_array() || value.size() != 2) fail(path, "expected [width, height]");
  Size s{number(value[0], path), number(value[1], path)};
  if (s.width < 0 || s.height < 0) fail(path, "negative size");
  return s;
}

// How a window answers accessibility writes.
void readWindowAccess(SimWindow& w, const json& value, const std::string& path) {
  // A window that names none of these members is resizable, accepts frame writes and settles
  // without delay.
  w.resizable = optional(value, "resizable", path, true, flag);
  w.minimumSize = optional(value, "minimumSize", path, Size{}, size);
  w.refusesFrameWrites = optional(value, "refusesFrameWrites", path, false, flag);
  w.settleDelay = optional(value, "settleDelay", path, 0.0, delay);
  if (auto it = value.find("windowedFrame"); it != value.end()) w.windowedFrame = rect(*it, path + ".windowedFrame");
  // The fallback is the value the window already holds, so the default stays defined in SimWindow
  // alone.
  w.fullScreenExitDelay = optional(value, "fullScreenExitDelay", path, w.fullScreenExitDelay, delay);
  w.keepsFullScreen = optional(value, "keepsFullScreen", path, false, flag);
  // Assigned just when the member is present; otherwise the window keeps its initial
  // reportedNumber.
  if (auto it = value.find("reportedNumber"); it != value.end()) {
    w.reportedNumber = integer<std::uint32_t>(*it, path + ".reportedNumber");
  }
  if (auto it = value.find("unsupportedAttributes"); it != value.end()) {
    const auto listPath = path + ".unsupportedAttributes";
    for (const json& name : array(*it, listPath)) w.unsupportedAttributes.insert(text(name, listPath));
  }
  if (auto it = value.find("readOnlyAttributes"); it != value.end()) {
    const auto listPath = path + ".readOnlyAttributes";
    for (const json& name : array(*it, listPath)) w.readOnlyAttributes.insert(text(name, listPath));
  }
}

// Where a window is and who knows of it: its Spaces, accessibility, the window server.
void readWindowPlace(SimWindow& w, const json& value, const std::string& path) {
  if (auto it = value.find("spaces"); it != value.end()) {
    const auto listPath = path + ".spaces";
    // The IDs are taken as given here, without looking them up among the displays' Spaces.
    for (const json& id : array(*it, listPath))
      w.spaces.push_back(integer<std::uint64_t>(id, listPath));
  }
  w.inAccessibility = optional(value, "inAccessibility", path, true, flag);
  w.canBecomeMain = optional(value, "canBecomeMain", path, true, flag);
  if (auto it = value.find("alpha"); it != value.end()) {
    w.alpha = number(*it, path + ".alpha");
    // The test is a negated range so that NaN fails as well; 0 and 1 themselves are valid.
    if (!(w.alpha >= 0 && w.alpha <= 1)) fail(path + ".alpha", "expected a number from 0 to 1");
  }
}

// A display's Spaces and the one it shows.
void readDisplaySpaces(SimDisplay& display, const json& value, const std::string& path) {
  if (auto it = value.find("spaces"); it != value.end()) {
    const auto listPath = path + ".spaces";
    // array runs in the loop condition, so a value of the wrong type is reported before the first
    // element is indexed, and an empty array simply ends the loop.
    for (std::size_t i = 0; i < array(*it, listPath).size(); ++i) {
      const json& item = (*it)[i];
      const auto spacePath = listPath + "[" + std::to_string(i) + "]";
      if (!item.is_object()) fail(spacePath, "expected an object");
      display.spaces.push_back(
          {integer<std::uint64_t>(member(item, "id", spacePath), spacePath + ".id"),
           optional(item, "fullScreen", spacePath, false, flag)});
    }
  }
  if (auto it = value.find("currentSpace"); it != value.end()) {
    const auto id = integer<std::uint64_t>(*it, path + ".currentSpace");
    // This relies on the Spaces having been read above. Without any, none_of is true for the empty
    // list, so a currentSpace given alone is an error.
    if (std::none_of(display.spaces.begin(), display.spaces.end(),
                     [id](const SimDisplay::Space& space) { return space.id == id; })) {
      fail(path + ".currentSpace", "not one of the display's spaces");
    }
    display.currentSpace = id;
  }
}

// Reads one menu, for which only the title is required. An item may leave out everything: it then
// has empty texts, is enabled and its press does not fail.
SimMenu menu(const json& value, const std::string& path) {
  if (!value.is_object()) fail(path, "expected an object");
  SimMenu m;
  m.title = text(member(value, "title", path), path + ".title");
  m.listsWindows = optional(value, "listsWindows", path, false, flag);
  if (auto it = value.find("items"); it != value.end()) {
    const auto itemsPath = path + ".items";
    for (std::size_t i = 0; i < array(*it, itemsPath).size(); ++i) {
      const json& item = (*it)[i];
      const auto itemPath = itemsPath + "[" + std::to_string(i) + "]";
      if (!item.is_object()) fail(itemPath, "expected an object");
      SimMenuItem entry;
      entry.title = optional(item, "title", itemPath, std::string(), text);
      entry.identifier = optional(item, "identifier", itemPath, std::string(), text);
      entry.mark = optional(item, "mark", itemPath, std::string(), text);
      entry.enabled = optional(item, "enabled", itemPath, true, flag);
      entry.pressFails = optional(item, "pressFails", itemPath, false, flag);
      m.items.push_back(std::move(entry));
    }
  }
  return m;
}

// How an application answers accessibility: its menu bar, its speed, its fill command.
void readApplicationAccess(SimApplication& app, const json& value, const std::string& path) {
  if (auto it = value.find("menus"); it != value.end()) {
    const auto menusPath = path + ".menus";
    for (std::size_t i = 0; i < array(*it, menusPath).size(); ++i) {
      // The index goes into the path, so an error deep in a menu reads like
      // applications[0].menus[1].items[3].title.
      app.menus.push_back(menu((*it)[i], menusPath + "[" + std::to_string(i) + "]"));
    }
  }
  app.answerDelay = optional(value, "answerDelay", path, 0.0, delay);
  // An application answers accessibility, without delay, unless the scenario says otherwise.
  app.answers = optional(value, "answers", path, true, flag);
  if (auto it = value.find("fillFrame"); it != value.end()) app.fillFrame = rect(*it, path + ".fillFrame");
}

// Reads one window, requiring just its number and frame. The access and place members are read by
// two helpers that fill in the same object, with errors reported under the same path.
SimWindow window(const json& value, const std::string& path) {
  if (!value.is_object()) fail(path, "expected an object");
  SimWindow w;
  w.number = integer<std::uint32_t>(member(value, "number", path), path + ".number");
  w.title = optional(value, "title", path, std::string(), text);
  w.frame = rect(member(value, "frame", path), path + ".frame");
  w.minimized = optional(value, "minimized", path, false, flag);
  w.fullScreen = optional(value, "fullScreen", path, false, flag);
  w.subrole = optional(value, "subrole", path, w.subrole, text);
  w.layer = optional(value, "layer", path, 0, integer<int>);
  // This default depends on minimized having been read already: a minimized window is off screen
  // and others are on screen. An explicit onScreen overrides that in both directions.
  w.onScreen = optional(value, "onScreen", path, !w.minimized, flag);
  readWindowAccess(w, value, path);
  readWindowPlace(w, value, path);
  return w;
}

// Reads one application with its windows and menus; pid, bundle and name are required. It returns
// a finished value, so an error in a late window means the application is not added at all.
SimApplication application(const json& value, const std::string& path) {
  if (!value.is_object()) fail(path, "expected an object");
  SimApplication app;
  app.pid = integer<std::int32_t>(member(value, "pid", path), path + ".pid");
  app.bundleIdentifier = text(member(value, "bundle", path), path + ".bundle");
  app.name = text(member(value, "name", path), path + ".name");
  app.policy = optional(value, "policy", path, ActivationPolicy::regular, policy);
  app.hidden = optional(value, "hidden", path, false, flag);
  if (auto it = value.find("windows"); it != value.end()) {
    const auto windowsPath = path + ".windows";
    for (std::size_t i = 0; i < array(*it, windowsPath).size(); ++i) {
      app.windows.push_back(window((*it)[i], windowsPath + "[" + std::to_string(i) + "]"));
    }
  }
  readApplicationAccess(app, value, path);
  return app;
}

// A pointing device's HID service: registry entry ID, usages, properties and refused writes.
void readMouseService(SimMouse& mouse, const json& item, const std::string& path) {
  mouse.registryID = optional(item, "registryID", path, mouse.registryID, integer<std::uint64_t>);
  mouse.reportsRegistryID = optional(item, "reportsRegistryID", path, true, flag);
  if (auto it = item.find("usages"); it != item.end()) {
    const auto usagesPath = path + ".usages";
    // A given list replaces the default usages instead of adding to them, so an empty array leaves
    // conformsTo with nothing to match.
    mouse.usages.clear();
    for (std::size_t i = 0; i < array(*it, usagesPath).size(); ++i) {
      const auto usagePath = usagesPath + "[" + std::to_string(i) + "]";
      const json& pair = (*it)[i];
      if (!pair.is_array() || pair.size() != 2) fail(usagePath, "expected [page, usage]");
      mouse.usages.push_back({integer<std::uint32_t>(pair[0], usagePath), integer<std::uint32_t>(pair[1], usagePath)});
    }
  }
  if (auto it = item.find("properties"); it != item.end()) {
    const auto propertiesPath = path + ".properties";
    if (!it->is_object()) fail(propertiesPath, "expected an object");
    for (const auto& [key, value] : it->items()) {
      const auto propertyPath = propertiesPath + "." + key;
      // Null is kept as an entry holding std::monostate. copyProperty then finds the key and
      // returns nullopt, so "Product": null hides the name it would otherwise derive from the
      // mouse.
      if (value.is_null()) {
        mouse.properties.insert_or_assign(key, std::monostate{});
      } else if (value.is_string()) {
        mouse.properties.insert_or_assign(key, value.get<std::string>());
      } else {
        // Whatever is neither null nor text has to be an integer; true, 2.5 or a nested object
        // fails here with the property's path.
        mouse.properties.insert_or_assign(key, integer<std::int64_t>(value, propertyPath));
      }
    }
  }
  if (auto it = item.find("refusedWrites"); it != item.end()) {
    const auto refusedPath = path + ".refusedWrites";
    for (std::size_t i = 0; i < array(*it, refusedPath).size(); ++i) {
      // setProperty looks these keys up on each write and logs the refused attempt.
      mouse.refusedWrites.insert(text((*it)[i], refusedPath + "[" + std::to_string(i) + "]"));
    }
  }
}

// Calls each for every object in an optional top-level array, with a path such as mice[1]. A
// missing array does nothing, while an element that is not an object is an error. Elements are
// handled strictly in order, and the callbacks for keyboards and mice rely on it: they compare an
// element with those already added.
template <typename Each>
void forEach(const json& root, const char* name, Each each) {
  auto it = root.find(name);
  if (it == root.end()) return;
  const std::string path = name;
  for (std::size_t i = 0; i < array(*it, path).size(); ++i) {
    const json& item = (*it)[i];
    const std::string itemPath = path + "[" + std::to_string(i) + "]";
    if (!item.is_object()) fail(itemPath, "expected an object");
    each(item, itemPath);
  }
}

LoginItemStatus loginStatus(const json& value, const std::string& path) {
  const auto name = text(value, path);
  if (name == "notRegistered") return LoginItemStatus::notRegistered;
  if (name == "enabled") return LoginItemStatus::enabled;
  if (name == "requiresApproval") return LoginItemStatus::requiresApproval;
  if (name == "notFound") return LoginItemStatus::notFound;
  fail(path, "unknown status \"" + name + "\"");
}

// The system's services around the program: its login item and the installed bundles.
void readSystemServices(SimDesktop& desktop, const json& root) {
  // Without this member the desktop's login item is left alone, whereas an empty object replaces
  // it with one built from the defaults.
  if (auto it = root.find("loginItem"); it != root.end()) {
    const std::string path = "loginItem";
    if (!it->is_object()) fail(path, "expected an object");
    SimLoginItem item;
    item.status = optional(*it, "status", path, item.status, loginStatus);
    item.needsApproval = optional(*it, "needsApproval", path, false, flag);
    // The error texts are set only when given, so an empty string in the scenario remains
    // different from no member.
    if (auto error = it->find("registerError"); error != it->end()) item.registerError = text(*error, path + ".registerError");
    if (auto error = it->find("unregisterError"); error != it->end()) {
      item.unregisterError = text(*error, path + ".unregisterError");
    }
    desktop.loginItems().setItem(item);
  }
  forEach(root, "bundles", [&](const json& item, const std::string& path) {
    const auto location = text(member(item, "location", path), path + ".location");
    // Kept optional so that a bundle without an identifier can be told from one whose identifier
    // is empty.
    std::optional<std::string> identifier;
    if (auto it = item.find("identifier"); it != item.end()) identifier = text(*it, path + ".identifier");
    desktop.applicationBundles().addBundle(location, identifier);
  });
}

}  // namespace

// Applies a scenario to the given desktop, adding to what it already holds: displays, applications
// and devices are added, while single settings are changed just when their member is present. An
// empty object is therefore a valid scenario that changes nothing.
void SimScenario::load(SimDesktop& desktop, const std::string& source) {
  json root;
  try {
    root = json::parse(source);
  } catch (const json::parse_error& error) {
    throw ScenarioError(std::string("scenario: not JSON: ") + error.what());
  }
  if (!root.is_object()) fail("(root)", "expected an object");

  forEach(root, "displays", [&](const json& item, const std::string& path) {
    SimDisplay display;
    display.id = integer<std::uint32_t>(member(item, "id", path), path + ".id");
    display.frame = rect(member(item, "frame", path), path + ".frame");
    // Falls back to the whole frame, which must therefore be read first.
    display.visibleFrame = optional(item, "visibleFrame", path, display.frame, rect);
    display.scale = optional(item, "scale", path, 1.0, number);
    readDisplaySpaces(display, item, path);
    desktop.addDisplay(display);
  });
  forEach(root, "applications", [&](const json& item, const std::string& path) {
    // The application is read completely before the desktop is touched.
    desktop.addApplication(application(item, path));
  });
  forEach(root, "keyboards", [&](const json& item, const std::string& path) {
    SimKeyboard keyboard;
    keyboard.name = text(member(item, "name", path), path + ".name");
    keyboard.transport = transport(member(item, "transport", path), path + ".transport");
    keyboard.vendorID = optional(item, "vendor", path, 0u, integer<std::uint32_t>);
    keyboard.productID = optional(item, "product", path, 0u, integer<std::uint32_t>);
    keyboard.apple = optional(item, "apple", path, false, flag);
    keyboard.registryID = optional(item, "registryID", path, std::uint64_t{0}, integer<std::uint64_t>);
    keyboard.manufacturer = optional(item, "manufacturer", path, std::string(), text);
    keyboard.usage = optional(item, "usage", path, std::int64_t{6}, integer<std::int64_t>);
    keyboard.stampsSender = optional(item, "stampsSender", path, true, flag);
    keyboard.reportsRegistryID = optional(item, "reportsRegistryID", path, true, flag);
    for (const auto& other : desktop.keyboards()) {
      // A keyboard without a registryID has 0 here and is exempt, so several may omit it. For a
      // duplicate, the path names the later of the two keyboards.
      if (keyboard.registryID != 0 && other.registryID == keyboard.registryID) {
        fail(path + ".registryID", "already used by another keyboard");
      }
    }
    desktop.addKeyboard(keyboard);
  });
  forEach(root, "mice", [&](const json& item, const std::string& path) {
    SimMouse mouse;
    mouse.name = text(member(item, "name", path), path + ".name");
    mouse.transport = transport(member(item, "transport", path), path + ".transport");
    mouse.vendorID = optional(item, "vendor", path, 0u, integer<std::uint32_t>);
    mouse.productID = optional(item, "product", path, 0u, integer<std::uint32_t>);
    // Must run before the check below, because it is what reads the mouse's registryID.
    readMouseService(mouse, item, path);
    // The registry ID is the handle by which a mouse is found, so two mice sharing one could not
    // be told apart.
    if (mouse.registryID != 0 && desktop.mouse(mouse.registryID)) {
      fail(path + ".registryID", "already used by another mouse");
    }
    desktop.addMouse(mouse);
  });
  if (auto it = root.find("front"); it != root.end()) {
    const auto pid = integer<std::int32_t>(*it, "front");
    // Applications were added above, so a pid that is not found now is a mistake in the scenario
    // and is reported by its number.
    if (!desktop.application(pid)) fail("front", "no application with pid " + std::to_string(pid));
    desktop.setFrontApplication(pid);
  }
  if (auto it = root.find("pointer"); it != root.end()) desktop.setPointer(point(*it, "pointer"));
  if (auto it = root.find("naturalScrolling"); it != root.end()) {
    desktop.setNaturalScrolling(flag(*it, "naturalScrolling"));
  }
  if (auto it = root.find("self"); it != root.end()) {
    // Unlike front, this pid is not checked against the applications. If none has it, the
    // process's window queries find no windows.
    desktop.process().setProcessIdentifier(integer<std::int32_t>(*it, "self"));
  }
  if (auto it = root.find("windowNumberFunction"); it != root.end()) {
    desktop.accessibility().setWindowNumberFunctionAvailable(flag(*it, "windowNumberFunction"));
  }
  if (auto it = root.find("windowServerFunctions"); it != root.end()) {
    if (!it->is_object()) fail("windowServerFunctions", "expected an object");
    // Only these names are accepted, so a misspelled function stops the load instead of leaving
    // the intended one unchanged. Functions that are not listed in the scenario keep their present
    // availability.
    static const std::set<std::string> kNames = {
        "CGSMainConnectionID", "CGSCopyManagedDisplaySpaces", "CGSCopySpacesForWindows",
        "CGSCopyWindowsWithOptionsAndTags"};
    for (const auto& [name, available] : it->items()) {
      const auto functionPath = "windowServerFunctions." + name;
      if (!kNames.count(name)) fail(functionPath, "unknown function");
      desktop.windowServer().setFunctionAvailable(name, flag(available, functionPath));
    }
  }
  if (auto it = root.find("frameworkStrings"); it != root.end()) {
    if (!it->is_object()) fail("frameworkStrings", "expected an object");
    // Two levels deep: each table maps keys to localized texts, and a bad text is reported as
    // frameworkStrings, table and key joined by dots.
    for (const auto& [table, strings] : it->items()) {
      const auto tablePath = "frameworkStrings." + table;
      if (!strings.is_object()) fail(tablePath, "expected an object");
      for (const auto& [key, localized] : strings.items()) {
        desktop.frameworkStrings().set(table, key, text(localized, tablePath + "." + key));
      }
    }
  }
  if (auto it = root.find("kernel"); it != root.end()) {
    if (!it->is_object()) fail("kernel", "expected an object");
    // Values must be JSON strings, even for settings that look numeric: 8 is rejected and "8" is
    // accepted.
    for (const auto& [name, value] : it->items()) desktop.setKernelValue(name, text(value, "kernel." + name));
  }
  if (auto it = root.find("permissions"); it != root.end()) {
    if (!it->is_object()) fail("permissions", "expected an object");
    SimPermissions granted;
    // A permissions object replaces the whole set: a member left out takes the default written
    // here, not the desktop's former value. An empty object thus grants accessibility alone, and a
    // request for screen recording is then noted as a prompt but stays refused, because
    // grantedWhenAsked is false.
    granted.accessibility = optional(*it, "accessibility", "permissions", true, flag);
    granted.screenRecording = optional(*it, "screenRecording", "permissions", false, flag);
    granted.inputMonitoring = optional(*it, "inputMonitoring", "permissions", false, flag);
    granted.grantedWhenAsked = optional(*it, "grantedWhenAsked", "permissions", false, flag);
    desktop.setPermissions(granted);
  }
  readSystemServices(desktop, root);
}

// Reads the whole file into memory and passes it to load. The file's path appears only in the
// error for a file that cannot be opened; errors in the contents carry JSON paths instead.
void SimScenario::loadFile(SimDesktop& desktop, const std::string& path) {
  // Binary mode passes the bytes to the parser unchanged, with no line-ending translation.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ScenarioError("scenario: cannot read " + path);
  std::ostringstream contents;
  // An empty file leaves contents empty, which load then reports as not JSON.
  contents << file.rdbuf();
  load(desktop, contents.str());
}

}  // namespace tarnwick
