/*
 * Chooses light or dark, then sets the application's style, font and palette to match.
 */
#include "views/app/ApplicationLook.h"

#include <QApplication>
#include <QStyleFactory>

#include "views/kit/Fonts.h"
#include "views/kit/Theme.h"

namespace tarnwick {

void adoptApplicationLook() {
  const QByteArray asked = qgetenv("TARNWICK_APPEARANCE");
  // Before it is replaced, the application palette is the desktop's.
  Appearance appearance = Theme::appearance(QApplication::palette());
  // The match is exact and case-sensitive: an unset variable or a value such as "Dark" leaves the
  // desktop's appearance in force.
  if (asked == "dark") appearance = Appearance::dark;
  if (asked == "light") appearance = Appearance::light;
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(Fonts::system(13));
  QApplication::setPalette(Theme::palette(appearance));
}

}  // namespace tarnwick
