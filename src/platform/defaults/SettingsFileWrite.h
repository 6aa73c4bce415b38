#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/SettingsFile.h"
#include "platform/files/FileReading.h"
#include "platform/files/TemporaryFiles.h"

namespace tarnwick {

// The steps of one write of a settings file, apart from the store that holds the changes: what
// is on disk, the changes applied over it, the copy kept aside, the durable replacement.

// The settings file as found on disk.
struct DiskSettings {
  enum class State {
    missing,     // nothing there (or a part of the path is not a folder): an empty file
    read,        // read; `file.whole()` says whether every line was accounted for
    tooLarge,    // a regular file larger than any settings file: not read, but it can be kept
    unreadable,  // not a regular file, or it could not be read: never written over
  };
  State state = State::missing;
  // What was read; after a read again that could not read everything, the values the store knew
  // before for what could not be read (see readDiskSettingsAgain).
  SettingsFile file = {};
  std::optional<files::FileStamp> stamp = {};

  // Whether a copy must be kept aside before the file is replaced: bytes that were there but not
  // read whole. A file that could not be read at all is never replaced, so it needs none.
  bool needsCopy() const {
    return state == State::tooLarge || (state == State::read && !file.whole());
  }
  bool replaceable() const { return state != State::unreadable; }
  // Whether a key missing from `file` may be on a line that could not be read.
  bool partlyUnknown() const {
    return state != State::missing && (state != State::read || !file.whole());
  }
};

DiskSettings readDiskSettings(const std::filesystem::path& path);

// The file read again after it changed on disk, as a store that knew it as `known` sees it: what
// cannot be read now is not taken for missing. A file that cannot be read at all keeps the
// values known before; one not read whole keeps them for the keys it lost (the whole file is
// kept aside before it is written over).
DiskSettings readDiskSettingsAgain(const std::filesystem::path& path, const DiskSettings& known);

// What the file held under a key, as a store knew it: the ground a change of the key is made on.
struct KeyOnDisk {
  bool known = true;                // false: the file, or the key's line, could not be read
  std::optional<std::string> text;  // when known: the stored text; none when the key is absent
  friend bool operator==(const KeyOnDisk&, const KeyOnDisk&) = default;
};
KeyOnDisk keyOnDisk(const DiskSettings& disk, const std::string& key);

// A change held for a key as the file stores it: its stored text, or none for a removal; the
// store's count of changes when it was made, which tells it from later changes of the key; and
// what the file held under the key when it was made, the only value it may be written over.
struct HeldChange {
  std::optional<std::string> text;
  std::uint64_t version = 0;
  KeyOnDisk over = {};
};
using HeldChanges = std::map<std::string, HeldChange>;

// Every change, as the store shows them before they are written.
void applyChanges(SettingsFile& file, const HeldChanges& changes);
// The changes that may go over what `disk` holds now, applied to `file`; the keys of the others,
// whose value someone else changed since the change was made (a hand edit) or which could not
// be read then and can now, are named and left as they are: a value the program did not see is
// never written over.
std::vector<std::string> applyChangesOver(SettingsFile& file, const HeldChanges& changes,
                                          const DiskSettings& disk);

// What a write starts from: the file as the store last knew it, and the changes it carries.
struct WriteSnapshot {
  HeldChanges changes;
  std::uint64_t version = 0;  // every change up to this one
  DiskSettings known;         // the file as last read or written
};

// How a write went.
struct WriteResult {
  // On disk for good: renamed into place and the rename flushed (or in a folder that cannot be
  // flushed), or already there.
  bool saved = false;
  bool written = false;   // false when the file already held exactly this (nothing was written)
  bool tooLarge = false;  // refused: the file would be larger than the store reads
  // The new bytes have the name, even when not saved: a folder flush failed after the rename.
  bool replaced = false;
  files::FolderFlush folder = files::FolderFlush::flushed;  // when replaced
  // The file on disk afterwards, as the store now knows it: the new one when replaced; when the
  // file had changed on disk, the one read then.
  DiskSettings disk;
  bool diskChanged = false;  // the file had changed on disk since the store last knew it
  // The files kept aside, in order: each version of the file found not whole (none when it
  // could not be kept), and a file someone put in its place while a write swapped it.
  std::vector<std::filesystem::path> keptCopies;
  // The keys whose change was not written: someone else changed them first (applyChangesOver).
  std::vector<std::string> superseded;
};

// Writes the snapshot's changes over the file as it is on disk now. A file changed while the
// write was under way (files::replaceIfUnchanged) is read again, and the write made over it.
WriteResult writeSettings(const std::filesystem::path& path, const WriteSnapshot& snapshot);

// The label of the copies of files that could not be read whole: "<file>.unreadable", ...
inline constexpr const char* kUnreadableCopyLabel = "unreadable";

}  // namespace tarnwick
