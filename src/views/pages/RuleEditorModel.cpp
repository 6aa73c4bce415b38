/*
 * Answers the rule editor's questions about a configuration and computes the configuration after a
 * save or a removal. The functions that change a configuration work on their own copy and return
 * it, so the caller must store the result. ruleEditorState combines isExistingRule,
 * isInheritedRule and ruleIssue into what the sheet shows. savingRule does not check the draft, so
 * ruleIssue has to be asked first.
 */
#include "views/pages/RuleEditorModel.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace tarnwick {

namespace {

constexpr std::uint16_t kKeyA = 0;
constexpr std::uint16_t kKeyB = 11;
constexpr std::uint16_t kKeyF11 = 103;

bool hasId(const std::vector<Mapping>& rules, const std::string& id) {
  return std::any_of(rules.begin(), rules.end(),
                     [&](const Mapping& rule) { return rule.id == id; });
}

// White space and line breaks in Unicode's sense, the spaces of other scripts included.
bool isTrimmed(UChar32 c) { return u_isUWhiteSpace(c); }

}  // namespace

std::vector<Mapping> localRules(const Configuration& config, const KeyboardScope& scope) {
  return scope.isAllApps() ? config.rules : config.profile(scope).rules;
}

bool isExistingRule(const Configuration& config, const KeyboardScope& scope,
                    const Mapping& original) {
  return hasId(localRules(config, scope), original.id);
}

bool isInheritedRule(const Configuration& config, const KeyboardScope& scope,
                     const Mapping& original) {
  if (scope.isAllApps()) return false;
  // Emptying the scope's profile in a copy leaves the rules that apply without it. With the
  // profile in place, the scope's own rules could pass for inherited ones.
  Configuration bare = config;
  bare.setProfile(scope, AppKeyboardProfile{});
  const std::vector<Mapping> inherited = bare.keyboardConfiguration(scope.app, scope.kind).rules;
  if (hasId(inherited, original.id)) return true;
  // A rule not stored here is no override through its input alone: a fresh rule on A stays "Add
  // mapping" even if an inherited rule also uses A.
  if (!isExistingRule(config, scope, original)) return false;
  return std::any_of(inherited.begin(), inherited.end(),
                     [&](const Mapping& rule) { return rule.input == original.input; });
}

std::optional<std::string> ruleIssue(const Configuration& config, const KeyboardScope& scope,
                                     KeyboardKeycaps keycaps, const Mapping& draft) {
  if (trimmedTitle(draft.title).empty()) return "Give this mapping a name.";
  // A show-desktop output yields a null shortcut, which skips the comparison.
  if (const Shortcut* output = draft.output.shortcut(); output && *output == draft.input) {
    return "Choose a different output key or shortcut.";
  }
  // Only the scope's own rules can clash, since a local rule may take an inherited rule's input to
  // override it. The stored version of the draft is left out by id, or an edited rule would
  // collide with itself.
  const std::vector<Mapping> rules = localRules(config, scope);
  const auto clash = std::find_if(rules.begin(), rules.end(), [&](const Mapping& rule) {
    return rule.id != draft.id && rule.input == draft.input;
  });
  if (clash != rules.end()) {
    return "This input is already assigned to \u201C" + clash->title + "\u201D.";
  }
  if (config.keyboardConfiguration(scope.app, scope.kind).isReserved(draft.input, keycaps)) {
    return "This shortcut is assigned to another feature.";
  }
  return std::nullopt;
}

RuleEditorState ruleEditorState(const Configuration& config, const KeyboardEdit<Mapping>& edit,
                                const Mapping& draft) {
  // Both tests use the rule as it was opened, so changing the draft's input does not flip the
  // title. Stored and inherited gives "Remove override", stored alone "Remove", inherited alone
  // "Edit mapping" without a remove button.
  const bool existing = isExistingRule(config, edit.scope, edit.item);
  const bool inherited = isInheritedRule(config, edit.scope, edit.item);
  RuleEditorState state;
  state.title = existing || inherited ? "Edit mapping" : "Add mapping";
  if (existing) state.removeTitle = inherited ? "Remove override" : "Remove";
  state.issue = ruleIssue(config, edit.scope, edit.keycaps, draft);
  state.canSave = !state.issue;
  return state;
}

Shortcut initialOutputKeys(const Mapping& rule) {
  if (const Shortcut* output = rule.output.shortcut()) return *output;
  return {kKeyF11, {}};
}

// Steps over whole code points from each end and stops at the first that is not white space or is
// ill-formed UTF-8. For " Copy " start becomes 1 and end 5, leaving four bytes; a blank title
// moves start to the end and gives an empty string.
std::string trimmedTitle(std::string_view title) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(title.data());
  const auto length = static_cast<std::int32_t>(title.size());
  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !isTrimmed(c)) break;
    start = next;
  }
  std::int32_t end = length;
  while (end > start) {
    std::int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !isTrimmed(c)) break;
    end = previous;
  }
  return std::string(
      title.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

Configuration savingRule(Configuration config, const KeyboardScope& scope, Mapping draft) {
  draft.title = trimmedTitle(draft.title);
  config.saveMapping(draft, scope.app, scope.kind);
  return config;
}

Configuration removingRule(Configuration config, const KeyboardScope& scope,
                           const std::string& id) {
  const auto matches = [&](const Mapping& rule) { return rule.id == id; };
  if (scope.isAllApps()) {
    std::erase_if(config.rules, matches);
    return config;
  }
  // This is a copy, so the shortened rule list takes effect only through setProfile.
  AppKeyboardProfile profile = config.profile(scope);
  std::erase_if(profile.rules, matches);
  config.setProfile(scope, profile);
  return config;
}

// The empty title makes ruleIssue ask for a name first, so the rule cannot be saved untouched.
Mapping newRule(std::string id) {
  return {.id = std::move(id),
          .title = "",
          .input = {kKeyA, {}},
          .output = Shortcut{kKeyB, {}},
          .enabled = true};
}

}  // namespace tarnwick
