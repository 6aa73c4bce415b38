#include "platform/qt/QtUserDefaults.h"

#include <sys/stat.h>

#include <QStandardPaths>
#include <atomic>
#include <mutex>

#include "platform/SettingsFile.h"
#include "platform/SettingsValues.h"
#include "platform/qt/DurableFiles.h"

namespace tarnwick {

namespace {

// The file as it is on disk; a file that does not exist is an empty store.
SettingsFile readSettingsFile(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const bool nothingThere = errno == ENOENT || errno == ENOTDIR;
    return nothingThere ? SettingsFile() : SettingsFile::unread();
  }
  if (static_cast<std::uintmax_t>(info.st_size) > SettingsFile::kMaxSize)
    return SettingsFile::unread();
  const auto bytes = readWholeFile(path);
  return bytes ? SettingsFile::parse(*bytes) : SettingsFile::unread();
}

}  // namespace

// The store's state, shared with the queued write.
struct QtUserDefaults::Core {
  explicit Core(std::filesystem::path file) : path(std::move(file)), held(readSettingsFile(path)) {
    onDisk = held;
    diskWhole = held.whole();
  }

  // Writes what the store holds, when it holds anything the disk has not; on any thread. The
  // outcome, or none when there was nothing to write.
  std::optional<bool> write() {
    std::lock_guard oneWriter(writing);
    SettingsFile snapshot;
    std::uint64_t version = 0;
    bool copyFirst = false;
    {
      std::lock_guard lock(mutex);
      if (heldVersion == diskVersion) return std::nullopt;
      snapshot = held;
      version = heldVersion;
      copyFirst = !diskWhole;
    }
    ++fileWrites;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    // What could not be read is never written over before it is kept; after a failed write the
    // copy made then is found again, not made twice.
    const bool kept = !copyFirst || keepFileCopy(path) || !std::filesystem::exists(path, ignored);
    const bool saved = kept && replaceFileDurably(path, snapshot.text());

    std::lock_guard lock(mutex);
    if (saved) {
      onDisk = std::move(snapshot);
      diskVersion = version;
      diskWhole = true;
    } else {
      // The changes are dropped: the store is what the disk holds.
      held = onDisk;
      diskVersion = ++heldVersion;
    }
    return saved;
  }

  const std::filesystem::path path;
  std::mutex writing;  // one write at a time, from whichever thread
  std::mutex mutex;    // guards what follows
  SettingsFile held;   // the store's values, changes included
  SettingsFile onDisk;
  std::uint64_t heldVersion = 0;
  std::uint64_t diskVersion = 0;
  // Whether the file on disk was read whole; if not, it is kept aside before being replaced.
  bool diskWhole = true;
  bool writeScheduled = false;
  std::atomic<std::size_t> fileWrites{0};
};

std::filesystem::path QtUserDefaults::domainFile(const std::string& domain) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return std::filesystem::path(folder.toStdString()) / (domain + ".ini");
}

QtUserDefaults::QtUserDefaults(const std::string& domain, Scheduler& scheduler)
    : QtUserDefaults(scheduler, domainFile(domain)) {}

QtUserDefaults::QtUserDefaults(Scheduler& scheduler, std::filesystem::path path)
    : scheduler_(scheduler), core_(std::make_shared<Core>(std::move(path))) {}

std::unique_ptr<QtUserDefaults> QtUserDefaults::atPath(const std::string& path,
                                                       Scheduler& scheduler) {
  return std::unique_ptr<QtUserDefaults>(
      new QtUserDefaults(scheduler, std::filesystem::path(path)));
}

// What is still held reaches the disk; no one is left to hear how it went.
QtUserDefaults::~QtUserDefaults() { core_->write(); }

std::size_t QtUserDefaults::fileWrites() const { return core_->fileWrites.load(); }

DefaultsRead QtUserDefaults::read(const std::string& key) const {
  const std::string stored = escapedKey(key);
  std::lock_guard lock(core_->mutex);
  if (auto text = core_->held.find(stored)) {
    if (auto value = valueFromStoredText(*text)) return DefaultsRead::found(std::move(*value));
    return DefaultsRead::cannotRead(std::move(*text));
  }
  if (!core_->diskWhole || core_->held.ambiguous(stored)) return DefaultsRead::cannotRead();
  return {};
}

void QtUserDefaults::setValue(const std::string& key, const DefaultsValue& value) {
  const std::string stored = escapedKey(key);
  const std::string text = storedText(value);
  bool scheduleWrite = false;
  {
    std::lock_guard lock(core_->mutex);
    if (core_->held.find(stored) == text) return;
    core_->held.set(stored, text);
    ++core_->heldVersion;
    scheduleWrite = !std::exchange(core_->writeScheduled, true);
  }
  changed(scheduleWrite);
}

void QtUserDefaults::remove(const std::string& key) {
  const std::string stored = escapedKey(key);
  bool scheduleWrite = false;
  {
    std::lock_guard lock(core_->mutex);
    if (!core_->held.find(stored) && !core_->held.ambiguous(stored)) return;
    core_->held.remove(stored);
    ++core_->heldVersion;
    scheduleWrite = !std::exchange(core_->writeScheduled, true);
  }
  changed(scheduleWrite);
}

void QtUserDefaults::changed(bool scheduleWrite) {
  if (!scheduleWrite) return;
  // The store may be gone when the write runs: it is reached only through its lifetime, on the
  // main thread.
  scheduler_.queue(kWriteQueue)
      .postAfter(kWriteDelay, [weak = std::weak_ptr(core_), &main = scheduler_.main(),
                               alive = lifetime_.token(), this] {
        const auto core = weak.lock();
        if (!core) return;
        {
          std::lock_guard lock(core->mutex);
          core->writeScheduled = false;
        }
        if (const auto saved = core->write()) report(main, alive, this, *saved);
      });
}

bool QtUserDefaults::synchronize() {
  const auto saved = core_->write();
  if (!saved) return true;
  report(scheduler_.main(), lifetime_.token(), this, *saved);
  return *saved;
}

void QtUserDefaults::report(Executor& main, LifetimeToken alive, QtUserDefaults* store,
                            bool saved) {
  main.post([alive = std::move(alive), store, saved] {
    if (alive.isAlive()) store->written_.notify(saved);
  });
}

Subscription QtUserDefaults::onWritten(std::function<void(bool saved)> handler) {
  return written_.add(std::move(handler));
}

std::optional<DefaultsDomain> QtUserDefaults::persistentDomain(const std::string& name) const {
  const std::filesystem::path path = core_->path.parent_path() / (name + ".ini");
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  const SettingsFile file = readSettingsFile(path);
  DefaultsDomain values;
  for (const std::string& key : file.keys()) {
    if (auto text = file.find(key)) {
      if (auto value = valueFromStoredText(*text)) values.emplace(key, std::move(*value));
    }
  }
  return values;
}

}  // namespace tarnwick
