#include "platform/qt/QtFileLocations.h"

#include <QStandardPaths>

namespace tarnwick {

std::optional<std::filesystem::path> QtFileLocations::applicationSupportDirectory() const {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (folder.isEmpty()) return std::nullopt;
  return std::filesystem::path(folder.toStdString());
}

}  // namespace tarnwick
