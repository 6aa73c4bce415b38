#pragma once

#include <filesystem>
#include <memory>

#include "platform/UserDefaults.h"
#include "platform/runtime/HandlerList.h"
#include "platform/runtime/Lifetime.h"
#include "platform/runtime/Scheduler.h"

namespace tarnwick {

// User defaults kept in a settings file of the user's configuration folder, one file per domain
// ("<config>/app.tarnwick.mac.ini"), in the INI form Qt's settings class writes (SettingsFile).
// This store is the file's only writer and holds every change itself until it writes the file.
//
// - Changes are held in memory and written together kWriteDelay after the first of them, on the
//   queue kWriteQueue, so neither a slider drag nor the disk's flushes cost the main thread;
//   synchronize() writes at once on the calling thread, as does the store's destruction.
// - Every write replaces the whole file durably (written beside it, flushed, renamed over it).
// - The file is read strictly. One that is not whole (a line that cannot be accounted for, a size
//   no settings file has) is copied aside byte for byte (file.unreadable, file.unreadable.2, ...)
//   before the first write over it; when that copy fails nothing is written. Until then a key
//   missing from what was read counts as unreadable: it may be on a line that was lost.
// - A write that fails drops the changes held in memory, so the store is again what is on disk.
//
// Reads and changes are safe from any thread; onWritten handlers run on the main thread.
class QtUserDefaults final : public UserDefaults {
 public:
  static constexpr Duration kWriteDelay = std::chrono::milliseconds(500);
  static constexpr const char* kWriteQueue = "tarnwick.defaults";

  // `domain` names the store, such as "app.tarnwick.mac".
  QtUserDefaults(const std::string& domain, Scheduler& scheduler);
  // A store in an explicit file, for tests and benchmarks.
  static std::unique_ptr<QtUserDefaults> atPath(const std::string& path, Scheduler& scheduler);
  ~QtUserDefaults() override;
  QtUserDefaults(const QtUserDefaults&) = delete;
  QtUserDefaults& operator=(const QtUserDefaults&) = delete;

  // The file of a domain in the user's configuration folder.
  static std::filesystem::path domainFile(const std::string& domain);

  DefaultsRead read(const std::string& key) const override;
  void setValue(const std::string& key, const DefaultsValue& value) override;
  void remove(const std::string& key) override;
  bool synchronize() override;
  Subscription onWritten(std::function<void(bool saved)> handler) override;
  // The domain's file beside this store's own.
  std::optional<DefaultsDomain> persistentDomain(const std::string& name) const override;

  // How many times the file was written (or a write was tried).
  std::size_t fileWrites() const;

 private:
  struct Core;

  QtUserDefaults(Scheduler& scheduler, std::filesystem::path path);
  void changed(bool scheduleWrite);
  // Tells the handlers how a write went, on the main thread, if the store is still there.
  static void report(Executor& main, LifetimeToken alive, QtUserDefaults* store, bool saved);

  Scheduler& scheduler_;
  // Shared with the write queued on kWriteQueue, which may outlive the store.
  std::shared_ptr<Core> core_;
  HandlerList<bool> written_;
  Lifetime lifetime_;
};

}  // namespace tarnwick
