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
    return static_cast<unsigned char>(c) < 0x20 && c != '\t';
  });
}

bool isKeyText(std::string_view key) {
  return !key.empty() && key.find('"') == std::string_view::npos;
}

}  // namespace

SettingsFile SettingsFile::unread() {
  SettingsFile file;
  file.whole_ = false;
  return file;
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
    if (raw.ends_with('\r')) raw.remove_suffix(1);

    const std::string_view line = trimmed(raw);
    const bool readable = isValidUtf8(raw) && !hasControlCharacter(raw);
    if (readable && (line.empty() || line.front() == ';' || line.front() == '#')) {
      file.lines_.push_back({.kind = Line::Kind::other, .text = std::string(raw)});
      continue;
    }
    if (readable && line.front() == '[') {
      const std::string_view name = line.substr(1, line.size() - 1 - (line.ends_with(']') ? 1 : 0));
      const bool wellFormed = line.size() > 2 && line.ends_with(']') &&
                              name.find_first_of("[]") == std::string_view::npos;
      if (wellFormed) {
        inGeneral = name == kGeneral;
        inBrokenSection = false;
        file.lines_.push_back(
            {.kind = Line::Kind::section, .text = std::string(raw), .general = inGeneral});
        continue;
      }
      // Whatever follows belongs to a section that cannot be told.
      inGeneral = false;
      inBrokenSection = true;
      file.whole_ = false;
      continue;
    }
    const std::size_t equals = line.find('=');
    const bool entry = readable && equals != std::string_view::npos &&
                       isKeyText(trimmed(line.substr(0, equals))) &&
                       storedItems(trimmed(line.substr(equals + 1))).has_value();
    if (!entry || inBrokenSection) {
      file.whole_ = false;
      continue;
    }
    const std::string key(trimmed(line.substr(0, equals)));
    if (inGeneral) {
      if (file.ambiguous_.contains(key)) continue;
      const auto earlier = std::find_if(file.lines_.begin(), file.lines_.end(), [&](const Line& l) {
        return l.kind == Line::Kind::entry && l.general && l.key == key;
      });
      if (earlier != file.lines_.end()) {
        // Given twice: neither line can be trusted to be the one meant.
        file.lines_.erase(earlier);
        file.ambiguous_.insert(key);
        file.whole_ = false;
        continue;
      }
    }
    file.lines_.push_back(
        {.kind = Line::Kind::entry, .text = std::string(raw), .general = inGeneral, .key = key});
  }
  return file;
}

std::optional<std::string> SettingsFile::find(std::string_view key) const {
  for (const Line& line : lines_) {
    if (line.kind != Line::Kind::entry || !line.general || line.key != key) continue;
    const std::string_view text = line.text;
    return std::string(trimmed(text.substr(text.find('=') + 1)));
  }
  return std::nullopt;
}

std::vector<std::string> SettingsFile::keys() const {
  std::vector<std::string> keys;
  for (const Line& line : lines_) {
    if (line.kind == Line::Kind::entry && line.general) keys.push_back(line.key);
  }
  return keys;
}

void SettingsFile::set(std::string_view key, std::string_view storedText) {
  ambiguous_.erase(std::string(key));
  std::string text = std::string(key) + "=" + std::string(storedText);
  for (Line& line : lines_) {
    if (line.kind == Line::Kind::entry && line.general && line.key == key) {
      line.text = std::move(text);
      return;
    }
  }
  const std::size_t at = insertionPoint();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), {.kind = Line::Kind::entry,
                                                                   .text = std::move(text),
                                                                   .general = true,
                                                                   .key = std::string(key)});
}

void SettingsFile::remove(std::string_view key) {
  ambiguous_.erase(std::string(key));
  std::erase_if(lines_, [&](const Line& line) {
    return line.kind == Line::Kind::entry && line.general && line.key == key;
  });
}

std::size_t SettingsFile::insertionPoint() {
  // The General section: from its header, or from the top when keys stand before any header.
  const auto header = std::find_if(lines_.begin(), lines_.end(), [](const Line& line) {
    return line.kind == Line::Kind::section && line.general;
  });
  const auto firstHeader = std::find_if(lines_.begin(), lines_.end(), [](const Line& line) {
    return line.kind == Line::Kind::section;
  });
  const bool keysOnTop = std::any_of(
      lines_.begin(), firstHeader, [](const Line& line) { return line.kind == Line::Kind::entry; });
  if (header == lines_.end() && !keysOnTop) {
    // No such section yet: it goes first, as Qt writes it, set off from what follows.
    const bool restFollows = !lines_.empty();
    lines_.insert(lines_.begin(), {.kind = Line::Kind::section,
                                   .text = std::string("[").append(kGeneral).append("]"),
                                   .general = true});
    if (restFollows) lines_.insert(lines_.begin() + 1, {.kind = Line::Kind::other});
    return 1;
  }
  const auto begin = header != lines_.end() ? header + 1 : lines_.begin();
  const auto end = std::find_if(begin, lines_.end(),
                                [](const Line& line) { return line.kind == Line::Kind::section; });
  auto lastEntry = begin;
  for (auto it = begin; it != end; ++it) {
    if (it->kind == Line::Kind::entry) lastEntry = it + 1;
  }
  return static_cast<std::size_t>(lastEntry - lines_.begin());
}

std::string SettingsFile::text() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.text;
    out.push_back('\n');
  }
  return out;
}

}  // namespace tarnwick
