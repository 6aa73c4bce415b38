/*
 * Works out what a window's card shows as plain values, with no widget or painting involved: its
 * texts, search marks, badges, actions and measures. The functions keep no state between calls, so
 * a card can ask again whenever its window, size or hovering changes. The window's states become
 * badges in a wide or compact form, entryLook picks the place for them, and fitBadges takes their
 * measured widths and settles which form and how many show. For a search, title and query are
 * folded alike and the matches are carried back to byte ranges of the original title.
 */
#include "views/switcher/WindowEntryModel.h"

#include <unicode/utf8.h>

#include <algorithm>

#include "models/text/FoldedText.h"

namespace tarnwick {

namespace {

// Stands in when the application has no name at all; a name that is present but empty is kept as
// it is.
constexpr const char* kFallbackName = "Application";

// Below this scale a thumbnail card has no room for its title row.
constexpr double kTitleRowScale = 0.35;
// A thumbnail card at most this wide (times the scale) puts its badges under the image.
constexpr double kNarrowThumbnail = 185;
// The width (times the scale) each badge needs to show its label.
constexpr double kWideBadge = 85;

std::string symbolOf(SwitchWindowState::Kind kind) {
  switch (kind) {
    case SwitchWindowState::Kind::minimized: return "minus.circle";
    case SwitchWindowState::Kind::hidden: return "eye.slash";
    case SwitchWindowState::Kind::fullScreen: return "arrow.up.left.and.arrow.down.right";
    case SwitchWindowState::Kind::multipleSpaces:
    case SwitchWindowState::Kind::offScreen: return "rectangle.on.rectangle";
    // Has no symbol: makeBadges draws a space as framed text instead.
    case SwitchWindowState::Kind::space: break;
  }
  return {};
}

// One code point of a text and where it lies.
struct CodePoint {
  char32_t value = 0;
  // Byte offsets into the UTF-8 text, with `end` just past the last byte.
  std::size_t start = 0;
  std::size_t end = 0;
};

std::vector<CodePoint> codePoints(std::string_view text) {
  std::vector<CodePoint> points;
  // The byte count is an upper bound for the number of code points, so the vector does not grow in
  // the loop.
  points.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  // There is no increment here because U8_NEXT moves `i` past the sequence it reads, a malformed
  // one included.
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) c = 0xFFFD;  // a malformed sequence stands for one replacement character
    points.push_back(
        {static_cast<char32_t>(c), static_cast<std::size_t>(start), static_cast<std::size_t>(i)});
  }
  return points;
}

// A text folded code point by code point, each folded character knowing the code point it came
// from, so that a match in the folded text maps back onto the original bytes.
struct MappedFold {
  std::u32string text;
  std::vector<std::size_t> source;  // per folded character: its code point's index
};

MappedFold foldMapped(std::string_view text, const std::vector<CodePoint>& points) {
  MappedFold folded;
  folded.text.reserve(points.size());
  folded.source.reserve(points.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    const char32_t c = points[k].value;
    // ASCII letters are lowered in place, which spares a foldText call and its string for most
    // characters of a usual title.
    if (c < 0x80) {
      folded.text.push_back(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      folded.source.push_back(k);
      continue;
    }
    // Folding can give several characters or none. Both characters of a folded "ß" record the same
    // code point, while a dropped mark leaves no entry in `source`, so indices into the folded
    // text and into `points` drift apart.
    const FoldedText one = foldText(text.substr(points[k].start, points[k].end - points[k].start));
    for (char32_t f : one.text) {
      folded.text.push_back(f);
      folded.source.push_back(k);
    }
  }
  return folded;
}

// The query's words: its runs between white space.
std::vector<std::string_view> queryWords(std::string_view query) {
  // The words are views into `query`, which must outlive them. Leading, trailing and repeated
  // spaces yield no empty words: "  ab  c" gives "ab" and "c".
  std::vector<std::string_view> words;
  const auto points = codePoints(query);
  std::size_t start = 0;
  bool inWord = false;
  for (const CodePoint& point : points) {
    const bool space = isSpaceCharacter(point.value);
    if (space && inWord) words.push_back(query.substr(start, point.start - start));
    if (!space && !inWord) start = point.start;
    inWord = !space;
  }
  // The last word has no space after it to close it in the loop.
  if (inWord) words.push_back(query.substr(start));
  return words;
}

}  // namespace

std::string entryApplicationName(const SwitchWindow& window) {
  return window.app.localizedName.value_or(kFallbackName);
}

std::string entryTitle(const SwitchWindow& window) {
  return window.windowTitle.empty() ? entryApplicationName(window) : window.windowTitle;
}

std::string entryHelp(const SwitchWindow& window) {
  const std::string title = entryTitle(window);
  const std::string app = entryApplicationName(window);
  // A window without a title takes the application's name as its title, and the name is then shown
  // once rather than on both sides of the dash.
  return app == title ? title : app + " \u2014 " + title;
}

std::string entryAccessibleLabel(const SwitchWindow& window) {
  return entryTitle(window) + ", " + entryApplicationName(window);
}

