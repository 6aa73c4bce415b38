#include "views/kit/Fonts.h"

#include <QFontDatabase>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cmath>

namespace tarnwick {

namespace {

const QString kInter = QStringLiteral("Inter");
const QString kInterDisplay = QStringLiteral("Inter Display");  // Inter drawn for large sizes
const QString kSymbolFamily = QStringLiteral("Material Icons");
// Named rather than left to the machine's idea of "monospace", which may be a face that is not
// fixed-pitch at all: key caps and numbers line up only in a truly monospaced face.
const QString kMonospacedFamily = QStringLiteral("DejaVu Sans Mono");

// Where Debian's packages put the font files, relative to a system data folder (/usr/share).
const char* const kInterFiles[] = {
    "fonts/opentype/inter/Inter-Regular.otf",        "fonts/opentype/inter/Inter-Medium.otf",
    "fonts/opentype/inter/Inter-SemiBold.otf",       "fonts/opentype/inter/Inter-Bold.otf",
    "fonts/opentype/inter/InterDisplay-Regular.otf", "fonts/opentype/inter/InterDisplay-Bold.otf",
};
const char* const kMonospacedFiles[] = {
    "fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
};
const char* const kSymbolFiles[] = {
    "fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
};

// From this size on, text uses Inter's display cut, as the platform font switches at 20 points.
constexpr int kDisplaySize = 20;
// The symbol glyphs sit on a square with a margin around the drawing; this scale gives a symbol
// the visual size of the text it is set beside.
constexpr double kSymbolScale = 1.2;

bool isKnown(const QString& family) { return QFontDatabase::families().contains(family); }

template <std::size_t N>
void registerPackageFiles(const char* const (&files)[N]) {
  for (const char* file : files) {
    const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation, file);
    if (!path.isEmpty()) QFontDatabase::addApplicationFont(path);
  }
}

struct Loaded {
  bool interfaceFont = false;
  bool symbolFont = false;
  bool monospacedFont = false;
};

const Loaded& loaded() {
  static const Loaded result = [] {
    if (!isKnown(kInter)) registerPackageFiles(kInterFiles);
    if (!isKnown(kSymbolFamily)) registerPackageFiles(kSymbolFiles);
    if (!isKnown(kMonospacedFamily)) registerPackageFiles(kMonospacedFiles);
    return Loaded{isKnown(kInter), isKnown(kSymbolFamily), isKnown(kMonospacedFamily)};
  }();
  return result;
}

QFont sized(QFont font, int size, QFont::Weight weight, qreal tracking) {
  font.setPixelSize(size);
  font.setWeight(weight);
  if (tracking != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
  // Outlines as designed, as the platform draws them, rather than snapped to the pixel grid.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

}  // namespace

bool Fonts::hasInterfaceFont() { return loaded().interfaceFont; }

bool Fonts::hasSymbolFont() { return loaded().symbolFont; }

bool Fonts::hasMonospacedFont() { return loaded().monospacedFont; }

QFont Fonts::system(int size, QFont::Weight weight, qreal tracking) {
  loaded();
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const QString fallback = font.family();
  font.setFamilies(size >= kDisplaySize ? QStringList{kInterDisplay, kInter, fallback}
                                        : QStringList{kInter, fallback});
  return sized(font, size, weight, tracking);
}

QFont Fonts::monospaced(int size, QFont::Weight weight, qreal tracking) {
  loaded();
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QString fallback = font.family();
  font.setFamilies({kMonospacedFamily, fallback});
  font.setStyleHint(QFont::Monospace);
  return sized(font, size, weight, tracking);
}

QFont Fonts::symbols(int size, QFont::Weight weight) {
  loaded();
  QFont font(kSymbolFamily);
  font.setStyleStrategy(QFont::NoFontMerging);  // a missing glyph stays blank, never a stray letter
  return sized(font, static_cast<int>(std::lround(size * kSymbolScale)), weight, 0);
}

QFont Fonts::title2() { return system(17); }

QFont Fonts::title3() { return system(15); }

QFont Fonts::headline() { return system(13, QFont::Bold); }

QFont Fonts::body() { return system(13); }

QFont Fonts::callout() { return system(12); }

QFont Fonts::subheadline() { return system(11); }

QFont Fonts::caption() { return system(10); }

QFont Fonts::caption2() { return system(10, QFont::Medium); }

}  // namespace tarnwick
