// The input engine's per-event decision: pass an event (perhaps changed in place), replace it by
// a newly made key event, or swallow it, keeping the table of held keys on the way.

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "platform/EventFlags.h"
#include "services/input/InputEngine.h"
#include "services/input/OutputFlags.h"

namespace tarnwick {

namespace {

bool isTapDisabled(std::uint32_t type) {
  return type == EventType::tapDisabledByTimeout || type == EventType::tapDisabledByUserInput;
}

// A flags-changed event of a modifier key whose own flag is now set.
bool isModifierPress(const Event& event) {
  const std::uint64_t flags = event.flags();
  switch (event.integerField(EventField::keyboardKeycode)) {
    case 56:
    case 60: return flags & EventFlag::shift;
    case 58:
    case 61: return flags & EventFlag::option;
    case 59:
    case 62: return flags & EventFlag::control;
    case 54:
    case 55: return flags & EventFlag::command;
    default: return false;
  }
}

// Events whose press cancels a pending switcher activation.
bool isPress(std::uint32_t type) {
  return type == EventType::leftMouseDown || type == EventType::rightMouseDown ||
         type == EventType::keyDown || type == EventType::otherMouseDown;
}

bool isMouseDown(std::uint32_t type) {
  return type == EventType::leftMouseDown || type == EventType::rightMouseDown ||
         type == EventType::otherMouseDown;
}

bool isMouseHandled(std::uint32_t type) {
  return type == EventType::scrollWheel || type == EventType::otherMouseDown ||
         type == EventType::otherMouseUp || type == EventType::otherMouseDragged;
}

// Whether a typed text can go into the switcher's search: no control or private-use character.
bool isSearchText(const std::string& text) {
  if (text.empty()) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
    const auto category = u_charType(c);
    if (category == U_CONTROL_CHAR || category == U_PRIVATE_USE_CHAR) return false;
  }
  return true;
}

// The fields a replacement keeps from the pressed event: auto-repeat, keyboard type, user data.
constexpr std::uint32_t kCopiedFields[] = {EventField::keyboardAutorepeat, EventField::keyboardType,
                                           EventField::sourceUserData};

}  // namespace

TapAnswer InputEngine::handle(std::uint32_t type, Event& event, const KeyboardSource& source,
                              EventTapProxy* proxy, bool localDelivery) {
  if (isTapDisabled(type)) {
    recoverFromDisabledTap();
    return TapAnswer::pass();
  }

  const bool repeat = event.integerField(EventField::keyboardAutorepeat) != 0;
  if ((type == EventType::keyDown && !repeat) ||
      (type == EventType::flagsChanged && isModifierPress(event))) {
    setLastKeyboard(source);
  }

  const Configuration& resolved = settings(source.kind);
  static const ModifierLayout::Assignments kNoLayout;
  const ModifierLayout::Assignments* layout = &kNoLayout;
  if (resolved.mappingsOn && !config_.paused && !frontExcluded_ && resolved.modifierLayout) {
    layout = &resolved.modifierLayout->assignments;
  }
  if (isPress(type)) switcherCancelActivation();

  translator_.translate(event, type, source.sender, *layout);

  if (isMouseDown(type) && switcherHasUncommittedSession()) {
    switcherClickOutside(platform_.events.mouseLocation());
  }

  if (isMouseHandled(type)) {
    const ChordSender send(platform_.events, proxy);
    const auto outcome = mouse_.handle(type, event, mouseOptions_ ? &*mouseOptions_ : nullptr,
                                       frontPID(), platform_.events, send);
    return outcome == MouseInput::Outcome::pass ? TapAnswer::pass() : TapAnswer::swallow();
  }
  if (type != EventType::keyDown && type != EventType::keyUp && type != EventType::flagsChanged) {
    return TapAnswer::pass();
  }

  const Modifiers mods = Modifiers::fromEventFlags(event.flags());
  if (type == EventType::flagsChanged) {
    // Letting go of the trigger modifier chooses the selected window.
    if (switcherHasUncommittedSession() && !mods.contains(switcherTrigger_) &&
        !switcherSessionIsBrowse() && switcherSessionSwitchesOnRelease()) {
      switcherFinish();
    }
    return TapAnswer::pass();
  }
  return handleKey(type, event, source, mods, localDelivery);
}

