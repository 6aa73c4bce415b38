#include "platform/defaults/FileUserDefaults.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/SettingsValues.h"
#include "platform/defaults/SettingsFileWrite.h"
#include "platform/files/DurableReplace.h"
#include "platform/files/KeptAside.h"
#include "platform/files/TemporaryFiles.h"

namespace tarnwick {

namespace {

// The versions of the changes a failed write (or a refusal) dropped: from its first to its last.
struct Dropped {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
};

// Enough to answer every synchronize() of a thread that calls it now and then; an older window
// is answered "not saved", which is never wrong to say for a change that may have been dropped.
constexpr std::size_t kDropsRemembered = 64;

// A folder flush the last rename still needs.
enum class FolderFlushOwed {
  none,
  // The folder could not be flushed (it cannot be opened): the change counted as saved, and the
  // flush is tried again with the next write.
  retry,
  // The flush failed with an I/O error: what the rename put in the file is not saved until a
  // flush gets through.
  toSave,
};

FolderFlushOwed owedAfter(files::FolderFlush flush) {
  switch (flush) {
    case files::FolderFlush::flushed: return FolderFlushOwed::none;
    case files::FolderFlush::impossible: return FolderFlushOwed::retry;
    case files::FolderFlush::failed: return FolderFlushOwed::toSave;
  }
  return FolderFlushOwed::toSave;
}

}  // namespace

// The store's state, shared with the queued write.
struct FileUserDefaults::Core {
  explicit Core(std::filesystem::path path) : file(std::move(path)) {
    if (const auto target = files::finalTarget(file)) files::removeLeftoverTemporaries(*target);
    files::removeLeftoverTemporaries(file);
    disk = readDiskSettings(file);
    held = disk.file;
    // Named once kept (keepFoundUnreadable), on the write queue: keeping may mean copying.
    if (disk.needsCopy()) unreadable.emplace_back();
  }

  // Keeps the file found not whole at the start, so that the user can be told where, unless a
  // write has dealt with it since. Whether a copy was made now.
  bool keepFoundUnreadable() {
    std::lock_guard oneWriter(writing);
    DiskSettings found;
    {
      std::lock_guard lock(mutex);
      if (unreadable.empty() || !unreadable.back().empty() || !disk.needsCopy()) return false;
      found = disk;
    }
    const auto copy = files::keepCopyAside(file, kUnreadableCopyLabel, found.stamp);
    if (!copy) return false;
    std::lock_guard lock(mutex);
    noteCopy(copy->name.filename().string());
    return true;
  }

  // --- The steps of a write ---

  // The changes held now, and the file they go over; none when nothing is held.
  std::optional<WriteSnapshot> snapshot() {
    std::lock_guard lock(mutex);
    if (changes.empty()) return std::nullopt;
    return WriteSnapshot{.changes = changes, .version = version, .known = disk};
  }

  // Takes what the write found and did; on failure drops the changes it carried, and only
  // those, so the store is again what is on disk with the changes made since the snapshot.
  void settle(const WriteSnapshot& taken, WriteResult result) {
    std::lock_guard lock(mutex);
    if (result.diskChanged || result.replaced || result.saved) disk = std::move(result.disk);
    for (const auto& copy : result.keptCopies) noteCopy(copy.filename().string());
    if (result.diskChanged && disk.needsCopy() && result.keptCopies.empty()) {
      unreadable.emplace_back();
    }
    if (result.replaced) folderFlushOwed = owedAfter(result.folder);
    const auto superseded = [&](const std::string& key) {
      return std::find(result.superseded.begin(), result.superseded.end(), key) !=
             result.superseded.end();
    };
    std::uint64_t firstDropped = 0;
    for (const auto& [key, carried] : taken.changes) {
      const bool written = result.saved && !superseded(key);
      const auto now = changes.find(key);
      if (now == changes.end()) continue;
      if (now->second.version != carried.version) {
        // A later change of the key goes over what this write put there, saved or not.
        if ((result.replaced || result.saved) && !superseded(key)) {
          now->second.over = keyOnDisk(disk, key);
        }
        continue;
      }
      if (!written && (firstDropped == 0 || carried.version < firstDropped)) {
        firstDropped = carried.version;
      }
      changes.erase(now);
    }
    if (firstDropped != 0) remember(Dropped{.from = firstDropped, .to = taken.version});
    rebuildHeld();
  }

  // Writes what the store holds, when it holds anything the disk has not; on any thread. The
  // outcome, or none when there was nothing to write.
  std::optional<bool> write() {
    std::lock_guard oneWriter(writing);
    auto taken = snapshot();
    if (!taken) return flushOwedFolder();
    WriteResult result = writeSettings(file, *taken);
    if (result.written) ++fileWrites;
    // What the file already held is only saved once a rename that put it there is flushed.
    if (result.saved && !result.written && flushOwedFolder() == false) result.saved = false;
    const bool saved = result.saved;
    settle(*taken, std::move(result));
    return saved;
  }

