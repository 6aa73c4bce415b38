#pragma once

#include <map>
#include <string>

#include "platform/WindowServer.h"

namespace tarnwick {

class SimDesktop;

// The window server as a view of the simulated world: the windows of its applications in
// stacking order (the front application's first, then the others in the order they were added,
// each front to back), and the Spaces of its displays through the four Spaces functions. See
// docs/simulated-desktop.md for what each lists.
class SimWindowServer final : public WindowServer {
 public:
  explicit SimWindowServer(SimDesktop& desktop) : desktop_(desktop) {}

  std::optional<PlistValue> copyWindowInfo(std::uint32_t options,
                                           std::uint32_t relativeToWindow) override;
  std::optional<PlistValue> createDescriptionFromArray(
      const std::vector<std::uint32_t>& windows) override;

  MainConnectionID lookupMainConnectionID() override;
  CopyManagedDisplaySpaces lookupCopyManagedDisplaySpaces() override;
  CopySpacesForWindows lookupCopySpacesForWindows() override;
  CopyWindowsWithOptionsAndTags lookupCopyWindowsWithOptionsAndTags() override;

  // --- Knobs and inspection ---
  // Whether the system has the named Spaces function ("CGSCopySpacesForWindows", ...); all
  // four are there unless a world says otherwise.
  void setFunctionAvailable(const std::string& name, bool available);
  // How often a function was looked up by name.
  int lookups(const std::string& name) const;
  // How many window lists were asked for.
  int windowListRequests() const;

  static constexpr std::int32_t kConnection = 0x5D03;

 private:
  bool lookUp(const char* name);

  SimDesktop& desktop_;
  // Guarded by the world's lock.
  std::map<std::string, bool> unavailable_;
  std::map<std::string, int> lookups_;
  int windowListRequests_ = 0;
};

}  // namespace tarnwick