HeldKeys::Press InputEngine::pressOf(std::uint32_t type, const Event& event, std::uint64_t sender,
                                     bool localDelivery) const {
  const auto key = static_cast<std::uint16_t>(event.integerField(EventField::keyboardKeycode));
  const bool fresh = type == EventType::keyDown &&
                     event.integerField(EventField::keyboardAutorepeat) == 0;
  const HeldKeys::Press unattributed{0, key};
  if (!localDelivery) return {sender, key};
  if (sender != 0) {
    // A keyboard told apart by its reports may go unattributed for one event and not for the
    // next: a release or repeat then belongs to the unattributed press of its key.
    const HeldKeys::Press exact{sender, key};
    if (!fresh && !held_.contains(exact) && held_.contains(unattributed)) return unattributed;
    return exact;
  }
  if (held_.contains(unattributed) || fresh) return unattributed;
  if (event.integerField(EventField::sourceUnixProcessID) != 0) return unattributed;
  // A hardware release or repeat that could not be attributed: the one press of its key.
  return held_.onlyPressOf(key).value_or(unattributed);
}

TapAnswer InputEngine::handleKey(std::uint32_t type, Event& event, const KeyboardSource& source,
                                 Modifiers mods, bool localDelivery) {
  const HeldKeys::Press press = pressOf(type, event, source.sender, localDelivery);

  if (type == EventType::keyUp) {
    const auto taken = held_.take(press);
    if (!taken || !*taken) return TapAnswer::pass();
    const KeyAction& action = **taken;
    if (const Shortcut* shortcut = action.shortcut()) return replace(event, *shortcut);
    return TapAnswer::swallow();
  }

  if (event.integerField(EventField::keyboardAutorepeat) == 0) {
    return freshKeyDown(event, source, press, mods);
  }

  // A repeat does what its press did, without firing it again.
  const HeldKeys::Held* held = held_.find(press);
  if (!held || !*held) return TapAnswer::pass();
  const KeyAction action = **held;
  switch (action.kind()) {
    case KeyAction::Kind::emit: return replace(event, *action.shortcut());
    case KeyAction::Kind::switcherCommand: {
      const SwitcherCommand& command = *action.command();
      const auto kind = command.kind();
      if (kind == SwitcherCommand::Kind::commit || kind == SwitcherCommand::Kind::cancel ||
          kind == SwitcherCommand::Kind::consume) {
        return TapAnswer::swallow();
      }
      if (switcherHasUncommittedSession()) {
        switcherNavigate(command);
        switcherSchedulePresentation();
      }
      return TapAnswer::swallow();
    }
    case KeyAction::Kind::cycle:
      // The repeat's own Shift decides the direction.
      if (switcherHasUncommittedSession() && mods.contains(switcherTrigger_)) {
        switcherCycle(mods.contains(Modifiers::shift), false);
      }
      return TapAnswer::swallow();
    default: return TapAnswer::swallow();
  }
}

TapAnswer InputEngine::freshKeyDown(Event& event, const KeyboardSource& source,
                                    const HeldKeys::Press& press, Modifiers mods) {
  const bool senderless = event.integerField(KeyboardSourceResolver::senderField) == 0;
  const auto record = [&](HeldKeys::Held held) { held_.set(press, std::move(held), senderless); };
  record(std::nullopt);

  if (switcherHasUncommittedSession()) {
    if (auto command = overlayCommand(event, press.key, mods, switcherTrigger_, platform_.events)) {
      record(KeyAction::switcherCommand(*command));
      switcherAct(*command);
      return TapAnswer::swallow();
    }
    // Another modifier is held: the switcher closes and the key is an ordinary shortcut.
    closeSwitcher();
  }

  const Configuration& resolved = settings(source.kind);
  std::optional<std::string_view> bundle;
  if (front_ && front_->bundle) bundle = *front_->bundle;
  auto action = RuleResolver::action({press.key, mods}, resolved, bundle, source.keycaps());
  if (!action) return TapAnswer::pass();

  switch (action->kind()) {
    case KeyAction::Kind::emit: {
      const Shortcut shortcut = *action->shortcut();
      auto made = replacement(event, shortcut);
      // Without a replacement the key passes as it is, and so must its release.
      if (!made) return TapAnswer::pass();
      record(std::move(action));
      return TapAnswer::replace(*made);
    }
    case KeyAction::Kind::cycle: {
      const bool reverse = action->reverse();
      record(std::move(action));
      switcherSource_ = source;
      switcherTrigger_ = switchModifiers(resolved.switchKey);
      switcherCycle(reverse, false);
      return TapAnswer::swallow();
    }
    case KeyAction::Kind::snap: {
      const SnapAction snap = *action->snapAction();
      record(std::move(action));
      if (const auto pid = frontPIDNow()) snapper_->perform(snap, *pid);
      return TapAnswer::swallow();
    }
    case KeyAction::Kind::showDesktop:
      record(std::move(action));
      showDesktop_();
      return TapAnswer::swallow();
    case KeyAction::Kind::clipboardHistory:
      record(std::move(action));
      // After the tap callback has returned, so that the picker opens outside it.
      platform_.scheduler.main().post(lifetime_.guard([this] {
        if (clipboardRequested) clipboardRequested();
      }));
      return TapAnswer::swallow();
    case KeyAction::Kind::switcherCommand: break;  // never from the rules
  }
  return TapAnswer::pass();
}

