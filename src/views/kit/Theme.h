#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

#include "views/kit/SectionStyleModel.h"

class QWidget;

namespace tarnwick {

enum class Appearance : std::uint8_t { light, dark };

// The keyboard preview is a dark card in both appearances: its colours do not follow the palette.
struct KeyboardPreviewColours {
  QColor gradientStart;  // top leading corner
  QColor gradientEnd;    // bottom trailing corner
  QColor dot;            // the dot grid
  QColor text;           // texts and symbols unless named below
  QColor divider;        // laid over the divider under the diagram
  QColor chipsBackground;
  QColor menuFill;
  QColor menuStroke;
  QColor arrow;          // between the two chips
  QColor ruleOff;
  QColor chipTitle;
  QColor chipDotOff;     // the chip not shown; the one shown has a mint dot
  QColor capFill;
  QColor capLegend;
  QColor capBorder;
  QColor capShadow;
  QColor litLegend;      // a lit cap is mint
  QColor litBorder;
  QColor litGlow;
};

// The colours of every view, for the light and the dark appearance. Views never pick colours of
// their own: they ask the Theme for the appearance of the palette they are painted with, so that
// switching the application palette (Theme::palette) recolours every open window at once.
class Theme {
 public:
  Theme() = delete;

  // The settings window's tint and the selected sidebar row: darker green on light, green on dark.
  static QColor accent(Appearance appearance);
  // The logo's stroke and the lit keys of the keyboard diagram; the same on light and dark.
  static QColor mint();
  // The page background.
  static QColor canvas(Appearance appearance);
  // The fill of cards: the platform's control background.
  static QColor card(Appearance appearance);
  // Hairline borders: the foreground at 10.5 %.
  static QColor line(Appearance appearance);

  // The foreground (black on light, white on dark) at an opacity: fills and tints drawn "in the
  // primary colour at opacity x".
  static QColor foreground(Appearance appearance, qreal opacity);
  // Text levels: normal text, the dimmer secondary and the dimmest tertiary.
  static QColor primaryText(Appearance appearance);
  static QColor secondaryText(Appearance appearance);
  static QColor tertiaryText(Appearance appearance);
  // The platform's named colours the views use.
  static QColor systemBlue(Appearance appearance);
  static QColor systemIndigo(Appearance appearance);
  static QColor systemOrange(Appearance appearance);
  static QColor systemBrown(Appearance appearance);

  // The sidebar's translucent material, rendered opaque: nothing shows through a window here.
  static QColor sidebarMaterial(Appearance appearance);

  static QColor tint(FeatureTint tint, Appearance appearance);

  // What the panels (the window switcher) are drawn with.
  // The user's accent colour of the platform, its default blue: selections in panels, and the
  // tint of the permissions guide, which speaks the system's language rather than the program's.
  static QColor controlAccent(Appearance appearance);
  static QColor systemRed(Appearance appearance);
  static QColor systemYellow(Appearance appearance);
  static QColor systemGreen(Appearance appearance);
  // The opaque background of windows, for a user who asked to reduce transparency.
  static QColor windowBackground(Appearance appearance);
  // The translucent plate of a panel, as the popover material looks over an average desktop (this
  // machine cannot blur what lies behind a window), and the hairline around it.
  static QColor panelMaterial(Appearance appearance);
  static QColor panelOutline(Appearance appearance);
  // The regular material of small controls and pictures laid over content (the switcher cards'
  // action pill, the tray of the permission pictures).
  static QColor regularMaterial(Appearance appearance);

  static const KeyboardPreviewColours& keyboardPreview();

  // Dark when the palette's window colour is dark, light otherwise.
  static Appearance appearance(const QPalette& palette);
  static Appearance appearance(const QWidget& widget);

  // The application palette of an appearance, built from the colours above: window = canvas,
  // base = card, text = primary, placeholder text = secondary (the role kit labels use for
  // secondary text), highlight and links = accent, disabled text = tertiary.
  static QPalette palette(Appearance appearance);
};

}  // namespace tarnwick
