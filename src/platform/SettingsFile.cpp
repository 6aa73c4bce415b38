/*
 * Keeps a settings file as a list of its lines, so that comments, blank lines and other sections
 * come back out as they were while single General keys are read, set or removed. `parse` sorts the
 * lines into kinds and hands them to `append`; `insert` and `erase` keep `lines_`, the key index
 * `general_` and the byte count `size_` in step. Lines that cannot be read are left out and clear
 * `whole_`, so `text` can then give less than was parsed.
 */
#include "platform/SettingsFile.h"

#include <algorithm>

#include "platform/SettingsValues.h"
#include "platform/Utf8Bytes.h"

namespace tarnwick {

namespace {

constexpr std::string_view kGeneral = "General";

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Tabs aside, a control character has no business on a line of a settings file. (Qt wrote DEL
// as it is, so that one may stand.)
bool hasControlCharacter(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) {
    // The cast matters where `char` is signed: the bytes of a non-ASCII character would be
    // negative there and count as control characters.
    return static_cast<unsigned char>(c) < 0x20 && c != '\t';
  });
}

bool isKeyText(std::string_view key) {
  return !key.empty() && key.find('"') == std::string_view::npos;
}

}  // namespace

// The index holds iterators into `lines_`; copied as they are, they would still point into the
// other file, so the index is rebuilt from the new list.
SettingsFile::SettingsFile(const SettingsFile& other)
    : lines_(other.lines_), ambiguous_(other.ambiguous_), size_(other.size_), whole_(other.whole_) {
  for (auto it = lines_.begin(); it != lines_.end(); ++it) {
    if (it->kind == Line::Kind::entry && it->general) general_.emplace(it->key, it);
  }
}

SettingsFile& SettingsFile::operator=(const SettingsFile& other) {
  if (this != &other) *this = SettingsFile(other);
  return *this;
}

SettingsFile SettingsFile::unread() {
  SettingsFile file;
  file.whole_ = false;
  return file;
}

void SettingsFile::append(Line line) { insert(lines_.end(), std::move(line)); }

// The size counts the text plus its newline, and is raised before the line is moved from.
SettingsFile::Lines::iterator SettingsFile::insert(Lines::iterator at, Line line) {
  size_ += line.text.size() + 1;
  const auto inserted = lines_.insert(at, std::move(line));
  if (inserted->kind == Line::Kind::entry && inserted->general) general_[inserted->key] = inserted;
  return inserted;
}

void SettingsFile::erase(Lines::iterator at) {
  size_ -= at->text.size() + 1;
  // The index entry goes first, because its key is read from the line about to be destroyed.
  if (at->kind == Line::Kind::entry && at->general) general_.erase(at->key);
  lines_.erase(at);
}

SettingsFile SettingsFile::parse(std::string_view text) {
  SettingsFile file;
  if (text.size() > kMaxSize) return unread();
  // Keys before any section header are the General section's, as Qt reads them.
  bool inGeneral = true;
  bool inBrokenSection = false;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // CRLF line ends lose their carriage return here, so `text` writes plain newlines.
    if (raw.ends_with('\r')) raw.remove_suffix(1);

    const std::string_view line = trimmed(raw);
    const bool readable = isValidUtf8(raw) && !hasControlCharacter(raw);
    if (readable && (line.empty() || line.front() == ';' || line.front() == '#')) {
      file.append({.kind = Line::Kind::other, .text = std::string(raw)});
      continue;
    }
    if (readable && line.front() == '[') {
      const std::string_view name = line.substr(1, line.size() - 1 - (line.ends_with(']') ? 1 : 0));
      const bool wellFormed = line.size() > 2 && line.ends_with(']') &&
                              name.find_first_of("[]") == std::string_view::npos;
      if (wellFormed) {
        inGeneral = name == kGeneral;
        inBrokenSection = false;
        file.append({.kind = Line::Kind::section, .text = std::string(raw), .general = inGeneral});
        continue;
      }
      // Whatever follows belongs to a section that cannot be told.
      inGeneral = false;
      inBrokenSection = true;
      file.whole_ = false;
      continue;
    }
    const std::size_t equals = line.find('=');
    // Tested left to right: without an `=` the position is `npos`, and the splits after it would
    // take the whole line as key and as value.
    const bool entry = readable && equals != std::string_view::npos &&
                       isKeyText(trimmed(line.substr(0, equals))) &&
                       storedItems(trimmed(line.substr(equals + 1))).has_value();
    if (!entry || inBrokenSection) {
      file.whole_ = false;
      continue;
    }
    // Compared as Qt compares keys: in the form its own escapes give them.
    std::string key = canonicalKey(trimmed(line.substr(0, equals)));
    if (inGeneral) {
      // A third line with the same key finds no earlier entry any more, so this set is what keeps
      // it from being accepted.
      if (file.ambiguous_.contains(key)) continue;
      if (const auto earlier = file.general_.find(key); earlier != file.general_.end()) {
        // Given twice: neither line can be trusted to be the one meant.
        file.erase(earlier->second);
        file.ambiguous_.insert(std::move(key));
        file.whole_ = false;
        continue;
      }
    }
    file.append({.kind = Line::Kind::entry,
                 .text = std::string(raw),
                 .general = inGeneral,
                 .key = std::move(key)});
  }
  return file;
}

