#pragma once

// What a power loss could leave of a folder, worked out from the record of the file calls a run
// made (the fault library's `record` effect, CallRecord.h).
//
// The model. Every file and folder under the root has a durable state and a current one:
// - a file's durable bytes are those it held at its last fsync (or fdatasync); the writes and
//   truncations since are pending, in order, and the current bytes have them all;
// - a folder's durable entries are the names it held at its last fsync; the files made,
//   renamed, linked and removed since change only its current entries.
// Everything under the root counts as durable when the model is made. A power loss leaves, for
// each folder, its durable or its current entries, and for each file its durable bytes, its
// current ones, or its durable bytes with the first half of its pending changes and half of the
// next one: a write cut short. The states taken (DiskModel::statesAfterPowerLoss) are five: all
// folders durable with all files durable, or with all current; all folders current with all
// files durable, cut short, or current.
//
// What it does not model: writes of one file reaching the disk in another order than they were
// made, or some of them and not others (a page written after a lost one); a folder keeping some
// of its changes and not others, and folders and files mixing their choices otherwise than the
// five above; a file system that makes a file's name durable with the file's own fsync (ext4
// does; the model asks for the folder's); symbolic links, owners and permission bits; what the
// record does not hold (writes through a mapping, writev, the C library's own writes of a FILE, an
// O_TMPFILE file given a name by linkat).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick::test_support {

// One line of a record.
struct RecordedCall {
  std::uint64_t thread = 0;
  std::string kind;          // create mkdir truncate write sync rename exchange link unlink rmdir
  std::uint64_t inode = 0;   // of create, mkdir, truncate, write, sync
  std::uint64_t number = 0;  // a write's offset, a truncation's size
  std::string path;          // of create, mkdir, rename, exchange, link, unlink, rmdir
  std::string otherPath;     // the second path of rename, exchange, link
  std::string bytes;         // what a write wrote
};

// The fault rules (SystemFaults.h) that record every call that changes what is under `folders`,
// to the file `record`.
std::string recordingRules(const std::vector<std::filesystem::path>& folders,
                           const std::filesystem::path& record);

std::vector<RecordedCall> readRecord(const std::filesystem::path& record);

// The points of a record at which a power loss is tried, as indexes of the calls made before it:
// before every call that is not a write and at the end, and in the middle of each run of writes.
// States between two writes differ only in how much of the run reached the disk.
std::vector<std::size_t> cutPoints(const std::vector<RecordedCall>& calls);

// A whole tree as a power loss left it: paths relative to the root; a folder has no bytes.
struct DiskState {
  std::string choice;  // which of the five
  std::map<std::string, std::optional<std::string>> entries;

  // Whether both hold the same names with the same bytes.
  bool sameAs(const DiskState& other) const { return entries == other.entries; }
  std::optional<std::string> bytesOf(const std::string& path) const;
  // Makes the tree under `root`, which must be empty of its names.
  void writeTo(const std::filesystem::path& root) const;
};

class DiskModel {
 public:
  // Everything under `root` as it is now, all of it durable. Only regular files and folders.
  explicit DiskModel(const std::filesystem::path& root);

  // A recorded call; calls on paths outside the root, or on files the model never saw, change
  // nothing.
  void apply(const RecordedCall& call);

  std::vector<DiskState> statesAfterPowerLoss() const;

  // The current bytes at a path relative to the root; none when no file is there.
  std::optional<std::string> currentBytes(const std::string& path) const;

 private:
  struct Change {
    bool truncation = false;
    std::uint64_t offset = 0;  // or the size truncated to
    std::string bytes;
  };
  struct Node {
    bool folder = false;
    std::string durable;
    std::string current;
    std::vector<Change> pending;
    std::map<std::string, int> entries;
    std::map<std::string, int> durableEntries;
  };
  enum class Bytes { durable, cutShort, current };

  int scan(const std::filesystem::path& path);
  // The folder holding `path` (absolute) and the name in it; none outside the root or where the
  // model has no such folder.
  std::optional<std::pair<int, std::string>> place(const std::string& path) const;
  std::optional<int> nodeOfInode(std::uint64_t inode) const;
  std::string bytesOf(const Node& node, Bytes choice) const;
  void fill(DiskState& state, int folder, const std::string& prefix, bool durableFolders,
            Bytes files) const;

  std::filesystem::path root_;
  std::vector<Node> nodes_;
  int rootNode_ = -1;
  std::map<std::uint64_t, int> byInode_;
};

}  // namespace tarnwick::test_support
