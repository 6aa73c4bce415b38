#pragma once

namespace tarnwick {

// The privacy permissions the user grants the program.
class Permissions {
 public:
  virtual ~Permissions() = default;

  // Whether listening to input events (Input Monitoring) is granted; never asks the user.
  virtual bool preflightListenEventAccess() = 0;
};

}  // namespace tarnwick
