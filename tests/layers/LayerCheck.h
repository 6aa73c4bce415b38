#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The layering of src/, checked over its #include lines:
//
//   platform < models < services < app < views    each may include its own layer and those below
//   platform/sim, platform/qt                      implement platform: may include only platform
//   desktop                                        the stand-in screen: platform/sim and platform;
//                                                  nothing but main.cpp and program/ include it
//   main.cpp, program/                             wire everything: may include anything
//
// Qt headers belong to views/, platform/qt/, desktop/, program/ and main.cpp only. Files outside
// src/ (tests, benchmarks, fuzzers) are not checked.
namespace tarnwick::layers {

// One #include that breaks the layering.
struct Violation {
  std::string file;  // from the tree's root, with forward slashes: "src/models/input/Shortcut.cpp"
  int line = 0;         // 1-based; 0 for a file that has no place in the layers at all
  std::string include;  // as written between the delimiters, with them: "services/X.h", <QString>
  std::string reason;

  // "src/models/input/Shortcut.cpp:3: #include "services/X.h": models may include only models,
  // platform"
  std::string message() const;

  friend bool operator==(const Violation&, const Violation&) = default;
};

struct LayerReport {
  int filesChecked = 0;
  std::vector<Violation> violations;  // in file order, then line order
};

// The layer of a path below src/ ("models/input/Shortcut.h" is "models",
// "platform/sim/SimDesktop.h" is "platform/sim", "main.cpp" and "program/TarnwickProgram.h" are
// "main"); empty for a folder the rules do not know.
std::string layerOf(std::string_view pathInSrc);

// Whether an angle-bracket include names a Qt header: <QString>, <QtGlobal>, <QtCore/QTimer>.
bool isQtHeader(std::string_view name);

// Checks every C++ source and header below root/src.
LayerReport checkTree(const std::filesystem::path& root);

}  // namespace tarnwick::layers
