#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Platform.h"
#include "platform/sim/SimDeviceRegistry.h"
#include "platform/sim/SimDevices.h"
#include "platform/sim/SimEventState.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimFileLocations.h"
#include "platform/sim/SimHidSystem.h"
#include "platform/sim/SimImages.h"
#include "platform/sim/SimInput.h"
#include "platform/sim/SimLifecycle.h"
#include "platform/sim/SimObjects.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimPermissionChecks.h"
#include "platform/sim/SimPermissionState.h"
#include "platform/sim/SimScene.h"
#include "platform/sim/SimTypes.h"
#include "platform/sim/SimUserDefaults.h"
#include "platform/sim/SimWorldCore.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

class SimEventSystem;
class SimLoginItems;
class SimApplicationBundles;
class SimApplicationChooser;
class SimAccessibility;
class SimScreens;
class SimProcessInfo;
class SimFrameworkStrings;
class SimPointerServices;
class SimKernelState;
class SimWindowServer;
class SimWorkspace;
class SimScreenCapture;

// The simulated Mac: one world of displays, applications and their windows, input devices,
// permissions, user defaults, the pointer and the event stream. Every platform interface it
// serves is a view of this one world, so what one service changes the others report.
//
// The world is shared with queue threads in the running program. Its state, here and in the
// components it reaches (devices, registry, HID, taps, accessibility), is guarded by one lock,
// taken by every view for every access and never held while a caller's function runs (see
// docs/simulated-desktop.md, "Locking"). The overloads that take a `const SimLocked&` are for
// views that already hold it. Tests build their own world in code or from a scenario file
// (SimScenario).
//
// The desktop owns the world's parts (the lock and scheduler, the scene, the event and
// permission state, the devices) and the components that serve them; each component is given
// only the parts it uses (see docs/architecture.md, "The simulated world's parts").
class SimDesktop : private SimSceneChanges {
 public:
  explicit SimDesktop(Scheduler& scheduler);
  ~SimDesktop();
  SimDesktop(const SimDesktop&) = delete;
  SimDesktop& operator=(const SimDesktop&) = delete;

  // The platform as this world serves it, on its own scheduler.
  Platform platform();

  // The world's lock, held for the scope of the result.
  SimLocked lock() const { return world_.lock(); }
  // For handles the world gives out, which may outlive it.
  const std::shared_ptr<SimWorldLock>& worldLock() const { return world_.worldLock(); }
  // Tells `handler` after a change of what the world shows: applications and windows, the front
  // application, displays and Spaces, devices, permissions, what the applications received. On
  // the thread that changed it, once the world's lock is let go; it should only schedule work.
  Subscription onChange(std::function<void()> handler) {
    return world_.worldLock()->onChange(std::move(handler));
  }

  // In the running program, the real user defaults and lifecycle stand in for the world's own.
  void serveDefaultsFrom(UserDefaults& defaults) { defaultsInUse_ = &defaults; }
  void serveLifecycleFrom(ApplicationLifecycle& lifecycle) { lifecycleInUse_ = &lifecycle; }
  // ... and the real clipboard, image reader and folders.
  void servePasteboardFrom(Pasteboard& pasteboard) { pasteboard_.serveFrom(pasteboard); }
  void serveImagesFrom(Images& images) { imagesInUse_ = &images; }
  void serveFilesFrom(FileLocations& files) { filesInUse_ = &files; }
  // ... and an open panel the person answers for the scripted one.
  void serveApplicationChooserFrom(ApplicationChooser& chooser) {
    applicationChooserInUse_ = &chooser;
  }
  // The pasteboard the platform serves: the world's own, or the one it stands in for.
  Pasteboard& servedPasteboard() { return pasteboard_.served(); }

