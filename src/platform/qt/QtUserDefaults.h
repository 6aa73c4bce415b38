#pragma once

#include <memory>

#include "platform/UserDefaults.h"
#include "platform/runtime/HandlerList.h"
#include "platform/runtime/Lifetime.h"
#include "platform/runtime/Scheduler.h"

class QSettings;

namespace tarnwick {

// User defaults kept by QSettings in the user's configuration folder, one file per domain.
//
// Writing the file costs a full rewrite and two disk flushes, so changes are held in memory and
// written together kWriteDelay after the first of them (a slider drag is one write, not one per
// step), and at once by synchronize() and on destruction. Main thread only.
//
// A file that cannot be parsed whole is copied aside unchanged (file.unreadable, then
// file.unreadable.2, ...) before the first write over it; when the copy fails, nothing is written.
// A write that fails drops the changes held in memory, so the store is again what is on disk.
class QtUserDefaults final : public UserDefaults {
 public:
  static constexpr Duration kWriteDelay = std::chrono::milliseconds(500);

  // `domain` names the store, such as "app.tarnwick.mac".
  QtUserDefaults(const std::string& domain, Scheduler& scheduler);
  // A store in an explicit file, for tests and benchmarks.
  static std::unique_ptr<QtUserDefaults> atPath(const std::string& path, Scheduler& scheduler);
  ~QtUserDefaults() override;

  DefaultsRead read(const std::string& key) const override;
  void setValue(const std::string& key, const DefaultsValue& value) override;
  void remove(const std::string& key) override;
  bool synchronize() override;
  Subscription onWritten(std::function<void(bool saved)> handler) override;
  // The domain's file beside this store's own.
  std::optional<DefaultsDomain> persistentDomain(const std::string& name) const override;

  // How many times the file was written (or a write was tried).
  std::size_t fileWrites() const { return fileWrites_; }
  std::string fileName() const;

 private:
  QtUserDefaults(std::unique_ptr<QSettings> settings, Scheduler& scheduler);
  void open(std::unique_ptr<QSettings> settings);
  void changed();
  bool write();
  bool keepUnparsedFile() const;

  Scheduler& scheduler_;
  std::unique_ptr<QSettings> settings_;
  // The file could not be parsed whole: a key missing from what was read may be in it.
  bool unparsed_ = false;
  bool pending_ = false;
  TaskHandle scheduledWrite_;
  std::size_t fileWrites_ = 0;
  HandlerList<bool> written_;
  Lifetime lifetime_;
};

}  // namespace tarnwick