std::optional<Event> InputEngine::replacement(const Event& event, const Shortcut& shortcut) const {
  const auto source = platform_.events.sourceFrom(event);
  auto made = platform_.events.createKeyboardEvent(source ? &*source : nullptr, shortcut.key,
                                                   event.type() == EventType::keyDown);
  if (!made) return std::nullopt;
  made->setTimestamp(event.timestamp());
  made->setFlags((event.flags() & EventFlag::capsLock) | outputFlags(shortcut));
  for (std::uint32_t field : kCopiedFields) made->setIntegerField(field, event.integerField(field));
  return made;
}

TapAnswer InputEngine::replace(Event& event, const Shortcut& shortcut) const {
  if (auto made = replacement(event, shortcut)) return TapAnswer::replace(*made);
  // The press went out as the shortcut: its release and repeats must too, even when no new
  // event can be made for them, or the shortcut's key would stay down.
  event.setIntegerField(EventField::keyboardKeycode, shortcut.key);
  event.setFlags((event.flags() & EventFlag::capsLock) | outputFlags(shortcut));
  return TapAnswer::pass();
}

std::optional<SwitcherCommand> InputEngine::overlayCommand(const Event& event, std::uint16_t key,
                                                           Modifiers mods, Modifiers trigger,
                                                           EventSystem& events) {
  return overlayCommand(key, mods, trigger, [&event, &events] {
    return events.characters(event, event.flags() & (EventFlag::shift | EventFlag::capsLock));
  });
}

std::optional<SwitcherCommand> InputEngine::overlayCommand(
    std::optional<std::uint16_t> key, Modifiers mods, Modifiers trigger,
    const std::function<std::optional<std::string>()>& text) {
  const Modifiers allowed = trigger | Modifiers::shift;
  if ((mods.rawValue() & ~allowed.rawValue() & 0xF) != 0) return std::nullopt;
  switch (key.value_or(0xFFFF)) {
    case 36:
    case 76: return SwitcherCommand::commit();
    case 48:
      return mods.contains(Modifiers::shift) ? SwitcherCommand::previous()
                                             : SwitcherCommand::next();
    case 51:
    case 117: return SwitcherCommand::erase();
    case 53: return SwitcherCommand::cancel();
    case 123: return SwitcherCommand::previous();
    case 124: return SwitcherCommand::next();
    case 125: return SwitcherCommand::down();
    case 126: return SwitcherCommand::up();
    default: break;
  }
  const auto typed = text();
  if (!typed || !isSearchText(*typed)) return SwitcherCommand::consume();
  return SwitcherCommand::type(*typed);
}

bool InputEngine::browseKey(std::optional<std::uint16_t> key, std::uint64_t flags,
                            const std::string& text) {
  if (!switcherHasUncommittedSession() || !switcherSessionIsBrowse()) return false;
  const auto command = overlayCommand(key, Modifiers::fromEventFlags(flags), switcherTrigger_,
                                      [&text] { return std::optional<std::string>(text); });
  if (!command) {
    closeSwitcher();
    return false;
  }
  switcherAct(*command);
  return true;
}

}  // namespace tarnwick
