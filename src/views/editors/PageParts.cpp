#include "views/editors/PageParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "views/kit/Fonts.h"
#include "views/kit/PageTitle.h"
#include "views/kit/PopUpPicker.h"
#include "views/kit/PushButton.h"
#include "views/kit/Text.h"

namespace tarnwick {

namespace {

constexpr int kPageSpacing = 22;

}  // namespace

QVBoxLayout* pageColumn(QWidget& page) {
  // The page draws nothing itself and its column hangs from the top: when a line at its foot comes
  // or goes (a hint shown while a feature is off), only that strip is drawn again, not every card.
  page.setAttribute(Qt::WA_StaticContents);
  auto* column = new QVBoxLayout(&page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kPageSpacing);
  return column;
}

QWidget* pageHeader(const QString& title, const QString& subtitle, QWidget* control) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new PageTitle(title, subtitle), 1);
  if (control) row->addWidget(control, 0, Qt::AlignVCenter);
  return header;
}

QLabel* sectionTitle(const QString& text) { return plainLabel(text, Fonts::headline()); }

QLabel* note(const QString& text, const QFont& font) {
  return wrappedLabel(text, font, TextTone::secondary);
}

QPushButton* pushButton(const QString& title) { return new PushButton(title); }

QComboBox* popUpPicker(const QString& label, const QStringList& items, int width) {
  return new PopUpPicker(label, items, width);
}

}  // namespace tarnwick
