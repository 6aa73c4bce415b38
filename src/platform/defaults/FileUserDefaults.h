#pragma once

#include <filesystem>
#include <memory>

#include "platform/UserDefaults.h"
#include "platform/runtime/HandlerList.h"
#include "platform/runtime/Lifetime.h"
#include "platform/runtime/Scheduler.h"

namespace tarnwick {

// User defaults kept in a settings file, one file per domain ("<folder>/app.tarnwick.mac.ini"),
// in the INI form Qt's settings class writes (SettingsFile, SettingsValues). The store is the
// file's only writer from the program and holds every change itself until it writes the file.
//
// - Changes are held in memory and written together kWriteDelay after the first of them, on the
//   queue kWriteQueue, so neither a slider drag nor the disk's flushes cost the main thread;
//   synchronize() writes at once on the calling thread, as does the store's destruction.
// - A write (SettingsFileWrite) takes a snapshot of the held changes, reads the file again when
//   it changed on disk since it was read or written (a hand edit) and applies the changes over
//   it, keeps a file that is not whole aside byte for byte, replaces the file durably and only
//   over the version it read (an edit landing meanwhile is taken in; a link stays a link; owner
//   and bits stay), and settles: saved once renamed into place and the rename flushed (or in a
//   folder that cannot be flushed), or the changes it carried dropped, and only those. A write
//   that would change nothing is not made.
// - A change goes only over the value the file held under its key when the change was made: one
//   whose key someone else changed since, or that could not be read then and can now, is not
//   written (synchronize() answers false for it) and the file's value is the store's.
// - The file is read strictly, and only a regular file, up to SettingsFile::kMaxSize. One that is
//   not whole (a line that cannot be accounted for, a size no settings file has) is kept aside
//   (file.unreadable, file.unreadable.2, ...; files::keepCopyAside) on kWriteQueue as soon as the
//   store opens, and onWritten hears true once it is; when it cannot be kept nothing is written
//   over it. Until it is written whole, a key missing from what was read counts as unreadable:
//   it may be on a line that was lost. unreadableFileCopies() names the copies. A file that
//   cannot be read at all is neither copied nor written over: every key is unreadable until it
//   reads (the values read before, when it could be read once).
// - A change that would make the file larger than the store reads is refused.
// - Temporary files a run left beside the file (killed mid-write) are removed on opening.
//
// Reads and changes are safe from any thread; onWritten handlers run on the main thread.
class FileUserDefaults final : public UserDefaults {
 public:
  static constexpr Duration kWriteDelay = std::chrono::milliseconds(500);
  static constexpr const char* kWriteQueue = "tarnwick.defaults";

  // The store of the settings file `file`; its folder is made at the first write when missing.
  FileUserDefaults(std::filesystem::path file, Scheduler& scheduler);
  ~FileUserDefaults() override;
  FileUserDefaults(const FileUserDefaults&) = delete;
  FileUserDefaults& operator=(const FileUserDefaults&) = delete;

  DefaultsRead read(const std::string& key) const override;
  void setValue(const std::string& key, const DefaultsValue& value) override;
  void remove(const std::string& key) override;
  bool synchronize() override;
  Subscription onWritten(std::function<void(bool saved)> handler) override;
  DefaultsRead readSaved(const std::string& key) const override;
  // The file read again when its stamp changed and it reads whole now; a file that cannot be
  // read whole is left to the next write, which keeps it aside first.
  bool readAgainIfChanged() override;
  std::vector<std::string> unreadableFileCopies() const override;
  // The domain's file beside this store's own ("<name>.ini").
  std::optional<DefaultsDomain> persistentDomain(const std::string& name) const override;
  std::optional<std::string> unreadablePersistentDomain(const std::string& name) const override;

  // How many times the file was written (or a write was tried).
  std::size_t fileWrites() const;

 private:
  struct Core;

  // Holds a change (none: a removal) of a key as the file stores it.
  void change(const std::string& storedKey, std::optional<std::string> storedText);
  void scheduleWrite();
  // Tells the handlers how a write went, on the main thread, if the store is still there.
  static void report(Executor& main, LifetimeToken alive, FileUserDefaults* store, bool saved);

  Scheduler& scheduler_;
  // Shared with the write queued on kWriteQueue, which may outlive the store.
  std::shared_ptr<Core> core_;
  HandlerList<bool> written_;
  Lifetime lifetime_;
};

}  // namespace tarnwick
