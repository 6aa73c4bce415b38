// The pointer journal on the real settings file, with a mouse whose settings outlive the program
// as a real one's do: killed at any moment of a speed drag, the next start of the same boot
// session gives the mouse back the speed it had before the program.

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "platform/KernelState.h"
#include "platform/files/DurableReplace.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/qt/QtScheduler.h"
#include "platform/runtime/ManualScheduler.h"
#include "services/pointer/PointerTuner.h"
#include "platform/SettingsFile.h"
#include "platform/SettingsValues.h"
#include "support/TemporaryFolder.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick {
namespace {

constexpr std::int64_t kOriginalSpeed = 45056;
constexpr const char* kBoot = "5B9A0C58-0000-4000-8000-000000000001";

class OneBootSession final : public KernelState {
 public:
  std::optional<std::size_t> value(const std::string& name, std::span<char> buffer) override {
    const std::string boot = kBoot;
    if (name != "kern.bootsessionuuid" || boot.size() + 1 > buffer.size()) return std::nullopt;
    std::copy(boot.begin(), boot.end(), buffer.begin());
    buffer[boot.size()] = '\0';
    return boot.size() + 1;
  }
};

// A mouse that keeps its two properties in a file, written durably, as the hardware keeps them
// whatever happens to the program. `beforeWrite` and `afterWrite` hear each write of the speed.
struct FileMouse {
  std::filesystem::path file;
  std::function<void(int)> beforeWrite = [](int) {};
  std::function<void(int)> afterWrite = [](int) {};
  int speedWrites = 0;

  std::map<std::string, std::int64_t> properties() const {
    std::ifstream in(file);
    std::map<std::string, std::int64_t> values;
    std::string key;
    std::int64_t value = 0;
    while (in >> key >> value) values[key] = value;
    return values;
  }
  void set(const std::map<std::string, std::int64_t>& values) const {
    std::string text;
    for (const auto& [key, value] : values) text += key + " " + std::to_string(value) + "\n";
    if (!files::replaceDurably(file, text).replaced) std::abort();
  }
  std::int64_t speed() const { return properties().at(PointerTuner::kSpeedKey); }

  PointerTuner::DeviceSource source() {
    return [this]() -> std::optional<std::vector<PointerMouse>> {
      PointerMouse mouse;
      mouse.id = "4294968123";
      mouse.read = [this](const std::string& key) -> std::optional<std::int64_t> {
        const auto values = properties();
        const auto found = values.find(key);
        if (found == values.end()) return std::nullopt;
        return found->second;
      };
      mouse.write = [this](const std::string& key, std::int64_t value) {
        const bool speed = key == PointerTuner::kSpeedKey;
        if (speed) beforeWrite(++speedWrites);
        auto values = properties();
        values[key] = value;
        set(values);
        if (speed) afterWrite(speedWrites);
        return true;
      };
      return std::vector{mouse};
    };
  }
};

class PointerJournalOnDiskTest : public ::testing::Test {
 protected:
  PointerJournalOnDiskTest() {
    mouse.set({{PointerTuner::kCurveKey, 0}, {PointerTuner::kSpeedKey, kOriginalSpeed}});
  }

  // A drag of the tracking speed from 1.05 to 2.0, one update per step, as the program makes.
  void drag() {
    auto defaults = std::make_unique<FileUserDefaults>(settings.string(), scheduler);
    OneBootSession kernel;
    PointerTuner tuner(*defaults, kernel, mouse.source());
    for (int step = 1; step <= 20; ++step) {
      tuner.update(PointerMode::accelerated, 1.0 + step * 0.05);
    }
  }

  // The next start in the same boot session, with the mouse options turned off.
  std::int64_t speedAfterTheNextStart() {
    FileMouse after{.file = mouse.file};
    auto defaults = std::make_unique<FileUserDefaults>(settings.string(), scheduler);
    OneBootSession kernel;
    PointerTuner tuner(*defaults, kernel, after.source());
    tuner.update(PointerMode::system, 1.0);
    return after.speed();
  }

