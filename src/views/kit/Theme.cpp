/*
 * Supplies the colours of the views as functions of the appearance, and builds the application
 * palette from them. The link runs both ways: palette() stores the canvas as the window colour,
 * and appearance() reads light or dark back from that colour's lightness. A widget thus learns its
 * appearance from its own palette, with no separate setting to keep in step. The keyboard preview
 * stands apart as one fixed set of colours.
 */
#include "views/kit/Theme.h"

#include <QWidget>

namespace tarnwick {

namespace {

// Components run from 0 to 1. The casts are there because QColor::fromRgbF takes floats, and a
// braced or implicit narrowing from qreal would lose precision unannounced.
QColor rgb(qreal red, qreal green, qreal blue, qreal opacity = 1) {
  return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                          static_cast<float>(blue), static_cast<float>(opacity));
}

QColor rgb8(int red, int green, int blue) { return QColor(red, green, blue); }

bool isDark(Appearance appearance) { return appearance == Appearance::dark; }

}  // namespace

QColor Theme::accent(Appearance appearance) {
  // Built on the first call and kept, so later calls only copy the colour; each appearance has a
  // static of its own.
  static const QColor light = rgb(0, 0.43, 0.32);
  static const QColor dark = rgb(0.33, 0.83, 0.66);
  return isDark(appearance) ? dark : light;
}

QColor Theme::mint() {
  static const QColor color = rgb(0.56, 0.94, 0.75);
  return color;
}

// These values also decide what appearance() answers, since the canvas becomes the palette's
// window colour: the light one has a lightness of about 250 and the dark one about 29, on either
// side of the limit of 128. A canvas moved across that limit would make widgets take the wrong
// appearance.
QColor Theme::canvas(Appearance appearance) {
  static const QColor light = rgb(0.982, 0.984, 0.978);
  static const QColor dark = rgb(0.115, 0.115, 0.115);
  return isDark(appearance) ? dark : light;
}

QColor Theme::card(Appearance appearance) {
  return isDark(appearance) ? rgb8(30, 30, 30) : rgb8(255, 255, 255);
}

QColor Theme::line(Appearance appearance) { return foreground(appearance, 0.105); }

// The opacity must lie within 0 to 1, as QColor rejects an alpha outside it. The result is
// translucent, so what it looks like depends on what lies below: white at 0.55 over the dark
// canvas of 0.115 comes out near 0.6.
QColor Theme::foreground(Appearance appearance, qreal opacity) {
  return isDark(appearance) ? rgb(1, 1, 1, opacity) : rgb(0, 0, 0, opacity);
}

QColor Theme::primaryText(Appearance appearance) { return foreground(appearance, 0.85); }

QColor Theme::secondaryText(Appearance appearance) {
  return foreground(appearance, isDark(appearance) ? 0.55 : 0.5);
}

QColor Theme::tertiaryText(Appearance appearance) {
  return foreground(appearance, isDark(appearance) ? 0.25 : 0.26);
}

QColor Theme::systemBlue(Appearance appearance) {
  return isDark(appearance) ? rgb8(10, 132, 255) : rgb8(0, 122, 255);
}

QColor Theme::systemIndigo(Appearance appearance) {
  return isDark(appearance) ? rgb8(94, 92, 230) : rgb8(88, 86, 214);
}

QColor Theme::systemOrange(Appearance appearance) {
  return isDark(appearance) ? rgb8(255, 159, 10) : rgb8(255, 149, 0);
}

QColor Theme::systemBrown(Appearance appearance) {
  return isDark(appearance) ? rgb8(172, 142, 104) : rgb8(162, 132, 94);
}

QColor Theme::sidebarMaterial(Appearance appearance) {
  return isDark(appearance) ? rgb8(40, 40, 40) : rgb8(236, 236, 234);
}

QColor Theme::tint(FeatureTint tint, Appearance appearance) {
  switch (tint) {
    case FeatureTint::blue: return systemBlue(appearance);
    case FeatureTint::indigo: return systemIndigo(appearance);
    case FeatureTint::orange: return systemOrange(appearance);
    // Leaves the switch for the return below, which also answers for a value no case names.
    // Without a default label, compilers can warn when a new tint has no case.
    case FeatureTint::accent: break;
  }
  return accent(appearance);
}

// A fixed blue: nothing is read from the system's settings.
QColor Theme::controlAccent(Appearance appearance) { return systemBlue(appearance); }

QColor Theme::systemRed(Appearance appearance) {
  return isDark(appearance) ? rgb8(255, 69, 58) : rgb8(255, 59, 48);
}

