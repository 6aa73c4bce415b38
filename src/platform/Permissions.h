#pragma once

namespace tarnwick {

// The privacy permissions the user grants the program: checks that never ask, and requests that
// may show the system's prompt. A request's answer only says whether access is granted now; a
// grant the user gives later in the system settings shows in a later check.
class Permissions {
 public:
  virtual ~Permissions() = default;

  // Whether listening to input events (Input Monitoring) is granted; never asks the user.
  virtual bool preflightListenEventAccess() = 0;
  // Whether the program is trusted for Accessibility (which posting events to others needs).
  virtual bool isProcessTrusted() = 0;

  // The same check; when the program is not trusted, the system shows its prompt.
  virtual bool isProcessTrustedWithPrompt() = 0;
  virtual bool requestListenEventAccess() = 0;
  // Whether screen capture (Screen Recording) is granted; never asks the user.
  virtual bool preflightScreenCaptureAccess() = 0;
  // The same check; when access is missing, the system shows its prompt. Whether access is
  // granted now: a grant the user gives later in the system settings shows in a later check.
  virtual bool requestScreenCaptureAccess() = 0;
};

}  // namespace tarnwick