std::string entryAccessibleValue(const SwitchWindow& window) {
  std::string value;
  for (const SwitchWindowState& state : window.states()) {
    if (!value.empty()) value += ", ";
    value += state.label();
  }
  return value;
}

// Marks the first fitting place of each query word and skips words the title lacks. Ranges come in
// the order of the query, not of the title, and may overlap. For "map" in "Straße Map" the folded
// text is "strasse map" with the match at 8; that is code point 7, and the range covers bytes 8 to
// 11.
std::vector<TextRange> markedRanges(std::string_view title, std::string_view query) {
  std::vector<TextRange> ranges;
  const auto words = queryWords(query);
  if (words.empty() || title.empty()) return ranges;

  const auto points = codePoints(title);
  const MappedFold folded = foldMapped(title, points);
  // A match starts where a code point's folding starts, never inside one ("ss" of "ß").
  const auto startsCodePoint = [&](std::size_t at) {
    return at == 0 || folded.source[at] != folded.source[at - 1];
  };

  for (std::string_view word : words) {
    const std::u32string needle = foldText(word).text;
    // A word can fold to nothing. An empty needle would be found at 0 and make the index of its
    // last character wrap around.
    if (needle.empty()) continue;
    std::size_t at = folded.text.find(needle);
    // A rejected place does not end the search: "se" in "Straße se" first turns up inside the
    // folded "ß", then at the separate word.
    while (at != std::u32string::npos && !startsCodePoint(at))
      at = folded.text.find(needle, at + 1);
    if (at == std::u32string::npos) continue;
    std::size_t last = folded.source[at + needle.size() - 1];
    // The marks that folding dropped after the last letter belong to it.
    const std::size_t next = at + needle.size();
    const std::size_t following = next < folded.source.size() ? folded.source[next] : points.size();
    last = std::max(last, following - 1);
    ranges.push_back({points[folded.source[at]].start, points[last].end});
  }
  return ranges;
}

// Shared by the pill's look and the context menu, so that both offer actions under the same
// condition.
bool offersActions(const SwitchWindow& window, bool showActions) {
  return showActions && window.element.has_value();
}

EntryLook entryLook(const SwitchWindow& window, const EntryInput& input) {
  const double s = input.scale;
  const bool list = input.style == SwitcherStyle::list;
  const bool icons = input.style == SwitcherStyle::icons;
  const bool thumbnails = input.style == SwitcherStyle::thumbnails;

  EntryLook look;
  look.cornerRadius = icons ? 0.27 * std::min(input.width, input.height) : list ? 9 * s : 16 * s;
  // Half of what the width has over the height: a tile of 120 by 100 gets 10, one taller than wide
  // gets 0.
  look.iconInset = icons ? std::max((input.width - input.height) / 2, 0.0) : 0;
  look.padding = list ? 7 * s : 10 * s;
  look.spacing = 5 * s;

  // Selection wins over hovering when a card is both.
  if (input.selected) {
    look.fillOpacity = 0.2;
  } else if (input.hovered) {
    look.fillOpacity = 0.1;
  }
  const double cap = list ? 2 : 3;
  const double base = input.selected ? 3 : 1.5;
  // The cap holds the border back at large scales: a selected list row at scale 1 gets 2 rather
  // than 3, while at scale 0.5 the border is 1.5 in every style.
  look.borderWidth = std::min(base * s, cap);
  look.borderOpacity = input.selected ? 1 : input.hovered ? 0.7 : 0;

  look.titleRow = list || (thumbnails && s >= kTitleRowScale);
  look.titleIconSide = list ? 22 * s : 26 * s;
  // Never below 7 points: a thumbnail card at scale 0.4 would come to 6 and gets 7.
  look.titleFontSize = std::max(s * (list ? 14 : 15), 7.0);
  // Bounded by both sides so that a narrow or a low tile still holds its icon: 100 by 100 gives
  // 69, from the height.
  look.iconSide = icons ? std::min(input.width * 0.75, input.height * 0.69) : 52 * s;

  look.actionsAvailable = input.hovered && offersActions(window, input.showActions);
  // Keeps room in the row for the actions, more of it when entryActions adds the full-screen
  // button as a third.
  if (list && look.actionsAvailable)
    look.actionsPlaceholder = (window.canToggleFullScreen ? 68 : 48) * s;

  if (!window.states().empty()) {
    if (icons) {
      look.badges = BadgePlace::belowIcon;
    } else if (thumbnails) {
      // At scale 1 a card 180 wide has its badges under the image and one 240 wide has them in the
      // title row. At scale 0.3 the limit is 55.5, and a card 80 wide has no title row either, so
      // no place is set.
      if (input.width <= kNarrowThumbnail * s) {
        look.badges = BadgePlace::belowPreview;
      } else if (look.titleRow) {
        look.badges = BadgePlace::titleRow;
      }
    } else if (!look.actionsAvailable) {
      // In a list the actions take the end of the row, so the badges give way while they are
      // available.
      look.badges = BadgePlace::titleRow;
    }
  }
  look.badgeFontSize = 11 * s;
  look.badgeSpacing = 4 * s;

  look.actionSide = 16 * s;
  look.actionSymbolSize = 8 * s;
  look.actionSpacing = 3 * s;
  look.pillPadding = 3 * s;
  look.pillMargin = 4 * s;
  // Uses the same threshold as the title row, which the pill has to clear; change both together.
  look.pillTop = thumbnails && s >= kTitleRowScale ? 35 * s : 0;

  look.previewRadius = 3 * s;
  look.previewShadowRadius = 2 * s;
  look.previewShadowOffset = s;
  return look;
}

