#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QFont;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tarnwick {

// Pieces the feature pages share: their column, heading row, section titles and notes.

// The page's column: its parts one under the other, 22 points apart, as the settings window
// stacks them.
QVBoxLayout* pageColumn(QWidget& page);

// The heading row: the page title at the left and its switch at the right, centred vertically.
QWidget* pageHeader(const QString& title, const QString& subtitle, QWidget* control);

// A section's title, in the headline style.
QLabel* sectionTitle(const QString& text);

// A secondary text that wraps, in the given style.
QLabel* note(const QString& text, const QFont& font);

// A push button named by its title.
QPushButton* pushButton(const QString& title);

// A pop-up picker of fixed width listing `items`; its label is hidden, named for accessibility.
QComboBox* popUpPicker(const QString& label, const QStringList& items, int width);

}  // namespace tarnwick
