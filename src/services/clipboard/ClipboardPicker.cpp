/*
 * Runs a showing of the history panel from opening it to pasting the chosen entry. show() records
 * the front application and a new selection, then gives the panel handlers tied to lifetime_. Keys
 * and row choices meet in choose(), which checks that a paste is possible and starts
 * history_.restore(). Its completion reaches restored(), which closes the panel and queues
 * postPaste() on the main queue. Showing, choosing and dismissing each raise session_, so a
 * restore that has been overtaken learns that its result is no longer wanted.
 */
#include "services/clipboard/ClipboardPicker.h"

#include <charconv>

#include "platform/EventFlags.h"
#include "services/input/OwnEventMarker.h"

namespace tarnwick {

namespace {

// key() drops flags outside this mask before it compares modifiers for equality, so an unrelated
// flag bit cannot stop a shortcut from matching.
constexpr std::uint64_t kModifiers = EventFlag::shift | EventFlag::control | EventFlag::option |
                                     EventFlag::command;
// These are macOS virtual key codes, which stand for a key's position and not for the character a
// layout gives it.
constexpr std::uint16_t kEscape = 53;
constexpr std::uint16_t kReturn = 36;
constexpr std::uint16_t kEnter = 76;
constexpr std::uint16_t kUp = 126;
constexpr std::uint16_t kDown = 125;
constexpr std::uint16_t kDelete = 51;
constexpr std::uint16_t kP = 35;
constexpr std::uint16_t kV = 9;

// The number a key types: decimal digits with an optional sign; none for anything else.
std::optional<long long> typedNumber(std::string_view characters) {
  // std::from_chars accepts a leading minus but no plus, so the plus is taken off first: "+3"
  // gives 3.
  if (!characters.empty() && characters.front() == '+') characters.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(characters.data(),
                                            characters.data() + characters.size(), value);
  // The parse must use up the whole text, so "3a" gives none, as do a lone "+" and a number too
  // large for long long.
  if (error != std::errc() || end != characters.data() + characters.size() || characters.empty())
    return std::nullopt;
  return value;
}

ClipboardChoice defaultChoice(bool pasteByDefault) {
  return pasteByDefault ? ClipboardChoice::paste : ClipboardChoice::copy;
}
ClipboardChoice oppositeChoice(bool pasteByDefault) {
  return pasteByDefault ? ClipboardChoice::copy : ClipboardChoice::paste;
}

}  // namespace

ClipboardPicker::ClipboardPicker(ClipboardHistory& history, Platform platform,
                                 ClipboardPanelFactory makePanel)
    : history_(history), platform_(platform), makePanel_(std::move(makePanel)) {}

// Members are destroyed in reverse order, so lifetime_ ends before panel_ does, and a handler
// called while the panel goes finds its token dead.
ClipboardPicker::~ClipboardPicker() = default;

void ClipboardPicker::show(bool pasteOnSelection, std::function<void()> enableCapture) {
  if (isVisible()) {
    dismiss();
    return;
  }
  // Read before the panel is brought up, because choose() and postPaste() later compare the front
  // application with this one.
  destination_ = platform_.workspace.frontmostApplication();
  pasteByDefault_ = pasteOnSelection;
  ++session_;
  // A new object for each showing, so the search text, selected row and notice of the last one do
  // not carry over.
  selection_ = std::make_shared<ClipSelection>();
  if (!history_.entries().empty()) selection_->setID(history_.entries().front().id);
  // Said once, in the first showing after it happened; the first keystroke clears it.
  if (auto notice = history_.takeNotice()) selection_->setNotice(std::move(*notice));

  if (!panel_) panel_ = makePanel_();
  // The key handler has to return a bool, so it tests the token itself; && stops at a dead token
  // before `this` is used.
  panel_->setHandlers([token = lifetime_.token(),
                       this](const PickerKey& pressed) { return token.isAlive() && key(pressed); },
                      lifetime_.guard([this] { windowDidResignKey(); }));
  // Set again at each showing because dismiss() removes the content but keeps the panel.
  panel_->setContent(ClipboardPanelContent{
      .history = history_,
      .selection = selection_,
      .enableCapture = std::move(enableCapture),
      .pasteByDefault = pasteByDefault_,
      .choose = lifetime_.guard(
          [this](const ClipboardEntry& entry, ClipboardChoice choice) { choose(entry, choice); }),
      .close = lifetime_.guard([this] { dismiss(); }),
  });
  placePanel();
  panel_->makeKeyAndOrderFront();
}

void ClipboardPicker::placePanel() {
  const std::vector<Screen> screens = platform_.screens.screens();
  if (screens.empty()) return;  // shown where it last was
  // The pointer in the screen list's bottom-left coordinates.
  const Point pointer = platform_.events.mouseLocation();
  // Event coordinates grow downwards from the top of the main screen, screen frames upwards. With
  // a main screen whose maxY is 900, a pointer at y 200 is at 900 - 200 = 700.
  const Point location{pointer.x, screens.front().frame.maxY() - pointer.y};
  const Screen* screen = &screens.front();  // the main screen, when none holds the pointer
  for (const Screen& candidate : screens) {
    if (candidate.frame.contains(location)) {
      screen = &candidate;
      break;
    }
  }
  const Size size = ClipboardPanel::contentSize;
  // The pointer is looked up in the full frame, but the panel is centred in the visible one, which
  // leaves out the menu bar and Dock. A visible middle of x 720 and a width of 400 would put the
  // origin at 520.
  panel_->setFrameOrigin({screen->visibleFrame.midX() - size.width * 0.5,
                          screen->visibleFrame.midY() - size.height * 0.5});
}

// The panel is kept for the next showing, and selection_ stays until show() replaces it.
void ClipboardPicker::dismiss() {
  ++session_;
  if (panel_) {
    panel_->orderOut();
    panel_->removeContent();
  }
  destination_.reset();
}

void ClipboardPicker::windowDidResignKey() {
  // Hiding the panel can itself make it lose key status; a message that comes once it is hidden
  // must not end the showing again.
  if (isVisible()) dismiss();
}

// The pointers lead into the history's own list, so they hold only until that list changes.
std::vector<const ClipboardEntry*> ClipboardPicker::rows() const {
  std::vector<const ClipboardEntry*> matching;
  for (const std::size_t index : history_.matching(selection_->query()))
    matching.push_back(&history_.entries()[index]);
  return matching;
}

// Returns true for a key it acted on and false for one it leaves alone, such as ordinary typing.
bool ClipboardPicker::key(const PickerKey& pressed) {
  if (!selection_) return false;
  const std::uint64_t modifiers = pressed.flags & kModifiers;
  // Tested before the rows, so Escape closes the panel even when the search matches nothing.
  if (pressed.keyCode == kEscape) {
    dismiss();
    return true;
  }
  const std::vector<const ClipboardEntry*> list = rows();
  if (list.empty()) return false;
  // Stays 0 when the selected entry is not among the matching rows, so the keys then act on the
  // first row.
  std::size_t current = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i]->id == selection_->id()) current = i;
  }
  // Copies: the choice may change the history's list before it returns.
  const ClipboardEntry entry = *list[current];

  const bool command = modifiers == EventFlag::command;
  const bool option = modifiers == EventFlag::option;
  const bool optionShift = modifiers == (EventFlag::option | EventFlag::shift);
  if (command || option || optionShift) {
    const auto n = typedNumber(pressed.charactersIgnoringModifiers);
    // Numbers count the matching rows from 1, whatever row is selected. With three rows, 3 takes
    // list[2], while 4 is out of range and goes on to the switch below. When pasting is the
    // default, Command+2 pastes the second row and Option+2 copies it.
    if (n && *n >= 1 && *n <= static_cast<long long>(std::min<std::size_t>(9, list.size()))) {
      const ClipboardChoice choice = optionShift ? ClipboardChoice::plainPaste
                                     : command   ? defaultChoice(pasteByDefault_)
                                                 : oppositeChoice(pasteByDefault_);
      choose(ClipboardEntry(*list[static_cast<std::size_t>(*n - 1)]), choice);
      return true;
    }
  }
  switch (pressed.keyCode) {
    case kUp:
    case kDown: {
      if (modifiers != 0) return false;
      // The selection stops at both ends: with five rows, Down at index 4 stays at 4 and Up at 0
      // stays at 0. The key still counts as used.
      const std::size_t next = pressed.keyCode == kUp ? (current == 0 ? 0 : current - 1)
                                                      : std::min(current + 1, list.size() - 1);
      selection_->setID(list[next]->id);
      return true;
    }
    case kReturn:
    case kEnter:
      if (modifiers == 0) {
        choose(entry, defaultChoice(pasteByDefault_));
      } else if (option) {
        choose(entry, oppositeChoice(pasteByDefault_));
      } else if (optionShift) {
        choose(entry, ClipboardChoice::plainPaste);
      } else {
        return false;
      }
      return true;
    case kDelete:
      // Option+Delete is also the search field's delete-previous-word: it deletes the entry
      // only while there is no search text to edit.
      if (!option || !selection_->query().empty()) return false;
      history_.remove(entry);
      return true;
    case kP:
      if (!option) return false;
      history_.pin(entry);
      return true;
    default: return false;
  }
}

