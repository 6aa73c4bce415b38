/*
 * Builds the clipboard settings page and keeps it in step with the inputs it is given. The flow is
 * one way: present() stores the inputs and sets the controls from them, while an edit builds a
 * changed copy of the stored configuration and passes it to the write action, leaving the stored
 * one as it is until the next present(). The shortcut display and the list of ignored apps are
 * rebuilt only when their content differs from what is shown. The shortcut sheet and the clear
 * alert open without blocking, one of each at a time, and report back through callbacks.
 */
#include "views/pages/ClipboardSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "views/editors/PageParts.h"
#include "views/kit/Alert.h"
#include "views/kit/CardRows.h"
#include "views/kit/CardSurface.h"
#include "views/kit/ChordView.h"
#include "views/kit/ElidedText.h"
#include "views/kit/Fonts.h"
#include "views/kit/PushButton.h"
#include "views/kit/SettingRow.h"
#include "views/kit/SymbolButton.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Toggle.h"
#include "views/pages/HistoryShortcutSheet.h"

namespace tarnwick {

namespace {

constexpr int kLimitWidth = 85;
constexpr int kIgnoredSpacing = 9;
constexpr int kIgnoredRowPadding = 10;
constexpr int kGridColumnSpacing = 8;
constexpr int kGridRowSpacing = 4;

// Empties a layout whose widgets may be handling the click that changed them: they leave the
// page at once and are deleted once that click is over.
void clearLayout(QLayout& layout) {
  // takeAt() hands over the item, and deleting it leaves its widget alone, hence the two separate
  // deletions. Both layouts cleared this way hold widgets only, no nested layouts.
  while (QLayoutItem* item = layout.takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
}

}  // namespace

ClipboardSettings::ClipboardSettings(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  QVBoxLayout* column = pageColumn(*this);
  capture_ = new Toggle("Save clipboard history");
  // clicked comes from a press and not from setChecked(), so present() can set the toggle without
  // causing a write.
  connect(capture_, &QAbstractButton::clicked, this, [this](bool on) {
    write(changingClipboard(inputs_.config, [on](ClipboardOptions& o) { o.enabled = on; }));
  });
  column->addWidget(pageHeader("Clipboard history",
                               "Save copies on this Mac and find them again when you need them.",
                               capture_));
  column->addWidget(mainCard());
  column->addWidget(ignoredApps());
  column->addWidget(savedCard());
  denied_ = note(
      "To save new copies, allow Tarnwick under System Settings \u2192 Privacy & Security \u2192 "
      "Paste from Other Apps.",
      Fonts::body());
  column->addWidget(denied_);
  error_ = note({}, Fonts::body());
  column->addWidget(error_);
  keysHint_ = note({}, Fonts::caption());
  column->addWidget(keysHint_);
  // Runs last, as it writes to the controls the calls above have created.
  present(inputs_);
}

ClipboardSettings::~ClipboardSettings() = default;

QWidget* ClipboardSettings::mainCard() {
  openHistory_ = pushButton("Open history");
  connect(openHistory_, &QPushButton::clicked, this, [this] { actions_.openClipboard(); });
  historyRow_ = new SettingRow("History", {}, openHistory_);

  shortcutDisplay_ = new QWidget;
  shortcutGrid_ = new QGridLayout(shortcutDisplay_);
  shortcutGrid_->setContentsMargins(0, 0, 0, 0);
  shortcutGrid_->setHorizontalSpacing(kGridColumnSpacing);
  shortcutGrid_->setVerticalSpacing(kGridRowSpacing);
  editShortcut_ = pushButton("Edit");
  connect(editShortcut_, &QPushButton::clicked, this, &ClipboardSettings::editShortcut);
  auto* shortcutControl = new QWidget;
  auto* shortcutLayout = new QHBoxLayout(shortcutControl);
  shortcutLayout->setContentsMargins(0, 0, 0, 0);
  shortcutLayout->setSpacing(12);
  shortcutLayout->addWidget(shortcutDisplay_);
  shortcutLayout->addWidget(editShortcut_, 0, Qt::AlignVCenter);
  shortcutControl->setAccessibleName("Open history shortcut");
  shortcutRow_ = new SettingRow("Open history shortcut", {}, shortcutControl);

  paste_ = new Toggle("Paste on selection");
  connect(paste_, &QAbstractButton::clicked, this, [this](bool on) {
    write(
        changingClipboard(inputs_.config, [on](ClipboardOptions& o) { o.pastesOnSelection = on; }));
  });

  QStringList limits;
  for (std::int64_t limit : kHistoryLimits) limits << QString::number(limit);
  limit_ = popUpPicker("Recent items", limits, kLimitWidth);
  // activated leaves out changes made by setCurrentIndex(), so showing a stored limit does not
  // write it again.
  connect(limit_, &QComboBox::activated, this, [this](int index) {
    // The entries were added in the order of kHistoryLimits, so the index of one is the index of
    // the other; at() throws if it is out of range.
    const std::int64_t limit = kHistoryLimits.at(static_cast<std::size_t>(index));
    write(changingClipboard(inputs_.config, [limit](ClipboardOptions& o) { o.limit = limit; }));
  });

  return cardSurface(new CardRows({
      historyRow_,
      shortcutRow_,
      new SettingRow("Paste on selection",
                     "Return and click paste into the previous app. Hold Option to copy instead.",
                     paste_),
      new SettingRow("Recent items",
                     "Oldest unpinned copies are removed first. Pins stay until you remove them.",
                     limit_),
  }));
}

QWidget* ClipboardSettings::ignoredApps() {
  auto* section = new QWidget;
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kIgnoredSpacing);

  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(sectionTitle("Ignore apps"));
  titleRow->addStretch();
  auto* addApp = new PushButton("Add app");
  addApp->setSymbol("plus");
  addApp_ = addApp;
  connect(addApp_, &QPushButton::clicked, this, [this] {
    const std::optional<Configuration> added = addingIgnoredApp(inputs_.config,
                                                                actions_.chooseApplication());
    // An empty result means there is nothing to add, and the configuration is not written.
    if (added) write(*added);
  });
  titleRow->addWidget(addApp_);
  column->addLayout(titleRow);
  column->addWidget(
      note("Copies marked confidential or temporary are skipped automatically. Add any other apps "
           "whose copies you want to skip.",
           Fonts::callout()));

