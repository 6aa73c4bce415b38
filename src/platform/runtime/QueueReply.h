#pragma once

#include <type_traits>
#include <utility>

#include "platform/runtime/Lifetime.h"
#include "platform/runtime/Scheduler.h"

namespace tarnwick {

// Runs `work` on `queue` (a serial queue or the background executor), then hands its result to
// `reply` on the main thread, but only while the owner that `alive` belongs to lives. The owner
// lives on the main thread; `work` runs when it may already be gone, so it captures only values
// and shared state, never the owner. A void `work` makes a `reply` without arguments. Tasks are
// copied, so the result is too.
template <typename Work, typename Reply>
TaskHandle postWithReply(Executor& queue, Executor& main, LifetimeToken alive, Work work,
                         Reply reply) {
  return queue.post([&main, alive = std::move(alive), work = std::move(work),
                     reply = std::move(reply)]() mutable {
    if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
      work();
      main.post([alive = std::move(alive), reply = std::move(reply)]() mutable {
        if (alive.isAlive()) reply();
      });
    } else {
      auto result = work();
      main.post([alive = std::move(alive), reply = std::move(reply),
                 result = std::move(result)]() mutable {
        if (alive.isAlive()) reply(std::move(result));
      });
    }
  });
}

}  // namespace tarnwick
