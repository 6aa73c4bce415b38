/*
 * Builds one showing of the clipboard picker and keeps it in step with the history and the
 * selection. Typed text goes to the selection as its query, and the selection's change callback
 * then refilters the rows, so the field does not filter them itself. A history change refilters
 * with the query already in use. Both paths end by handing the selected id to the list and
 * refreshing the empty state and footer. filteredQuery_ and shownIDs_ record what the rows were
 * last built from, which is how the callbacks tell a new query or row set from a lesser change.
 */
#include "views/clipboard/ClipboardPickerView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "services/clipboard/ClipboardHistory.h"
#include "views/clipboard/ClipboardEmptyState.h"
#include "views/clipboard/ClipboardEntryList.h"
#include "views/clipboard/ClipboardPickerViewModel.h"
#include "views/kit/Fonts.h"
#include "views/kit/SymbolButton.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"

namespace tarnwick {

namespace {

namespace vm = ClipboardPickerViewModel;

constexpr int kSearchPadding = 16;
constexpr int kSearchSpacing = 10;
constexpr int kFooterPadding = 10;
constexpr int kClipboardPickerViewSymbolSize = 13;

// A hairline between the parts of the panel.
class Divider final : public QWidget {
 public:
  Divider() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The colour is looked up at each paint, so a repaint after an appearance change uses the new
    // one.
    painter.fillRect(rect(), Theme::line(Theme::appearance(*this)));
  }
};

}  // namespace

// Members initialise in the order the class declares them: content_ must stay declared ahead of
// the list and the empty state, whose initialisers read its callbacks and history. The pin and
// remove callbacks refer to the history itself, so it has to outlive the list.
ClipboardPickerView::ClipboardPickerView(ClipboardPanelContent content, QWidget* parent)
    : QWidget(parent),
      content_(std::move(content)),
      search_(new QLineEdit),
      list_(new ClipboardEntryList(
          {
              .choose = content_.choose,
              .pin = [&history = content_.history](const ClipboardEntry& entry) { history.pin(entry); },
              .remove = [&history = content_.history](const ClipboardEntry& entry) { history.remove(entry); },
          },
          content_.pasteByDefault)),
      empty_(new ClipboardEmptyState(content_.enableCapture)),
      stack_(new QStackedWidget),
      footer_(plainLabel(QString(), Fonts::caption(), TextTone::secondary)) {
  setFixedSize(static_cast<int>(ClipboardPanel::contentSize.width),
               static_cast<int>(ClipboardPanel::contentSize.height));

  search_->setFrame(false);
  search_->setFont(Fonts::title3());
  search_->setPlaceholderText(qtText(vm::searchPlaceholder));
  search_->setAccessibleName(qtText(vm::searchPlaceholder));
  // On the panel's own background; its text and placeholder keep following the appearance.
  QPalette transparent = search_->palette();
  transparent.setColor(QPalette::Base, Qt::transparent);
  search_->setPalette(transparent);
  search_->setText(qtText(content_.selection->query()));
  // Connected after the initial text is set, so restoring the query does not write it back to the
  // selection.
  connect(search_, &QLineEdit::textChanged, this,
          [this](const QString& text) { content_.selection->setQuery(text.toStdString()); });

  auto* close = new SymbolButton("xmark.circle.fill", kClipboardPickerViewSymbolSize,
                                 secondaryTextColour(), qtText(vm::closeName));
  // A click on the button leaves the keyboard focus where it is, in the search field.
  close->setFocusPolicy(Qt::NoFocus);
  connect(close, &QAbstractButton::clicked, this, [this] {
    if (content_.close) content_.close();
  });

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(kSearchPadding, kSearchPadding, kSearchPadding, kSearchPadding);
  bar->setSpacing(kSearchSpacing);
  bar->addWidget(new SymbolView("magnifyingglass", kClipboardPickerViewSymbolSize, QFont::Normal,
                                secondaryTextColour()),
                 0, Qt::AlignVCenter);
  bar->addWidget(search_, 1, Qt::AlignVCenter);
  bar->addWidget(close, 0, Qt::AlignVCenter);

  stack_->addWidget(list_);
  stack_->addWidget(empty_);

  footer_->setContentsMargins(kFooterPadding, kFooterPadding, kFooterPadding, kFooterPadding);
  // A message longer than the panel is wide (the name of a file kept aside) wraps, whole; the
  // list gives up the room.
  footer_->setWordWrap(true);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(bar);
  column->addWidget(new Divider);
  column->addWidget(stack_, 1);
  column->addWidget(new Divider);
  column->addWidget(footer_);

  // The first rows, with the selection the picker made; upkeep starts with the first change.
  filteredQuery_ = content_.selection->query();
  // Rows are positions in entries(), meaningful only for the entries they were computed from, so
  // the two are read together here and after each change.
  const auto rows = content_.history.matching(filteredQuery_);
  shownIDs_ = vm::rowIDs(content_.history.entries(), rows);
  list_->rows().setRows(content_.history.entries(), rows);
  list_->setSelectedID(content_.selection->id());
  updateChrome();

  // Subscribed last, once everything the callbacks touch is filled in. Being declared last, the
  // subscriptions are also destroyed before the other members.
  historyChanges_ = content_.history.onChange([this] { historyChanged(); });
  selectionChanges_ = content_.selection->onChange([this] { selectionChanged(); });
}

