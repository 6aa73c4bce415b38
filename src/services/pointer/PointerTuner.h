#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "models/pointer/MouseOptions.h"
#include "platform/KernelState.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "services/pointer/PointerJournal.h"
#include "services/pointer/PointerMouse.h"

namespace tarnwick {

// Sets the pointer curve and speed of the attached mice through two properties of their HID
// services, and gives those properties back their earlier values when the user returns to the
// system's behaviour or the program quits. Every earlier value is journaled in the user defaults
// before the device is touched, so a run that ended abruptly is undone by the next run of the
// same boot session. A value another program changed after us is left alone. The journal is
// written at most twice per update: once before all device writes, flushed to the disk (no
// device is touched when that fails), and once after them, with the next write of the defaults.
//
// One thread at a time: the application model runs it on PointerTuning's queue, since the
// journal's flush must not hold up the main thread.
class PointerTuner final {
 public:
  using DeviceSource = std::function<std::optional<std::vector<PointerMouse>>()>;
  using Change = PointerChange;
  using Journal = PointerJournal;

  // What was last applied in full to a device.
  struct Request {
    std::int64_t curve = 0;  // 1 for the linear curve
    std::int64_t speed = 0;  // the acceleration value written
    friend bool operator==(const Request&, const Request&) = default;
  };

  static constexpr const char* kJournalNotSaved =
      "Pointer tracking wasn\u2019t changed because Tarnwick couldn\u2019t save its settings on "
      "this Mac.";
  // A rejected request is tried again on the same device after this many updates (about a
  // minute at the model's 2 s refresh), or at once when the request changes.
  static constexpr int kUpdatesBeforeRetry = 30;
  static constexpr const char* kCurveKey = "HIDUseLinearScalingMouseAcceleration";
  static constexpr const char* kSpeedKey = "HIDMouseAcceleration";

  // With the mice of the platform's HID event system and its standard user defaults.
  explicit PointerTuner(const Platform& platform);
  // Loads the journal when it belongs to the current boot session, else drops it.
  PointerTuner(UserDefaults& defaults, KernelState& kernel, DeviceSource devices);

  PointerTuner(const PointerTuner&) = delete;
  PointerTuner& operator=(const PointerTuner&) = delete;

  // Applies `mode` at the speed factor `speed` to every connected mouse, or gives back the
  // journaled values in `system` mode. The result is a status line for the user, or none.
  std::optional<std::string> update(PointerMode mode, double speed);

  // The acceleration value (16.16 fixed point) written for a speed factor: 0.25…3.0, else the
  // nearest bound; not a number gives the lowest.
  static std::int64_t speedValue(double speed);

 private:
  // One property write planned for a device: journaled before any device is touched.
  struct Planned {
    std::string key;
    std::int64_t value = 0;
    std::optional<Change> previous;
  };
  // The journal entries for the writes `request` needs on `device`, made in memory; none when a
  // property cannot be read.
  std::optional<std::vector<Planned>> plan(const Request& request, const PointerMouse& device);
  bool write(const std::vector<Planned>& writes, const PointerMouse& device);
  void undo(const std::vector<Planned>& writes, const std::string& id);
  std::optional<std::string> updateDevices(PointerMode mode, double speed);
  bool restore(const PointerMouse& device);
  // The journal changed in memory; written by the next persist().
  void journalChanged() { journalChanged_ = true; }
  void persist();
  // persist(), and on the disk before returning; false when it could not be written.
  bool persistDurably();
  void prune(const std::string& id);

  std::string bootKey() const { return storeKey_ + ".boot"; }

  DeviceSource devices_;
  UserDefaults& defaults_;
  std::string storeKey_ = "Tarnwick.pointerOverrides";
  std::map<std::string, Request> lastRequest_;
  // A device that rejected a request is not asked the same again at every update: each try
  // costs a durable write of the journal before it.
  struct Refusal {
    Request request;
    int updatesLeft = 0;  // until it is asked again
  };
  std::map<std::string, Refusal> refused_;
  Journal journal_;
  bool journalChanged_ = false;
};

}  // namespace tarnwick