std::optional<std::string> SettingsFile::find(std::string_view key) const {
  const auto found = general_.find(std::string(key));
  if (found == general_.end()) return std::nullopt;
  // The value is cut from the raw line at its first `=`, which `parse` and `set` make sure is
  // there. It is returned in its stored form, not decoded.
  const std::string_view text = found->second->text;
  return std::string(trimmed(text.substr(text.find('=') + 1)));
}

std::vector<std::string> SettingsFile::keys() const {
  std::vector<std::string> keys;
  keys.reserve(general_.size());
  for (const Line& line : lines_) {
    if (line.kind == Line::Kind::entry && line.general) keys.push_back(line.key);
  }
  return keys;
}

// Exact for a key already there, an upper bound for a new one: with an empty file, key `a` and
// value `1` it gives 4 + 11 = 15, while `[General]` and `a=1` take 14 bytes with their newlines.
std::size_t SettingsFile::sizeAfterSet(std::string_view key, std::string_view storedText) const {
  const std::size_t line = key.size() + 1 + storedText.size() + 1;
  if (const auto found = general_.find(std::string(key)); found != general_.end()) {
    return size_ - (found->second->text.size() + 1) + line;
  }
  // At most a header and a blank line come with a new key.
  return size_ + line + kGeneral.size() + 3 + 1;
}

void SettingsFile::set(std::string_view key, std::string_view storedText) {
  // A value set now settles which one is meant, so the key is no longer ambiguous.
  ambiguous_.erase(std::string(key));
  std::string text = std::string(key) + "=" + std::string(storedText);
  if (const auto found = general_.find(std::string(key)); found != general_.end()) {
    size_ = size_ - found->second->text.size() + text.size();
    found->second->text = std::move(text);
    return;
  }
  insert(insertionPoint(),
         {.kind = Line::Kind::entry, .text = std::move(text), .general = true, .key = std::string(key)});
}

void SettingsFile::remove(std::string_view key) {
  ambiguous_.erase(std::string(key));
  if (const auto found = general_.find(std::string(key)); found != general_.end()) {
    erase(found->second);
  }
}

// More than a search: with no General section and no key on top, it inserts the header itself, so
// call it only when a new entry is sure to follow.
SettingsFile::Lines::iterator SettingsFile::insertionPoint() {
  // The General section: from its header, or from the top when keys stand before any header.
  const auto isSection = [](const Line& line) { return line.kind == Line::Kind::section; };
  const auto header = std::find_if(lines_.begin(), lines_.end(), [](const Line& line) {
    return line.kind == Line::Kind::section && line.general;
  });
  const auto firstHeader = std::find_if(lines_.begin(), lines_.end(), isSection);
  const bool keysOnTop = std::any_of(
      lines_.begin(), firstHeader, [](const Line& line) { return line.kind == Line::Kind::entry; });
  if (header == lines_.end() && !keysOnTop) {
    // No such section yet: it goes first, as Qt writes it, set off from what follows.
    const bool restFollows = !lines_.empty();
    const auto after = insert(lines_.begin(), {.kind = Line::Kind::section,
                                              .text = std::string("[").append(kGeneral).append("]"),
                                              .general = true});
    auto at = std::next(after);
    if (restFollows) at = insert(at, {.kind = Line::Kind::other});
    // When other lines follow, this is the new blank line, so the key lands between it and the
    // header.
    return at;
  }
  const auto begin = header != lines_.end() ? std::next(header) : lines_.begin();
  const auto end = std::find_if(begin, lines_.end(), isSection);
  auto lastEntry = begin;
  for (auto it = begin; it != end; ++it) {
    if (it->kind == Line::Kind::entry) lastEntry = std::next(it);
  }
  // Just after the section's last key, or at its start when it has none; comments and blank lines
  // that close the section stay below the new key.
  return lastEntry;
}

std::string SettingsFile::text() const {
  std::string out;
  // `size_` already counts one newline for each line, so the string does not have to grow while it
  // is filled.
  out.reserve(size_);
  for (const Line& line : lines_) {
    out += line.text;
    out.push_back('\n');
  }
  return out;
}

}  // namespace tarnwick
