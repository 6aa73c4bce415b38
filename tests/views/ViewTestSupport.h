#pragma once

// What the view tests share: one application for the whole program, the appearance switch and
// screenshots for a person to look at (saved, never compared).

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QStringList>
#include <source_location>
#include <string>

#include "views/kit/Theme.h"

class QComboBox;
class QWidget;

namespace tarnwick::viewtest {

// The application, made before the first test with the style the views are drawn with.
QApplication& application();

// Gives the whole application the palette of `appearance`, as a system appearance change would.
void setAppearance(Appearance appearance);

// Every screenshot is checked as it is saved: the test fails, at the caller's line, when the file
// was not written, does not have the drawn size (in points, times the image's device pixel ratio)
// or shows one flat colour, as a view that drew nothing would.

// Lays `widget` out `width` points wide (its preferred width when 0) on the page background,
// with a margin around it, draws it at twice the resolution and saves it as
// <screenshots>/<name>-light.png or -dark.png. Returns the image.
QImage saveScreenshot(QWidget& widget, const std::string& name, Appearance appearance,
                      int width = 0, std::source_location where = std::source_location::current());

// Draws an open window (a menu or a pop-up list) as it stands at twice the resolution and saves it
// as <screenshots>/<name>-light.png or -dark.png.
void saveWindowScreenshot(QWidget& window, const std::string& name, Appearance appearance,
                          std::source_location where = std::source_location::current());

// Saves an image the test drew itself, of a picture `size` points large, with the same checks.
void saveImage(const QImage& image, QSize size, const std::string& name, Appearance appearance,
               std::source_location where = std::source_location::current());

// The colour drawn at a point of the widget, in points.
QColor pixelAt(QWidget& widget, QPointF point);

// The controls under `root` (shown widgets that take focus) that have no accessible name.
QStringList unnamedControls(QWidget& root);

// Picks an entry of a pop-up as a person does, so the page hears of it as it would then.
void choose(QComboBox& picker, int index);

// Runs the event loop's turns until the layouts have settled, as it does between two clicks: each
// nested layout that a change reaches asks the one around it on a later turn.
void settleLayouts();

// Clicks a shown window as a hand does: the pointer goes to the point (in the window) and rests
// there, and the button goes down and up on whatever is there then. The layouts settle after.
void clickAt(QWidget& window, QPoint at);

// Both appearances, for tests that run once per appearance.
inline constexpr Appearance kAppearances[] = {Appearance::light, Appearance::dark};
inline const char* appearanceName(Appearance appearance) {
  return appearance == Appearance::dark ? "dark" : "light";
}

}  // namespace tarnwick::viewtest