  test_support::TemporaryFolder folder{"pointer-journal"};
  std::filesystem::path settings = folder.path() / "app.tarnwick.mac.ini";
  FileMouse mouse{.file = folder.path() / "mouse"};
  // Nothing advances it: only what the tuner itself puts on the disk is there when it dies.
  ManualScheduler scheduler;
};

TEST_F(PointerJournalOnDiskTest, KilledAnywhereInADragTheNextStartGivesTheSpeedBack) {
  // Forked as it is, so that the dying run works on this test's files.
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Moment {
    int write;   // which write of the speed
    bool before;  // just before the mouse takes it, else just after
  };
  const Moment moments[] = {{1, true}, {1, false}, {2, true}, {2, false},
                            {10, true}, {10, false}, {20, true}, {20, false}};
  for (const Moment& moment : moments) {
    SCOPED_TRACE(std::to_string(moment.write) + (moment.before ? " before" : " after"));
    mouse.set({{PointerTuner::kCurveKey, 0}, {PointerTuner::kSpeedKey, kOriginalSpeed}});
    std::filesystem::remove(settings);
    const auto die = [&](int write) {
      if (write == moment.write) std::raise(SIGKILL);
    };
    EXPECT_EXIT(
        {
          (moment.before ? mouse.beforeWrite : mouse.afterWrite) = die;
          drag();
          std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    if (moment.write > 1 || !moment.before) {
      EXPECT_NE(mouse.speed(), kOriginalSpeed) << "the drag had begun";
    }
    EXPECT_EQ(speedAfterTheNextStart(), kOriginalSpeed);
  }
}

// The journal as it is on disk now, none when the file holds none.
std::optional<PointerJournal> journalOnDisk(const std::filesystem::path& settings) {
  std::ifstream in(settings, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto stored = SettingsFile::parse(text).find("Tarnwick.pointerOverrides");
  if (!stored) return std::nullopt;
  const auto value = valueFromStoredText(*stored);
  if (!value || !std::holds_alternative<Data>(*value)) return std::nullopt;
  return decodePointerJournal(std::get<Data>(*value));
}

// A disk that refuses every write of the settings file: injected, or a small file system filled.
class FullDisk {
 public:
  virtual ~FullDisk() = default;
  virtual std::filesystem::path folder() const = 0;
};

class InjectedFullDisk final : public FullDisk {
 public:
  explicit InjectedFullDisk(std::filesystem::path folder)
      : folder_(std::move(folder)), faults_("write:app.tarnwick.mac.ini.tmp-:*:ENOSPC") {}
  std::filesystem::path folder() const override { return folder_; }

 private:
  std::filesystem::path folder_;
  test_support::FaultRules faults_;
};

// 64 KiB of tmpfs, filled up: only where this machine lets the test mount one.
class SmallFullFileSystem final : public FullDisk {
 public:
  explicit SmallFullFileSystem(const std::filesystem::path& parent) : folder_(parent / "small") {
    std::filesystem::create_directory(folder_);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted_) return;
    std::ofstream filler(folder_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  ~SmallFullFileSystem() override {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  std::filesystem::path folder() const override { return folder_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

// One thread saves the configuration while another drags the speed, on a disk that refuses
// every write. A write that fails must not take the journal's change with it unnoticed: the
// tuner hears that its journal is not on disk, and the mouse is never touched.
TEST_F(PointerJournalOnDiskTest, AJournalOutrunByAFailingWriteNeverLetsTheMouseMove) {
  SmallFullFileSystem small(folder.path());
  InjectedFullDisk injected(folder.path());
  for (const FullDisk* disk : {static_cast<const FullDisk*>(&injected),
                               static_cast<const FullDisk*>(&small)}) {
    if (disk == &small && !small.mounted()) {
      std::cout << "[ SKIPPED  ] no tmpfs can be mounted here: the injected full disk only\n";
      continue;
    }
    SCOPED_TRACE(disk == &small ? "a full tmpfs" : "an injected full disk");
    const std::filesystem::path file = disk->folder() / "app.tarnwick.mac.ini";
    mouse.set({{PointerTuner::kCurveKey, 0}, {PointerTuner::kSpeedKey, kOriginalSpeed}});
    int unjournaled = 0;
    mouse.beforeWrite = [&](int) {
      const auto journal = journalOnDisk(file);
      if (!journal || !journal->contains("4294968123")) ++unjournaled;
    };
    // Real threads post to it: the real scheduler.
    QtScheduler threads;
    auto defaults = std::make_unique<FileUserDefaults>(file, threads);
    OneBootSession kernel;
    PointerTuner tuner(*defaults, kernel, mouse.source());
    std::atomic<bool> dragging{true};
    std::thread saving([&] {
      for (std::uint8_t step = 0; dragging.load(); ++step) {
        defaults->setValue("Tarnwick.configuration.v1", Data{'{', '}', step});
        defaults->synchronize();
      }
    });
    for (int step = 1; step <= 200; ++step) {
      tuner.update(PointerMode::accelerated, 1.0 + (step % 40) * 0.05);
    }
    dragging = false;
    saving.join();
    EXPECT_EQ(unjournaled, 0);
    EXPECT_EQ(mouse.speedWrites, 0) << "no journal ever reached the disk";
    EXPECT_EQ(mouse.speed(), kOriginalSpeed);
    defaults.reset();
    threads.shutdown();
  }
}

// The journal cannot be written (its folder is a file, which stops root too): the mouse is not
// touched, and the user is told.
TEST_F(PointerJournalOnDiskTest, AJournalThatCannotBeWrittenLeavesTheMouseAlone) {
  std::ofstream(folder.path() / "blocked") << "x";
  auto defaults = std::make_unique<FileUserDefaults>((folder.path() / "blocked" / "settings.ini").string(),
                                         scheduler);
  OneBootSession kernel;
  PointerTuner tuner(*defaults, kernel, mouse.source());
  EXPECT_EQ(tuner.update(PointerMode::accelerated, 2.0), PointerTuner::kJournalNotSaved);
  EXPECT_EQ(mouse.speed(), kOriginalSpeed);
  EXPECT_EQ(mouse.speedWrites, 0);
  EXPECT_EQ(tuner.update(PointerMode::accelerated, 2.0), PointerTuner::kJournalNotSaved)
      << "tried again, and told again";
}

// The journal's rename went through, but the flush of its folder failed with an I/O error: a
// power cut may still undo the rename, so the mouse is not touched until a flush gets through.
TEST_F(PointerJournalOnDiskTest, AJournalWhoseFolderFlushFailsLeavesTheMouseAlone) {
  auto defaults = std::make_unique<FileUserDefaults>(settings, scheduler);
  OneBootSession kernel;
  PointerTuner tuner(*defaults, kernel, mouse.source());
  {
    // The write's calls: the new file's flush, then the folder's.
    test_support::FaultRules ioError("fsync:" + folder.path().string() + ":2:EIO");
    EXPECT_EQ(tuner.update(PointerMode::accelerated, 2.0), PointerTuner::kJournalNotSaved);
    EXPECT_EQ(mouse.speedWrites, 0);
    EXPECT_TRUE(journalOnDisk(settings)) << "renamed into place, not saved";
  }
  EXPECT_EQ(tuner.update(PointerMode::accelerated, 2.0), "Applied to 1 connected mouse.")
      << "the folder flushed at the next try";
  EXPECT_NE(mouse.speed(), kOriginalSpeed);
}

}  // namespace
}  // namespace tarnwick
