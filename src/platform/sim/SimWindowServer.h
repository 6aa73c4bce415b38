#pragma once

#include <atomic>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/WindowServer.h"
#include "platform/runtime/Subscription.h"
#include "platform/sim/SimScene.h"
#include "platform/sim/SimWorldCore.h"

namespace tarnwick {

// The window server as a view of the simulated world: the windows of its applications in
// stacking order (the front application's first, then the others in the order they were added,
// each front to back), and the Spaces of its displays through the four Spaces functions. See
// docs/simulated-desktop.md for what each lists.
class SimWindowServer final : public WindowServer {
 public:
  SimWindowServer(SimWorldCore& world, const SimScene& scene, SimSceneChanges& changes)
      : world_(world),
        scene_(scene),
        changes_(changes),
        worldChanges_(world.worldLock()->onChange([this] { ownersStale_ = true; })) {}

  std::optional<PlistValue> copyWindowInfo(std::uint32_t options,
                                           std::uint32_t relativeToWindow) override;
  std::optional<PlistValue> createDescriptionFromArray(
      const std::vector<std::uint32_t>& windows) override;

  MainConnectionID lookupMainConnectionID() override;
  CopyManagedDisplaySpaces lookupCopyManagedDisplaySpaces() override;
  CopySpacesForWindows lookupCopySpacesForWindows() override;
  CopyWindowsWithOptionsAndTags lookupCopyWindowsWithOptionsAndTags() override;
  // The process serial number is the pid above 2^32; fronting a process with one of its windows
  // shows that window's Space, brings the window before the application's others (leaving it
  // minimized if it is) and makes the application the front one. "procNotFound" (-600) for a
  // process that is not running, -50 for a window it does not have.
  GetProcessForPID lookupGetProcessForPID() override;
  SetFrontProcessWithOptions lookupSetFrontProcessWithOptions() override;

  // --- Knobs and inspection ---
  // Whether the system has the named function ("CGSCopySpacesForWindows", "GetProcessForPID",
  // ...); all are there unless a world says otherwise.
  void setFunctionAvailable(const std::string& name, bool available);
  // How often a function was looked up by name.
  int lookups(const std::string& name) const;
  // How many window lists were asked for.
  int windowListRequests() const;
  // The processes fronted through "_SLPSSetFrontProcessWithOptions": (pid, window, options).
  struct Fronting {
    std::int32_t pid = 0;
    std::uint32_t window = 0;
    std::uint32_t options = 0;
    friend bool operator==(const Fronting&, const Fronting&) = default;
  };
  std::vector<Fronting> frontings() const;

  static constexpr std::int32_t kConnection = 0x5D03;

 private:
  bool lookUp(const char* name);
  // The running applications that have a window of that number, and their windows. The list
  // loader asks for the Spaces of each window alone, so this answers without a walk of every
  // window: from an index of the owners, made anew after the world changed and whenever a window
  // is not where the index says.
  std::vector<std::pair<const SimApplication*, const SimWindow*>> windowsNumbered(
      const SimLocked& locked, std::uint32_t number);
  void indexOwners(const SimLocked& locked);

  SimWorldCore& world_;
  const SimScene& scene_;
  SimSceneChanges& changes_;
  // Guarded by the world's lock.
  std::map<std::string, bool> unavailable_;
  std::map<std::string, int> lookups_;
  int windowListRequests_ = 0;
  std::vector<Fronting> frontings_;
  std::unordered_map<std::uint32_t, std::vector<std::int32_t>> owners_;  // by window number
  // Set when the world changed, outside its lock.
  std::atomic<bool> ownersStale_{true};
  Subscription worldChanges_;
};

}  // namespace tarnwick
