#pragma once

#include <QImage>
#include <map>
#include <mutex>
#include <string>

#include "platform/Workspace.h"

namespace tarnwick {

// Icons for the simulated applications, which have none of their own: a rounded tile in the
// application's colour (the colour its windows' pictures wear) with the first letter of its name,
// drawn once per application at 256 pixels and kept.
class SimApplicationIcons {
 public:
  static constexpr int kPixels = 256;

  // The icon of `application`; a null image when it has neither a name nor a bundle identifier.
  QImage icon(const RunningApplication& application) const;

 private:
  mutable std::mutex mutex_;
  mutable std::map<std::string, QImage> icons_;
};

}  // namespace tarnwick
