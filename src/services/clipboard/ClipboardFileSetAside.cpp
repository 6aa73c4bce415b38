#include "services/clipboard/ClipboardFileSetAside.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <system_error>
#include <tuple>
#include <utility>

#include "platform/files/FreeNames.h"

namespace tarnwick::ClipboardFileSetAside {

namespace {

namespace fs = std::filesystem;

// SQLite's files beside the database, named after it.
constexpr std::string_view kCompanions[] = {"-journal", "-wal", "-shm"};
// The label of a kept file, before its stamp.
constexpr std::string_view kUnreadable = "unreadable ";

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
  return fs::path(path.string() + std::string(suffix));
}

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

// Renames without ever replacing what is at `to`: false when something is there already.
bool renameUnlessTaken(const fs::path& from, const fs::path& to) {
  if (files::moveWithoutReplacing(from, to)) return true;
  if (errno == EEXIST) return false;
  throw fs::filesystem_error("cannot move the file", from, to, lastError());
}

// Whether no companion of the file is there. A name that cannot even be looked at (too long,
// say) counts as free: the rename or creation that follows reports why.
bool companionsFree(const fs::path& file) {
  for (const std::string_view companion : kCompanions) {
    std::error_code error;
    const fs::file_type type = fs::symlink_status(withSuffix(file, companion), error).type();
    if (!error && type != fs::file_type::not_found) return false;
  }
  return true;
}

// "<stem> (<label>)<extension>" beside the file, with " <n>" after the parenthesis from 2 on.
fs::path nameBeside(const fs::path& file, std::string_view label, int n) {
  const std::string labelled = file.stem().string() + " (" + std::string(label) + ")";
  return file.parent_path() / (files::numberedName(labelled, " ", n) + file.extension().string());
}

files::NameSequence namesBeside(const fs::path& file, std::string_view label) {
  return [file, label = std::string(label)](int n) { return nameBeside(file, label, n); };
}

// Moves the companions that `from` has to `to`'s names, each only where its name is free.
void moveCompanions(const fs::path& from, const fs::path& to) {
  for (const std::string_view companion : kCompanions) {
    const fs::path fromCompanion = withSuffix(from, companion);
    std::error_code error;
    if (fs::symlink_status(fromCompanion, error).type() == fs::file_type::not_found) continue;
    renameUnlessTaken(fromCompanion, withSuffix(to, companion));
  }
}

// The label and number of a name that nameBeside gives for `file`, checked by making it again;
// none for any other name.
std::optional<std::pair<std::string, int>> labelBeside(const fs::path& file,
                                                        const std::string& name) {
  const std::string open = file.stem().string() + " (";
  const std::string extension = file.extension().string();
  if (!name.starts_with(open) || !name.ends_with(extension)) return std::nullopt;
  const std::string inner = name.substr(open.size(), name.size() - open.size() - extension.size());
  const auto close = inner.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  const std::string label = inner.substr(0, close);
  const std::string rest = inner.substr(close + 1);
  int n = 1;
  if (!rest.empty()) {
    if (rest.size() < 2 || rest.size() > 5 || rest[0] != ' ' || rest[1] == '0' ||
        !std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    n = std::stoi(rest.substr(1));
  }
  if (nameBeside(file, label, n).filename().string() != name) return std::nullopt;
  return std::pair(label, n);
}

// The names beside `file` that nameBeside gives, with their labels and numbers, sorted.
std::vector<std::tuple<std::string, int, fs::path>> namedBeside(const fs::path& file) {
  std::vector<std::tuple<std::string, int, fs::path>> found;
  std::error_code error;
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (const auto labelled = labelBeside(file, name)) {
      found.emplace_back(labelled->first, labelled->second, file.parent_path() / name);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::string dateStamp(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S", &local);
  return std::string(text, length);
}

fs::path setAside(const fs::path& file, std::string_view stamp) {
  const std::string label = std::string(kUnreadable) + std::string(stamp);
  // A companion already under the new name would belong to another file.
  const auto kept = files::moveToFirstFree(file, namesBeside(file, label), companionsFree);
  if (!kept) throw fs::filesystem_error("cannot set the file aside", file, lastError());
  moveCompanions(file, *kept);
  return *kept;
}

bool move(const fs::path& from, const fs::path& to) {
  // A companion already under the new name would belong to another file.
  if (!companionsFree(to) || !renameUnlessTaken(from, to)) return false;
  moveCompanions(from, to);
  return true;
}

fs::path createBeside(const fs::path& file, std::string_view label) {
  const auto made = files::createFirstFree(namesBeside(file, label), 0600, companionsFree);
  if (!made) throw fs::filesystem_error("cannot create a file beside", file, lastError());
  return *made;
}

std::vector<fs::path> madeBeside(const fs::path& file, std::string_view label) {
  std::vector<fs::path> made;
  for (const auto& [named, n, path] : namedBeside(file)) {
    if (named == label) made.push_back(path);
  }
  return made;
}

std::vector<fs::path> setAsideFiles(const fs::path& file) {
  std::vector<fs::path> kept;
  // Stamps sort as times do.
  for (const auto& [label, n, path] : namedBeside(file)) {
    if (label.starts_with(kUnreadable)) kept.push_back(path);
  }
  return kept;
}

std::vector<fs::path> companionsOf(const fs::path& file) {
  std::vector<fs::path> present;
  for (const std::string_view companion : kCompanions) {
    const fs::path path = withSuffix(file, companion);
    std::error_code error;
    if (fs::symlink_status(path, error).type() != fs::file_type::not_found && !error) {
      present.push_back(path);
    }
  }
  return present;
}

void removeWithCompanions(const fs::path& file) {
  // What cannot be removed stays; the caller looks again if it matters.
  ::unlink(file.c_str());
  for (const std::string_view companion : kCompanions) ::unlink(withSuffix(file, companion).c_str());
}

}  // namespace tarnwick::ClipboardFileSetAside
