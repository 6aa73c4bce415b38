#pragma once

#include <QWidget>

#include "views/pages/MappingSettingsModel.h"

namespace tarnwick {

// One cell of a column of the key-mapping table, in its header or in a rule's row. Its widths are
// the column's, never its content's, so that the header and every row, given the same room, lay
// their columns out alike. The content fills it, less a gutter on its trailing side.
class MappingTableColumn : public QWidget {
 public:
  explicit MappingTableColumn(QWidget* content, int gutter = 0, QWidget* parent = nullptr);

  void setWidths(const MappingColumn& widths);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  MappingColumn widths_;
};

}  // namespace tarnwick