  // Flushes the folder of the last rename when that is owed; under `writing`. Whether what the
  // file holds is now saved, when that was in doubt (the flush had failed with an I/O error);
  // else none.
  std::optional<bool> flushOwedFolder() {
    FolderFlushOwed owed = FolderFlushOwed::none;
    {
      std::lock_guard lock(mutex);
      owed = folderFlushOwed;
    }
    if (owed == FolderFlushOwed::none) return std::nullopt;
    const auto target = files::finalTarget(file);
    const files::FolderFlush flushed = target ? files::syncFolder(target->parent_path())
                                              : files::FolderFlush::failed;
    if (flushed != files::FolderFlush::failed) {
      std::lock_guard lock(mutex);
      folderFlushOwed = owedAfter(flushed);
    }
    if (owed != FolderFlushOwed::toSave) return std::nullopt;
    return flushed != files::FolderFlush::failed;
  }

  // A change this thread asked for that the store already holds, so it makes none: it is this
  // thread's as well, to be answered for by its synchronize() (the write carrying it may fail).
  // Under `mutex`.
  void noteHeld(const std::string& key) {
    const auto pending = changes.find(key);
    if (pending != changes.end()) noteChangeOfThisThread(pending->second.version);
  }

  // Takes in a file someone else changed, between writes; false when there was nothing to take
  // in, or a write is under way (it reads the file again itself).
  bool readAgain() {
    std::unique_lock oneWriter(writing, std::try_to_lock);
    if (!oneWriter) return false;
    DiskSettings known;
    {
      std::lock_guard lock(mutex);
      known = disk;
    }
    if (files::currentStamp(file) == known.stamp) return false;
    DiskSettings now = readDiskSettingsAgain(file, known);
    if (now.state == DiskSettings::State::unreadable || now.needsCopy()) return false;
    std::lock_guard lock(mutex);
    disk = std::move(now);
    rebuildHeld();
    return true;
  }

  // --- Changes ---

  // Holds a change; false when it is refused (the file would grow past what the store reads).
  bool hold(const std::string& key, std::optional<std::string> text) {
    std::lock_guard lock(mutex);
    const std::uint64_t made = ++version;
    noteChangeOfThisThread(made);
    if (text && held.sizeAfterSet(key, *text) > SettingsFile::kMaxSize) {
      remember(Dropped{.from = made, .to = made});
      return false;
    }
    if (text) {
      held.set(key, *text);
    } else {
      held.remove(key);
    }
    // Made over what the file held when the key's first change not yet written was made.
    const auto earlier = changes.find(key);
    KeyOnDisk over = earlier != changes.end() ? earlier->second.over : keyOnDisk(disk, key);
    changes.insert_or_assign(
        key, HeldChange{.text = std::move(text), .version = made, .over = std::move(over)});
    return true;
  }

  // Whether every change this thread made before now is on disk: none dropped since its first
  // change not yet answered for, and `wrote` (the write just made) did not fail.
  bool answerForThisThread(bool wrote) {
    std::lock_guard lock(mutex);
    const auto first = firstUnanswered.find(std::this_thread::get_id());
    if (first == firstUnanswered.end()) return wrote;
    const std::uint64_t from = first->second;
    firstUnanswered.erase(first);
    if (!wrote) return false;
    if (from < oldestRemembered) return false;
    for (const Dropped& dropped : drops) {
      if (dropped.to >= from) return false;
    }
    return true;
  }

  const std::filesystem::path file;
  std::mutex writing;  // one write at a time, from whichever thread
  std::atomic<std::size_t> fileWrites{0};

  mutable std::mutex mutex;  // guards what follows
  DiskSettings disk;         // the file as last read or written
  HeldChanges changes;       // not written yet
  SettingsFile held;         // the store's values: the disk's with the changes
  std::uint64_t version = 0;
  bool writeScheduled = false;
  std::vector<std::string> unreadable;

 private:
  void rebuildHeld() {
    held = disk.file;
    applyChanges(held, changes);
  }

  // A copy made for the file last found not whole names what was reported without one.
  void noteCopy(std::string name) {
    if (!unreadable.empty() && unreadable.back().empty()) {
      unreadable.back() = std::move(name);
    } else if (unreadable.empty() || unreadable.back() != name) {
      unreadable.push_back(std::move(name));
    }
  }

  void noteChangeOfThisThread(std::uint64_t made) {
    const auto [first, added] = firstUnanswered.try_emplace(std::this_thread::get_id(), made);
    if (!added) first->second = std::min(first->second, made);
  }

  void remember(Dropped dropped) {
    drops.push_back(dropped);
    if (drops.size() > kDropsRemembered) {
      oldestRemembered = drops.front().to + 1;
      drops.pop_front();
    }
  }

