/*
 * Finds the window items in an application's Window menu through accessibility and presses them.
 * windowMenus() picks the menu bar items worth searching, children() steps from a bar item to its
 * menu and on to the items, and an item's "AXIdentifier" tells which command it sends. Entries are
 * a picture of one moment, so select() and fill() read the live state again just before they
 * press.
 */
#include "services/switcher/WindowMenuEntry.h"

#include <algorithm>

namespace tarnwick {

namespace {

constexpr const char* kFillCommand = "_zoomFill:";

// A failed read, a missing value and a value that is no string all give none. Callers can
// therefore compare the result directly with the wanted text, since none equals no string.
std::optional<std::string> readString(Accessibility& accessibility, const AXElement& element,
                                      const std::string& attribute) {
  const AXAttributeRead read = accessibility.copyAttributeValue(element, attribute);
  if (read.error != AXError::success || !read.value || !read.value->string()) return std::nullopt;
  return *read.value->string();
}

// True only for a Boolean that reads as true.
bool readTrue(Accessibility& accessibility, const AXElement& element,
              const std::string& attribute) {
  const AXAttributeRead read = accessibility.copyAttributeValue(element, attribute);
  return read.error == AXError::success && read.value && read.value->boolean() == true;
}

}  // namespace

const std::string& WindowMenuReader::localizedMenuTitle() const {
  // Threads that arrive during the first lookup wait for it. The string is not written again
  // afterwards, so handing out a reference without a lock is sound.
  std::call_once(lookedUp_, [this] {
    localizedMenuTitle_ = strings_.localizedString("Window", "Window", "MenuCommands");
  });
  return localizedMenuTitle_;
}

// An element without children and one that could not be read look the same to callers: an empty
// list.
std::vector<AXElement> WindowMenuEntry::children(const WindowMenuReader& reader,
                                                 const AXElement& element) {
  std::vector<AXElement> list;
  const AXAttributeRead read = reader.accessibility().copyAttributeValue(element, "AXChildren");
  if (read.error != AXError::success || !read.value || !read.value->array()) return list;
  for (const AXValue& child : *read.value->array()) {
    if (const AXElement* e = child.element()) list.push_back(*e);
  }
  return list;
}

std::vector<AXElement> WindowMenuEntry::windowMenus(const WindowMenuReader& reader,
                                                    const AXElement& app) {
  const auto menuBar = reader.access().element(app, "AXMenuBar");
  if (!menuBar) return {};
  std::vector<AXElement> items = children(reader, *menuBar);
  const std::string& localized = reader.localizedMenuTitle();
  for (const AXElement& item : items) {
    // English is accepted beside the user's language, because an application need not be
    // translated into that language.
    const auto title = readString(reader.accessibility(), item, "AXTitle");
    if (title && (*title == localized || *title == "Window")) return {item};
  }
  // No menu says it is the Window menu: look everywhere, from the right, where it usually is.
  std::reverse(items.begin(), items.end());
  return items;
}

bool WindowMenuEntry::isWindowCommand(const WindowMenuReader& reader, const AXElement& item) {
  return readString(reader.accessibility(), item, "AXIdentifier") == windowSelector;
}

std::vector<WindowMenuEntry> WindowMenuEntry::entries(const WindowMenuReader& reader,
                                                      const AXElement& app,
                                                      const std::function<bool()>& cancelled) {
  Accessibility& accessibility = reader.accessibility();
  for (const AXElement& barItem : windowMenus(reader, app)) {
    // Asked before each menu, not before each item, so a menu already begun is read to its end.
    if (cancelled && cancelled()) return {};
    // The first child of a bar item is the menu itself; the items are that menu's children.
    const std::vector<AXElement> menu = children(reader, barItem);
    if (menu.empty()) continue;
    std::vector<WindowMenuEntry> found;
    for (const AXElement& item : children(reader, menu.front())) {
      if (!isWindowCommand(reader, item)) continue;
      const auto title = readString(accessibility, item, "AXTitle");
      // Keeps the promise that an entry's title is never empty.
      if (!title || title->empty()) continue;
      const auto mark = readString(accessibility, item, "AXMenuItemMarkChar");
      found.push_back(WindowMenuEntry{item, *title, mark == "\u25C6", mark == "\u2713", false});
    }
    // The first menu with window items ends the search. When all menus are searched and only
    // "Fenster" in "File, Fenster, Help" has such items, Help is read first, then Fenster, and
    // File not at all.
    if (!found.empty()) return found;
  }
  return {};
}

bool WindowMenuEntry::select(const WindowMenuReader& reader) const {
  // The application may have rebuilt its menu since the entry was read. An item that now has
  // another command or title, or cannot be read, is not pressed.
  if (!isWindowCommand(reader, item)) return false;
  if (readString(reader.accessibility(), item, "AXTitle") != title) return false;
  return reader.accessibility().performAction(item, "AXPress") == AXError::success;
}

bool WindowMenuEntry::fill(const WindowMenuReader& reader, const AXElement& window,
                           const AXElement& app) {
  Accessibility& accessibility = reader.accessibility();
  std::optional<AXElement> command;
  for (const AXElement& barItem : windowMenus(reader, app)) {
    const std::vector<AXElement> menu = children(reader, barItem);
    if (menu.empty()) continue;
    for (const AXElement& item : children(reader, menu.front())) {
      if (readString(accessibility, item, "AXIdentifier") == kFillCommand) {
        command = item;
        break;
      }
    }
    if (command) break;
  }
  if (!command) return false;
  // The command carries no window and acts on the application's focused one, so these three checks
  // stand between the search and the press. An unreadable answer counts as a refusal.
  if (!readTrue(accessibility, *command, "AXEnabled")) return false;
  if (!readTrue(accessibility, app, "AXFrontmost")) return false;
  if (reader.access().element(app, "AXFocusedWindow") != window) return false;
  return accessibility.performAction(*command, "AXPress") == AXError::success;
}

}  // namespace tarnwick
