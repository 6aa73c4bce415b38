#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "models/switcher/SwitchWindowState.h"
#include "models/switcher/SwitcherOptions.h"
#include "services/switcher/SwitchWindow.h"

namespace tarnwick {

// What one card of the switcher overlay shows for a window, in each of its three looks. Plain
// functions of the card's fields; the WindowEntry widget only draws what they say.

// The card's title: the window's title, else its application's name, else "Application".
std::string entryTitle(const SwitchWindow& window);
// The application's name, or "Application" when it has none.
std::string entryApplicationName(const SwitchWindow& window);
// The tooltip: the title alone when it is the application's name, else "App — Title".
std::string entryHelp(const SwitchWindow& window);
// Read out for the card: "Title, App".
std::string entryAccessibleLabel(const SwitchWindow& window);
// Read out as the card's value: the badges' labels joined with ", ".
std::string entryAccessibleValue(const SwitchWindow& window);

// A run of bytes of a UTF-8 text, `start ..< end`.
struct TextRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The parts of `title` to mark for `query`: for each of the query's words, in order, its first
// occurrence in the title, ignoring case, diacritics and character width. A word that is not found
// marks nothing; ranges may repeat or overlap. Byte ranges of whole code points, a found letter
// taking its combining marks along.
std::vector<TextRange> markedRanges(std::string_view title, std::string_view query);

// Where a card's badges go.
enum class BadgePlace {
  none,
  titleRow,       // at the end of the title row
  belowPreview,   // under the thumbnail (a narrow thumbnail card)
  belowIcon,      // under the icon (the icons look)
};

// One badge as drawn.
struct EntryBadge {
  SwitchWindowState state = SwitchWindowState::minimized();
  std::string text;         // shown text; empty for a symbol alone
  std::string symbol;       // system symbol name; empty for a Space badge
  bool framed = false;      // a Space badge: semibold text in a thin rounded frame
  std::string help;         // tooltip; empty for a wide label
  std::string accessibleLabel;  // the state's label, read out for the badge in every form
};

// Which of the platform's colours an action button wears.
enum class ActionTint { red, yellow, green };

// One button of a card's action pill.
struct EntryAction {
  SwitchWindowAction action = SwitchWindowAction::close;
  std::string symbol;
  ActionTint tint = ActionTint::red;
  std::string name;             // "Close", "Minimize", ...
  std::string accessibleLabel;  // "Close Title"
  std::string help;             // "Close window"
};

// One item of a card's context menu.
struct EntryMenuItem {
  std::string text;
  SwitchWindowAction action = SwitchWindowAction::close;
  friend bool operator==(const EntryMenuItem&, const EntryMenuItem&) = default;
};

// The card's fields that decide its look.
struct EntryInput {
  SwitcherStyle style = SwitcherStyle::thumbnails;
  double scale = 1;   // the layout's scale
  double width = 0;   // the card's size
  double height = 0;
  bool selected = false;
  bool hovered = false;
  bool showActions = false;
};

// The card's shapes and sizes, in points.
struct EntryLook {
  double cornerRadius = 0;
  double iconInset = 0;        // the selection of a wide icon tile is as wide as it is high
  double padding = 0;          // around the content
  double spacing = 0;          // between the content's rows
  double fillOpacity = 0;      // accent fill behind the card; 0 for none
  double borderWidth = 0;      // the selection border, drawn inside the shape
  double borderOpacity = 0;    // of the accent colour; 0 for none
  bool titleRow = false;       // a row with icon and title
  double titleIconSide = 0;
  double titleFontSize = 0;
  double iconSide = 0;         // the big icon: icons look, or a thumbnail card without an image
  BadgePlace badges = BadgePlace::none;
  bool actionsAvailable = false;
  double actionsPlaceholder = 0;  // list look: room kept in the title row for the action pill
  double badgeFontSize = 0;
  double badgeSpacing = 0;
  // The action pill: button side, symbol size, gap, padding inside the capsule and the margin
  // around it, plus the extra room above it on a thumbnail card with a title row.
  double actionSide = 0;
  double actionSymbolSize = 0;
  double actionSpacing = 0;
  double pillPadding = 0;
  double pillMargin = 0;
  double pillTop = 0;
  double previewRadius = 0;    // the thumbnail's corners
  double previewShadowRadius = 0;
  double previewShadowOffset = 0;
};

// Whether the window can be acted on at all: it has an accessibility element and actions are on.
bool offersActions(const SwitchWindow& window, bool showActions);

EntryLook entryLook(const SwitchWindow& window, const EntryInput& input);

// The badges in the card's order, wide or compact for the card's style and width.
std::vector<EntryBadge> entryBadges(const SwitchWindow& window, SwitcherStyle style, double width,
                                    double scale);

// The same badges in their compact form: a Space's number, other states' symbols alone.
std::vector<EntryBadge> compactEntryBadges(const SwitchWindow& window);

// The room a row of badges has, in points: beside a title, the row less the title's icon and
// the gap before the badges; the title takes what the badges leave.
struct BadgeRoom {
  double width = 0;
  double spacing = 0;                   // between two badges
  std::vector<double> ownWidths{};      // each badge in the card's own form
  std::vector<double> compactWidths{};  // each badge in its compact form
};

// How many badges a row shows, from the first, and in which form.
struct BadgeFit {
  std::size_t shown = 0;
  bool compact = false;
  friend bool operator==(const BadgeFit&, const BadgeFit&) = default;
};

// The badges say where the window is, so they keep the card's own form and the title beside them
// gives way (cut in the middle). Only badges wider than the whole row turn compact, and then drop
// from the last, so that none is drawn outside the card.
BadgeFit fitBadges(const BadgeRoom& room);

// The pill's buttons: close, minimize or restore, and full screen when the window can toggle it.
std::vector<EntryAction> entryActions(const SwitchWindow& window);

// The context menu; empty (no menu at all) unless the window offers actions.
std::vector<EntryMenuItem> entryMenu(const SwitchWindow& window, bool showActions);

}  // namespace tarnwick
