#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Workspace.h"
#include "platform/runtime/HandlerList.h"
#include "platform/runtime/Lifetime.h"
#include "platform/sim/SimScene.h"
#include "platform/sim/SimWorldCore.h"

namespace tarnwick {

class SimApplicationBundles;

class SimLocked;
struct SimApplication;

// The workspace as a view of the simulated world: its applications in the order they were added,
// the front one, and notifications of activation, termination and Space changes, delivered as
// main-queue tasks. The world's changes that cause them (SimDesktop::setFrontApplication,
// terminateApplication, showSpace) call the notify functions after releasing the world's lock.
class SimWorkspace final : public Workspace {
 public:
  SimWorkspace(SimWorldCore& world, const SimScene& scene, SimSceneChanges& changes,
               const SimApplicationBundles& bundles)
      : world_(world), scene_(scene), changes_(changes), bundles_(bundles) {}

  std::vector<RunningApplication> runningApplications() override;
  std::optional<RunningApplication> frontmostApplication() override;
  std::optional<RunningApplication> runningApplication(std::int32_t pid) override;
  // Activating brings the application to the front and shows it, as the system does; both fail
  // for an application that is not running.
  bool activateApplication(std::int32_t pid) override;
  bool unhideApplication(std::int32_t pid) override;
  // Where the world's bundles install it: "/Applications/<name>.app" for each application of
  // the world, unless a bundle says otherwise.
  std::optional<std::string> urlForApplication(const std::string& bundleIdentifier) override;

  Subscription onDidActivateApplication(ApplicationHandler handler) override;
  Subscription onDidTerminateApplication(ApplicationHandler handler) override;
  Subscription onDidLaunchApplication(ApplicationHandler handler) override;
  Subscription onActiveSpaceDidChange(std::function<void()> handler) override;

  // Opening is recorded; the completion comes as a background task, with the error set by
  // setOpenApplicationError, if any.
  void openApplication(const std::string& path, const OpenConfiguration& configuration,
                       OpenCompletion completion) override;
  struct OpenedApplication {
    std::string path;
    OpenConfiguration configuration;
  };
  std::vector<OpenedApplication> openedApplications() const;
  void setOpenApplicationError(std::optional<std::string> error);
  // Takes any text with a scheme and no spaces, and notes it (oldest first).
  bool openURL(const std::string& url) override;
  std::vector<std::string> openedURLs() const;
  // Notes the paths (oldest first), and the file browser, when it runs (SimFileViewer), shows
  // each one's folder in a window with the items selected and comes to the front with it.
  void activateFileViewerSelecting(const std::vector<std::string>& paths) override;
  std::vector<std::vector<std::string>> revealedInFileViewer() const;
  // Beeps are counted.
  void beep() override;
  int beeps() const;

  // --- The world's side; never with the world's lock held ---
  void notifyActivated(const RunningApplication& app);
  void notifyTerminated(const RunningApplication& app);
  void notifyLaunched(const RunningApplication& app);
  void notifySpaceChanged();

  static RunningApplication describe(const SimApplication& app);

 private:
  SimWorldCore& world_;
  const SimScene& scene_;
  SimSceneChanges& changes_;
  const SimApplicationBundles& bundles_;
  HandlerList<const RunningApplication&> activated_;
  HandlerList<const RunningApplication&> terminated_;
  HandlerList<const RunningApplication&> launched_;
  HandlerList<> spaceChanged_;
  // Guarded by the world's lock.
  std::vector<OpenedApplication> opened_;
  std::optional<std::string> openError_;
  std::vector<std::string> openedURLs_;
  std::vector<std::vector<std::string>> revealed_;
  int beeps_ = 0;
  // Notifications wait on the main queue; they do nothing once the world is gone. Last.
  Lifetime lifetime_;
};

}  // namespace tarnwick