QColor Theme::systemYellow(Appearance appearance) {
  return isDark(appearance) ? rgb8(255, 214, 10) : rgb8(255, 204, 0);
}

QColor Theme::systemGreen(Appearance appearance) {
  return isDark(appearance) ? rgb8(48, 209, 88) : rgb8(52, 199, 89);
}

QColor Theme::windowBackground(Appearance appearance) {
  return isDark(appearance) ? rgb8(50, 50, 50) : rgb8(236, 236, 236);
}

// The alpha of 0.93 lets 7 % of what lies behind show through, so the painted window must itself
// be translucent for that to appear.
QColor Theme::panelMaterial(Appearance appearance) {
  return isDark(appearance) ? rgb(0.16, 0.16, 0.17, 0.93) : rgb(0.965, 0.965, 0.965, 0.93);
}

QColor Theme::panelOutline(Appearance appearance) {
  return isDark(appearance) ? rgb(1, 1, 1, 0.14) : rgb(0, 0, 0, 0.12);
}

QColor Theme::regularMaterial(Appearance appearance) {
  return isDark(appearance) ? rgb(0.24, 0.24, 0.25, 0.86) : rgb(1, 1, 1, 0.82);
}

// The set is filled once, on the first call, and the reference stays valid until the program
// exits. Most entries are white at some opacity, meant to be laid over the darker fills.
const KeyboardPreviewColours& Theme::keyboardPreview() {
  static const KeyboardPreviewColours colours = [] {
    const auto white = [](qreal opacity) { return rgb(1, 1, 1, opacity); };
    KeyboardPreviewColours c;
    c.gradientStart = rgb(0.09, 0.17, 0.145);
    c.gradientEnd = rgb(0.065, 0.12, 0.11);
    c.dot = white(0.105);
    c.text = white(1);
    c.divider = white(0.08);
    c.chipsBackground = rgb(0, 0, 0, 0.12);
    c.menuFill = white(0.075);
    c.menuStroke = white(0.17);
    c.arrow = white(0.38);
    c.ruleOff = white(0.65);
    c.chipTitle = white(0.6);
    c.chipDotOff = white(0.26);
    c.capFill = rgb(0.16, 0.22, 0.2);
    c.capLegend = white(0.75);
    c.capBorder = white(0.17);
    c.capShadow = rgb(0, 0, 0, 0.3);
    c.litLegend = rgb(0.05, 0.2, 0.15);
    c.litBorder = white(0.75);
    // mint() returns a copy, so the alpha set here leaves the mint of other callers opaque.
    QColor glow = mint();
    glow.setAlphaF(0.22f);
    c.litGlow = glow;
    return c;
  }();
  return colours;
}

// Looks at the window role only; a palette whose window colour has a lightness of exactly 128
// counts as light.
Appearance Theme::appearance(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < 128 ? Appearance::dark : Appearance::light;
}

// A widget's palette takes in what its ancestors and the application set, so a window colour set
// on a parent can change the answer for its children.
Appearance Theme::appearance(const QWidget& widget) { return appearance(widget.palette()); }

QPalette Theme::palette(Appearance appearance) {
  const bool dark = isDark(appearance);
  const QColor button = dark ? rgb8(62, 62, 62) : rgb8(255, 255, 255);
  // Derives the bevel shades (light, mid, dark, shadow) the widget style draws controls with.
  QPalette palette(button, canvas(appearance));
  const QColor text = primaryText(appearance);
  // setColor without a group writes the active, inactive and disabled groups alike.
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Base, card(appearance));
  palette.setColor(QPalette::AlternateBase, dark ? rgb8(38, 38, 38) : rgb8(244, 245, 243));
  palette.setColor(QPalette::PlaceholderText, secondaryText(appearance));
  palette.setColor(QPalette::Highlight, accent(appearance));
  // The dark appearance's accent is a bright green, so selected text on it is black; the light
  // one's is deep enough for white.
  palette.setColor(QPalette::HighlightedText, dark ? rgb8(0, 0, 0) : rgb8(255, 255, 255));
  palette.setColor(QPalette::Link, accent(appearance));
  palette.setColor(QPalette::LinkVisited, accent(appearance));
  palette.setColor(QPalette::ToolTipBase, dark ? rgb8(50, 50, 50) : rgb8(255, 255, 255));
  palette.setColor(QPalette::ToolTipText, text);
  // Has to follow the calls above, which fill all groups: set earlier, the disabled colours would
  // be overwritten with the normal text colour.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, tertiaryText(appearance));
  }
  // Disabled text is only dimmed: no light copy behind it for an etched look.
  palette.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
  return palette;
}

}  // namespace tarnwick