  ignoredList_ = new QWidget;
  ignoredRows_ = new QVBoxLayout(ignoredList_);
  ignoredRows_->setContentsMargins(0, 0, 0, 0);
  ignoredRows_->setSpacing(kIgnoredSpacing);
  column->addWidget(ignoredList_);
  return section;
}

QWidget* ClipboardSettings::savedCard() {
  clear_ = new PushButton("Clear history\u2026");
  auto* menu = new QMenu(clear_);
  clearUnpinned_ = menu->addAction("Clear unpinned items\u2026");
  clearAll_ = menu->addAction("Clear everything, including pins\u2026");
  connect(clearUnpinned_, &QAction::triggered, this, [this] { confirmClear(false); });
  connect(clearAll_, &QAction::triggered, this, [this] { confirmClear(true); });
  clear_->setMenu(menu);
  savedRow_ = new SettingRow("Saved on this Mac", {}, clear_);
  return cardSurface(savedRow_);
}

void ClipboardSettings::editShortcut() {
  // sheet_ doubles as the flag for an open sheet, so a second click does nothing until the
  // finished handler has reset it.
  if (sheet_) return;
  // The draft is a snapshot taken on opening, while the callbacks below read inputs_ at the time
  // they run. Saving therefore starts from the newest configuration, not from the one the sheet
  // was opened with.
  const HistoryShortcutDraft draft = editingHistoryShortcut(
      inputs_.config.clipboard(), clipboardKeycaps(inputs_.detectedKeyboard));
  sheet_ = new HistoryShortcutSheet(
      draft,
      {.config = [this] { return inputs_.config; },
       .save =
           [this](const HistoryShortcutDraft& saved) {
             const Configuration next = savingHistoryShortcut(inputs_.config, saved);
             if (next != inputs_.config) write(next);
           },
       .useKeyboardDefaults = [this] { write(removingHistoryShortcut(inputs_.config)); }},
      this);
  connect(sheet_, &QDialog::finished, this, [this] {
    // The signal comes from the sheet itself, so it is deleted later and not inside its own
    // signal. The pointer is reset at once, which also stops present() from refreshing it.
    sheet_->deleteLater();
    sheet_ = nullptr;
  });
  sheet_->open();
}

void ClipboardSettings::confirmClear(bool includingPinned) {
  // One alert at a time, with the same cleanup as the sheet. Only "Delete" is given an action, and
  // the history is cleared from there alone.
  if (alert_) return;
  alert_ = new Alert(qtText(clearHistoryQuestion(includingPinned)),
                     qtText(clearHistoryConsequence(includingPinned)), this);
  alert_->addButton("Delete", Alert::Role::destructive,
                    [this, includingPinned] { actions_.clearHistory(includingPinned); });
  alert_->addButton("Cancel", Alert::Role::cancel);
  connect(alert_, &QDialog::finished, this, [this] {
    alert_->deleteLater();
    alert_ = nullptr;
  });
  alert_->open();
}

void ClipboardSettings::write(Configuration config) const {
  if (actions_.write) actions_.write(std::move(config));
}

void ClipboardSettings::present(const ClipboardPageInputs& inputs) {
  // Stored first: the click handlers and the open sheet read the configuration from inputs_.
  inputs_ = inputs;
  const ClipboardOptions options = inputs.config.clipboard();
  capture_->setChecked(options.enabled);
  const bool failing = inputs.error.has_value();
  historyRow_->detailLabel()->setText(qtText(historyDetail(inputs.config, failing)));
  shortcutRow_->detailLabel()->setText(qtText(historyShortcutDetail(options)));
  showShortcut(options, clipboardKeycaps(inputs.detectedKeyboard));
  paste_->setChecked(options.pasteOnSelection());
  // A stored limit that is not among the choices gives no index, and -1 leaves the picker without
  // a selection instead of showing a wrong number.
  const std::optional<std::size_t> limit = historyLimitChoice(options.limit);
  limit_->setCurrentIndex(limit ? static_cast<int>(*limit) : -1);
  showIgnoredApps(options.excludedApps);

  savedRow_->detailLabel()->setText(
      QString::fromStdString(savedItemsDetail(inputs.savedCount, failing)));
  clear_->setEnabled(inputs.clearMenu.enabled);
  // The button covers the whole menu; only the entry for unpinned items has a condition of its
  // own.
  clearUnpinned_->setEnabled(inputs.clearMenu.clearsUnpinned);
  denied_->setVisible(inputs.pasteboardDenied);
  const std::optional<std::string> status = clipboardStatusLine(inputs);
  error_->setVisible(status.has_value());
  error_->setText(status ? QString::fromStdString(*status) : QString());
  const QString keys = qtText(pickerKeysHint(clipboardKeycaps(inputs.detectedKeyboard)));
  if (keysHint_->text() != keys) keysHint_->setText(keys);
  // An open sheet is told once inputs_ holds the new configuration, which is what its config
  // callback returns.
  if (sheet_) sheet_->refresh();
}

void ClipboardSettings::showShortcut(const ClipboardOptions& options, KeyboardKeycaps keycaps) {
  const HistoryShortcutDisplay display = historyShortcutDisplay(options, keycaps);
  // shownShortcut_ is empty until the first call, so that call builds the grid in any case; later
  // ones rebuild it only for a different display.
  if (shownShortcut_ && *shownShortcut_ == display) return;
  shownShortcut_ = display;
  clearLayout(*shortcutGrid_);
  int row = 0;
  for (const HistoryShortcutDisplay::Line& line : display.lines) {
    // A line without a caption leaves column 0 empty and its chord stays in column 1, in line with
    // the others.
    if (!line.caption.empty()) {
      shortcutGrid_->addWidget(plainLabel(qtText(line.caption), Fonts::caption()), row, 0,
                               Qt::AlignLeft | Qt::AlignVCenter);
    }
    shortcutGrid_->addWidget(new ChordView(line.shortcut, line.keycaps), row, 1,
                             Qt::AlignLeft | Qt::AlignVCenter);
    ++row;
  }
}

// Each row shows the bundle identifier as it is stored: the identifier is what the capture
// compares, and it names the application unambiguously, installed or not.
void ClipboardSettings::showIgnoredApps(const std::vector<std::string>& bundles) {
  // A first call with no apps would look unchanged, as shownApps_ starts empty too; appsShown_
  // lets it through so that the empty list gets hidden below.
  if (appsShown_ && bundles == shownApps_) return;
  appsShown_ = true;
  shownApps_ = bundles;
  clearLayout(*ignoredRows_);
  for (const std::string& bundle : bundles) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(kIgnoredRowPadding, kIgnoredRowPadding, kIgnoredRowPadding,
                            kIgnoredRowPadding);
    row->addWidget(new ElidedText(QString::fromStdString(bundle), Fonts::body()), 1);
    auto* remove = new SymbolButton(
        "minus.circle", 13, [](Appearance appearance) { return Theme::secondaryText(appearance); },
        QString::fromStdString(removeIgnoredAppLabel(bundle)));
    remove->setFocusPolicy(Qt::TabFocus);
    // The identifier is captured by value because the handler runs after the loop's reference has
    // gone. Its write can lead to this row being cleared during its own click, which clearLayout()
    // allows for.
    connect(remove, &QAbstractButton::clicked, this,
            [this, bundle] { write(removingIgnoredApp(inputs_.config, bundle)); });
    row->addWidget(remove, 0, Qt::AlignVCenter);
    ignoredRows_->addWidget(cardSurface(content));
  }
  ignoredList_->setVisible(!bundles.empty());
}

}  // namespace tarnwick
