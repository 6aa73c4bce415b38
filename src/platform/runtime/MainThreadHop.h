#pragma once

#include <functional>
#include <optional>
#include <type_traits>

#include "platform/runtime/Scheduler.h"

namespace tarnwick {

// Runs `work` on the main executor and returns once it has run, for a queue whose calls must be
// made on the main thread. On the main thread it runs at once. The waiting goes through the
// scheduler, so a virtual clock runs the main work in the meantime without moving.
// False, with `work` never run, when the scheduler shut down before the main thread took it up:
// the caller must give up. Never waits on an event loop that has stopped for good.
[[nodiscard]] bool runOnMainAndWait(Scheduler& scheduler, const std::function<void()>& work);

// The same, handing back what `work` gives; none when it was cancelled.
template <typename Work>
auto runOnMainAndWait(Scheduler& scheduler, Work&& work)
    -> std::optional<std::invoke_result_t<Work&>>
requires(!std::is_void_v<std::invoke_result_t<Work&>>) {
  std::optional<std::invoke_result_t<Work&>> result;
  if (!runOnMainAndWait(scheduler, std::function<void()>([&] { result.emplace(work()); }))) {
    return std::nullopt;
  }
  return result;
}

}  // namespace tarnwick