  Scheduler& scheduler() { return world_.scheduler(); }
  EventSystem& events();
  SimUserDefaults& defaults() { return defaults_; }
  SimLifecycle& lifecycle();
  // The program's login item, with the system's answers as knobs.
  SimLoginItems& loginItems();
  // The installed application bundles, and the open panel that chooses one, answered ahead.
  SimApplicationBundles& applicationBundles();
  SimApplicationChooser& applicationChooser();

  // --- Accessibility, screens, the program's own process ---
  // The elements of this world's applications, windows and menus, with the knobs of the
  // interface itself (the window-number entry point) and the log of calls.
  SimAccessibility& accessibility();
  // The displays as the screen list shows them.
  Screens& screens();
  // Which application of this world is the program itself.
  SimProcessInfo& process();
  // The window framework's strings in the user's language ("Window" in "MenuCommands").
  SimFrameworkStrings& frameworkStrings();
  // The window list and the Spaces functions; the running applications and their notifications.
  SimWindowServer& windowServer();
  SimWorkspace& workspace();
  // Screenshots of the windows, with their painter.
  SimScreenCapture& screenCapture();

  // The general pasteboard, and the applications' copies and pastes.
  SimPasteboard& pasteboard() { return pasteboard_; }
  SimFileLocations& files() { return files_; }

  // --- Displays ---
  void addDisplay(SimDisplay display) { scene_.addDisplay(std::move(display)); }
  std::vector<SimDisplay> displays() const { return scene_.displays(); }
  const std::vector<SimDisplay>& displays(const SimLocked& locked) const {
    return scene_.displays(locked);
  }
  // Shows one of a display's Spaces and tells the workspace's observers; false when the display
  // has no such Space.
  bool showSpace(std::uint32_t displayID, std::uint64_t spaceID);
  // Shows a Space the window is on when no display shows one, as bringing it forward does;
  // false when nothing changed.
  bool showWindowSpace(std::int32_t pid, std::uint32_t number) override;

  // --- Applications and windows ---
  void addApplication(SimApplication application);
  std::vector<SimApplication> applications() const { return scene_.applications(); }
  std::optional<SimApplication> application(std::int32_t pid) const {
    return scene_.application(pid);
  }
  const SimApplication* application(const SimLocked& locked, std::int32_t pid) const {
    return scene_.application(locked, pid);
  }
  // Visits the applications in the order they were added, without copying them.
  template <typename Visit>
  void forEachApplication(const SimLocked& locked, Visit visit) const {
    scene_.forEachApplication(locked, visit);
  }
  // Changes one application: `change` runs outside the world's lock and may read or change the
  // world itself (see SimObjects::update). False when there is none with that pid.
  bool updateApplication(std::int32_t pid,
                         const std::function<void(SimApplication&)>& change) override;
  std::optional<std::int32_t> frontApplication() const { return scene_.frontApplication(); }
  std::optional<std::int32_t> frontApplication(const SimLocked& locked) const {
    return scene_.frontApplication(locked);
  }
  // Makes the application the front one with all its windows forward, as choosing it in the
  // system's application switcher does, and tells the workspace's observers when it changed.
  void setFrontApplication(std::optional<std::int32_t> pid) {
    setFrontApplication(pid, SimActivation::allWindows);
  }
  void setFrontApplication(std::optional<std::int32_t> pid, SimActivation windows) override;
  // Orders a window front without activating its application (see SimSceneChanges).
  bool raiseWindow(std::int32_t pid, std::uint32_t number, SimMinimized minimized) override;
  // The windows of the applications that have not quit, front to back.
  std::vector<SimStackedWindow> stackingOrder(const SimLocked& locked) const {
    return scene_.stackingOrder(locked);
  }
  // Stacks the windows as in a world just built: the front application's first, then the
  // others in the order they were added. For a world reused from one run to the next.
  void restackAsBuilt();

