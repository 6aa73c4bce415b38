#pragma once

#include <cstdint>
#include <optional>

#include "platform/Platform.h"
#include "services/switcher/WindowActivation.h"
#include "services/switcher/WindowMenuEntry.h"
#include "services/windows/WindowAccess.h"

namespace tarnwick {

// What the switcher's window list reads of the system: accessibility (with the window-number
// entry point and the Window menu's title looked up once), the window server (with its process
// fronting looked up once), the workspace and the program's own process. The list loader, the focus
// history and the inventory share one through a std::shared_ptr, so the tasks that read it keep it
// alive; safe on any thread.
class WindowCatalog {
 public:
  // Applications get this long to answer each accessibility message of the switcher.
  static constexpr double kMessagingTimeout = 0.2;

  explicit WindowCatalog(const Platform& platform)
      : scheduler_(platform.scheduler),
        windowServer_(platform.windowServer),
        workspace_(platform.workspace),
        process_(platform.process),
        menus_(platform.accessibility, platform.frameworkStrings),
        fronting_(platform.windowServer) {}
  WindowCatalog(const WindowCatalog&) = delete;
  WindowCatalog& operator=(const WindowCatalog&) = delete;

  Scheduler& scheduler() const { return scheduler_; }
  Accessibility& accessibility() const { return menus_.accessibility(); }
  WindowServer& windowServer() const { return windowServer_; }
  Workspace& workspace() const { return workspace_; }
  ProcessInfo& process() const { return process_; }
  const WindowAccess& access() const { return menus_.access(); }
  const WindowMenuReader& menus() const { return menus_; }
  const WindowFronting& fronting() const { return fronting_; }

  // Whether the process is the program itself, whose windows are only touched on the main thread.
  bool isOwn(std::int32_t pid) const { return pid == process_.processIdentifier(); }

  // The application's element, with the switcher's messaging time-out.
  AXElement applicationElement(std::int32_t pid) const {
    AXElement app = accessibility().application(pid);
    app.setMessagingTimeout(kMessagingTimeout);
    return app;
  }

  // The names the window titles are cleaned with; none for an application that is not running.
  static ApplicationNames names(const RunningApplication& app) {
    return {app.bundleIdentifier, app.localizedName};
  }
  std::optional<ApplicationNames> names(std::int32_t pid) const {
    const auto app = workspace_.runningApplication(pid);
    if (!app) return std::nullopt;
    return names(*app);
  }

 private:
  Scheduler& scheduler_;
  WindowServer& windowServer_;
  Workspace& workspace_;
  ProcessInfo& process_;
  WindowMenuReader menus_;
  WindowFronting fronting_;
};

}  // namespace tarnwick
