#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/HidManager.h"
#include "platform/runtime/Lifetime.h"
#include "platform/sim/SimPermissionState.h"
#include "platform/sim/SimTypes.h"
#include "platform/sim/SimWorldCore.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

// The world's HID managers. They see the world's keyboards: a key typed on one is a keyboard
// report whose input value reaches every open, scheduled manager that matches the keyboard.
// Opening a manager needs Input Monitoring. Its state is guarded by the world's lock; callbacks
// run after the lock is released.
class SimHidSystem final : public HidSystem {
 public:
  SimHidSystem(SimWorldCore& world, const SimPermissionState& permissions);
  ~SimHidSystem() override;

  std::unique_ptr<HidManager> createManager() override;
  MachTimebase timebase() override;

  // --- The world's side ---
  // The mach tick count of now, on the world's clock.
  std::uint64_t ticksNow();
  // The event timestamp (nanoseconds) that belongs to a tick count.
  std::uint64_t nanoseconds(std::uint64_t ticks);

  // Delivers the input value of one key of a keyboard report, synchronously.
  void keyboardReport(const SimKeyboard& keyboard, std::uint64_t ticks, std::uint16_t keyCode,
                      bool down);
  // Reports the keyboard's removal to the managers that had it, on the main run loop.
  void keyboardRemoved(const SimKeyboard& keyboard);

  // Knobs.
  void setTimebase(MachTimebase timebase);
  void setManagerCreationFails(bool fails);
  void setOpenFails(bool fails);
  // The result code keyboard reports' input values carry (HidResult::success unless set).
  void setReportResult(std::int32_t result);

  // Managers that are open now.
  std::size_t openManagerCount() const;

  struct Manager;

 private:
  class ManagerHandle;

  // Runs on the main queue: the removal callback of a manager still open and scheduled.
  void deliverRemoval(const std::weak_ptr<Manager>& manager, std::optional<RegistryEntryID> id);

  SimWorldCore& world_;
  const SimPermissionState& permissions_;
  MachTimebase timebase_{125, 3};
  bool creationFails_ = false;
  bool openFails_ = false;
  std::int32_t reportResult_ = HidResult::success;
  std::vector<std::weak_ptr<Manager>> managers_;
  // Removal reports wait on the main queue; they do nothing once the world is gone. Last.
  Lifetime lifetime_;
};

// The HID usage (keyboard page 7) of a virtual key code; 0 for a key without one here.
std::uint32_t hidKeyboardUsage(std::uint16_t keyCode);

}  // namespace tarnwick
