/*
 * Carries events through an ordered list of taps to a receiving process. The posting methods pick
 * the taps to visit, a chain, and wrap it with the event and target in a journey; enqueue runs
 * journeys one at a time, and run calls the taps in order, lets them replace or swallow the event,
 * then records what arrives. Shared state is read and changed under the world's lock, which is
 * released before a callback runs. A tap takes part in a journey only while it is enabled and its
 * source is in the main run loop.
 */
#include "platform/sim/SimEventTaps.h"

#include <algorithm>

#include "platform/sim/SimDevices.h"
#include "platform/sim/SimHidSystem.h"
#include "platform/sim/SimPasteboard.h"

namespace tarnwick {

namespace {

// Counts the deliveries to all processes together, not to each one.
constexpr std::size_t kDeliveryLogLimit = 1000;
// The keyboard type the window server stamps on events of an ANSI keyboard.
constexpr std::int64_t kAnsiTypeOfPostedKeys = 40;

// Rank of a tap in the stream: HID, session, annotated session, then the process taps.
int rank(const SimEventTaps::Tap& tap) {
  // Tested before the location, because process taps are created with the session location and
  // would otherwise rank 1.
  if (tap.pid) return 3;
  switch (tap.location) {
    case TapLocation::hid: return 0;
    case TapLocation::session: return 1;
    case TapLocation::annotatedSession: return 2;
  }
  return 1;
}

bool isModifierKey(std::uint16_t keyCode) { return keyCode >= 54 && keyCode <= 63; }

class SimTapProxy final : public EventTapProxy {
 public:
  SimTapProxy(std::function<void(const Event&)> post) : post_(std::move(post)) {}
  void postEvent(const Event& event) override { post_(event); }

 private:
  std::function<void(const Event&)> post_;
};

}  // namespace

// A tap's run-loop source. It shares the world's lock and may outlive the world.
class SimEventTaps::SourceHandle final : public RunLoopSource {
 public:
  SourceHandle(std::shared_ptr<SimWorldLock> lock, std::shared_ptr<Tap> tap)
      : lock_(std::move(lock)), tap_(std::move(tap)) {}
  // Destroying the source stops the tap from receiving events, so a client has to keep it for as
  // long as it listens.
  ~SourceHandle() override { removeFromMainRunLoop(); }

  void addToMainRunLoop() override {
    SimLocked locked(*lock_);
    tap_->inRunLoop = true;
  }
  void removeFromMainRunLoop() override {
    SimLocked locked(*lock_);
    tap_->inRunLoop = false;
  }

 private:
  std::shared_ptr<SimWorldLock> lock_;
  std::shared_ptr<Tap> tap_;
};

// The client's tap. It shares the world's lock and may outlive the world.
class SimEventTaps::TapHandle final : public EventTap {
 public:
  TapHandle(SimEventTaps& taps, std::shared_ptr<Tap> tap)
      : taps_(taps), lock_(taps.world_.worldLock()), tap_(std::move(tap)) {}
  ~TapHandle() override { invalidate(); }

  std::unique_ptr<RunLoopSource> createRunLoopSource() override {
    return std::make_unique<SourceHandle>(lock_, tap_);
  }
  void enable(bool enabled) override {
    SimLocked locked(*lock_);
    // Invalidation is final: enabling the tap afterwards has no effect.
    if (!tap_->invalidated) tap_->enabled = enabled;
  }
  bool isEnabled() const override {
    SimLocked locked(*lock_);
    return tap_->enabled && !tap_->invalidated;
  }
  void invalidate() override {
    SimLocked locked(*lock_);
    // The destructor invalidates again, so a second call must do nothing.
    if (tap_->invalidated) return;
    tap_->invalidated = true;
    tap_->enabled = false;
    // The list belongs to the world and is touched only while that is alive. Journeys under way
    // may still hold this tap in their chains; the flags set above make run skip it.
    if (lock_->worldAlive(locked)) std::erase(taps_.taps_, tap_);
  }

