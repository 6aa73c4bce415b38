/*
 * Holds a clipboard as a list of items, each a list of type and data pairs, and plays both sides
 * of it. Programs read and write through the Pasteboard methods, while copies and paste keystrokes
 * act for the simulated applications. A keystroke that reaches a known application becomes a
 * record in a bounded log, which is later searched by process. The state is read and changed under
 * the world's lock, but waiting for data and reading another pasteboard happen outside it.
 */
#include "platform/sim/SimPasteboard.h"

#include <algorithm>

#include "platform/EventFlags.h"

namespace tarnwick {

namespace {

constexpr std::uint16_t kVKey = 9;
constexpr std::size_t kPasteLogLimit = 1000;
constexpr std::string_view kSourceType = "org.nspasteboard.source";

// The first entry wins when an item lists a type twice. The pointer leads into the item, so a
// caller must copy the data before the item changes or the lock guarding it is released.
const Data* formatData(const PasteboardItem& item, std::string_view type) {
  for (const auto& [name, data] : item.formats) {
    if (name == type) return &data;
  }
  return nullptr;
}

// What a text view shows when these items are pasted into it: each item's text, else its link,
// else its file's URL, one item per line.
std::string textOf(const std::vector<PasteboardItem>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Data* data = formatData(items[i], PasteboardType::string);
    if (!data) data = formatData(items[i], PasteboardType::url);
    if (!data) data = formatData(items[i], PasteboardType::fileURL);
    // The break depends on the position, not on the data: "a", an item with none of the three
    // types, and "b" give "a", an empty line and "b".
    if (i > 0) text += '\n';
    if (data) text.append(data->begin(), data->end());
  }
  return text;
}

// Every item of another pasteboard with its data under each type; nothing when it cannot be read.
std::vector<PasteboardItem> readAll(const Pasteboard& board) {
  std::vector<PasteboardItem> items;
  const auto types = board.itemTypes();
  if (!types) return items;
  for (std::size_t i = 0; i < types->size(); ++i) {
    PasteboardItem item;
    for (const std::string& type : (*types)[i]) {
      // A type whose data cannot be read is left out, but its item stays in the list, even with no
      // formats.
      if (auto data = board.data(i, type)) item.formats.emplace_back(type, std::move(*data));
    }
    items.push_back(std::move(item));
  }
  return items;
}

bool isPasteKeystroke(const Event& event) {
  if (event.type() != EventType::keyDown) return false;
  if (event.integerField(EventField::keyboardKeycode) != kVKey) return false;
  const std::uint64_t flags = event.flags();
  // Other flags do not matter, so Command+Shift+V counts as a paste too.
  return (flags & EventFlag::command) != 0 && (flags & (EventFlag::control | EventFlag::option)) == 0;
}

}  // namespace

// Takes no lock itself. Only alwaysDeny stops reading; the default behavior lets it through.
bool SimPasteboard::readable() const { return access_ != PasteboardAccessBehavior::alwaysDeny; }

std::int64_t SimPasteboard::changeCount() const {
  const auto locked = world_.lock();
  return changeCount_;
}

PasteboardAccessBehavior SimPasteboard::accessBehavior() const {
  const auto locked = world_.lock();
  return access_;
}

std::vector<std::string> SimPasteboard::types() const {
  const auto locked = world_.lock();
  if (!readable()) return {};
  // Board types come first, then item types in order of first appearance: board type m with items
  // {a, b} and {b, c} gives m, a, b, c.
  std::vector<std::string> all = boardTypes_;
  for (const auto& item : items_) {
    for (const auto& [type, data] : item.formats) {
      if (std::find(all.begin(), all.end(), type) == all.end()) all.push_back(type);
    }
  }
  return all;
}

std::optional<std::vector<std::vector<std::string>>> SimPasteboard::itemTypes() const {
  const auto locked = world_.lock();
  if (!readable()) return std::nullopt;
  std::vector<std::vector<std::string>> all;
  all.reserve(items_.size());
  for (const auto& item : items_) {
    // An item without formats still gets an empty list, so positions here match the item index
    // that data() takes.
    auto& types = all.emplace_back();
    for (const auto& [type, data] : item.formats) types.push_back(type);
  }
  return all;
}

std::optional<Data> SimPasteboard::data(std::size_t item, std::string_view type) const {
  double delay = 0;
  {
    const auto locked = world_.lock();
    delay = readDelay_;
  }
  // The reader waits for the data outside the world's lock; a read the scheduler cancels
  // gets nothing.
  if (delay > 0 && !world_.scheduler().isMainThread() &&
      !world_.scheduler().pause(seconds(delay))) {
    return std::nullopt;
  }
  // Locked afresh after the wait, so access, index and contents are judged as they are now. If the
  // contents were replaced during the delay, the reader gets the new data, or nothing when the
  // index is past the new end.
  const auto locked = world_.lock();
  if (!readable() || item >= items_.size()) return std::nullopt;
  if (const Data* data = formatData(items_[item], type)) return *data;
  return std::nullopt;
}

