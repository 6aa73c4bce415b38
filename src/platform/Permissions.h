#pragma once

namespace tarnwick {

// The privacy permissions the user grants the program.
class Permissions {
 public:
  virtual ~Permissions() = default;

  // Whether listening to input events (Input Monitoring) is granted; never asks the user.
  virtual bool preflightListenEventAccess() = 0;
  // Whether the program is trusted for Accessibility (which posting events to others needs).
  virtual bool isProcessTrusted() = 0;
};

}  // namespace tarnwick
