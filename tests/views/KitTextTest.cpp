// The refresh that waits for a view to show: what the view shows must stay what an immediate
// refresh would show.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "ViewTestSupport.h"
#include "views/kit/RefreshWhenShown.h"

namespace tarnwick {
namespace {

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
