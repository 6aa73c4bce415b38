#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ApplicationBundles.h"
#include "platform/sim/SimScene.h"

namespace tarnwick {

// The world's application bundles: each application of the world is installed at
// "/Applications/<name>.app" with its bundle identifier; more bundles (installed but not running,
// without an identifier, elsewhere) are added by location.
class SimApplicationBundles final : public ApplicationBundles {
 public:
  SimApplicationBundles(SimWorldLock& lock, const SimScene& scene) : lock_(lock), scene_(scene) {}

  std::vector<std::string> applications(const std::string& directory) override;
  std::optional<std::string> bundleIdentifier(const std::string& location) override;

  // A bundle at `location`; it replaces an application's own bundle at the same place.
  void addBundle(const std::string& location, std::optional<std::string> identifier);
  // Whether there is a bundle at `location`, with or without an identifier.
  bool contains(const SimLocked& locked, const std::string& location) const;
  // Where the bundle with that identifier is installed; the first by location when several are.
  std::optional<std::string> location(const SimLocked& locked, const std::string& bundleIdentifier) const;

 private:
  // Every bundle of the world, by location.
  std::map<std::string, std::optional<std::string>> bundles(const SimLocked& locked) const;

  SimWorldLock& lock_;
  const SimScene& scene_;
  std::map<std::string, std::optional<std::string>> added_;  // guarded by the world's lock
};

// The open panel in the simulated world: the test answers it ahead, one answer per showing.
class SimApplicationChooser final : public ApplicationChooser {
 public:
  struct Request {
    std::string directory;
    std::string prompt;
    friend bool operator==(const Request&, const Request&) = default;
  };

  explicit SimApplicationChooser(SimWorldLock& lock) : lock_(lock) {}

  // Takes the next answer; without one the user cancels.
  std::optional<std::string> chooseApplication(const std::string& directory, const std::string& prompt) override;

  // What the next showing of the panel gives: a location, or none for cancelling.
  void answerNext(std::optional<std::string> location);
  std::vector<Request> requests() const;

 private:
  SimWorldLock& lock_;
  // Guarded by the world's lock.
  std::deque<std::optional<std::string>> answers_;
  std::vector<Request> requests_;
};

}  // namespace tarnwick
