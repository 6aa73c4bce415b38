#include "services/clipboard/ClipboardDatabaseRecovery.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "services/clipboard/ClipboardDatabaseSalvage.h"
#include "services/clipboard/ClipboardFileSetAside.h"

namespace tarnwick::ClipboardDatabaseRecovery {

namespace fs = std::filesystem;

namespace {

void stopIf(const StopQuestion& stopped) {
  if (stopped()) {
    throw ClipboardDatabase::Failure(ClipboardDatabase::Failure::Kind::database,
                                     "stopped before the history started over");
  }
}

// A path that cannot even be looked at counts as there: nothing is moved onto it.
bool missing(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::not_found;
}

// The damaged file was set aside, so the rebuilt one is whole: it takes the history's name. A
// companion the set-aside had not moved yet belongs to the file it kept, the newest; failing
// that it is kept on its own, never left for the new file to meet.
std::optional<fs::path> finish(const fs::path& file, const fs::path& rebuilt,
                               std::string_view stamp) {
  const std::vector<fs::path> kept = ClipboardFileSetAside::setAsideFiles(file);
  const std::optional<fs::path> newest = kept.empty() ? std::nullopt
                                                      : std::optional(kept.back());
  for (const fs::path& stray : ClipboardFileSetAside::companionsOf(file)) {
    const std::string suffix = stray.string().substr(file.string().size());
    if (!newest || !ClipboardFileSetAside::move(stray, newest->string() + suffix)) {
      ClipboardFileSetAside::setAside(stray, stamp);
    }
  }
  if (!ClipboardFileSetAside::move(rebuilt, file)) {
    throw fs::filesystem_error("the history's name was taken meanwhile", rebuilt, file,
                               std::make_error_code(std::errc::file_exists));
  }
  return newest;
}

// The history is in place, so the rebuilt file never replaced it. One that still has its
// journal was cut short in a commit of its start-over, so what it holds are copies of the
// history's rows; otherwise its rows are carried when the history never had them: ids that the
// history's own sequence never reached.
void undo(const fs::path& rebuilt, const std::function<ClipboardDatabase&()>& open,
          const StopQuestion& stopped) {
  if (ClipboardFileSetAside::companionsOf(rebuilt).empty()) {
    ClipboardDatabase& database = open();
    ClipboardDatabaseSalvage salvage(rebuilt, stopped);
    if (database.highestIdGivenOut() < salvage.highestId()) {
      database.carryOlder([&] { return salvage.next(); }, salvage.highestId());
    }
  }
  ClipboardFileSetAside::removeWithCompanions(rebuilt);
}

}  // namespace

fs::path startOver(const fs::path& file, std::string_view stamp, const DatabaseMaker& make,
                   const StopQuestion& stopped, std::int64_t givenOut) {
  stopIf(stopped);
  // Built beside the damaged file, so that until the new one is whole the damaged file stays
  // in place, and the last step is a rename in one folder.
  const fs::path fresh = ClipboardFileSetAside::createBeside(file, rebuiltLabel);
  try {
    ClipboardDatabaseSalvage salvage(file, stopped);
    make(fresh)->carry([&] { return salvage.next(); },
                       std::max(salvage.highestId(), givenOut));
  } catch (...) {
    ClipboardFileSetAside::removeWithCompanions(fresh);
    throw;
  }

  fs::path kept;
  try {
    stopIf(stopped);
    kept = ClipboardFileSetAside::setAside(file, stamp);
  } catch (...) {
    ClipboardFileSetAside::removeWithCompanions(fresh);
    throw;
  }
  try {
    if (ClipboardFileSetAside::move(fresh, file)) return kept;
    throw fs::filesystem_error("the history's name was taken meanwhile", fresh, file,
                               std::make_error_code(std::errc::file_exists));
  } catch (...) {
    // Something came to the history's name meanwhile: the damaged file goes back if it can, to
    // be started over at the next call; otherwise it stays kept.
    try {
      ClipboardFileSetAside::move(kept, file);
    } catch (const fs::filesystem_error&) {
    }
    ClipboardFileSetAside::removeWithCompanions(fresh);
    throw;
  }
}

bool interrupted(const fs::path& file) {
  return !ClipboardFileSetAside::madeBeside(file, rebuiltLabel).empty();
}

std::optional<fs::path> resume(const fs::path& file, std::string_view stamp,
                               const std::function<ClipboardDatabase&()>& open,
                               const StopQuestion& stopped) {
  std::optional<fs::path> kept;
  for (const fs::path& rebuilt : ClipboardFileSetAside::madeBeside(file, rebuiltLabel)) {
    stopIf(stopped);
    if (missing(file)) {
      kept = finish(file, rebuilt, stamp);
    } else {
      undo(rebuilt, open, stopped);
    }
  }
  return kept;
}

}  // namespace tarnwick::ClipboardDatabaseRecovery
