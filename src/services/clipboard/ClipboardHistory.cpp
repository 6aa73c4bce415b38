#include "services/clipboard/ClipboardHistory.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

#include "services/clipboard/ClipboardDatabase.h"
#include "services/clipboard/ClipboardDatabaseRecovery.h"
#include "services/clipboard/ClipboardFileSetAside.h"

namespace tarnwick {

namespace {

namespace fs = std::filesystem;

constexpr Duration kPollInterval = std::chrono::milliseconds(500);

bool listsFrontApp(const std::vector<std::string>& list, const std::optional<std::string>& text) {
  return text && std::find(list.begin(), list.end(), *text) != list.end();
}

std::optional<fs::path> defaultFile(const FileLocations& files) {
  const auto support = files.applicationSupportDirectory();
  if (!support) return std::nullopt;
  const std::string bundle = files.mainBundleIdentifier().value_or(
      std::string(ClipboardHistory::fallbackBundleIdentifier));
  return *support / bundle / "Clipboard" / "history.sqlite";
}

}  // namespace

// What the queue's work needs. The database is opened and used on the queue only; the platform
// services it reads outlive the queue's work, which the scheduler ends before the world goes.
// The history holds the only strong reference and sets `stopped` when it goes, so work that has
// locked the core meanwhile does nothing more.
struct ClipboardHistory::Core {
  Core(Platform platform, std::optional<fs::path> file)
      : scheduler(platform.scheduler),
        main(platform.scheduler.main()),
        queue(platform.scheduler.queue(std::string(queueLabel))),
        board(platform.pasteboard),
        images(platform.images),
        workspace(platform.workspace),
        file(std::move(file)) {}

  // Runs `work` on the database, opening it first when it is not open (after finishing or
  // undoing a start-over that a crash cut short). A file that SQLite finds damaged, while opening
  // or during the work, is started over, keeping what can still be read, and the work runs again
  // on the new one. Found damaged again before the task has handed the kept file's name on
  // (`setAside`), it is a failure like any other: one damage, one file set aside.
  template <typename Work>
  auto use(Work work) {
    while (true) {
      try {
        if (!database) {
          resumeInterrupted();
          if (!database) database = make(existingFile());
        }
        return work(*database);
      } catch (const ClipboardDatabase::Unreadable&) {
        if (setAside) throw;
        startOver();
      }
    }
  }

  const fs::path& existingFile() const {
    if (!file) {
      throw ClipboardDatabase::Failure(ClipboardDatabase::Failure::Kind::database,
                                       "no application-support folder");
    }
    return *file;
  }

  // The history has gone, or the program is quitting: long work ends at its next step.
  bool stopping() const { return stopped.load() || scheduler.isShutDown(); }

  // It would fail every operation from now on: keep it under another name and start a new one
  // with what SQLite still returns of it. A failure leaves the file where it was, to be tried
  // again at the next operation.
  void startOver() {
    database.reset();  // its connection ends before the file moves
    const fs::path kept = ClipboardDatabaseRecovery::startOver(
        existingFile(), stamp(), [this](const fs::path& at) { return make(at); },
        [this] { return stopping(); }, highestListed);
    setAside = kept.filename().string();
  }

  void resumeInterrupted() {
    const std::optional<fs::path> kept = ClipboardDatabaseRecovery::resume(
        existingFile(), stamp(),
        [this]() -> ClipboardDatabase& {
          if (!database) database = make(existingFile());
          return *database;
        },
        [this] { return stopping(); });
    if (kept) setAside = kept->filename().string();
  }

  static std::string stamp() {
    return ClipboardFileSetAside::dateStamp(std::chrono::system_clock::now());
  }

  std::unique_ptr<ClipboardDatabase> make(const fs::path& at) {
    return std::make_unique<ClipboardDatabase>(at, images,
                                               [&workspace = workspace](const std::string& bundle) {
                                                 return workspace.urlForApplication(bundle);
                                               });
  }

  // The rows, noting the highest id handed to the main thread: a history started over gives
  // new copies ids above it, so that no id the program still holds names another copy.
  std::vector<ClipboardEntry> entries(ClipboardDatabase& from) {
    std::vector<ClipboardEntry> list = from.entries();
    for (const ClipboardEntry& entry : list) highestListed = std::max(highestListed, entry.id);
    return list;
  }

  // Removes the files that damaged histories were kept as. Throws when one stays.
  void removeSetAsideFiles() {
    const fs::path& at = existingFile();
    for (const fs::path& kept : ClipboardFileSetAside::setAsideFiles(at)) {
      ClipboardFileSetAside::removeWithCompanions(kept);
    }
    setAside.reset();  // a file kept by this very task is gone too
    if (!ClipboardFileSetAside::setAsideFiles(at).empty()) {
      throw ClipboardDatabase::Failure(ClipboardDatabase::Failure::Kind::database,
                                       "cannot remove a kept history file");
    }
  }

