// The kit's value label that spares the settings window layout passes, and the refresh that waits
// for a view to show: what they show must stay what QLabel and an immediate refresh would show.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ViewTestSupport.h"
#include "views/kit/Fonts.h"
#include "views/kit/RefreshWhenShown.h"
#include "views/kit/Text.h"

namespace tarnwick {
namespace {

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject {
 public:
  explicit LayoutRequests(QWidget& widget) { widget.installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++count;
    return false;
  }
};

TEST(KitTextTest, ASteadyValueLabelLaysOutNothingWhileItsSizeHolds) {
  viewtest::application();
  QWidget host;
  auto* row = new QHBoxLayout(&host);
  QLabel* value = plainLabel(QString(), Fonts::monospaced(10));
  setSteadyText(*value, QStringLiteral("0.50"));
  row->addWidget(value);
  row->addStretch();
  host.show();
  QApplication::processEvents();
  LayoutRequests requests(host);

  setSteadyText(*value, QStringLiteral("0.75"));
  QApplication::processEvents();
  EXPECT_EQ(value->text(), "0.75");
  EXPECT_EQ(requests.count, 0) << "a value as wide as the last";

  const int narrow = value->width();
  setSteadyText(*value, QStringLiteral("10.75"));
  QApplication::processEvents();
  EXPECT_GT(requests.count, 0) << "a wider value";
  EXPECT_GT(value->width(), narrow);
  EXPECT_EQ(value->size(), value->sizeHint());
}

// A view with a value the test changes, refreshed through RefreshWhenShown.
struct RefreshedView {
  RefreshedView() : refresh(new RefreshWhenShown(view, [this] {
                      ++refreshes;
                      label->setText(QString::number(source));
                    })) {
    auto* layout = new QVBoxLayout(&view);
    layout->addWidget(label);
  }
  void change(int value) {
    source = value;
    refresh->request();
  }

  QWidget view;
  QLabel* label = new QLabel;
  RefreshWhenShown* refresh;  // the view's child
  int source = 0;
  int refreshes = 0;
};

TEST(KitTextTest, AViewPutAwayIsRefreshedOnceWhenItShowsAgain) {
  viewtest::application();
  RefreshedView shown;
  shown.change(1);
  EXPECT_EQ(shown.label->text(), "1") << "a view not shown yet follows its source";
  shown.view.show();
  shown.change(2);
  EXPECT_EQ(shown.label->text(), "2") << "and so does one shown";

  shown.view.hide();
  const int before = shown.refreshes;
  for (int value : {3, 4, 5}) shown.change(value);
  EXPECT_EQ(shown.refreshes, before) << "a view put away is not refreshed";
  EXPECT_EQ(shown.label->text(), "2");

  shown.view.show();
  EXPECT_EQ(shown.refreshes, before + 1);
  EXPECT_EQ(shown.label->text(), "5") << "it shows the last value as it shows again";
  shown.view.hide();
  shown.view.show();
  EXPECT_EQ(shown.refreshes, before + 1) << "nothing changed meanwhile";
}

}  // namespace
}  // namespace tarnwick