namespace {

std::vector<EntryBadge> makeBadges(const SwitchWindow& window, bool wide) {
  const auto states = window.states();
  std::vector<EntryBadge> badges;
  badges.reserve(states.size());
  for (const SwitchWindowState& state : states) {
    EntryBadge badge;
    badge.state = state;
    const std::string label = state.label();
    // Every badge reads out its label, whatever it shows.
    badge.accessibleLabel = label;
    // A space keeps its label as tooltip even when wide. The other kinds have one just when their
    // label is not written out, so a shown label is not repeated on hover.
    if (state.kind() == SwitchWindowState::Kind::space) {
      badge.text = wide ? label : std::to_string(state.spaceNumber());
      badge.framed = true;
      badge.help = label;
    } else {
      badge.symbol = symbolOf(state.kind());
      if (wide) {
        badge.text = label;
      } else {
        badge.help = label;
      }
    }
    badges.push_back(std::move(badge));
  }
  return badges;
}

// The width of the first `count` badges laid out in a row.
double rowWidth(const std::vector<double>& widths, std::size_t count, double spacing) {
  // Gaps lie between badges, not around them: widths 20 and 30 with spacing 4 make 54.
  double width = 0;
  for (std::size_t i = 0; i < count && i < widths.size(); ++i)
    width += widths[i] + (i > 0 ? spacing : 0);
  return width;
}

}  // namespace

std::vector<EntryBadge> entryBadges(const SwitchWindow& window, SwitcherStyle style, double width,
                                    double scale) {
  // The room needed grows with the number of states: two at scale 1 need more than 170, and
  // exactly 170 still gives the compact form.
  const bool wide = style == SwitcherStyle::thumbnails &&
                    width > static_cast<double>(window.states().size()) * kWideBadge * scale;
  return makeBadges(window, wide);
}

std::vector<EntryBadge> compactEntryBadges(const SwitchWindow& window) {
  return makeBadges(window, false);
}

// The card's own form is all or nothing; the compact one loses badges from the end until the rest
// fits. With spacing 4, own widths 50 and 40 and compact widths 15 and 15, a room of 60 shows both
// compact, and a room of 30 shows one.
BadgeFit fitBadges(const BadgeRoom& room) {
  const std::size_t count = room.compactWidths.size();
  const auto fits = [&room](const std::vector<double>& widths, std::size_t shown) {
    return rowWidth(widths, shown, room.spacing) <= room.width;
  };
  if (room.ownWidths.size() == count && fits(room.ownWidths, count)) return {count, false};
  for (std::size_t shown = count; shown > 0; --shown) {
    if (fits(room.compactWidths, shown)) return {shown, true};
  }
  return {0, true};
}

std::vector<EntryAction> entryActions(const SwitchWindow& window) {
  const std::string title = entryTitle(window);
  const auto make = [&](SwitchWindowAction action, std::string symbol, ActionTint tint,
                        std::string name) {
    EntryAction button;
    button.action = action;
    button.symbol = std::move(symbol);
    button.tint = tint;
    button.accessibleLabel = name + " " + title;
    button.help = name + " window";
    // Moved last, since the label and the help above still read `name`.
    button.name = std::move(name);
    return button;
  };
  std::vector<EntryAction> actions;
  actions.push_back(make(SwitchWindowAction::close, "xmark", ActionTint::red, "Close"));
  actions.push_back(make(SwitchWindowAction::minimizeOrRestore, window.minimized ? "plus" : "minus",
                         ActionTint::yellow, window.minimized ? "Restore" : "Minimize"));
  if (window.canToggleFullScreen) {
    actions.push_back(make(SwitchWindowAction::fullScreen,
                           window.fullScreen ? "arrow.down.right.and.arrow.up.left"
                                             : "arrow.up.left.and.arrow.down.right",
                           ActionTint::green,
                           window.fullScreen ? "Exit full screen" : "Enter full screen"));
  }
  return actions;
}

// Lists the same actions as entryActions under the same conditions, but with closing last instead
// of first. The result is empty when the window offers no actions.
std::vector<EntryMenuItem> entryMenu(const SwitchWindow& window, bool showActions) {
  if (!offersActions(window, showActions)) return {};
  std::vector<EntryMenuItem> items;
  items.push_back(
      {window.minimized ? "Restore" : "Minimize", SwitchWindowAction::minimizeOrRestore});
  if (window.canToggleFullScreen) {
    items.push_back({window.fullScreen ? "Exit full screen" : "Enter full screen",
                     SwitchWindowAction::fullScreen});
  }
  items.push_back({"Close", SwitchWindowAction::close});
  return items;
}

}  // namespace tarnwick
