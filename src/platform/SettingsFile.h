#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick {

// The text of a user-defaults file: an INI file in the form Qt's settings class writes, so files
// written by earlier versions of the program keep their values.
//
//   ; a comment          kept as it is
//   [General]            the section whose keys the program reads and writes
//   Tarnwick.flag=bool, 1
//   [Other]              other sections, and keys the program does not know, are kept as they are
//
// It is read strictly: a line it cannot account for (no '=', a quote left open, an escape it does
// not know, a section header without its ']', bytes that are not UTF-8, a key given twice) makes
// the file not whole. Such lines are left out of what is read and of the text written back; the
// owner keeps the original file before writing over it. Keys after a broken section header
// belong to no known section, so they are left out too.
class SettingsFile {
 public:
  // Larger files are not read at all, and the store never writes one: no settings file of the
  // program comes near it.
  static constexpr std::size_t kMaxSize = 8u << 20;

  // An empty file: whole, no keys.
  SettingsFile() = default;
  // A copy indexes its own lines.
  SettingsFile(const SettingsFile& other);
  SettingsFile& operator=(const SettingsFile& other);
  SettingsFile(SettingsFile&&) noexcept = default;
  SettingsFile& operator=(SettingsFile&&) noexcept = default;
  // In time linear in the length of the text.
  static SettingsFile parse(std::string_view text);
  // A file that was not read (too large, or could not be opened): nothing in it counts as read.
  static SettingsFile unread();

  // Whether every line was accounted for.
  bool whole() const { return whole_; }

  // The stored text of a key of the General section (a key as escapedKey writes it); none when
  // there is no such key. A key the file gave twice has no text: which line meant it cannot be
  // told.
  std::optional<std::string> find(std::string_view key) const;
  bool ambiguous(std::string_view key) const { return ambiguous_.contains(std::string(key)); }
  // The keys of the General section, in file order.
  std::vector<std::string> keys() const;

  // Sets a General key's stored text: in its line when there is one, else after the section's
  // last key (a new file, or one without the section, gets a "[General]" header first).
  void set(std::string_view key, std::string_view storedText);
  void remove(std::string_view key);

  // The length of text(), kept as lines change.
  std::size_t size() const { return size_; }
  // What size() would be after set(key, storedText).
  std::size_t sizeAfterSet(std::string_view key, std::string_view storedText) const;

  // The file as it is now: the accounted lines in their order, each ending with a newline.
  std::string text() const;

 private:
  struct Line {
    enum class Kind { other, section, entry };
    Kind kind = Kind::other;
    std::string text = {};  // the whole line, without its newline
    bool general = false;   // an entry of the General section, or that section's header
    std::string key = {};   // for entries: the key as escapedKey writes it
  };
  using Lines = std::list<Line>;

  // Where a new General key goes: after that section's last entry.
  Lines::iterator insertionPoint();
  void append(Line line);
  Lines::iterator insert(Lines::iterator at, Line line);
  void erase(Lines::iterator at);

  Lines lines_;
  // The General section's entries by key.
  std::unordered_map<std::string, Lines::iterator> general_;
  std::set<std::string> ambiguous_;
  std::size_t size_ = 0;
  bool whole_ = true;
};

}  // namespace tarnwick