  Scheduler& scheduler;
  Executor& main;
  Executor& queue;
  Pasteboard& board;
  Images& images;
  Workspace& workspace;
  const std::optional<fs::path> file;
  std::atomic<bool> stopped{false};
  std::unique_ptr<ClipboardDatabase> database;  // queue only
  // Queue only: the name the damaged file got when the history started over; each task hands
  // it to the main thread as it ends.
  std::optional<std::string> setAside;
  std::int64_t highestListed = 0;  // queue only
};

ClipboardHistory::ClipboardHistory(Platform platform, std::optional<fs::path> file)
    : platform_(platform),
      file_(file ? std::move(file) : defaultFile(platform.files)),
      core_(std::make_shared<Core>(platform, file_)) {
  // An existing history is listed at once, as is one whose start-over a crash cut short; a new
  // one is made by the first operation.
  if (fileExists() || (file_ && ClipboardDatabaseRecovery::interrupted(*file_))) {
    refresh([](ClipboardDatabase&) {});
  }
}

ClipboardHistory::~ClipboardHistory() {
  core_->stopped = true;
  timer_.cancel();
}

bool ClipboardHistory::fileExists() const {
  if (!file_) return false;
  std::error_code error;
  const auto status = fs::status(*file_, error);
  // A file that cannot even be looked at counts as there: it is not to be made anew.
  if (error) return error != std::errc::no_such_file_or_directory;
  return fs::exists(status);
}

void ClipboardHistory::refresh(Operation operation, bool removesSetAsideFiles) {
  core_->queue.post([weak = std::weak_ptr<Core>(core_), token = lifetime_.token(), this,
                     operation = std::move(operation), removesSetAsideFiles] {
    const auto core = weak.lock();
    if (!core || core->stopped) return;
    std::optional<std::vector<ClipboardEntry>> listed;
    bool setAsideRemoved = false;
    try {
      listed = core->use([&](ClipboardDatabase& database) {
        operation(database);
        if (removesSetAsideFiles) {
          core->removeSetAsideFiles();
          setAsideRemoved = true;
        }
        return core->entries(database);
      });
    } catch (...) {
      // Any failure, opening included, leaves the list as it was and says so. A database that
      // did not open stays closed, to be opened again at the next operation.
    }
    core->main.post([token, this, listed = std::move(listed), setAsideRemoved,
                     setAside = std::exchange(core->setAside, {})]() mutable {
      if (!token.isAlive()) return;
      if (setAside) keptAside(*setAside);
      // The notice named a file that is gone.
      if (setAsideRemoved) notice_.reset();
      publishList(std::move(listed));
    });
  });
}

void ClipboardHistory::publishList(std::optional<std::vector<ClipboardEntry>> listed) {
  if (listed) {
    entries_ = std::move(*listed);
    error_.reset();
  } else {
    error_ = std::string(updateFailedMessage);
  }
  changed_.notify();
}

std::string ClipboardHistory::setAsideNotice(const std::string& keptName) {
  return "Saved copies on this Mac couldn\u2019t be read, so clipboard history started over. The "
         "old file was "
         "kept as \u201c" +
         keptName + "\u201d.";
}

// A file kept aside anew is news for the picker again.
void ClipboardHistory::keptAside(const std::string& keptName) {
  notice_ = setAsideNotice(keptName);
  noticeTaken_ = false;
}

std::optional<std::string> ClipboardHistory::takeNotice() {
  if (noticeTaken_) return std::nullopt;
  noticeTaken_ = true;
  return notice_;
}

std::optional<std::string> ClipboardHistory::frontBundleIdentifier() {
  const auto front = platform_.workspace.frontmostApplication();
  return front ? front->bundleIdentifier : std::nullopt;
}

void ClipboardHistory::configure(const ClipboardOptions& options, bool paused) {
  if (options.limit != options_.limit && (options.enabled || fileExists())) {
    const std::int64_t limit = options.limit;
    refresh([limit](ClipboardDatabase& database) { database.trim(limit); });
  }
  const bool sameExclusions = options.excludedApps == options_.excludedApps;
  options_ = options;
  const bool wanted = options.enabled && !paused;
  if (monitoring_ == wanted && (!wanted || sameExclusions)) return;

  // Start, stop or restart: a read in flight was filtered with the old settings.
  ++generation_;
  monitoring_ = wanted;
  stopCapture();
  if (!wanted) {
    pasteboardDenied_ = false;
    changed_.notify();
    return;
  }
  lastFrontApp_ = frontBundleIdentifier();
  activationObserver_ = platform_.workspace.onDidActivateApplication(
      lifetime_.guard([this](const RunningApplication& app) { activated(app.bundleIdentifier); }));
  // What is on the pasteboard when capture starts is never captured.
  lastChange_ = platform_.pasteboard.changeCount();
  timer_ = platform_.scheduler.main().postRepeating(
      kPollInterval, lifetime_.guard([this] { poll(frontBundleIdentifier()); }));
  changed_.notify();
}

void ClipboardHistory::stopCapture() {
  timer_.cancel();
  timer_ = {};
  activationObserver_.reset();
}

void ClipboardHistory::activated(const std::optional<std::string>& bundleIdentifier) {
  if (listsFrontApp(options_.excludedApps, lastFrontApp_) ||
      listsFrontApp(options_.excludedApps, bundleIdentifier)) {
    // A copy made in an excluded application just before leaving it, or pending as one comes
    // to the front, is never saved.
    ++generation_;
    lastChange_ = platform_.pasteboard.changeCount();
  } else {
    // A copy made just before the switch belongs to the application it was made in.
    poll(lastFrontApp_);
  }
  lastFrontApp_ = bundleIdentifier;
}

void ClipboardHistory::poll(std::optional<std::string> frontApp) {
  if (!monitoring_ || reading_) return;
  Pasteboard& board = platform_.pasteboard;
  const bool denied = board.accessBehavior() == PasteboardAccessBehavior::alwaysDeny;
  if (denied != pasteboardDenied_) {
    pasteboardDenied_ = denied;
    changed_.notify();
  }
  if (denied) {
    lastChange_ = board.changeCount();
    return;
  }
  const std::int64_t change = board.changeCount();
  if (change == lastChange_) return;
  lastChange_ = change;
  reading_ = true;
  core_->queue.post([weak = std::weak_ptr<Core>(core_), token = lifetime_.token(), this,
                     generation = generation_, excluded = options_.excludedApps, change,
                     frontApp = std::move(frontApp)] {
    const auto core = weak.lock();
    if (!core || core->stopped) return;
    std::optional<ClipboardPasteboard::Capture> capture;
    try {
      capture = ClipboardPasteboard::read(core->board, change, frontApp, excluded);
    } catch (...) {
      // A copy that cannot be read is not saved, as one the filters refuse.
    }
    core->main.post([token, this, generation, capture = std::move(capture)]() mutable {
      if (token.isAlive()) captured(generation, std::move(capture));
    });
  });
}

void ClipboardHistory::captured(std::uint64_t generation,
                                std::optional<ClipboardPasteboard::Capture> capture) {
  reading_ = false;
  if (generation != generation_ || !monitoring_ || !capture) return;
  refresh([capture = std::move(*capture), limit = options_.limit](ClipboardDatabase& database) {
    database.save(capture.payload, capture.source, limit);
  });
}

void ClipboardHistory::pin(const ClipboardEntry& entry) {
  refresh([id = entry.id, value = !entry.pinned, limit = options_.limit](
              ClipboardDatabase& database) { database.pin(id, value, limit); });
}

void ClipboardHistory::remove(const ClipboardEntry& entry) {
  refresh([id = entry.id](ClipboardDatabase& database) { database.remove(id); });
}

void ClipboardHistory::clear(bool includingPinned) {
  ++generation_;
  // The copy still on the pasteboard is not captured again.
  if (monitoring_) lastChange_ = platform_.pasteboard.changeCount();
  // Files that damaged histories were kept as hold old copies too.
  refresh([includingPinned](ClipboardDatabase& database) { database.clear(includingPinned); },
          true);
}

void ClipboardHistory::restore(const ClipboardEntry& entry, bool plain,
                               std::function<bool()> stillSelected, RestoreCompletion completion) {
  core_->queue.post([weak = std::weak_ptr<Core>(core_), token = lifetime_.token(), this,
                     id = entry.id, plain, stillSelected = std::move(stillSelected),
                     completion = std::move(completion)] {
    const auto core = weak.lock();
    if (!core || core->stopped) return;
    std::optional<ClipboardPayload> payload;
    try {
      payload = core->use([id](ClipboardDatabase& database) { return database.payload(id); });
    } catch (...) {
      // Gone, unreadable or no database: nothing to copy.
    }
    // A history started over lists what it kept.
    std::optional<std::vector<ClipboardEntry>> listed;
    if (core->setAside) {
      try {
        listed = core->use([&](ClipboardDatabase& database) { return core->entries(database); });
      } catch (...) {
      }
    }
    core->main.post([token, this, id, plain, stillSelected, completion,
                     payload = std::move(payload), listed = std::move(listed),
                     setAside = std::exchange(core->setAside, {})]() mutable {
      if (!token.isAlive()) return;
      if (setAside) {
        keptAside(*setAside);
        publishList(std::move(listed));
      }
      if (!stillSelected()) return;
      finishRestore(id, plain, payload, completion);
    });
  });
}

void ClipboardHistory::finishRestore(std::int64_t id, bool plain,
                                     const std::optional<ClipboardPayload>& payload,
                                     const RestoreCompletion& completion) {
  if (!payload) {
    // Whatever was asked for, a payload that is gone or does not decode cannot be copied.
    completion(std::string(copyFailedMessage));
    return;
  }
  if (plain && !payload->plainText()) {
    completion(std::string(noPlainTextMessage));
    return;
  }
  Pasteboard& board = platform_.pasteboard;
  if (!ClipboardPasteboard::write(*payload, board, plain)) {
    completion(std::string(copyFailedMessage));
    return;
  }
  // Its own write is no new copy.
  lastChange_ = board.changeCount();
  refresh([id](ClipboardDatabase& database) { database.touch(id); });
  completion(std::nullopt);
}

}  // namespace tarnwick
