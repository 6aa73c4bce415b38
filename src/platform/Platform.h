/*
 * Bundles references to the platform services, so that one value can be passed along instead of a
 * long argument list. It owns nothing: whoever builds it must keep the services alive for as long
 * as it or a copy of it is in use.
 */
#pragma once

#include "platform/Accessibility.h"
#include "platform/ApplicationBundles.h"
#include "platform/ApplicationLifecycle.h"
#include "platform/DeviceRegistry.h"
#include "platform/EventSystem.h"
#include "platform/EventTaps.h"
#include "platform/FileLocations.h"
#include "platform/FrameworkStrings.h"
#include "platform/HidManager.h"
#include "platform/Images.h"
#include "platform/KernelState.h"
#include "platform/LoginItems.h"
#include "platform/Pasteboard.h"
#include "platform/Permissions.h"
#include "platform/PointerServices.h"
#include "platform/ProcessInfo.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "platform/runtime/Scheduler.h"

namespace tarnwick {

// Every operating-system service the program uses, handed to each object that needs them.
// The application builds one from the real services; each test builds its own world.
struct Platform {
  // Reference members must each be bound when the struct is built and cannot be rebound later. A
  // copy therefore shares the same services, assignment is not available, and an initialiser list
  // must follow the order of these members.
  Scheduler& scheduler;
  EventSystem& events;
  UserDefaults& defaults;
  ApplicationLifecycle& lifecycle;
  LoginItems& loginItems;
  ApplicationBundles& applicationBundles;
  ApplicationChooser& applicationChooser;
  Accessibility& accessibility;
  Screens& screens;
  ProcessInfo& process;
  FrameworkStrings& frameworkStrings;
  PointerServices& pointerServices;
  KernelState& kernel;
  DeviceRegistry& deviceRegistry;
  HidSystem& hid;
  EventTaps& eventTaps;
  Permissions& permissions;
  WindowServer& windowServer;
  Workspace& workspace;
  Pasteboard& pasteboard;
  Images& images;
  FileLocations& files;
  ScreenCapture& screenCapture;
};

}  // namespace tarnwick
