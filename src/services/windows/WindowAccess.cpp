/*
 * Reads and writes window frames, titles and numbers through accessibility, and turns the screen
 * list into the same top-left coordinates, so a frame read from a window can be matched to a
 * display. setFrame relies on frame to read back what the window accepted. windowTitle passes what
 * it read to documentTitle, which cuts a browser's name off the end by comparing whole
 * user-perceived characters.
 */
#include "services/windows/WindowAccess.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>

namespace tarnwick {

std::vector<DisplayBounds> DisplayBounds::current(Screens& screens) {
  const std::vector<Screen> list = screens.screens();
  std::vector<DisplayBounds> displays;
  if (list.empty()) return displays;
  // The screen list grows upward from the bottom-left; accessibility grows downward from the
  // first screen's top-left corner.
  const double top = list.front().frame.maxY();
  // A rectangle's top edge becomes its y. With a first screen ending at 900, a visible frame from
  // 80 to 875 gets y = 900 - 875 = 25 and keeps its height of 795.
  auto flip = [top](const Rect& r) { return Rect{{r.minX(), top - r.maxY()}, r.size}; };
  for (const Screen& screen : list)
    displays.push_back({flip(screen.frame), flip(screen.visibleFrame)});
  return displays;
}

std::optional<DisplayBounds> DisplayBounds::best(const Rect& frame,
                                                 const std::vector<DisplayBounds>& displays) {
  if (displays.empty()) return std::nullopt;
  // Scores by shared area: a 1000 by 600 window with 300 points of its width on one display and
  // 700 on the next scores 180000 and 420000, so the second wins.
  auto score = [&frame](const DisplayBounds& display) {
    const Rect overlap = frame.intersection(display.full);
    return overlap.size.width * overlap.size.height;
  };
  const DisplayBounds* candidate = &displays.front();
  double best = score(*candidate);
  for (std::size_t i = 1; i < displays.size(); ++i) {
    const double s = score(displays[i]);
    // Strictly greater, so that an equal score keeps the display listed earlier.
    if (s > best) {
      best = s;
      candidate = &displays[i];
    }
  }
  return *candidate;
}

std::optional<AXElement> WindowAccess::element(const AXElement& element,
                                               const std::string& attribute) const {
  const AXAttributeRead read = accessibility_.copyAttributeValue(element, attribute);
  if (read.error != AXError::success || !read.value) return std::nullopt;
  if (const AXElement* value = read.value->element()) return *value;
  return std::nullopt;
}

std::optional<Rect> WindowAccess::frame(const AXElement& window) const {
  const AXAttributeRead position = accessibility_.copyAttributeValue(window, "AXPosition");
  if (position.error != AXError::success || !position.value) return std::nullopt;
  const AXAttributeRead size = accessibility_.copyAttributeValue(window, "AXSize");
  if (size.error != AXError::success || !size.value) return std::nullopt;
  // Both values must be geometry, and each must then convert to its own kind, a point or a size,
  // before a rectangle is built.
  if (!position.value->isGeometry() || !size.value->isGeometry()) return std::nullopt;
  const auto origin = position.value->point();
  const auto extent = size.value->size();
  if (!origin || !extent) return std::nullopt;
  return Rect{*origin, *extent};
}

bool WindowAccess::setFrame(const Rect& target, const AXElement& window) const {
  // The result is ignored on purpose: the read-back or the second size write below decides the
  // outcome.
  accessibility_.setAttributeValue(window, "AXSize", AXValue(target.size));
  const AXError position = accessibility_.setAttributeValue(window, "AXPosition",
                                                            AXValue(target.origin));
  if (position == AXError::success) {
    const auto now = frame(window);
    // The comparison is exact and covers the size alone. A window that turns 800.5 into 800 goes
    // on to the second write, and its position is not compared.
    if (now && now->size.width == target.size.width && now->size.height == target.size.height)
      return true;
  }
  // Some windows only take a size once they stand at their new position.
  const AXError size = accessibility_.setAttributeValue(window, "AXSize", AXValue(target.size));
  // After a refused position the size is still written again, but the answer is false.
  return position == AXError::success && size == AXError::success;
}

std::string WindowAccess::windowTitle(const AXElement& window,
                                      const std::optional<ApplicationNames>& app) const {
  std::string title;
  const AXAttributeRead read = accessibility_.copyAttributeValue(window, "AXTitle");
  if (read.error == AXError::success && read.value && read.value->string())
    title = *read.value->string();
  return documentTitle(title, app ? app->bundleIdentifier : std::nullopt,
                       app ? app->localizedName : std::nullopt);
}

namespace {

// A text split into user-perceived characters, each in its composed form for comparison.
struct ComposedCharacters {
  // Kept as it was given, since starts holds UTF-16 offsets into it. Entry i of starts and entry i
  // of composed describe the same character.
  icu::UnicodeString text;
  std::vector<std::int32_t> starts;          // where each character begins in `text`
  std::vector<icu::UnicodeString> composed;  // each character, composed