  // --- What a person does with the pointer on the system's own surfaces ---
  // A click on a window: that window comes forward, the only one of its application to, and its
  // application to the front. False when there is no such window.
  bool clickWindow(std::int32_t pid, std::uint32_t number);
  // A click on an application's Dock icon: it is shown again if hidden and comes to the front
  // with all its windows. False for one that quit.
  bool clickDockIcon(std::int32_t pid);
  // The application quits: it stays listed, terminated, until the world goes. False when there
  // is none with that pid or it had quit already.
  bool terminateApplication(std::int32_t pid);

  // --- What a window's own buttons do, and accessibility asks for ---
  // The window goes; its application keeps running. False when there is no such window.
  // The key window's going passes the key on (see passKeyOn), as minimizing it does.
  bool closeWindow(std::int32_t pid, std::uint32_t number) override;
  // The window goes to the Dock. False when there is no such window or it is there already.
  bool minimizeWindow(std::int32_t pid, std::uint32_t number) override;
  // Enters or leaves full screen at once (see SimScene::setFullScreen); entering also brings the
  // window and its application to the front. False when there is no such window or it is in
  // that state already.
  bool setFullScreen(std::int32_t pid, std::uint32_t number, bool fullScreen) override;

  // --- Input devices ---
  // The keyboards and mice. The shorthands below build worlds in tests and scenarios.
  SimDevices& devices() { return devices_; }
  std::uint64_t addKeyboard(SimKeyboard keyboard) { return devices_.addKeyboard(std::move(keyboard)); }
  bool removeKeyboard(std::uint64_t registryID) { return devices_.removeKeyboard(registryID); }
  std::vector<SimKeyboard> keyboards() const { return devices_.keyboards(); }
  std::uint64_t addMouse(SimMouse mouse) { return devices_.addMouse(std::move(mouse)); }
  std::vector<SimMouse> mice() const { return devices_.mice(); }
  std::optional<SimMouse> mouse(std::uint64_t registryID) const { return devices_.mouse(registryID); }
  bool updateMouse(std::uint64_t registryID, const std::function<void(SimMouse&)>& change) {
    return devices_.updateMouse(registryID, change);
  }
  bool removeMouse(std::uint64_t registryID) { return devices_.removeMouse(registryID); }
  void setPointerServiceListFails(bool fails) { devices_.setPointerServiceListFails(fails); }
  // The I/O registry with the keyboards and mice, and its terminate notifications.
  SimDeviceRegistry& deviceRegistry() { return deviceRegistry_; }
  // HID managers and keyboard reports.
  SimHidSystem& hid() { return hid_; }
  // The event stream with its taps; typing on a keyboard of the world.
  SimEventTaps& eventTaps() { return eventTaps_; }
  // The user's hands: keys, buttons and wheels that make the live event stream.
  SimInput& input() { return input_; }
  // The HID event-system client: the mice as its services.
  PointerServices& pointerServices();

  // --- Kernel values by name ---
  // "kern.bootsessionuuid" starts as a fresh random UUID: every world is a new boot session.
  KernelState& kernel();
  // Sets a text value; none removes it.
  void setKernelValue(const std::string& name, std::optional<std::string> value);
  std::optional<std::string> kernelValue(const std::string& name) const;

  // --- Pointer, permissions ---
  Point pointer() const { return eventState_.pointer(); }
  Point pointer(const SimLocked& locked) const { return eventState_.pointer(locked); }
  void setPointer(Point location) { eventState_.setPointer(location); }
  SimPermissions permissions() const { return permissions_.permissions(); }
  SimPermissions permissions(const SimLocked& locked) const {
    return permissions_.permissions(locked);
  }
  void setPermissions(SimPermissions permissions) { permissions_.setPermissions(permissions); }
  void setPermissions(const SimLocked& locked, SimPermissions permissions) {
    permissions_.setPermissions(locked, permissions);
  }
  // The checks and requests of the permissions, with the prompts they showed.
  SimPermissionChecks& permissionChecks() { return permissionChecks_; }

