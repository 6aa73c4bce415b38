#include "platform/qt/QtFileLocations.h"

#include <QStandardPaths>

namespace tarnwick {

std::filesystem::path QtFileLocations::userDefaultsFile(const std::string& domain) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return std::filesystem::path(folder.toStdString()) / (domain + ".ini");
}

std::optional<std::filesystem::path> QtFileLocations::applicationSupportDirectory() const {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (folder.isEmpty()) return std::nullopt;
  return std::filesystem::path(folder.toStdString());
}

}  // namespace tarnwick
