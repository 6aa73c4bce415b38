/*
 * Answers which application bundles exist and what identifiers they carry, by building a map from
 * the scene's applications and the added bundles anew for each question, so changes in the world
 * show at once. Functions given a `SimLocked` work under the caller's hold of the world's lock;
 * the others take it themselves. The chooser below is separate: it logs each request and hands out
 * queued answers in order.
 */
#include "platform/sim/SimApplicationBundles.h"

namespace tarnwick {

namespace {

std::string parentOf(const std::string& location) {
  const auto slash = location.find_last_of('/');
  return slash == std::string::npos ? std::string() : location.substr(0, slash);
}

// A lone "/" is kept, so the root does not turn into an empty path.
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::map<std::string, std::optional<std::string>> SimApplicationBundles::bundles(const SimLocked& locked) const {
  std::map<std::string, std::optional<std::string>> all;
  scene_.forEachApplication(locked, [&all](const SimApplication& app) {
    if (app.name.empty()) return;
    std::optional<std::string> identifier;
    if (!app.bundleIdentifier.empty()) identifier = app.bundleIdentifier;
    // When two applications share a name, the first one visited keeps the location.
    all.emplace("/Applications/" + app.name + ".app", identifier);
  });
  // Applied last and overwriting, so an added bundle wins over an application's own.
  for (const auto& [location, identifier] : added_) all.insert_or_assign(location, identifier);
  return all;
}

std::vector<std::string> SimApplicationBundles::applications(const std::string& directory) {
  const auto folder = withoutTrailingSlash(directory);
  std::vector<std::string> found;
  const SimLocked locked(lock_);
  for (const auto& [location, identifier] : bundles(locked)) {
    // Only direct children count: "/Applications/Tools/A.app" has the parent "/Applications/Tools"
    // and is not listed for "/Applications".
    if (parentOf(location) == folder && location.ends_with(".app")) found.push_back(location);
  }
  return found;
}

std::optional<std::string> SimApplicationBundles::bundleIdentifier(const std::string& location) {
  const SimLocked locked(lock_);
  const auto all = bundles(locked);
  const auto it = all.find(withoutTrailingSlash(location));
  // None means either no bundle or one without an identifier; `contains` tells the two apart.
  return it == all.end() ? std::nullopt : it->second;
}

std::optional<std::string> SimApplicationBundles::location(const SimLocked& locked,
                                                           const std::string& bundleIdentifier) const {
  if (bundleIdentifier.empty()) return std::nullopt;
  for (const auto& [location, identifier] : bundles(locked)) {
    if (identifier == bundleIdentifier) return location;
  }
  return std::nullopt;
}

bool SimApplicationBundles::contains(const SimLocked& locked, const std::string& location) const {
  return bundles(locked).contains(withoutTrailingSlash(location));
}

void SimApplicationBundles::addBundle(const std::string& location, std::optional<std::string> identifier) {
  const SimLocked locked(lock_);
  added_.insert_or_assign(withoutTrailingSlash(location), std::move(identifier));
}

std::optional<std::string> SimApplicationChooser::chooseApplication(const std::string& directory,
                                                                    const std::string& prompt) {
  const SimLocked locked(lock_);
  requests_.push_back({directory, prompt});
  // The request is already logged here, so a cancelled showing counts too.
  if (answers_.empty()) return std::nullopt;
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

void SimApplicationChooser::answerNext(std::optional<std::string> location) {
  const SimLocked locked(lock_);
  answers_.push_back(std::move(location));
}

std::vector<SimApplicationChooser::Request> SimApplicationChooser::requests() const {
  const SimLocked locked(lock_);
  return requests_;
}

}  // namespace tarnwick
