#include <gtest/gtest.h>

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>

#include "AccessibleTree.h"
#include "ViewTestSupport.h"
#include "views/kit/BrandMark.h"
#include "views/pages/PermissionIllustration.h"
#include "views/pages/SnapDiagram.h"

namespace tarnwick {
namespace {

// The logo and the pictures say nothing a person acts on or needs read: the widget that holds
// them lists only its other children, and asked directly they answer as nothing.
TEST(DecorativeViewsTest, ThePicturesAreLeftOutOfTheAccessibleTree) {
  viewtest::application();
  QWidget window;
  auto* holder = new QWidget(&window);
  auto* layout = new QHBoxLayout(holder);
  QWidget* pictures[] = {new BrandMark, new SnapDiagram(SnapAction::left),
                         new PermissionIllustration(AccessStep::accessibility)};
  for (QWidget* picture : pictures) layout->addWidget(picture);
  layout->addWidget(new QLabel(QStringLiteral("Words")));
  window.show();

  QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(holder);
  ASSERT_EQ(shown->childCount(), 1);
  EXPECT_EQ(shown->child(0)->text(QAccessible::Name), QStringLiteral("Words"));
  for (QWidget* picture : pictures) {
    QAccessibleInterface* asked = QAccessible::queryAccessibleInterface(picture);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->role(), QAccessible::NoRole);
    EXPECT_TRUE(asked->state().invisible);
    EXPECT_EQ(shown->indexOfChild(asked), -1);
  }
  EXPECT_TRUE(viewtest::accessibilityFaults(window).empty());
}

}  // namespace
}  // namespace tarnwick