// Asks the workspace afresh, since the application may have quit or lost the front. The panel must
// therefore take keys without making this program the front application, or a paste into another
// one would be refused.
bool ClipboardPicker::isActive(const RunningApplication& application) {
  const auto now = platform_.workspace.runningApplication(application.pid);
  const auto front = platform_.workspace.frontmostApplication();
  return now && !now->terminated && front && front->pid == application.pid;
}

void ClipboardPicker::choose(const ClipboardEntry& entry, ClipboardChoice choice) {
  if (!selection_) return;
  // A notice belongs to the choice before: a new choice starts without it.
  selection_->setNotice(std::nullopt);
  // Both conditions for a paste are checked before the restore, so a refusal leaves the pasteboard
  // alone and the panel open with a notice. A plain copy needs neither.
  if (choice != ClipboardChoice::copy) {
    if (!platform_.permissions.isProcessTrusted()) {
      selection_->setNotice(std::string(accessibilityNotice));
      return;
    }
    if (!destination_ || !isActive(*destination_)) {
      selection_->setNotice(std::string(lostFocusNotice));
      return;
    }
  }
  // The restore is wanted only while session_ keeps this value. If the choice gets 7 and the panel
  // is then dismissed, session_ becomes 8 and the callback answers false. The callback tests the
  // lifetime first, as it may run after the picker is gone.
  const std::uint64_t token = ++session_;
  history_.restore(
      entry, choice == ClipboardChoice::plainPaste,
      [alive = lifetime_.token(), this, token] { return alive.isAlive() && session_ == token; },
      lifetime_.guard([this, choice](const std::optional<std::string>& failure) {
        restored(choice, failure);
      }));
}

