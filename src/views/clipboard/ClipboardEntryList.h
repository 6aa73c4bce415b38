#pragma once

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPixmap>
#include <functional>
#include <optional>
#include <vector>

#include "models/clipboard/ClipboardEntry.h"
#include "services/clipboard/ClipSelection.h"

namespace tarnwick {

// The rows of the picker's list: some of the history's entries, by index. The rows are drawn
// by the list's delegate, so only those scrolled into view cost anything.
class ClipboardRowsModel final : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // `entries` is the history's published list; it stays valid until the next call.
  void setRows(const std::vector<ClipboardEntry>& entries, std::vector<std::size_t> rows);
  const ClipboardEntry& entry(int row) const { return (*entries_)[rows_[static_cast<std::size_t>(row)]]; }
  // The row of the entry with that id; -1 when it is not listed.
  int rowOf(std::int64_t id) const;
  // The entry's thumbnail, decoded once; a null pixmap when it has none or it is no image.
  const QPixmap& thumbnail(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const std::vector<ClipboardEntry>* entries_ = nullptr;
  std::vector<std::size_t> rows_;
  mutable QHash<qint64, QPixmap> thumbnails_;
};

// The picker's list of entries: rows 45 points high with a thumbnail or symbol, the title and
// the source application, and a pin button; the selected row is tinted, the row whose menu is
// open outlined. A click chooses the entry (the modifiers held decide how), the pin button pins
// it, a secondary click opens its menu. The keyboard stays with the search field; the pin
// buttons are reached with Tab. The delegate draws the rows; each row in view also has a
// transparent stand-in widget that carries its pin button and its accessible element, so that
// only the rows in view cost a widget.
class ClipboardEntryList final : public QListView {
 public:
  struct Actions {
    std::function<void(const ClipboardEntry&, ClipboardChoice)> choose;
    std::function<void(const ClipboardEntry&)> pin;
    std::function<void(const ClipboardEntry&)> remove;
  };

  explicit ClipboardEntryList(Actions actions, bool pasteByDefault, QWidget* parent = nullptr);

  ClipboardRowsModel& rows() { return *model_; }
  void setSelectedID(std::optional<std::int64_t> id);
  std::optional<std::int64_t> selectedID() const { return selected_; }
  // Where a row's pin button is, in the viewport's coordinates.
  QRect pinButtonRect(int row) const;
  // The pin button of a row in view; null for a row out of view.
  QAbstractButton* pinButton(int row) const;
  // The entry whose menu is open.
  std::optional<std::int64_t> menuTargetID() const { return menuTarget_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void styleScrollBar();
  // Gives each row in view its stand-in, in order, and hides the rest.
  void placeRows();

  class Delegate;
  class RowItem;
  class Accessible;
  class RowAccessible;

  Actions actions_;
  bool pasteByDefault_;
  ClipboardRowsModel* model_;
  std::optional<std::int64_t> selected_;
  std::optional<std::int64_t> menuTarget_;
  int pressedRow_ = -1;
  std::vector<RowItem*> rowItems_;  // the stand-ins; the first `placedRows_` are in view
  std::size_t placedRows_ = 0;
};

}  // namespace tarnwick
