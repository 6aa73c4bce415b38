/*
 * Merges two orders into one: the recorded entries say which places in the stack belong to which
 * application, and the application's own window list says what fills them. order computes this
 * without changing the record, passing over entries whose windows are gone. bringForward and raise
 * take that result, move the chosen windows to the top and store the new arrangement as the record
 * for the next call.
 */
#include "platform/sim/SimWindowStack.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace tarnwick {

namespace {

// Window numbers are told apart per application, so the pid fills the upper half: pid 2 with
// window 5 gives 8589934597.
std::uint64_t keyOf(std::int32_t pid, std::uint32_t number) {
  return (std::uint64_t{static_cast<std::uint32_t>(pid)} << 32) | number;
}

// One application's windows being laid into the stack, in its own order.
struct Laying {
  const SimApplication* app = nullptr;
  std::size_t next = 0;        // its next window to lay
  std::size_t placesLeft = 0;  // its places in the stack still to fill
};

}  // namespace

std::vector<SimStackedWindow> SimWindowStack::order(
    const std::vector<const SimApplication*>& applications,
    std::optional<std::int32_t> front) const {
  std::unordered_set<std::uint64_t> recorded;
  recorded.reserve(entries_.size());
  for (const Entry& entry : entries_) recorded.insert(keyOf(entry.pid, entry.number));

  std::unordered_map<std::int32_t, Laying> laying;
  std::unordered_set<std::uint64_t> present;  // the windows the stack has that still exist
  for (const SimApplication* app : applications) {
    if (app->terminated) continue;
    Laying& state = laying[app->pid];
    state.app = app;
    for (const SimWindow& window : app->windows) {
      const std::uint64_t key = keyOf(app->pid, window.number);
      // Counts a window once even if its number repeats, so that placesLeft equals the number of
      // entries the loop below will accept for this application.
      if (recorded.count(key) && present.insert(key).second) ++state.placesLeft;
    }
  }

  std::vector<SimStackedWindow> stacked;
  auto layAll = [&stacked](Laying& state) {
    for (; state.next < state.app->windows.size(); ++state.next)
      stacked.push_back({state.app, &state.app->windows[state.next]});
  };
  // Fills one of the application's places: the windows it has not placed yet up to the next one
  // the stack has, and after its last place the rest.
  auto layPlace = [&](Laying& state) {
    // With own order A, N, B and only A and B recorded, the first place takes A and the second
    // takes N and B. If the recorded windows have swapped to B, A, the same two places take B
    // first, and other applications' windows between them stay put.
    while (state.next < state.app->windows.size()) {
      const SimWindow& window = state.app->windows[state.next++];
      stacked.push_back({state.app, &window});
      if (recorded.count(keyOf(state.app->pid, window.number))) break;
    }
    if (--state.placesLeft == 0) layAll(state);
  };

  // A front application without recorded windows goes on top; one that has places keeps them.
  if (front) {
    auto it = laying.find(*front);
    if (it != laying.end() && it->second.placesLeft == 0) layAll(it->second);
  }
  for (const Entry& entry : entries_) {
    auto it = laying.find(entry.pid);
    if (it == laying.end() || it->second.placesLeft == 0) continue;
    if (!present.erase(keyOf(entry.pid, entry.number))) continue;  // gone, or met before
    layPlace(it->second);
  }
  // Lays the applications that had no places, at the bottom. For those already laid, next is at
  // the end and nothing is added.
  for (const SimApplication* app : applications) {
    auto it = laying.find(app->pid);
    if (it != laying.end()) layAll(it->second);
  }
  return stacked;
}

bool SimWindowStack::bringForward(const std::vector<const SimApplication*>& applications,
                                  std::optional<std::int32_t> front, std::int32_t pid,
                                  std::size_t count) {
  // Counts this application's windows as moveToTop asks about them from the top, so a count above
  // their number takes them all.
  std::size_t chosen = 0;
  return moveToTop(order(applications, front),
                   [&](const Entry& entry) { return entry.pid == pid && chosen++ < count; });
}

// A window that is not in the order matches nothing, and the result is false.
bool SimWindowStack::raise(const std::vector<const SimApplication*>& applications,
                           std::optional<std::int32_t> front, std::int32_t pid,
                           std::uint32_t number) {
  const Entry raised{pid, number};
  return moveToTop(order(applications, front),
                   [&](const Entry& entry) { return entry == raised; });
}

bool SimWindowStack::moveToTop(const std::vector<SimStackedWindow>& now,
                               const std::function<bool(const Entry&)>& chosen) {
  // Both groups keep their order: raising A2 in A1, B1, A2 gives A2, A1, B1.
  std::vector<Entry> arranged;
  std::vector<Entry> rest;
  arranged.reserve(now.size());
  for (const SimStackedWindow& placed : now) {
    const Entry entry{placed.app->pid, placed.window->number};
    (chosen(entry) ? arranged : rest).push_back(entry);
  }
  arranged.insert(arranged.end(), rest.begin(), rest.end());
  return arrange(now, std::move(arranged));
}

bool SimWindowStack::arrange(const std::vector<SimStackedWindow>& before,
                             std::vector<Entry> arranged) {
  bool changed = arranged.size() != before.size();
  for (std::size_t i = 0; !changed && i < before.size(); ++i)
    changed = !(arranged[i] == Entry{before[i].app->pid, before[i].window->number});
  // Stored even when nothing moved, so windows seen for the first time get places and vanished
  // ones drop out.
  entries_ = std::move(arranged);
  return changed;
}

}  // namespace tarnwick
