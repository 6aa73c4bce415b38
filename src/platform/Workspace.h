#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Subscription.h"

namespace tarnwick {

// Whether an application shows in the Dock and may own windows the user switches to.
enum class ActivationPolicy { regular, accessory, prohibited };

// A running application as the workspace reports it at the moment it was asked.
struct RunningApplication {
  std::int32_t pid = 0;
  std::optional<std::string> bundleIdentifier{};
  std::optional<std::string> localizedName{};
  ActivationPolicy activationPolicy = ActivationPolicy::regular;
  bool hidden = false;
  bool terminated = false;
  // Where its bundle is ("/Applications/Notes.app"); none for a process without one.
  std::optional<std::string> bundleLocation{};

  friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// The workspace: the running applications, the front one, and what happens to them. Reads may
// be made from any thread; notifications arrive on the main thread while their subscription
// lasts.
class Workspace {
 public:
  virtual ~Workspace() = default;

  // In the workspace's own order. An application that has just quit may still be listed, with
  // `terminated` set.
  virtual std::vector<RunningApplication> runningApplications() = 0;
  // The application that receives key events; none when there is none.
  virtual std::optional<RunningApplication> frontmostApplication() = 0;
  // The application with that process id as it is now; none when there is none.
  virtual std::optional<RunningApplication> runningApplication(std::int32_t pid) = 0;
  // Asks the application to come to the front (no options); false when it cannot be asked.
  virtual bool activateApplication(std::int32_t pid) = 0;
  // Shows a hidden application again; false when it cannot be asked.
  virtual bool unhideApplication(std::int32_t pid) = 0;
  // Where the application with that bundle identifier is installed (the path of its bundle),
  // running or not; none when there is no such application.
  virtual std::optional<std::string> urlForApplication(const std::string& bundleIdentifier) = 0;

  using ApplicationHandler = std::function<void(const RunningApplication&)>;
  // An application became the front application.
  virtual Subscription onDidActivateApplication(ApplicationHandler handler) = 0;
  // An application quit.
  virtual Subscription onDidTerminateApplication(ApplicationHandler handler) = 0;
  // An application started.
  virtual Subscription onDidLaunchApplication(ApplicationHandler handler) = 0;
  // The Space shown on some display changed.
  virtual Subscription onActiveSpaceDidChange(std::function<void()> handler) = 0;

  // How an application is opened.
  struct OpenConfiguration {
    std::vector<std::string> arguments{};
    bool activates = true;
    bool createsNewApplicationInstance = false;
    friend bool operator==(const OpenConfiguration&, const OpenConfiguration&) = default;
  };
  // Called once, on any thread: the system's error text, or none when the application opened.
  using OpenCompletion = std::function<void(const std::optional<std::string>& error)>;
  // Opens the application bundle at a path (a file URL on the system).
  virtual void openApplication(const std::string& path, const OpenConfiguration& configuration,
                               OpenCompletion completion) = 0;
  // Opens `url` with what handles it (a pane of the system settings, a page, a file); false when
  // the text is no URL or nothing opens it. Main thread.
  virtual bool openURL(const std::string& url) = 0;
  // Opens a file-browser window with these paths selected. Main thread.
  virtual void activateFileViewerSelecting(const std::vector<std::string>& paths) = 0;
  // Plays the system's alert sound.
  virtual void beep() = 0;
};

}  // namespace tarnwick
