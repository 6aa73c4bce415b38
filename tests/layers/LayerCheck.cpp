/*
 * Checks the include lines of the C++ files below src/ against a table of which layer may include
 * which. checkTree collects and sorts the files, and checkFile derives each file's layer from its
 * path and then takes its lines one by one. An include that resolves to a header in src/ is judged
 * by the two layers; one that does not is judged only on whether it names a Qt header. Violations
 * gather in the one LayerReport passed along, and paths are compared as text, so src is normalized
 * before anything is measured against it.
 */
#include "LayerCheck.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>

namespace tarnwick::layers {

namespace fs = std::filesystem;

namespace {

// What each layer may include besides itself, lowest first. main.cpp and program/, the whole
// program it builds, are not listed: they may include anything.
const std::map<std::string, std::vector<std::string>, std::less<>>& allowedBelow() {
  // The lists are complete, not transitive: app names platform itself although services already
  // may include it. A new layer needs its own entry here, since layerOf knows layers by these keys
  // and the lookups below use the entry unchecked.
  static const std::map<std::string, std::vector<std::string>, std::less<>> table = {
      {"platform", {}},
      {"platform/sim", {"platform"}},
      {"platform/qt", {"platform"}},
      {"models", {"platform"}},
      {"services", {"platform", "models"}},
      {"app", {"platform", "models", "services"}},
      // Views place their panels through the Qt platform's screen mapping.
      {"views", {"platform", "platform/qt", "models", "services", "app"}},
      // The desktop window shows the display through the Qt platform's screen mapping.
      {"desktop", {"platform", "platform/sim", "platform/qt"}},
  };
  return table;
}

// These are names as layerOf returns them, so "main" also covers the files in program/.
constexpr std::array kQtLayers = {"views", "platform/qt", "desktop", "main"};
constexpr const char* kQtElsewhere =
    "Qt belongs to views/, platform/qt/, desktop/, program/ and main.cpp only";
constexpr const char* kNoLayer =
    "its folder has no place in the layer rules (tests/layers/LayerCheck.h)";

bool isSourceFile(const fs::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".h" || extension == ".hpp" || extension == ".cpp" || extension == ".cc";
}

// The layer must be a key of the table, as the result of find is used without a test. For
// "services" the text is "services may include only services, platform, models".
std::string mayIncludeOnly(const std::string& layer) {
  std::string text = layer + " may include only " + layer;
  for (const std::string& below : allowedBelow().find(layer)->second) text += ", " + below;
  return text;
}

// The reason `layer` may not include a header of `target`, or none when it may.
std::optional<std::string> includeProblem(const std::string& layer, const std::string& target) {
  // "main" has no entry in the table, so it has to leave before the lookup below. A layer's own
  // headers pass here too, which lets desktop/ include itself despite the next line.
  if (layer == "main" || target == layer) return std::nullopt;
  if (target == "desktop") return "only main.cpp and program/ may include desktop/";
  const auto& below = allowedBelow().find(layer)->second;
  // A target in no known layer arrives as an empty string, which is in no list, so a layer from
  // the table may not include it.
  if (std::find(below.begin(), below.end(), target) != below.end()) return std::nullopt;
  return mayIncludeOnly(layer);
}

struct Include {
  char open = '"';  // '"' or '<'
  std::string name;
  std::string written() const { return open == '<' ? "<" + name + ">" : "\"" + name + "\""; }
};

// The include directive on this line, if it has one.
std::optional<Include> parseInclude(std::string_view line) {
  // Works on the function's own copy of the view, so eating characters from the front leaves the
  // caller's line as it was. The cast matters because isspace is undefined for negative char
  // values.
  auto skipSpaces = [&line] {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) {
      line.remove_prefix(1);
    }
  };
  skipSpaces();
  if (line.empty() || line.front() != '#') return std::nullopt;
  line.remove_prefix(1);
  skipSpaces();
  constexpr std::string_view kInclude = "include";
  if (!line.starts_with(kInclude)) return std::nullopt;
  line.remove_prefix(kInclude.size());
  skipSpaces();
  // Text such as "include_next" passes the prefix test above but is left with "_next" here, and so
  // is not taken for an include. An include through a macro name is passed over in the same way.
  if (line.empty() || (line.front() != '"' && line.front() != '<')) return std::nullopt;
  const char open = line.front();
  const char close = open == '<' ? '>' : '"';
  line.remove_prefix(1);
  const auto end = line.find(close);
  if (end == std::string_view::npos) return std::nullopt;
  // The name is copied into a string, so the result does not depend on the line buffer that the
  // caller reads into again.
  return Include{open, std::string(line.substr(0, end))};
}

// The path below src/ of the project header an include names, or none for an outside header.
// Quoted names are looked up beside the including file first, as the compiler does.
std::optional<fs::path> projectHeader(const fs::path& src, const fs::path& file,
                                      const Include& include) {
  std::vector<fs::path> candidates;
  if (include.open == '"') {
    // Normalizing folds the dots away: "../services/S.h" in src/models/Escape.cpp becomes
    // src/services/S.h, so a relative path is judged by the layer it really reaches.
    candidates.push_back((file.parent_path() / include.name).lexically_normal());
  }
  candidates.push_back((src / include.name).lexically_normal());
  for (const fs::path& candidate : candidates) {
    // Only a file that exists counts, so a name found in neither place ends as an outside header.
    if (!fs::is_regular_file(candidate)) continue;
    const fs::path relative = candidate.lexically_relative(src);
    // The first candidate that exists decides. If it lies outside src/, the second is not tried.
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;  // outside src/
    return relative;
  }
  return std::nullopt;
}

void checkFile(const fs::path& root, const fs::path& src, const fs::path& file,
               LayerReport& report) {
  const std::string shown = file.lexically_relative(root).generic_string();
  const std::string layer = layerOf(file.lexically_relative(src).generic_string());
  if (layer.empty()) {
    report.violations.push_back({shown, 0, "", kNoLayer});
    return;
  }
  const bool qtAllowed = std::find(kQtLayers.begin(), kQtLayers.end(), layer) != kQtLayers.end();

  std::ifstream in(file);
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    const auto include = parseInclude(text);
    if (!include) continue;
    std::optional<std::string> problem;
    // A header found in the tree is judged by its layer alone, even if its name looks like Qt's;
    // the Qt rule applies to what is left.
    if (const auto header = projectHeader(src, file, *include)) {
      problem = includeProblem(layer, layerOf(header->generic_string()));
    } else if (include->open == '<' && isQtHeader(include->name) && !qtAllowed) {
      problem = kQtElsewhere;
    }
    if (problem) report.violations.push_back({shown, number, include->written(), *problem});
  }
}

}  // namespace

