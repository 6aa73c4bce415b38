/*
 * Lets the user edit a draft shortcut and hands it to the owner's callbacks, storing nothing in
 * the configuration itself. The picker reads and writes draft_ through two lambdas, and each write
 * runs refresh(), which checks the draft against the current configuration and updates the notice
 * and buttons. A change of configuration made elsewhere shows only after the owner calls
 * refresh().
 */
#include "views/pages/HistoryShortcutSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "views/editors/PageParts.h"
#include "views/editors/ShortcutPicker.h"
#include "views/kit/Fonts.h"
#include "views/kit/PushButton.h"
#include "views/kit/Text.h"

namespace tarnwick {

namespace {

constexpr int kHistoryShortcutSheetPadding = 22;
constexpr int kHistoryShortcutSheetSpacing = 15;

}  // namespace

HistoryShortcutSheet::HistoryShortcutSheet(HistoryShortcutDraft draft, Actions actions,
                                           QWidget* parent)
    : QDialog(parent),
      draft_(draft),
      actions_(std::move(actions)),
      picker_(new ShortcutPicker("Open clipboard history on all keyboards",
                                 {[this] { return draft_.shortcut; },
                                  [this](const Shortcut& shortcut) {
                                    draft_.shortcut = shortcut;
                                    refresh();
                                  }},
                                 draft.keycaps)),
      issue_(note({}, Fonts::callout())),
      defaults_(new PushButton("Use keyboard defaults")),
      cancel_(new PushButton("Cancel")),
      save_(new PushButton("Save")) {
  setWindowTitle("Open history shortcut");
  setWindowModality(Qt::WindowModal);
  // Return presses Save. The other buttons give up autoDefault, which would otherwise make them
  // the default while they have the focus.
  save_->setDefault(true);
  save_->setAutoDefault(true);
  cancel_->setAutoDefault(false);
  defaults_->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(defaults_);
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kHistoryShortcutSheetPadding, kHistoryShortcutSheetPadding,
                             kHistoryShortcutSheetPadding, kHistoryShortcutSheetPadding);
  column->setSpacing(kHistoryShortcutSheetSpacing);
  column->addWidget(picker_);
  column->addWidget(issue_);
  column->addLayout(buttons);
  // Keeps the dialog at its size hint, so it grows and shrinks as refresh() shows or hides the
  // issue line.
  column->setSizeConstraint(QLayout::SetFixedSize);

  // Escape rejects a dialog: the cancel key closes the sheet storing nothing.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, [this] {
    // Checked again at the click, since the configuration may have changed after the last refresh;
    // a clash leaves the sheet open.
    if (historyShortcutIssue(actions_.config(), draft_.shortcut)) return;
    // The save comes before accept(), so whoever reacts to the accepted signal finds it already
    // requested.
    actions_.save(draft_);
    accept();
  });
  connect(defaults_, &QPushButton::clicked, this, [this] {
    actions_.useKeyboardDefaults();
    accept();
  });
  refresh();
}

void HistoryShortcutSheet::refresh() {
  // One snapshot serves both the check and the defaults button, so the two cannot disagree.
  const Configuration config = actions_.config();
  const std::optional<std::string_view> issue = historyShortcutIssue(config, draft_.shortcut);
  issue_->setText(issue ? qtText(*issue) : QString());
  issue_->setVisible(issue.has_value());
  save_->setEnabled(!issue);
  defaults_->setVisible(offersKeyboardDefaults(config.clipboard()));
  picker_->refresh();
}

}  // namespace tarnwick
