#include "services/clipboard/ClipboardDatabaseRecovery.h"

#include "services/clipboard/ClipboardDatabaseSalvage.h"
#include "services/clipboard/ClipboardFileSetAside.h"

namespace tarnwick::ClipboardDatabaseRecovery {

namespace fs = std::filesystem;

namespace {

void stopIf(const std::function<bool()>& stopped) {
  if (stopped()) {
    throw ClipboardDatabase::Failure(ClipboardDatabase::Failure::Kind::database,
                                     "stopped before the history started over");
  }
}

}  // namespace

fs::path startOver(const fs::path& file, std::string_view stamp, const DatabaseMaker& make,
                   const std::function<bool()>& stopped) {
  // Built beside the damaged file, so that until the new one is whole the damaged file stays
  // in place, and the last step is a rename in one folder.
  const fs::path fresh = ClipboardFileSetAside::createBeside(file, "recovering");
  try {
    ClipboardDatabaseSalvage salvage(file);
    make(fresh)->carry(
        [&] {
          stopIf(stopped);
          return salvage.next();
        },
        salvage.highestId());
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

}  // namespace tarnwick::ClipboardDatabaseRecovery
