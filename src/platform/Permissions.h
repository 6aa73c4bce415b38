#pragma once

namespace tarnwick {

// The privacy permissions the user grants the program: checks that never ask, and requests that
// may show the system's prompt. A request's answer only says whether access is granted now; a
// grant the user gives later in the system settings shows in a later check.
class Permissions {
 public:
  virtual ~Permissions() = default;

  // Whether the process is trusted for Accessibility. With `prompt`, the system asks the user
  // when it is not.
  virtual bool isAccessibilityTrusted(bool prompt) = 0;

  // Whether screen capture (Screen Recording) is granted; never asks the user.
  virtual bool preflightScreenCaptureAccess() = 0;
  virtual bool requestScreenCaptureAccess() = 0;

  // Whether listening to input events (Input Monitoring) is granted; never asks the user.
  virtual bool preflightListenEventAccess() = 0;
  virtual bool requestListenEventAccess() = 0;
};

}  // namespace tarnwick
