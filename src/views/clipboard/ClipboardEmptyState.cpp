/*
 * Lays out a centred column of symbol, title, description and button for when there is nothing to
 * list. The constructor creates the widgets without their texts; present() fills them from a state
 * and can be called again for another one.
 */
#include "views/clipboard/ClipboardEmptyState.h"

#include <QLabel>
#include <QVBoxLayout>

#include "views/kit/BorderedButton.h"
#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"

namespace tarnwick {

namespace {
constexpr int kSymbolSize = 36;
constexpr int kTextWidth = 320;
}  // namespace

ClipboardEmptyState::ClipboardEmptyState(std::function<void()> enable, QWidget* parent)
    : QWidget(parent),
      symbol_(new SymbolView("clipboard", kSymbolSize, QFont::Normal,
                             [](Appearance appearance) { return Theme::secondaryText(appearance); })),
      title_(plainLabel(QString(), Fonts::system(17, QFont::Bold))),
      description_(plainLabel(QString(), Fonts::body(), TextTone::secondary)),
      enable_(new BorderedButton) {
  title_->setAlignment(Qt::AlignHCenter);
  description_->setAlignment(Qt::AlignHCenter);
  description_->setWordWrap(true);
  // present() measures the text at this same width, so the two must stay equal or the height will
  // not fit the lines.
  description_->setFixedWidth(kTextWidth);
  enable_->setFocusPolicy(Qt::NoFocus);  // typing stays in the search field
  connect(enable_, &QAbstractButton::clicked, this, [enable = std::move(enable)] {
    if (enable) enable();
  });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  // This stretch and the one at the end share the spare height, which keeps the column centred
  // vertically.
  column->addStretch();
  column->addWidget(symbol_, 0, Qt::AlignHCenter);
  column->addSpacing(12);
  column->addWidget(title_, 0, Qt::AlignHCenter);
  column->addSpacing(6);
  column->addWidget(description_, 0, Qt::AlignHCenter);
  column->addSpacing(14);
  column->addWidget(enable_, 0, Qt::AlignHCenter);
  column->addStretch();
}

void ClipboardEmptyState::present(const ClipboardPickerViewModel::EmptyState& state) {
  symbol_->setSymbol(state.symbol);
  title_->setText(qtText(state.title));
  // Must come before the height is worked out, which depends on the text now in the label.
  description_->setText(qtText(state.description));
  // A wrapped label asks its layout for the height of its lines only when it is told.
  description_->setFixedHeight(description_->heightForWidth(kTextWidth));
  enable_->setTitle(qtText(state.enableTitle));
  // A hidden button takes no room in the layout, though the spacing of 14 above it stays.
  enable_->setVisible(state.offersEnable);
}

}  // namespace tarnwick
