#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "models/pointer/MouseOptions.h"
#include "platform/Platform.h"
#include "platform/runtime/Lifetime.h"

namespace tarnwick {

class PointerTuner;

// Runs the pointer tuner on a serial queue of its own. The tuner flushes its journal to the disk
// before it touches a device, and a flush can take milliseconds, so none of that happens on the
// main thread: a tracking-speed drag costs it only a post per step.
//
// Requests are coalesced: while one runs, only the latest one waiting is kept, which the journal
// allows because it always remembers each device's value from before the program. The status line
// of each update reaches `statusChanged` on the main thread while this object lives.
class PointerTuning final {
 public:
  static constexpr const char* kQueue = "tarnwick.pointer";

  using StatusChanged = std::function<void(const std::optional<std::string>&)>;

  // Reads the journal now, on the calling thread (see PointerTuner).
  PointerTuning(const Platform& platform, StatusChanged statusChanged);
  ~PointerTuning();
  PointerTuning(const PointerTuning&) = delete;
  PointerTuning& operator=(const PointerTuning&) = delete;

  // Asks for `mode` at the speed factor `speed`.
  void request(PointerMode mode, double speed);

  // For the moment the program ends: drops every waiting request and gives back every value the
  // tuner changed, before returning. The one place the main thread waits for the queue, for at
  // most the update already running: the mice must be given back before the process goes.
  // Later requests are ignored.
  void restoreNow();

 private:
  struct Core;

  Scheduler& scheduler_;
  std::shared_ptr<Core> core_;
  StatusChanged statusChanged_;
  Lifetime lifetime_;
};

}  // namespace tarnwick
