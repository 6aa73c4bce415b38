#include "platform/qt/QtFileLocations.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>
#include <cstdlib>
#include <vector>

namespace tarnwick {

namespace {

std::filesystem::path home() {
  if (const char* named = std::getenv("HOME"); named && *named) return named;
  // The environment does not say: the password database does.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir) {
    return found->pw_dir;
  }
  return "/";
}

// `variable` when it names an absolute path; a relative one is ignored, as the desktop's
// base-directory rules say, since it would name another folder from every working folder.
std::filesystem::path baseFolder(const char* variable, const char* underHome) {
  if (const char* named = std::getenv(variable); named && named[0] == '/') return named;
  return home() / underHome;
}

}  // namespace

std::filesystem::path QtFileLocations::userDefaultsFile(const std::string& domain) {
  return baseFolder("XDG_CONFIG_HOME", ".config") / (domain + ".ini");
}

std::filesystem::path QtFileLocations::runtimeFolder() {
  if (const char* named = std::getenv("XDG_RUNTIME_DIR"); named && named[0] == '/') {
    struct stat folder {};
    if (::stat(named, &folder) == 0 && S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() &&
        (folder.st_mode & 077) == 0) {
      return named;
    }
  }
  // Qt puts right a folder of the user's that others may enter, or makes one of its own.
  const QString made = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (made.isEmpty()) return {};
  return QFile::encodeName(made).toStdString();
}

std::optional<std::filesystem::path> QtFileLocations::applicationSupportDirectory() const {
  return baseFolder("XDG_DATA_HOME", ".local/share");
}

}  // namespace tarnwick
