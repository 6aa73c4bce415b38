#include "platform/defaults/SettingsFileWrite.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/files/DurableReplace.h"
#include "platform/files/KeptAside.h"

namespace tarnwick {

DiskSettings readDiskSettings(const std::filesystem::path& path) {
  const files::FileRead read = files::readRegularFile(path, SettingsFile::kMaxSize);
  DiskSettings disk{.stamp = read.stamp};
  switch (read.outcome) {
    case files::FileRead::Outcome::missing: disk.state = DiskSettings::State::missing; break;
    case files::FileRead::Outcome::read:
      disk.state = DiskSettings::State::read;
      disk.file = SettingsFile::parse(read.bytes);
      break;
    case files::FileRead::Outcome::tooLarge:
      disk.state = DiskSettings::State::tooLarge;
      disk.file = SettingsFile::unread();
      break;
    case files::FileRead::Outcome::notRegular:
    case files::FileRead::Outcome::failed:
      disk.state = DiskSettings::State::unreadable;
      disk.file = SettingsFile::unread();
      break;
  }
  return disk;
}

DiskSettings readDiskSettingsAgain(const std::filesystem::path& path, const DiskSettings& known) {
  DiskSettings disk = readDiskSettings(path);
  if (disk.state == DiskSettings::State::unreadable) {
    disk.file = known.file;
  } else if (disk.needsCopy()) {
    for (const std::string& key : known.file.keys()) {
      if (!disk.file.find(key)) disk.file.set(key, *known.file.find(key));
    }
  }
  return disk;
}

KeyOnDisk keyOnDisk(const DiskSettings& disk, const std::string& key) {
  if (auto text = disk.file.find(key)) return {.known = true, .text = std::move(text)};
  return {.known = !disk.partlyUnknown(), .text = std::nullopt};
}

namespace {

void applyChange(SettingsFile& file, const std::string& key, const HeldChange& change) {
  if (change.text) {
    file.set(key, *change.text);
  } else {
    file.remove(key);
  }
}

// Whether a change made over `over` may go where the file now holds `now`: over what it was made
// over; over nothing, when what could not be read turned out to be absent; over a line that
// could not be read, which the copy kept before the write holds.
bool mayReplace(const KeyOnDisk& over, const KeyOnDisk& now, const DiskSettings& disk) {
  if (now == over) return true;
  if (!now.known) return disk.needsCopy();
  return !over.known && !now.text;
}

}  // namespace

void applyChanges(SettingsFile& file, const HeldChanges& changes) {
  for (const auto& [key, change] : changes) applyChange(file, key, change);
}

std::vector<std::string> applyChangesOver(SettingsFile& file, const HeldChanges& changes,
                                          const DiskSettings& disk) {
  std::vector<std::string> superseded;
  for (const auto& [key, change] : changes) {
    if (mayReplace(change.over, keyOnDisk(disk, key), disk)) {
      applyChange(file, key, change);
    } else {
      superseded.push_back(key);
    }
  }
  return superseded;
}

namespace {

// The file as it is on disk now: the known one unless someone changed it since.
DiskSettings currentDisk(const std::filesystem::path& path, const DiskSettings& known,
                         bool& changed) {
  const auto stamp = files::currentStamp(path);
  changed = stamp != known.stamp;
  return changed ? readDiskSettingsAgain(path, known) : known;
}

// How many times a write starts again over a file changed under it before it gives up: a
// person's edits come seconds apart, and a file changed faster than it can be written is another
// program's to write.
constexpr int kAttempts = 4;

enum class Attempt { done, fileChanged };

// Writes `changes` over the file as `disk` found it, into `result`.
Attempt writeOver(const std::filesystem::path& path, const DiskSettings& disk,
                  const HeldChanges& changes, WriteResult& result) {
  SettingsFile next = disk.file;
  result.superseded = applyChangesOver(next, changes, disk);
  const std::string text = next.text();
  if (!disk.needsCopy() && disk.state != DiskSettings::State::unreadable &&
      text == disk.file.text() && (disk.state == DiskSettings::State::read || text.empty())) {
    result.saved = true;  // already there
    return Attempt::done;
  }
  result.written = true;
  if (text.size() > SettingsFile::kMaxSize) {
    result.tooLarge = true;
    return Attempt::done;
  }
  if (!disk.replaceable()) return Attempt::done;
  // What could not be read is never written over before it is kept, this version of it.
  std::optional<files::FileStamp> expected = disk.stamp;
  if (disk.needsCopy()) {
    const auto kept = files::keepCopyAside(path, kUnreadableCopyLabel, disk.stamp);
    if (!kept) return errno == ESTALE ? Attempt::fileChanged : Attempt::done;
    if (std::find(result.keptCopies.begin(), result.keptCopies.end(), kept->name) ==
        result.keptCopies.end()) {
      result.keptCopies.push_back(kept->name);
    }
    // Keeping a file by a second link moves its change time.
    expected = kept->stamp;
  }
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  const files::Replacement replaced = files::replaceIfUnchanged(path, text, expected,
                                                                kUnreadableCopyLabel);
  if (replaced.keptAside) result.keptCopies.push_back(*replaced.keptAside);
  if (!replaced.replaced) {
    return replaced.error == ESTALE ? Attempt::fileChanged : Attempt::done;
  }
  result.replaced = true;
  result.saved = replaced.durable();
  result.folder = replaced.folder;
  // As the file now reads: whole, whatever the file it replaced lacked.
  result.disk = DiskSettings{.state = DiskSettings::State::read,
                             .file = SettingsFile::parse(text),
                             .stamp = replaced.stamp};
  return Attempt::done;
}

}  // namespace

WriteResult writeSettings(const std::filesystem::path& path, const WriteSnapshot& snapshot) {
  WriteResult result;
  const DiskSettings* known = &snapshot.known;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool changed = false;
    result.disk = currentDisk(path, *known, changed);
    result.diskChanged = result.diskChanged || changed;
    if (writeOver(path, result.disk, snapshot.changes, result) == Attempt::done) break;
    // Changed under the write: read again, and the changes applied over what is there now.
    known = &result.disk;
  }
  return result;
}

}  // namespace tarnwick
