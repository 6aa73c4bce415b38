#pragma once

#include <QFont>

namespace tarnwick {

// The fonts of every view, sized in points as the views are designed (one point is one
// device-independent pixel). The interface font is Inter, with the platform's font as the
// fallback; the monospaced design is DejaVu Sans Mono, with the platform's fixed-pitch font as the
// fallback; symbols come from the Material Icons font (see SymbolTable).
//
// The fonts are found at run time among the installed packages: through fontconfig when it lists
// them, otherwise by registering the package's files under the system's data folders.
class Fonts {
 public:
  Fonts() = delete;

  // Whether the installed fonts were found.
  static bool hasInterfaceFont();
  static bool hasSymbolFont();
  static bool hasMonospacedFont();

  static QFont system(int size, QFont::Weight weight = QFont::Normal, qreal tracking = 0);
  static QFont monospaced(int size, QFont::Weight weight = QFont::Normal, qreal tracking = 0);
  static QFont symbols(int size, QFont::Weight weight = QFont::Normal);

  // The platform's text styles.
  static QFont title2();    // 17
  static QFont title3();    // 15
  static QFont headline();  // 13, bold
  static QFont body();      // 13
  static QFont callout();   // 12
  static QFont subheadline();  // 11
  static QFont caption();   // 10
  static QFont caption2();  // 10, medium
};

}  // namespace tarnwick