ClipboardPickerView::~ClipboardPickerView() = default;

bool ClipboardPickerView::showsList() const { return stack_->currentWidget() == list_; }

void ClipboardPickerView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Typing goes to the search field at once.
  if (!focused_) {
    // Only the first show event takes the focus; a later one leaves it where it is.
    focused_ = true;
    search_->setFocus(Qt::OtherFocusReason);
  }
}

void ClipboardPickerView::filter() {
  const auto& entries = content_.history.entries();
  const auto rows = content_.history.matching(filteredQuery_);
  std::vector<std::int64_t> ids = vm::rowIDs(entries, rows);
  // The list gets the rows even when their ids are unchanged, because an entry's other fields,
  // such as its pin, may differ under the same id.
  list_->rows().setRows(entries, rows);
  if (ids != shownIDs_) {
    // Replaced before setID, which may publish and run selectionChanged, whose chrome update reads
    // shownIDs_. With 7, 5, 3 shown and 5 selected, deleting 5 leaves 7, 3 and selects 7, while
    // deleting 3 keeps 5 selected.
    shownIDs_ = std::move(ids);
    content_.selection->setID(vm::selectionAfterRowsChange(content_.selection->id(), shownIDs_));
  }
}

void ClipboardPickerView::historyChanged() {
  filter();
  list_->setSelectedID(content_.selection->id());
  updateChrome();
}

void ClipboardPickerView::selectionChanged() {
  ClipSelection& selection = *content_.selection;
  if (selection.query() != filteredQuery_) {
    // Recorded before anything below touches the field or the selection: a nested call of this
    // method then finds the queries equal and skips this block instead of filtering again.
    filteredQuery_ = selection.query();
    // After typing, the field already holds this text, and setting it again would move the cursor
    // to the end.
    if (search_->text().toStdString() != filteredQuery_) search_->setText(qtText(filteredQuery_));
    // Each change of the search starts afresh: no notice, the first row selected.
    selection.setNotice(std::nullopt);
    const auto& entries = content_.history.entries();
    const auto rows = content_.history.matching(filteredQuery_);
    shownIDs_ = vm::rowIDs(entries, rows);
    list_->rows().setRows(entries, rows);
    selection.setID(vm::selectionAfterQueryChange(shownIDs_));
  }
  list_->setSelectedID(selection.id());
  updateChrome();
}

void ClipboardPickerView::updateChrome() {
  const ClipboardHistory& history = content_.history;
  if (shownIDs_.empty()) {
    // An empty enableCapture callback means capture can't be turned on from here, so the empty
    // state offers no button for it.
    empty_->present(vm::emptyState(filteredQuery_, history.monitoring(),
                                   static_cast<bool>(content_.enableCapture),
                                   history.error().has_value()));
    stack_->setCurrentWidget(empty_);
  } else {
    stack_->setCurrentWidget(list_);
  }
  footer_->setText(qtText(vm::footer(content_.selection->notice(), history.error(), history.pasteboardDenied(),
                                     content_.pasteByDefault)));
}

}  // namespace tarnwick
