/*
 * Styles an existing label in place: the font first, then the secondary tone.
 */
#include "views/kit/SmallLabel.h"

#include <QLabel>

#include "views/kit/Fonts.h"
#include "views/kit/Text.h"

namespace tarnwick {

void smallLabel(QLabel& label) {
  label.setFont(Fonts::system(10, QFont::Bold, 1.15));
  setTone(label, TextTone::secondary);
}

}  // namespace tarnwick