 private:
  SimEventTaps& taps_;  // only while the world is alive
  std::shared_ptr<SimWorldLock> lock_;
  std::shared_ptr<Tap> tap_;
};

SimEventTaps::SimEventTaps(SimWorldCore& world, const SimScene& scene,
                           const SimEventState& eventState, const SimPermissionState& permissions,
                           const SimDevices& devices, SimHidSystem& hid, SimPasteboard& pasteboard)
    : world_(world),
      scene_(scene),
      eventState_(eventState),
      permissions_(permissions),
      devices_(devices),
      hid_(hid),
      pasteboard_(pasteboard) {}
SimEventTaps::~SimEventTaps() = default;

std::unique_ptr<EventTap> SimEventTaps::create(TapLocation location, TapPlacement placement,
                                               TapOptions options, EventMask mask,
                                               EventTapCallback callback) {
  return make(location, std::nullopt, placement, options, mask, std::move(callback));
}

std::unique_ptr<EventTap> SimEventTaps::createForProcess(std::int32_t pid, TapPlacement placement,
                                                         TapOptions options, EventMask mask,
                                                         EventTapCallback callback) {
  return make(TapLocation::session, pid, placement, options, mask, std::move(callback));
}

std::unique_ptr<EventTap> SimEventTaps::make(TapLocation location, std::optional<std::int32_t> pid,
                                             TapPlacement placement, TapOptions options,
                                             EventMask mask, EventTapCallback callback) {
  const auto locked = world_.lock();
  if (!permissions_.permissions(locked).accessibility || creationFails_ || !callback)
    return nullptr;
  auto tap = std::make_shared<Tap>();
  tap->id = nextTapID_++;
  tap->location = location;
  tap->pid = pid;
  tap->options = options;
  tap->mask = mask;
  tap->callback = std::move(callback);
  const int r = rank(*tap);
  // Keeps the list sorted by rank. Head insertion goes before the taps of equal rank, other
  // placements after them: with ranks 0, 1, 1, 3, a new session tap lands at index 1 or at index
  // 3.
  auto position = placement == TapPlacement::headInsert
                      ? std::find_if(taps_.begin(), taps_.end(),
                                     [r](const auto& other) { return rank(*other) >= r; })
                      : std::find_if(taps_.begin(), taps_.end(),
                                     [r](const auto& other) { return rank(*other) > r; });
  taps_.insert(position, tap);
  return std::make_unique<TapHandle>(*this, std::move(tap));
}

Event SimEventTaps::keyEvent(const SimKeyboard& keyboard, std::uint16_t keyCode, bool down,
                             std::uint64_t flags, std::uint64_t ticks) {
  // Modifier keys give the same event type for press and release, so for them the caller's flags
  // must tell the two apart.
  Event event(isModifierKey(keyCode) ? EventType::flagsChanged
                                     : (down ? EventType::keyDown : EventType::keyUp));
  event.setTimestamp(hid_.nanoseconds(ticks));
  event.setFlags(flags);
  event.setLocation(eventState_.pointer());
  event.setIntegerField(EventField::keyboardKeycode, keyCode);
  event.setIntegerField(EventField::keyboardType, kAnsiTypeOfPostedKeys);
  if (keyboard.stampsSender) {
    // Names the keyboard's event service, two above its device entry: 0x100001000 gives
    // 0x100001002.
    event.setIntegerField(EventField::senderID, static_cast<std::int64_t>(keyboard.registryID + 2));
  }
  return event;
}

bool SimEventTaps::typeOnKeyboard(RegistryEntryID keyboardID, std::uint16_t keyCode, bool down,
                                  std::uint64_t flags) {
  const auto keyboard = devices_.keyboard(keyboardID);
  if (!keyboard) return false;

  auto& hid = hid_;
  // One clock reading serves both the HID report and the event, so their times agree.
  const auto ticks = hid.ticksNow();
  hid.keyboardReport(*keyboard, ticks, keyCode, down);
  post(keyEvent(*keyboard, keyCode, down, flags, ticks));
  return true;
}

// Sends no HID report, unlike typeOnKeyboard; a repeat is a further key-down event with the
// autorepeat field set.
bool SimEventTaps::repeatOnKeyboard(RegistryEntryID keyboardID, std::uint16_t keyCode,
                                    std::uint64_t flags) {
  const auto keyboard = devices_.keyboard(keyboardID);
  if (!keyboard) return false;
  Event event = keyEvent(*keyboard, keyCode, true, flags, hid_.ticksNow());
  event.setIntegerField(EventField::keyboardAutorepeat, 1);
  post(event);
  return true;
}

// Fixes the target and the chain at the time of posting, so a change of front application or a new
// tap does not affect a journey already queued. Without a front application, process taps are left
// out and nothing is delivered at the end.
void SimEventTaps::post(const Event& event) {
  std::optional<std::int32_t> target;
  auto chain = std::make_shared<Chain>();
  {
    const auto locked = world_.lock();
    target = scene_.frontApplication(locked);
    for (const auto& tap : taps_) {
      if (!tap->pid || tap->pid == target) chain->push_back(tap);
    }
  }
  enqueue({event, std::move(chain), 0, target});
}

void SimEventTaps::postToProcess(std::int32_t pid, const Event& event) {
  auto chain = std::make_shared<Chain>();
  {
    const auto locked = world_.lock();
    for (const auto& tap : taps_) {
      // Taps without a process are left out, so they do not see events posted this way.
      if (tap->pid == pid) chain->push_back(tap);
    }
  }
  enqueue({event, std::move(chain), 0, pid});
}

void SimEventTaps::postToSystem(const Event& event) {
  auto chain = std::make_shared<Chain>();
  {
    const auto locked = world_.lock();
    for (const auto& tap : taps_) {
      if (!tap->pid) chain->push_back(tap);
    }
  }
  // Without a target the journey ends after the last tap, and no application receives the event.
  enqueue({event, std::move(chain), 0, std::nullopt});
}

// The caller that finds no dispatch running drains the queue; others only add to it and return. An
// event posted from a tap's callback therefore waits until the current journey has finished.
void SimEventTaps::enqueue(Journey journey) {
  {
    const auto locked = world_.lock();
    journeys_.push_back(std::move(journey));
    if (dispatching_) return;
    dispatching_ = true;
  }
  for (;;) {
    Journey next;
    {
      const auto locked = world_.lock();
      // The check and the clearing of the flag share one lock, so a journey cannot be queued in
      // between and left with nobody to run it.
      if (journeys_.empty()) {
        dispatching_ = false;
        return;
      }
      next = std::move(journeys_.front());
      journeys_.pop_front();
    }
    run(std::move(next));
  }
}

void SimEventTaps::run(Journey journey) {
  Event& event = journey.event;
  for (std::size_t i = journey.next; i < journey.chain->size(); ++i) {
    const auto& tap = (*journey.chain)[i];
    EventTapCallback callback;
    {
      const auto locked = world_.lock();
      // Checked just before each call, not when the chain was built, so a tap disabled or
      // invalidated by an earlier callback is skipped.
      if (!tap->enabled || tap->invalidated || !tap->inRunLoop) continue;
      if ((tap->mask & eventMaskBit(event.type())) == 0) continue;
      callback = tap->callback;
    }
    // Events a tap posts start at the tap after it, so it does not see them again: from index 1 of
    // a chain of three, only index 2 is visited. They keep this journey's target.
    SimTapProxy proxy([this, chain = journey.chain, i, target = journey.target](const Event& posted) {
      enqueue({posted, chain, i + 1, target});
    });
    if (tap->options == TapOptions::listenOnly) {
      // A listen-only tap gets a copy and its answer is dropped, so it cannot alter or stop the
      // event.
      Event copy = event;
      callback(proxy, copy.type(), copy);
      continue;
    }
    const auto answer = callback(proxy, event.type(), event);
    // Swallowing skips the later taps and the delivery. A replacement is what later masks are
    // matched against and what the target receives.
    if (answer.isSwallow()) return;
    if (answer.kind() == TapAnswer::Kind::replace) event = answer.replacement();
  }
  if (!journey.target) return;
  {
    const auto locked = world_.lock();
    locked.noteChange();
    inputs_.deliver(locked, *journey.target, event);
    delivered_.emplace_back(*journey.target, event);
    if (delivered_.size() > kDeliveryLogLimit) delivered_.pop_front();
  }
  // The application acts on what reached it (Command+V pastes).
  pasteboard_.applicationReceived(*journey.target, event);
}

bool SimEventTaps::disableBySystem(std::uint64_t tapID, bool byUserInput, bool tells) {
  std::shared_ptr<Tap> tap;
  EventTapCallback callback;
  {
    const auto locked = world_.lock();
    auto it = std::find_if(taps_.begin(), taps_.end(), [tapID](const auto& t) { return t->id == tapID; });
    if (it == taps_.end()) return false;
    tap = *it;
    // The tap stays in the list, so its client can enable it again.
    tap->enabled = false;
    if (tap->inRunLoop && tells) callback = tap->callback;
  }
  if (callback) {
    // What the tap posts in answer to the notice travels the whole chain from its start, not just
    // the taps after it.
    SimTapProxy proxy([this](const Event& posted) { post(posted); });
    Event notice(EventType::null);
    callback(proxy, byUserInput ? EventType::tapDisabledByUserInput : EventType::tapDisabledByTimeout,
             notice);
  }
  return true;
}

// The proxy of callTap: it finds the taps after the calling one only when something is posted,
// so that calling a tap costs no more than the tap itself.
class SimEventTaps::LaterTapsProxy final : public EventTapProxy {
 public:
  LaterTapsProxy(SimEventTaps& taps, std::uint64_t tapID) : taps_(taps), tapID_(tapID) {}
  void postEvent(const Event& event) override { taps_.postAfter(tapID_, event); }

