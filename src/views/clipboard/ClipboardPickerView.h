#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/Subscription.h"
#include "services/clipboard/ClipboardPanel.h"

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace tarnwick {

class ClipboardEntryList;
class ClipboardEmptyState;

// The content of the clipboard picker's panel for one showing, 490 x 390 points: a search
// field, the entries that match the search (or an empty state), and a footer with the key hints
// or a message. It shows the history and the selection as they publish, keeps the selection on
// a listed row and scrolls it into view; the keyboard is the picker's, through the panel.
class ClipboardPickerView final : public QWidget {
 public:
  explicit ClipboardPickerView(ClipboardPanelContent content, QWidget* parent = nullptr);
  ~ClipboardPickerView() override;

  QLineEdit& searchField() { return *search_; }
  ClipboardEntryList& list() { return *list_; }
  QLabel& footer() { return *footer_; }
  ClipboardEmptyState& emptyState() { return *empty_; }
  // Whether the list (rather than the empty state) is showing.
  bool showsList() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void historyChanged();
  void selectionChanged();
  void filter();
  void updateChrome();

  ClipboardPanelContent content_;
  QLineEdit* search_;
  ClipboardEntryList* list_;
  ClipboardEmptyState* empty_;
  QStackedWidget* stack_;
  QLabel* footer_;
  std::string filteredQuery_;            // the query the rows were filtered with
  std::vector<std::int64_t> shownIDs_;  // the ids of the rows, in order
  bool focused_ = false;
  Subscription historyChanges_;
  Subscription selectionChanges_;
};

}  // namespace tarnwick