  explicit ComposedCharacters(const std::string& utf8) : text(icu::UnicodeString::fromUTF8(utf8)) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !breaks || !nfc) return;
    breaks->setText(text);
    std::int32_t start = breaks->first();
    for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE;
         start = end, end = breaks->next()) {
      UErrorCode normalizing = U_ZERO_ERROR;
      // Composing makes an accented letter stored as one code point equal to the same letter
      // stored as a base letter and a combining accent.
      icu::UnicodeString character = nfc->normalize(text.tempSubStringBetween(start, end),
                                                    normalizing);
      starts.push_back(start);
      // A character that fails to normalize is kept as it stands, so the two lists stay the same
      // length.
      composed.push_back(U_SUCCESS(normalizing) ? character
                                                : icu::UnicodeString(text, start, end - start));
    }
  }
  std::size_t count() const { return composed.size(); }
};

}  // namespace

std::string WindowAccess::documentTitle(const std::string& title,
                                        const std::optional<std::string>& bundleID,
                                        const std::optional<std::string>& appName) {
  if (!bundleID) return title;
  static const std::string kBrowser = "com.google.Chrome";
  // The dot matters: "com.google.Chrome.beta" counts as the browser, while "com.google.Chromed"
  // does not.
  const bool browser = *bundleID == kBrowser || bundleID->rfind(kBrowser + ".", 0) == 0;
  if (!browser) return title;

  std::vector<std::string> names;
  // The localized name is tried before the fixed one, and the first match returns, so at most one
  // suffix is removed.
  if (appName) names.push_back(*appName);
  names.push_back("Google Chrome");

  const ComposedCharacters characters(title);
  for (const std::string& name : names) {
    const ComposedCharacters suffix(" - " + name);
    // A title no longer than the suffix is left alone. This keeps the unsigned subtraction below
    // from wrapping and means a title is never cut down to nothing.
    if (suffix.count() >= characters.count()) continue;
    // "Inbox - Google Chrome" has 21 characters and the suffix 16, so the comparison starts at
    // character 5 and "Inbox" is kept.
    const std::size_t offset = characters.count() - suffix.count();
    bool endsWith = true;
    for (std::size_t i = 0; i < suffix.count() && endsWith; ++i) {
      endsWith = characters.composed[offset + i] == suffix.composed[i];
    }
    if (!endsWith) continue;
    std::string kept;
    // The cut is made in the original text, so what remains keeps its own spelling and is not the
    // composed form.
    characters.text.tempSubString(0, characters.starts[offset]).toUTF8String(kept);
    return kept;
  }
  return title;
}

const Accessibility::GetWindowFunction& WindowAccess::readWindowID() const {
  // The member is written only inside call_once, so later callers on any thread can read it
  // without a lock.
  std::call_once(lookedUp_, [this] { readWindowID_ = accessibility_.lookupGetWindow(); });
  return readWindowID_;
}

std::optional<std::uint32_t> WindowAccess::windowNumber(const AXElement& window) const {
  const auto& getWindow = readWindowID();
  if (!getWindow) return std::nullopt;
  // Starting from 0 means a call that reports success without writing a number is rejected too.
  std::uint32_t number = 0;
  if (getWindow(window, &number) != AXError::success || number == 0) return std::nullopt;
  return number;
}

}  // namespace tarnwick