  // A rename whose folder could not be flushed: flushed again at the next write.
  FolderFlushOwed folderFlushOwed = FolderFlushOwed::none;
  std::deque<Dropped> drops;
  std::uint64_t oldestRemembered = 0;  // drops before this one are forgotten
  // By thread: its first change not answered for by a synchronize() yet.
  std::map<std::thread::id, std::uint64_t> firstUnanswered;
};

FileUserDefaults::FileUserDefaults(std::filesystem::path file, Scheduler& scheduler)
    : scheduler_(scheduler), core_(std::make_shared<Core>(std::move(file))) {
  if (unreadableFileCopies().empty()) return;
  // A file of any size may have to be copied: never on the thread that starts the program.
  scheduler_.queue(kWriteQueue)
      .post([weak = std::weak_ptr(core_), &main = scheduler_.main(), alive = lifetime_.token(),
             this] {
        const auto core = weak.lock();
        if (core && core->keepFoundUnreadable()) report(main, alive, this, true);
      });
}

// What is still held reaches the disk; no one is left to hear how it went.
FileUserDefaults::~FileUserDefaults() { core_->write(); }

std::size_t FileUserDefaults::fileWrites() const { return core_->fileWrites.load(); }

namespace {

// A key's value as `file` holds it; a key missing from a file that could not be read whole is
// unreadable, never missing.
DefaultsRead readFrom(const SettingsFile& file, const std::string& storedKey, bool partlyUnknown) {
  if (auto text = file.find(storedKey)) {
    if (auto value = valueFromStoredText(*text)) return DefaultsRead::found(std::move(*value));
    return DefaultsRead::cannotRead(std::move(*text));
  }
  if (partlyUnknown || file.ambiguous(storedKey)) return DefaultsRead::cannotRead();
  return {};
}

}  // namespace

DefaultsRead FileUserDefaults::read(const std::string& key) const {
  const std::string stored = escapedKey(key);
  std::lock_guard lock(core_->mutex);
  // A key this store removed is missing, whatever the file held.
  const bool removed = core_->changes.contains(stored);
  return readFrom(core_->held, stored, core_->disk.partlyUnknown() && !removed);
}

DefaultsRead FileUserDefaults::readSaved(const std::string& key) const {
  const std::string stored = escapedKey(key);
  std::lock_guard lock(core_->mutex);
  return readFrom(core_->disk.file, stored, core_->disk.partlyUnknown());
}

bool FileUserDefaults::readAgainIfChanged() { return core_->readAgain(); }

std::vector<std::string> FileUserDefaults::unreadableFileCopies() const {
  std::lock_guard lock(core_->mutex);
  return core_->unreadable;
}

void FileUserDefaults::setValue(const std::string& key, const DefaultsValue& value) {
  const std::string stored = escapedKey(key);
  std::string text = storedText(value);
  {
    std::lock_guard lock(core_->mutex);
    if (core_->held.find(stored) == text) return core_->noteHeld(stored);
  }
  change(stored, std::move(text));
}

void FileUserDefaults::remove(const std::string& key) {
  const std::string stored = escapedKey(key);
  {
    std::lock_guard lock(core_->mutex);
    if (!core_->held.find(stored) && !core_->held.ambiguous(stored)) return core_->noteHeld(stored);
  }
  change(stored, std::nullopt);
}

void FileUserDefaults::change(const std::string& storedKey, std::optional<std::string> storedText) {
  if (!core_->hold(storedKey, std::move(storedText))) {
    // Never written: the file would be larger than the store reads back.
    report(scheduler_.main(), lifetime_.token(), this, false);
    return;
  }
  scheduleWrite();
}

void FileUserDefaults::scheduleWrite() {
  {
    std::lock_guard lock(core_->mutex);
    if (std::exchange(core_->writeScheduled, true)) return;
  }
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

bool FileUserDefaults::synchronize() {
  const auto saved = core_->write();
  if (saved) report(scheduler_.main(), lifetime_.token(), this, *saved);
  return core_->answerForThisThread(saved.value_or(true));
}

void FileUserDefaults::report(Executor& main, LifetimeToken alive, FileUserDefaults* store,
                              bool saved) {
  main.post([alive = std::move(alive), store, saved] {
    if (alive.isAlive()) store->written_.notify(saved);
  });
}

Subscription FileUserDefaults::onWritten(std::function<void(bool saved)> handler) {
  return written_.add(std::move(handler));
}

namespace {

std::filesystem::path domainBeside(const std::filesystem::path& file, const std::string& name) {
  return file.parent_path() / (name + ".ini");
}

// The values of a domain's file; none when there is no file. `whole`: whether every line and
// every value could be read.
std::optional<DefaultsDomain> readDomain(const std::filesystem::path& path, bool& whole) {
  const DiskSettings found = readDiskSettings(path);
  whole = !found.partlyUnknown();
  if (found.state == DiskSettings::State::missing) return std::nullopt;
  DefaultsDomain values;
  for (const std::string& key : found.file.keys()) {
    auto value = valueFromStoredText(found.file.find(key).value_or(std::string()));
    if (value) {
      values.emplace(key, std::move(*value));
    } else {
      whole = false;
    }
  }
  return values;
}

}  // namespace

std::optional<DefaultsDomain> FileUserDefaults::persistentDomain(const std::string& name) const {
  bool whole = true;
  return readDomain(domainBeside(core_->file, name), whole);
}

std::optional<std::string> FileUserDefaults::unreadablePersistentDomain(
    const std::string& name) const {
  const std::filesystem::path path = domainBeside(core_->file, name);
  bool whole = true;
  if (!readDomain(path, whole) || whole) return std::nullopt;
  return path.filename().string();
}

}  // namespace tarnwick
