/*
 * Stacks a title label over a wrapping subtitle label with no margin of its own.
 */
#include "views/kit/PageTitle.h"

#include <QLabel>
#include <QVBoxLayout>

#include "views/kit/Fonts.h"
#include "views/kit/Text.h"

namespace tarnwick {

PageTitle::PageTitle(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent),
      title_(plainLabel(title, Fonts::system(30, QFont::Bold, -1))),
      subtitle_(wrappedLabel(subtitle, Fonts::system(13), TextTone::secondary)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(5);
  // Adding the labels to a layout installed on this widget makes them its children, so they are
  // deleted with it.
  layout->addWidget(title_);
  layout->addWidget(subtitle_);
}

}  // namespace tarnwick