bool SimPasteboard::replaceContents(const std::vector<PasteboardItem>& items) {
  const auto locked = world_.lock();
  if (refusesWrites_) return false;
  items_ = items;
  // Board types and the copying application describe the old contents, so they go together with
  // them.
  boardTypes_.clear();
  copiedBy_.reset();
  ++changeCount_;
  return true;
}

void SimPasteboard::clearContents() {
  const auto locked = world_.lock();
  items_.clear();
  boardTypes_.clear();
  copiedBy_.reset();
  ++changeCount_;
}

bool SimPasteboard::setString(std::string_view text, std::string_view type) {
  // The text becomes the only format of a single item, and the write replaces all items rather
  // than adding a type to them.
  return writeObjects({PasteboardItem{{{std::string(type), Data(text.begin(), text.end())}}}});
}

bool SimPasteboard::writeObjects(const std::vector<PasteboardItem>& items) {
  const auto locked = world_.lock();
  if (refusesWrites_) return false;
  items_ = items;
  return true;
}

// Does not consult refusesWrites_: an application's copy goes through even while writes by
// programs are refused.
void SimPasteboard::copy(SimCopy copy) {
  std::optional<std::string> bundle;
  const auto locked = world_.lock();
  if (copy.namesItself && copy.by) {
    if (const SimApplication* app = scene_.application(locked, *copy.by))
      bundle = app->bundleIdentifier;
  }
  if (bundle) {
    // The source is appended after the item's own formats, and only when the copying process was
    // found in the scene.
    for (auto& item : copy.items) item.formats.emplace_back(kSourceType, Data(bundle->begin(), bundle->end()));
  }
  items_ = std::move(copy.items);
  boardTypes_ = std::move(copy.boardTypes);
  copiedBy_ = copy.by;
  ++changeCount_;
}

void SimPasteboard::copyText(std::string_view text, std::optional<std::int32_t> by) {
  copy({.items = {PasteboardItem{{{std::string(PasteboardType::string), Data(text.begin(), text.end())}}}},
        .by = by});
}

std::vector<PasteboardItem> SimPasteboard::items() const {
  const auto locked = world_.lock();
  return items_;
}

std::optional<std::int32_t> SimPasteboard::copiedBy() const {
  const auto locked = world_.lock();
  return copiedBy_;
}

void SimPasteboard::setAccessBehavior(PasteboardAccessBehavior behavior) {
  const auto locked = world_.lock();
  access_ = behavior;
}

void SimPasteboard::setRefusesWrites(bool refuses) {
  const auto locked = world_.lock();
  refusesWrites_ = refuses;
}

void SimPasteboard::setReadDelay(double seconds) {
  const auto locked = world_.lock();
  readDelay_ = seconds;
}

void SimPasteboard::applicationReceived(std::int32_t pid, const Event& event) {
  if (!isPasteKeystroke(event)) return;
  // Where the running program serves this machine's clipboard, the applications paste from it
  // too, so what the program put there lands in them. Read before the lock: it is not the world's.
  std::optional<std::vector<PasteboardItem>> served;
  // Only another board is read through its interface. This one's items are taken directly below,
  // so the read delay does not hold up an application's paste.
  if (served_ != this) served = readAll(*served_);
  const auto locked = world_.lock();
  // A process the scene does not know leaves no record.
  if (!scene_.application(locked, pid)) return;
  // An application reads the pasteboard as any reader does: not at all when access is denied.
  std::vector<PasteboardItem> items = served
                                          ? std::move(*served)
                                          : (readable() ? items_ : std::vector<PasteboardItem>{});
  // Built before the items are moved into the record. With access denied the paste is still
  // logged, with no items and an empty text.
  std::string text = textOf(items);
  pastes_.push_back({.pid = pid,
                     .items = std::move(items),
                     .text = std::move(text),
                     .sourceUserData = event.integerField(EventField::sourceUserData)});
  // Each call adds one record, so dropping one keeps the log at 1000. The limit is shared by all
  // applications: many pastes in one can push out the older ones of another.
  if (pastes_.size() > kPasteLogLimit) pastes_.erase(pastes_.begin());
  locked.noteChange();
}

std::vector<SimPaste> SimPasteboard::pastes(std::int32_t pid) const {
  const auto locked = world_.lock();
  std::vector<SimPaste> found;
  for (const auto& paste : pastes_) {
    if (paste.pid == pid) found.push_back(paste);
  }
  return found;
}

std::optional<std::string> SimPasteboard::pastedText(std::int32_t pid) const {
  const auto locked = world_.lock();
  // Searched from the newest back, so the first match is the last paste. A process whose records
  // have all dropped out of the log also yields none.
  for (auto it = pastes_.rbegin(); it != pastes_.rend(); ++it) {
    if (it->pid == pid) return it->text;
  }
  return std::nullopt;
}

}  // namespace tarnwick
