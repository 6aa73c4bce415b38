/*
 * Builds a shortcut's two key events, gives both the same flags and marker, and posts them in
 * press order through the proxy.
 */
#include "services/input/ChordSender.h"

#include "services/input/OutputFlags.h"
#include "services/input/OwnEventMarker.h"

namespace tarnwick {

bool ChordSender::send(const Shortcut& shortcut) const {
  if (!proxy_) return false;
  auto down = events_.createKeyboardEvent(nullptr, shortcut.key, true);
  auto up = events_.createKeyboardEvent(nullptr, shortcut.key, false);
  // Both exist before either is posted, so no key down goes out without its key up.
  if (!down || !up) return false;
  const std::uint64_t flags = outputFlags(shortcut);
  for (Event* event : {&*down, &*up}) {
    event->setFlags(flags);
    event->setIntegerField(EventField::sourceUserData, kOwnEventMarker);
    proxy_->postEvent(*event);
  }
  return true;
}

}  // namespace tarnwick
