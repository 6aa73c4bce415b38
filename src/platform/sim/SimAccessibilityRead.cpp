// Attribute reads of the simulated accessibility: one table of readers per kind of element.

#include <string_view>
#include <unordered_map>

#include "platform/sim/SimAccessibilityElements.h"

namespace tarnwick {

using namespace simax;

namespace {

AXAttributeRead value(AXValue v) { return {AXError::success, std::move(v)}; }
// A failure carries no value, so callers have to look at the error first.
AXAttributeRead failed(AXError error) { return {error, std::nullopt}; }

// What a reader sees of the world, under one hold of its lock.
struct ReadContext {
  // The references and pointers here lead into the world and into locals of `read`, so a context
  // must not outlive that one call.
  const Target& target;
  std::int32_t pid;
  const SimWindow* focused;  // the application's key window
  const std::vector<SimDisplay>& displays;
  // None when no application is in front. Comparing it with a pid is then false, so "AXFrontmost"
  // answers false instead of failing.
  std::optional<std::int32_t> frontPID;

  AXElement element(Kind kind, std::uint64_t low) const { return AXElement(pid, token(kind, low)); }
  // Window 5 becomes kind 1 in the top byte and 5 below it, that is (1 << 56) | 5, with the pid of
  // the element being read.
  AXValue window(const SimWindow& w) const { return element(Kind::window, w.number); }
};

using Reader = AXAttributeRead (*)(const ReadContext&);
using ReaderTable = std::unordered_map<std::string_view, Reader>;

// The readers capture nothing, which lets them convert to plain function pointers. An attribute
// missing from a table is reported as unsupported, while `noValue` means the attribute exists but
// has nothing to give at present. The keys are views of string literals, so they stay valid for
// the whole program.
const ReaderTable kApplicationReads = {
    {"AXRole", [](const ReadContext&) { return value("AXApplication"); }},
    {"AXTitle", [](const ReadContext& c) { return value(c.target.app->name); }},
    {"AXFrontmost", [](const ReadContext& c) { return value(c.frontPID == c.pid); }},
    {"AXHidden", [](const ReadContext& c) { return value(c.target.app->hidden); }},
    {"AXFocusedWindow",
     [](const ReadContext& c) {
       // There is no key window when each window is minimized, unknown to accessibility or on a
       // Space not shown.
       return c.focused ? value(c.window(*c.focused)) : failed(AXError::noValue);
     }},
    {"AXMainWindow",
     [](const ReadContext& c) {
       // Main and focused window are the same one here, so both attributes always agree.
       return c.focused ? value(c.window(*c.focused)) : failed(AXError::noValue);
     }},
    {"AXWindows",
     [](const ReadContext& c) {
       // The windows of the Spaces shown now, and the minimized ones.
       AXValue::Array windows;
       // Keeps the order of the application's windows. With 10 on a shown Space, 11 minimized and
       // 12 on a hidden Space, the answer is 10 and 11.
       for (const SimWindow& w : c.target.app->windows) {
         if (w.inAccessibility && (w.minimized || SimSpaces::isShown(w, c.displays)))
           windows.push_back(c.window(w));
       }
       return value(std::move(windows));
     }},
    {"AXMenuBar",
     [](const ReadContext& c) {
       // An application without menus has no menu bar. Otherwise there is just one, so its token
       // needs no locating number and uses 0.
       if (c.target.app->menus.empty()) return failed(AXError::noValue);
       return value(c.element(Kind::menuBar, 0));
     }},
};

// "AXMain" and "AXFocused" compare addresses, which works because both pointers are found under
// the same hold of the lock.
const ReaderTable kWindowReads = {
    {"AXRole", [](const ReadContext&) { return value("AXWindow"); }},
    {"AXSubrole", [](const ReadContext& c) { return value(c.target.window->subrole); }},
    {"AXTitle", [](const ReadContext& c) { return value(c.target.window->title); }},
    {"AXPosition", [](const ReadContext& c) { return value(c.target.window->frame.origin); }},
    {"AXSize", [](const ReadContext& c) { return value(c.target.window->frame.size); }},
    {"AXMinimized", [](const ReadContext& c) { return value(c.target.window->minimized); }},
    {"AXFullScreen", [](const ReadContext& c) { return value(c.target.window->fullScreen); }},
    {"AXMain", [](const ReadContext& c) { return value(c.focused == c.target.window); }},
    {"AXFocused", [](const ReadContext& c) { return value(c.focused == c.target.window); }},
    {"AXCloseButton",
     [](const ReadContext& c) {
       // The button's token carries its window's number, which is enough to find the window again
       // when the button is used.
       return value(c.element(Kind::closeButton, c.target.window->number));
     }},
};

const ReaderTable kCloseButtonReads = {
    {"AXRole", [](const ReadContext&) { return value("AXButton"); }},
    {"AXSubrole", [](const ReadContext&) { return value("AXCloseButton"); }},
};

const ReaderTable kMenuBarReads = {
    {"AXRole", [](const ReadContext&) { return value("AXMenuBar"); }},
    {"AXChildren",
     [](const ReadContext& c) {
       AXValue::Array items;
       // Bar items are named by position, so a token kept while the menus are rearranged would
       // name whatever menu then stands at that index.
       for (std::size_t i = 0; i < c.target.app->menus.size(); ++i)
         items.push_back(c.element(Kind::barItem, i));
       return value(std::move(items));
     }},
};

const ReaderTable kBarItemReads = {
    {"AXRole", [](const ReadContext&) { return value("AXMenuBarItem"); }},
    {"AXTitle", [](const ReadContext& c) { return value(c.target.menu->title); }},
    {"AXChildren",
     [](const ReadContext& c) {
       AXValue::Array menu;
       // The list has one child or none. A menu without items of its own still gets one when it
       // lists windows, since those items are made up on reading.
       if (!c.target.menu->items.empty() || c.target.menu->listsWindows) {
         menu.push_back(c.element(Kind::menu, c.target.menuIndex));
       }
       return value(std::move(menu));
     }},
};

const ReaderTable kMenuReads = {
    {"AXRole", [](const ReadContext&) { return value("AXMenu"); }},
    {"AXChildren",
     [](const ReadContext& c) {
       AXValue::Array items;
       for (std::size_t j = 0; j < c.target.menu->items.size(); ++j) {
         // Item 3 of menu 2 is located by (2 << 24) | 3, which is 33554435.
         items.push_back(c.element(Kind::menuItem, menuItemLow(c.target.menuIndex, j)));
       }
       if (c.target.menu->listsWindows) {
         // Unlike "AXWindows", this does not filter: windows on hidden Spaces or unknown to
         // accessibility get an item too, after the menu's own items.
         for (const SimWindow& w : c.target.app->windows) {
           items.push_back(
               c.element(Kind::windowItem, windowItemLow(c.target.menuIndex, w.number)));
         }
       }
       return value(std::move(items));
     }},
};

const ReaderTable kMenuItemReads = {
    {"AXRole", [](const ReadContext&) { return value("AXMenuItem"); }},
    {"AXTitle", [](const ReadContext& c) { return value(c.target.item->title); }},
    {"AXEnabled", [](const ReadContext& c) { return value(c.target.item->enabled); }},
    {"AXIdentifier",
     [](const ReadContext& c) {
       // An item without an identifier still knows the attribute, hence `noValue` and not
       // `attributeUnsupported`.
       const std::string& identifier = c.target.item->identifier;
       return identifier.empty() ? failed(AXError::noValue) : value(identifier);
     }},
    {"AXMenuItemMarkChar",
     [](const ReadContext& c) {
       const std::string& mark = c.target.item->mark;
       return mark.empty() ? failed(AXError::noValue) : value(mark);
     }},
};

// The Window menu's item for one window.
const ReaderTable kWindowItemReads = {
    {"AXRole", [](const ReadContext&) { return value("AXMenuItem"); }},
    {"AXTitle", [](const ReadContext& c) { return value(c.target.window->title); }},
    {"AXEnabled", [](const ReadContext&) { return value(true); }},
    {"AXIdentifier", [](const ReadContext&) { return value(kWindowCommand); }},
    {"AXMenuItemMarkChar",
     [](const ReadContext& c) {
       // A minimized window is never the key window, so at most one of the two marks applies;
       // other windows have none.
       if (c.target.window->minimized) return value("\u25C6");
       if (c.focused == c.target.window) return value("\u2713");
       return failed(AXError::noValue);
     }},
};

const ReaderTable& readsOf(Kind kind) {
  switch (kind) {
    case Kind::application: return kApplicationReads;
    case Kind::window: return kWindowReads;
    case Kind::closeButton: return kCloseButtonReads;
    case Kind::menuBar: return kMenuBarReads;
    case Kind::barItem: return kBarItemReads;
    case Kind::menu: return kMenuReads;
    case Kind::menuItem: return kMenuItemReads;
    case Kind::windowItem: return kWindowItemReads;
  }
  // Reached only for a value outside the enumeration, which a token's top byte can hold. It is
  // static because the function returns a reference.
  static const ReaderTable kNone;
  return kNone;
}

}  // namespace

AXAttributeRead SimAccessibility::read(const AXElement& element, const std::string& attribute) {
  // Answered under one hold of the lock, from the world as it is: nothing of the caller's runs.
  const auto locked = world_.lock();
  const auto target = resolve(locked, element);
  // Checked first, so an element that is gone gives this error whatever attribute was asked for.
  if (!target) return failed(AXError::invalidUIElement);
  // A single window can refuse attributes that its table knows, so this comes before the lookup.
  // The kind is tested first because `window` is null for some other kinds.
  if (target->kind == Kind::window && target->window->unsupportedAttributes.count(attribute))
    return failed(AXError::attributeUnsupported);
  const ReaderTable& reads = readsOf(target->kind);
  const auto reader = reads.find(attribute);
  if (reader == reads.end()) return failed(AXError::attributeUnsupported);
  const auto& displays = scene_.displays(locked);
  // The key window is worked out once per read, so whatever a reader says about focus fits the
  // same state of the world.
  const ReadContext context{*target, element.pid(), keyWindow(*target->app, displays), displays,
                            scene_.frontApplication(locked)};
  return reader->second(context);
}

}  // namespace tarnwick