std::string Violation::message() const {
  if (line == 0) return file + ": " + reason;
  return file + ":" + std::to_string(line) + ": #include " + include + ": " + reason;
}

// The last part of the path is taken as the file name, so a single part is a file directly in
// src/, where only main.cpp has a layer.
std::string layerOf(std::string_view pathInSrc) {
  const fs::path path(pathInSrc);
  std::vector<std::string> parts;
  for (const fs::path& part : path) parts.push_back(part.string());
  if (parts.size() == 1) return parts[0] == "main.cpp" ? "main" : "";
  if (parts[0] == "program") return "main";  // what main.cpp builds, shared with tests
  // More than two parts means a file inside the folder: "platform/sim/SimDesktop.h" is
  // "platform/sim", while "platform/Event.h" falls through to plain "platform".
  if (parts[0] == "platform" && parts.size() > 2 && (parts[1] == "sim" || parts[1] == "qt")) {
    return "platform/" + parts[1];
  }
  if (parts[0] == "desktop" || allowedBelow().contains(parts[0])) return parts[0];
  return "";
}

// Goes by spelling alone: a capital must follow "Q" or "Qt". "QtGlobal" passes through its third
// letter, while "Qtext.h" has a small one there and fails.
bool isQtHeader(std::string_view name) {
  // An index past the end counts as no capital, which is why the bare names "Q" and "Qt" are
  // refused.
  auto upperAt = [&name](std::size_t i) {
    return i < name.size() && std::isupper(static_cast<unsigned char>(name[i]));
  };
  // QString, QObject; QtGlobal, QtCore/QTimer.
  return name.starts_with('Q') && (upperAt(1) || (name.size() > 1 && name[1] == 't' && upperAt(2)));
}

LayerReport checkTree(const fs::path& root) {
  LayerReport report;
  const fs::path src = (root / "src").lexically_normal();
  std::vector<fs::path> files;
  // Without a src folder this iterator throws filesystem_error, so a wrong root does not pass as
  // an empty tree.
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (entry.is_regular_file() && isSourceFile(entry.path())) files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    ++report.filesChecked;
    checkFile(root, src, file, report);
  }
  return report;
}

}  // namespace tarnwick::layers
