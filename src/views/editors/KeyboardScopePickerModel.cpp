/*
 * Works out the contents of the keyboard scope picker: the segments, the applications on offer,
 * the button's face, the caption and the detection line. Application ids are gathered from several
 * sources, stripped of duplicates, named through the directory and sorted by those names. Apart
 * from the segments and the collator, each made once and kept, the results are computed anew at
 * each call.
 */
#include "views/editors/KeyboardScopePickerModel.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <set>

namespace tarnwick {

namespace {

constexpr std::string_view kJoin = " · ";

std::string_view kindProfileName(KeyboardKind kind) {
  return kind == KeyboardKind::builtIn ? "Built-in keyboard" : "External keyboards";
}

// The user's collation as the file browser sorts names: case ignored, numbers by value. The POSIX
// locale of a bare environment sorts by code point, so the root collation stands in for it. Made
// once, used on the main thread only.
icu::Collator* fileBrowserCollator() {
  static const std::unique_ptr<icu::Collator> collator = [] {
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
    // A null collator is kept for the rest of the run, and namesAscending then compares plain
    // bytes.
    if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
    // Secondary strength ignores case but not accents: "notes" and "Notes" tie, while "e" and "é"
    // differ.
    made->setStrength(icu::Collator::SECONDARY);
    // Runs of digits compare as numbers, so "App 2" sorts before "App 10".
    made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return U_SUCCESS(status) ? std::move(made) : std::unique_ptr<icu::Collator>();
  }();
  return collator.get();
}

}  // namespace

// The order here is the order of the segments on screen, and the picker uses a segment's index to
// find its target.
const std::vector<KeyboardSegment>& keyboardSegments() {
  static const std::vector<KeyboardSegment> segments{
      {"Automatic", KeyboardEditorTarget::automatic()},
      {"All keyboards", KeyboardEditorTarget::all()},
      {"Built-in keyboard", KeyboardEditorTarget::keyboard(KeyboardKind::builtIn)},
      {"External keyboards", KeyboardEditorTarget::keyboard(KeyboardKind::external)},
  };
  return segments;
}

std::vector<std::string> regularApplicationIDs(const std::vector<RunningApplication>& running) {
  std::vector<std::string> ids;
  for (const RunningApplication& app : running) {
    // An application without a bundle identifier is left out, since a scope is stored by that
    // identifier. Several instances of one application may repeat an id; scopeApplications removes
    // the repeats.
    if (app.activationPolicy == ActivationPolicy::regular && app.bundleIdentifier &&
        !app.terminated) {
      ids.push_back(*app.bundleIdentifier);
    }
  }
  return ids;
}

bool namesAscending(std::string_view a, std::string_view b) {
  icu::Collator* collator = fileBrowserCollator();
  if (!collator) return a < b;
  UErrorCode status = U_ZERO_ERROR;
  const auto order = collator->compareUTF8(
      icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
      icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  // Equal names give false both ways, as a sort's comparison must. If ICU reports an error, the
  // bytes decide.
  return U_SUCCESS(status) ? order == UCOL_LESS : a < b;
}

std::vector<AppChoice> scopeApplications(const std::vector<std::string>& runningIDs,
                                         const Configuration& config,
                                         const std::optional<std::string>& selected,
                                         ApplicationDirectory& directory) {
  std::vector<std::string> ids = runningIDs;
  for (const std::string& excluded : config.excludedApps) {
    // An excluded application is offered only if installed; the configured and selected ones below
    // are added without that check.
    if (directory.installedLocation(excluded)) ids.push_back(excluded);
  }
  for (std::string& configured : config.configuredKeyboardApps())
    ids.push_back(std::move(configured));
  // The current choice stays in the menu even when it neither runs nor has settings yet.
  if (selected) ids.push_back(*selected);

  std::vector<AppChoice> choices;
  std::set<std::string, std::less<>> seen;
  for (const std::string& id : ids) {
    // Duplicates are judged by id, so two applications sharing a name both stay. The first
    // occurrence counts, and a repeated id costs no second name lookup.
    if (!seen.insert(id).second) continue;
    choices.push_back({id, applicationName(id, directory)});
  }
  // Stable, so names that compare equal keep the order they were gathered in, running applications
  // first.
  std::stable_sort(choices.begin(), choices.end(), [](const AppChoice& a, const AppChoice& b) {
    return namesAscending(a.name, b.name);
  });
  return choices;
}

AppMenuFace appMenuFace(const std::optional<std::string>& selected,
                        ApplicationDirectory& directory) {
  if (!selected) return {"All apps", "square.grid.2x2"};
  return {applicationName(*selected, directory), "macwindow"};
}

std::string scopeCaption(const KeyboardScope& scope, ApplicationDirectory& directory) {
  // Without an application or a kind the caption is just "Applies to all apps"; a kind adds the
  // separator and its profile name.
  std::string text = scope.app ? "Applies to " + applicationName(*scope.app, directory)
                               : std::string("Applies to all apps");
  if (scope.kind) {
    text += kJoin;
    text += kindProfileName(*scope.kind);
  }
  return text;
}

std::string detectionStatus(const std::optional<KeyboardSource>& detected,
                            KeyboardEditorTarget target) {
  // The chosen target matters only until a keyboard has been detected; after that the line
  // describes the last input alone.
  if (!detected) {
    return target.kind() == KeyboardEditorTarget::Kind::automatic
               ? "Type on a keyboard to edit its profile automatically. Currently editing All "
                 "keyboards."
               : "Tarnwick automatically applies the profile for the keyboard you type on.";
  }
  if (!detected->kind) return "Last input had no physical keyboard ID. It used All keyboards.";
  const KeyboardKind kind = *detected->kind;
  std::string line;
  if (detected->name) {
    line = *detected->name;
  } else {
    // A nameless device is called by its kind, in the singular, while the profile keeps its own
    // name: an external one with Windows keycaps reads "External keyboard · Windows keys ·
    // External keyboards profile".
    line = kind == KeyboardKind::builtIn ? "Built-in keyboard" : "External keyboard";
  }
  line += kJoin;
  line += detected->keycaps() == KeyboardKeycaps::windows ? "Windows keys" : "Mac keys";
  line += kJoin;
  line += kindProfileName(kind);
  line += " profile";
  return line;
}

}  // namespace tarnwick
