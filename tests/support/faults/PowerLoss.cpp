/*
 * Replays a record of file calls on a tree held in memory and derives the trees a power loss could
 * leave. The DiskModel has to be built from the folder as it was before the recorded calls,
 * because its scan is the starting point they are applied to. readRecord parses the lines,
 * cutPoints tells how many calls to apply before asking for states, and DiskState::writeTo puts a
 * chosen state on disk. Nodes refer to each other by index in nodes_; calls reach them by path
 * through place, or by inode through byInode_.
 */
#include "support/faults/PowerLoss.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace tarnwick::test_support {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream split(line);
  for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
  return fields;
}

// Takes both cases, since escaped paths are recorded with capital digits and written bytes with
// small ones.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw std::runtime_error("not a hex digit in a record");
}

std::string unescaped(const std::string& path) {
  std::string plain;
  for (std::size_t at = 0; at < path.size(); ++at) {
    // "a%09b" becomes a, tab, b: 0 * 16 + 9 is 9, and the two digits are then skipped. A percent
    // sign without two characters after it is kept as it stands.
    if (path[at] == '%' && at + 2 < path.size()) {
      plain.push_back(static_cast<char>(hexDigit(path[at + 1]) * 16 + hexDigit(path[at + 2])));
      at += 2;
    } else {
      plain.push_back(path[at]);
    }
  }
  return plain;
}

// Two digits make a byte: "4a6f" gives 74 and 111, the text "Jo".
std::string fromHex(const std::string& hex) {
  std::string bytes(hex.size() / 2, '\0');
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    bytes[at] = static_cast<char>(hexDigit(hex[2 * at]) * 16 + hexDigit(hex[2 * at + 1]));
  }
  return bytes;
}

std::string fileBytesAt(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A write past the end leaves zeros in the gap, as a file does: "xy" at offset 4 of "ab" gives six
// bytes, the middle two zero. A write inside the bytes replaces what it covers and keeps the rest.
void applyChange(std::string& bytes, std::uint64_t offset, const std::string& written) {
  if (bytes.size() < offset + written.size()) bytes.resize(offset + written.size(), '\0');
  bytes.replace(offset, written.size(), written);
}

}  // namespace

std::string recordingRules(const std::vector<fs::path>& folders, const fs::path& record) {
  std::string rules;
  // Each folder's rule ends with its own semicolon, so the record= entry can follow directly, even
  // when there are no folders. The star records every matching call, not just a counted one.
  for (const fs::path& folder : folders) {
    rules += "open,write,fsync,rename,link,unlink,rmdir,mkdir,ftruncate:" + folder.string() +
             ":*:record;";
  }
  return rules + "record=" + record.string();
}