  // --- Event stream ---
  // The system's natural-scrolling setting (on, as on a new Mac): wheel events report their
  // deltas inverted from the device.
  bool naturalScrolling() const { return eventState_.naturalScrolling(); }
  bool naturalScrolling(const SimLocked& locked) const {
    return eventState_.naturalScrolling(locked);
  }
  void setNaturalScrolling(bool on) { eventState_.setNaturalScrolling(on); }
  // Stamps events the world makes; nanoseconds of the scheduler's clock.
  std::uint64_t eventTimestamp() const { return world_.eventTimestamp(); }
  // Whether the platform refuses to make events (a knob for failure paths).
  void setEventCreationFails(bool fails) { eventState_.setEventCreationFails(fails); }
  bool eventCreationFails() const { return eventState_.eventCreationFails(); }
  bool eventCreationFails(const SimLocked& locked) const {
    return eventState_.eventCreationFails(locked);
  }

  // --- Program lifecycle ---
  bool terminationRequested() const;

 private:
  // Whether the window is the front application's key window.
  bool isKeyWindow(std::int32_t pid, std::uint32_t number) const;
  // How the front application's key window went.
  enum class KeyWindowGone { minimized, closed };
  // The window server passes the key on when the front application's key window goes: to the
  // application's next window that shows, which comes forward; when it has none left, a
  // minimize activates the application of the frontmost window that shows, while a close
  // leaves the application active without a window, as on the system.
  void passKeyOn(std::int32_t pid, KeyWindowGone gone);
  // Runs a change of the scene's windows under the world's lock, then tells the focused window's
  // and the workspace's observers what it did; whether it changed anything.
  bool changeWindow(std::int32_t pid,
                    const std::function<SimWindowChange(const SimLocked&)>& change);

  // The world's parts, before the components that use them so that they outlive them; the lock
  // first of all.
  SimWorldCore world_;
  SimScene scene_{*world_.worldLock()};
  SimEventState eventState_{*world_.worldLock()};
  SimPermissionState permissions_{*world_.worldLock()};

  SimUserDefaults defaults_;
  std::unique_ptr<SimEventSystem> events_;
  std::unique_ptr<SimLifecycle> lifecycle_;
  UserDefaults* defaultsInUse_ = &defaults_;
  ApplicationLifecycle* lifecycleInUse_ = nullptr;
  std::unique_ptr<SimLoginItems> loginItems_;
  std::unique_ptr<SimApplicationBundles> applicationBundles_;
  std::unique_ptr<SimApplicationChooser> applicationChooser_;
  ApplicationChooser* applicationChooserInUse_ = nullptr;
  std::unique_ptr<SimAccessibility> accessibility_;
  std::unique_ptr<SimScreens> screens_;
  std::unique_ptr<SimProcessInfo> process_;
  std::unique_ptr<SimFrameworkStrings> frameworkStrings_;
  std::unique_ptr<SimWindowServer> windowServer_;
  std::unique_ptr<SimWorkspace> workspace_;
  std::unique_ptr<SimScreenCapture> screenCapture_;

  std::unique_ptr<SimPointerServices> pointerServices_;
  std::unique_ptr<SimKernelState> kernel_;
  SimPasteboard pasteboard_{world_, scene_};
  SimImages images_;
  SimFileLocations files_{*world_.worldLock()};
  Images* imagesInUse_ = &images_;
  FileLocations* filesInUse_ = &files_;

  // The device side of the world; declared last, so they go first.
  SimDevices devices_{*world_.worldLock(), input_, deviceRegistry_, hid_};
  SimDeviceRegistry deviceRegistry_{world_, devices_};
  SimHidSystem hid_{world_, permissions_};
  SimEventTaps eventTaps_{world_, scene_, eventState_, permissions_, devices_, hid_, pasteboard_};
  SimInput input_{world_, eventState_, devices_, eventTaps_};
  SimPermissionChecks permissionChecks_{*world_.worldLock(), permissions_};
};

}  // namespace tarnwick