 private:
  SimEventTaps& taps_;
  std::uint64_t tapID_;
};

// Calls the tap directly, whatever its mask, enabled state or run loop, and leaves it to the
// caller to act on the answer. An unknown ID passes the event.
TapAnswer SimEventTaps::callTap(std::uint64_t tapID, Event& event) {
  std::shared_ptr<Tap> tap;
  {
    const auto locked = world_.lock();
    for (const auto& candidate : taps_) {
      if (candidate->id == tapID) tap = candidate;
    }
  }
  if (!tap) return TapAnswer::pass();
  LaterTapsProxy proxy(*this, tapID);
  return tap->callback(proxy, event.type(), event);
}

void SimEventTaps::postAfter(std::uint64_t tapID, const Event& event) {
  std::optional<std::int32_t> target;
  auto chain = std::make_shared<Chain>();
  {
    const auto locked = world_.lock();
    target = scene_.frontApplication(locked);
    bool after = false;
    for (const auto& tap : taps_) {
      if (after && (!tap->pid || tap->pid == target)) chain->push_back(tap);
      // Set after the test above, so the calling tap is not in its own chain. If it has left the
      // list, the chain stays empty and the event goes straight to the front application.
      if (tap->id == tapID) after = true;
    }
  }
  enqueue({event, std::move(chain), 0, target});
}

std::vector<SimTapInfo> SimEventTaps::taps() const {
  const auto locked = world_.lock();
  std::vector<SimTapInfo> infos;
  for (const auto& tap : taps_) {
    infos.push_back({tap->id, tap->location, tap->pid, tap->options, tap->mask, tap->enabled,
                     tap->inRunLoop});
  }
  return infos;
}

// Gives the deliveries oldest first, as far back as the shared log still reaches.
std::vector<Event> SimEventTaps::delivered(std::int32_t pid) const {
  const auto locked = world_.lock();
  std::vector<Event> events;
  for (const auto& [target, event] : delivered_) {
    if (target == pid) events.push_back(event);
  }
  return events;
}

SimReceivedInput SimEventTaps::received(std::optional<std::int32_t> pid) const {
  const auto locked = world_.lock();
  return inputs_.of(locked, pid);
}

// Empties the log and the received input together; journeys still queued are kept and will be
// recorded afterwards.
void SimEventTaps::clearDelivered() {
  const auto locked = world_.lock();
  delivered_.clear();
  inputs_.clear(locked);
}

void SimEventTaps::setTapCreationFails(bool fails) {
  const auto locked = world_.lock();
  creationFails_ = fails;
}

}  // namespace tarnwick