std::vector<RecordedCall> readRecord(const fs::path& record) {
  std::vector<RecordedCall> calls;
  std::ifstream in(record, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> fields = fieldsOf(line);
    // Each kind has at least one field after the thread and the kind. Kinds that need more read
    // them with at(), which throws when one is absent.
    if (fields.size() < 3) throw std::runtime_error("a record line without its fields: " + line);
    RecordedCall call;
    call.thread = std::stoull(fields[0]);
    call.kind = fields[1];
    const std::string& kind = call.kind;
    if (kind == "create" || kind == "mkdir") {
      call.inode = std::stoull(fields.at(2));
      call.path = unescaped(fields.at(3));
    } else if (kind == "truncate") {
      call.inode = std::stoull(fields.at(2));
      call.number = std::stoull(fields.at(3));
    } else if (kind == "write") {
      call.inode = std::stoull(fields.at(2));
      call.number = std::stoull(fields.at(3));
      call.bytes = fromHex(fields.at(4));
    } else if (kind == "sync") {
      call.inode = std::stoull(fields.at(2));
    } else if (kind == "rename" || kind == "exchange" || kind == "link") {
      call.path = unescaped(fields.at(2));
      call.otherPath = unescaped(fields.at(3));
    } else if (kind == "unlink" || kind == "rmdir") {
      call.path = unescaped(fields.at(2));
    } else {
      throw std::runtime_error("a record line of no known kind: " + line);
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

// For create, write, write, write, sync the points are 0, 2, 4 and 5: before the create, after one
// of the three writes, before the sync, and at the end. A run of a single write gets no middle
// point.
std::vector<std::size_t> cutPoints(const std::vector<RecordedCall>& calls) {
  std::vector<std::size_t> points;
  std::size_t runStart = 0;
  // Goes one past the last call, so that a run of writes at the end of the record is closed too.
  for (std::size_t at = 0; at <= calls.size(); ++at) {
    const bool write = at < calls.size() && calls[at].kind == "write";
    if (write) continue;
    if (at > runStart + 1) points.push_back(runStart + (at - runStart) / 2);
    points.push_back(at);
    runStart = at + 1;
  }
  return points;
}

// None both for a name that is absent and for a folder; look in entries to tell them apart.
std::optional<std::string> DiskState::bytesOf(const std::string& path) const {
  const auto found = entries.find(path);
  if (found == entries.end()) return std::nullopt;
  return found->second;
}

void DiskState::writeTo(const fs::path& root) const {
  // A map's order puts a folder before what it holds.
  for (const auto& [path, bytes] : entries) {
    const fs::path at = root / path;
    if (!bytes) {
      fs::create_directories(at);
      continue;
    }
    std::ofstream out(at, std::ios::binary | std::ios::trunc);
    out << *bytes;
    if (!out) throw std::runtime_error("cannot write " + at.string());
  }
}

// The root is normalized because place compares paths by their text alone, without asking the
// disk.
DiskModel::DiskModel(const fs::path& root) : root_(root.lexically_normal()) {
  rootNode_ = scan(root_);
  if (rootNode_ < 0 || !nodes_[static_cast<std::size_t>(rootNode_)].folder) {
    throw std::runtime_error("no folder at " + root.string());
  }
}

// Returns the new node's index, or -1 for what is neither a regular file nor a folder. lstat does
// not follow symbolic links, so a link is left out rather than scanned as its target.
int DiskModel::scan(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return -1;
  Node node;
  if (S_ISDIR(status.st_mode)) {
    node.folder = true;
    for (const auto& entry : fs::directory_iterator(path)) {
      const int child = scan(entry.path());
      if (child >= 0) node.entries[entry.path().filename().string()] = child;
    }
    node.durableEntries = node.entries;
  } else if (S_ISREG(status.st_mode)) {
    node.durable = node.current = fileBytesAt(path);
  } else {
    return -1;
  }
  // Added only after its children, whose scans grow nodes_ and could move a node already in it.
  // The root therefore comes last.
  nodes_.push_back(std::move(node));
  const int id = static_cast<int>(nodes_.size() - 1);
  byInode_[status.st_ino] = id;
  return id;
}

// The name trails one step behind the walk, so the last part is returned without being looked up:
// it need not exist yet, as for a create. With the root /t, the path /t/a/b gives the node of a
// and the name "b", provided a is a folder in the current entries.
std::optional<std::pair<int, std::string>> DiskModel::place(const std::string& path) const {
  const fs::path relative = fs::path(path).lexically_normal().lexically_relative(root_);
  // An empty result means the two paths have no common base, and a leading ".." means the path
  // lies outside the root.
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  int folder = rootNode_;
  std::string name;
  for (auto part = relative.begin(); part != relative.end(); ++part) {
    if (!name.empty()) {
      const auto found = nodes_[static_cast<std::size_t>(folder)].entries.find(name);
      if (found == nodes_[static_cast<std::size_t>(folder)].entries.end() ||
          !nodes_[static_cast<std::size_t>(found->second)].folder) {
        return std::nullopt;
      }
      folder = found->second;
    }
    name = part->string();
  }
  return std::pair(folder, name);
}

std::optional<int> DiskModel::nodeOfInode(std::uint64_t inode) const {
  const auto found = byInode_.find(inode);
  if (found == byInode_.end()) return std::nullopt;
  return found->second;
}

void DiskModel::apply(const RecordedCall& call) {
  const std::string& kind = call.kind;
  if (kind == "create" || kind == "mkdir") {
    const auto at = place(call.path);
    if (!at) return;
    // Starts with no durable bytes, and its name goes only into the folder's current entries.
    // Until the file is synced, a state with files as last flushed shows it empty; until the
    // folder is synced, a state with folders as last flushed lacks it.
    Node made;
    made.folder = kind == "mkdir";
    nodes_.push_back(std::move(made));
    const int id = static_cast<int>(nodes_.size() - 1);
    nodes_[static_cast<std::size_t>(at->first)].entries[at->second] = id;
    // An inode number used again now leads to the new node. The old node stays in nodes_, where
    // durable entries may still point to it.
    byInode_[call.inode] = id;
  } else if (kind == "truncate" || kind == "write") {
    const auto id = nodeOfInode(call.inode);
    if (!id) return;
    Node& node = nodes_[static_cast<std::size_t>(*id)];
    const Change change{.truncation = kind == "truncate", .offset = call.number, .bytes = call.bytes};
    if (change.truncation) {
      // A truncation can also lengthen the file, and the added bytes are zero.
      node.current.resize(change.offset, '\0');
    } else {
      applyChange(node.current, change.offset, change.bytes);
    }
    node.pending.push_back(change);
  } else if (kind == "sync") {
    const auto id = nodeOfInode(call.inode);
    if (!id) return;
    Node& node = nodes_[static_cast<std::size_t>(*id)];
    // One branch serves files and folders: a file has no entries and a folder no bytes, so the
    // copy that does not apply changes nothing.
    node.durable = node.current;
    node.pending.clear();
    node.durableEntries = node.entries;
  } else if (kind == "rename" || kind == "exchange" || kind == "link") {
    const auto from = place(call.path);
    const auto to = place(call.otherPath);
    if (!from || !to) return;
    auto& fromEntries = nodes_[static_cast<std::size_t>(from->first)].entries;
    auto& toEntries = nodes_[static_cast<std::size_t>(to->first)].entries;
    const auto moved = fromEntries.find(from->second);
    if (moved == fromEntries.end()) return;
    // Copied before the erase below, which makes the iterator invalid.
    const int id = moved->second;
    if (kind == "exchange") {
      const auto other = toEntries.find(to->second);
      if (other == toEntries.end()) return;
      moved->second = other->second;
      other->second = id;
    } else {
      // Erased before the new name is set, so a rename of a name to itself keeps the file. A
      // target that was there is replaced in the current entries only; the durable ones still lead
      // to the old file.
      if (kind == "rename") fromEntries.erase(moved);
      toEntries[to->second] = id;
    }
  } else if (kind == "unlink" || kind == "rmdir") {
    // Only the name goes. The node and its inode stay, so later writes through an open descriptor
    // still find it, and the durable entries keep the name until the folder is synced.
    if (const auto at = place(call.path)) nodes_[static_cast<std::size_t>(at->first)].entries.erase(at->second);
  }
}

std::string DiskModel::bytesOf(const Node& node, Bytes choice) const {
  switch (choice) {
    case Bytes::durable:
      return node.durable;
    case Bytes::current:
      return node.current;
    case Bytes::cutShort:
      break;
  }
  std::string bytes = node.durable;
  // With three changes pending, whole is 1: the first is applied in full and the second by half,
  // so a write of 8 bytes leaves its first 4. A single pending change is itself the halved one. A
  // truncation has no half and is applied in full.
  const std::size_t whole = node.pending.size() / 2;
  // The second condition is for a file with nothing pending, which keeps its durable bytes.
  for (std::size_t at = 0; at <= whole && at < node.pending.size(); ++at) {
    const Change& change = node.pending[at];
    if (change.truncation) {
      bytes.resize(change.offset, '\0');
    } else {
      applyChange(bytes, change.offset,
                  at < whole ? change.bytes : change.bytes.substr(0, change.bytes.size() / 2));
    }
  }
  return bytes;
}

// Walks down from one folder, adding "name/" to the prefix at each level, so keys read like "a/b".
// The same choice of entries holds at every level: a folder missing from its parent's durable
// entries is left out with everything in it.
void DiskModel::fill(DiskState& state, int folder, const std::string& prefix, bool durableFolders,
                     Bytes files) const {
  const Node& node = nodes_[static_cast<std::size_t>(folder)];
  for (const auto& [name, id] : durableFolders ? node.durableEntries : node.entries) {
    const Node& entry = nodes_[static_cast<std::size_t>(id)];
    const std::string path = prefix + name;
    if (entry.folder) {
      state.entries[path] = std::nullopt;
      fill(state, id, path + "/", durableFolders, files);
    } else {
      state.entries[path] = bytesOf(entry, files);
    }
  }
}

std::vector<DiskState> DiskModel::statesAfterPowerLoss() const {
  struct Choice {
    const char* name;
    bool durableFolders;
    Bytes files;
  };
  static const Choice choices[] = {
      {"folders and files as last flushed", true, Bytes::durable},
      {"folders as last flushed, files as written", true, Bytes::current},
      {"folders as changed, files as last flushed", false, Bytes::durable},
      {"folders as changed, files cut short", false, Bytes::cutShort},
      {"folders as changed, files as written", false, Bytes::current},
  };
  std::vector<DiskState> states;
  for (const Choice& choice : choices) {
    // States can be equal, for instance when everything has been synced; sameAs tells.
    DiskState state{.choice = choice.name, .entries = {}};
    fill(state, rootNode_, "", choice.durableFolders, choice.files);
    states.push_back(std::move(state));
  }
  return states;
}

std::optional<std::string> DiskModel::currentBytes(const std::string& path) const {
  // place works on absolute paths, so the root goes back in front.
  const auto at = place((root_ / path).string());
  if (!at) return std::nullopt;
  const auto& entries = nodes_[static_cast<std::size_t>(at->first)].entries;
  const auto found = entries.find(at->second);
  if (found == entries.end() || nodes_[static_cast<std::size_t>(found->second)].folder) {
    return std::nullopt;
  }
  return nodes_[static_cast<std::size_t>(found->second)].current;
}

}  // namespace tarnwick::test_support
