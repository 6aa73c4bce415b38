#pragma once

#include <QWidget>

class QAbstractButton;

namespace tarnwick {

// A titled group whose content shows only while it is expanded: a chevron and the title that
// toggle it, then the content. It starts collapsed.
class DisclosureGroup : public QWidget {
 public:
  DisclosureGroup(const QString& title, QWidget* content, QWidget* parent = nullptr);

  bool isExpanded() const;
  void setExpanded(bool expanded);
  QAbstractButton* header() const;
  QWidget* content() const { return content_; }

 private:
  class Header;
  Header* header_;
  QWidget* content_;
};

}  // namespace tarnwick
