#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractButton;

namespace tarnwick {

// A row of equal segments of which one is chosen, drawn as the platform's segmented control: a
// sunken track and the chosen segment raised on it. Each segment is a button named by its title;
// the control as a whole is named by `label`. Choosing a segment calls `choose` with its index;
// the host then shows what it kept with setSelected.
class SegmentedControl : public QWidget {
 public:
  SegmentedControl(const QString& label, const QStringList& titles, std::function<void(int)> choose,
                   QWidget* parent = nullptr);

  void setSelected(int index);
  int selected() const { return selected_; }
  QAbstractButton* segment(int index) const;
  int count() const { return static_cast<int>(segments_.size()); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class Segment;
  std::vector<Segment*> segments_;
  std::function<void(int)> choose_;
  int selected_ = -1;
};

}  // namespace tarnwick
