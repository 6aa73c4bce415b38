/*
 * Builds a dialog around a draft rule and derives the view from it. Field, picker and segment
 * callbacks change draft_ and then call refresh, which recomputes title, message and buttons
 * through ruleEditorState from the current configuration. Saving and removing read the
 * configuration anew, hand the changed whole to actions_.write and close with accept; cancelling
 * rejects and writes nothing. outputKeys_ stands beside the draft so that a shortcut survives a
 * switch to Show desktop and back.
 */
#include "views/pages/RuleEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "views/editors/PageParts.h"
#include "views/editors/ShortcutPicker.h"
#include "views/kit/ElidedText.h"
#include "views/kit/Fonts.h"
#include "views/kit/PushButton.h"
#include "views/kit/SegmentedControl.h"
#include "views/kit/Text.h"
#include "views/kit/TextField.h"

namespace tarnwick {

namespace {

constexpr int kRuleEditorWidth = 450;
constexpr int kRuleEditorPadding = 24;
constexpr int kRuleEditorSpacing = 19;
// These two are positions in the segment list given to outputKind_, so they must follow its order:
// "Keyboard shortcut", then "Show desktop".
constexpr int kShortcutOutput = 0;
constexpr int kShowDesktopOutput = 1;

}  // namespace

// Members are initialised in the order the class declares them, so edit_ is filled before draft_
// and outputKeys_ read edit_.item. They must not read the parameter, which has been moved from by
// then. edit_ keeps the rule as opened while draft_ takes the changes.
RuleEditor::RuleEditor(KeyboardEdit<Mapping> edit, const QString& caption, Actions actions,
                       QWidget* parent)
    : QDialog(parent),
      edit_(std::move(edit)),
      draft_(edit_.item),
      outputKeys_(initialOutputKeys(edit_.item)),
      actions_(std::move(actions)),
      title_(plainLabel({}, Fonts::system(17, QFont::Bold))),
      caption_(new ElidedText(caption, Fonts::subheadline(), TextTone::secondary)),
      name_(new TextField("Mapping name")),
      input_(new ShortcutPicker("Input shortcut",
                                {[this] { return draft_.input; },
                                 [this](const Shortcut& shortcut) {
                                   draft_.input = shortcut;
                                   refresh();
                                 }},
                                edit_.keycaps)),
      outputKind_(new SegmentedControl("Output", {"Keyboard shortcut", "Show desktop"},
                                       [this](int index) { chooseOutputKind(index); })),
      output_(new ShortcutPicker("Output shortcut",
                                 {[this] { return outputKeys_; },
                                  [this](const Shortcut& shortcut) {
                                    // Both copies are set: outputKeys_ is what the picker reads
                                    // back, draft_.output is what gets checked and saved.
                                    outputKeys_ = shortcut;
                                    draft_.output = shortcut;
                                    refresh();
                                  }},
                                 KeyboardKeycaps::mac)),
      desktopNote_(note("Press once to reveal the desktop. Press again to bring your windows back.",
                        Fonts::callout())),
      issue_(new ElidedText({}, Fonts::caption(), TextTone::secondary)),
      remove_(new PushButton({})),
      cancel_(new PushButton("Cancel")),
      save_(new PushButton("Save mapping")) {
  setWindowModality(Qt::WindowModal);
  setFixedWidth(kRuleEditorWidth);
  // The message's line keeps its room while there is no message, so the controls stay where the
  // pointer aims as it comes and goes.
  QSizePolicy reserved = issue_->sizePolicy();
  reserved.setRetainSizeWhenHidden(true);
  issue_->setSizePolicy(reserved);
  name_->edit()->setText(QString::fromStdString(draft_.title));
  // textEdited reports only the user's own edits, so text set from code does not come back here as
  // a change.
  connect(name_->edit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    draft_.title = text.toStdString();
    refresh();
  });

  remove_->setDestructive(true);
  // Push buttons in a dialog are auto-default and take over Return while focused. With that off
  // for Remove and Cancel, Return keeps meaning Save.
  remove_->setAutoDefault(false);
  cancel_->setAutoDefault(false);
  save_->setDefault(true);
  connect(remove_, &QPushButton::clicked, this, &RuleEditor::remove);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &RuleEditor::save);

  auto* outputRow = new QHBoxLayout;
  outputRow->setSpacing(10);
  outputRow->addWidget(plainLabel("Output", Fonts::body()));
  outputRow->addWidget(outputKind_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(remove_);
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);

  auto* heading = new QVBoxLayout;
  heading->setSpacing(4);
  heading->addWidget(title_);
  heading->addWidget(caption_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kRuleEditorPadding, kRuleEditorPadding, kRuleEditorPadding,
                             kRuleEditorPadding);
  column->setSpacing(kRuleEditorSpacing);
  column->addLayout(heading);
  column->addWidget(name_);
  column->addWidget(input_);
  column->addLayout(outputRow);
  column->addWidget(desktopNote_);
  column->addWidget(output_);
  column->addWidget(issue_);
  column->addLayout(buttons);
  refresh();
}

QLineEdit* RuleEditor::nameField() const { return name_->edit(); }

// Going back to a shortcut restores the last keys: with F11 in outputKeys_, choosing Show desktop
// and then Keyboard shortcut puts F11 into the draft again.
void RuleEditor::chooseOutputKind(int index) {
  if (index == kShowDesktopOutput) {
    draft_.output = MappingOutput::showDesktop();
  } else {
    draft_.output = outputKeys_;
  }
  refresh();
}

void RuleEditor::refresh() {
  const RuleEditorState state = ruleEditorState(actions_.config(), edit_, draft_);
  setWindowTitle(qtText(state.title));
  title_->setText(qtText(state.title));
  // The draft, not the segmented control, decides which segment is selected and whether the note
  // or the output picker shows.
  const bool desktop = draft_.output.isShowDesktop();
  outputKind_->setSelected(desktop ? kShowDesktopOutput : kShortcutOutput);
  desktopNote_->setVisible(desktop);
  output_->setVisible(!desktop);
  input_->refresh();
  output_->refresh();
  issue_->setText(state.issue ? QString::fromStdString(*state.issue) : QString());
  issue_->setVisible(state.issue.has_value());
  remove_->setVisible(state.removeTitle.has_value());
  if (state.removeTitle) {
    remove_->setText(qtText(*state.removeTitle));
    remove_->setAccessibleName(qtText(*state.removeTitle));
    remove_->updateGeometry();
  }
  save_->setEnabled(state.canSave);
}

// The button's enabled state dates from the last refresh, so the draft is checked again against
// the configuration read here. With an issue the sheet stays open and nothing is written.
void RuleEditor::save() {
  const Configuration config = actions_.config();
  if (ruleIssue(config, edit_.scope, edit_.keycaps, draft_)) return;
  actions_.write(savingRule(config, edit_.scope, draft_));
  accept();
}

// There is no ruleIssue check here, so a rule can be removed while its draft is invalid, for
// example with the name cleared.
void RuleEditor::remove() {
  actions_.write(removingRule(actions_.config(), edit_.scope, draft_.id));
  accept();
}

}  // namespace tarnwick