// On failure destination_ is kept too, so another choice in the same showing can still paste.
void ClipboardPicker::restored(ClipboardChoice choice, const std::optional<std::string>& failure) {
  if (failure) {
    // Shown in this showing only; the panel stays open.
    if (selection_) selection_->setNotice(*failure);
    return;
  }
  // Dismissing forgets the destination: take it first.
  const std::optional<RunningApplication> destination = destination_;
  dismiss();
  if (choice == ClipboardChoice::copy || !destination) return;
  // From a later turn, once the panel is gone.
  platform_.scheduler.main().post(
      lifetime_.guard([this, destination = *destination] { postPaste(destination); }));
}

void ClipboardPicker::postPaste(const RunningApplication& destination) {
  // Checked again because the front application may have changed since choose(). Nothing is typed
  // then, but the restored entry stays on the pasteboard.
  if (!isActive(destination)) return;
  auto down = platform_.events.createKeyboardEvent(nullptr, kV, true);
  auto up = platform_.events.createKeyboardEvent(nullptr, kV, false);
  // Both events must exist before either is posted, so that no key press goes out without its
  // release.
  if (!down || !up) return;
  for (Event* event : {&*down, &*up}) {
    // Command alone, whatever the user still holds, and marked as the program's own.
    event->setFlags(EventFlag::command);
    event->setIntegerField(EventField::sourceUserData, kOwnEventMarker);
    platform_.events.postToPid(destination.pid, *event);
  }
}

}  // namespace tarnwick
