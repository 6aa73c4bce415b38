// The key-mapping page's search in the settings window: a key lays out the rows it brings back
// once, and the window drawn key by key, only where each key changed it, is the window drawn
// afresh.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <map>
#include <string>
#include <utility>

#include "settings/SettingsWorld.h"
#include "views/ViewTestSupport.h"
#include "views/app/SettingsWindow.h"
#include "views/pages/MappingRuleRow.h"
#include "views/pages/MappingSettings.h"
#include "views/settings/ContentView.h"

namespace tarnwick {
namespace {

// The settings window's content on the mapping page.
struct MappingPageShown {
  explicit MappingPageShown(SettingsWorld& world, QSize size = SettingsWindow::kDefaultSize)
      : world(world), content(world.model()) {
    world.model().setPage(Section::mappings);
    content.resize(size);
    content.show();
    world.settle();
    settle();
  }

  MappingSettings& page() { return *dynamic_cast<MappingSettings*>(content.page()); }

  // A key typed into the search or one erased, and what the loop then does: layouts asked for
  // in turn, each level's after the one inside it.
  void type(const QString& text) {
    QTest::keyClicks(page().searchField(), text);
    settle();
  }
  void erase() {
    QTest::keyClick(page().searchField(), Qt::Key_Backspace);
    settle();
  }

  void settle() {
    for (int round = 0; round < 8; ++round) QApplication::processEvents();
  }

  SettingsWorld& world;
  ContentView content;
};

// Counts the moves and the resizes of each rule row.
class RowPlacements : public QObject {
 public:
  explicit RowPlacements(MappingSettings& page) {
    // MappingRuleRow has no meta-object of its own: findChildren would give every widget.
    for (QWidget* widget : page.findChildren<QWidget*>()) {
      if (dynamic_cast<MappingRuleRow*>(widget)) widget->installEventFilter(this);
    }
  }
  std::map<std::pair<std::string, QEvent::Type>, int> counts;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
      ++counts[{static_cast<MappingRuleRow*>(object)->row().rule.id, event->type()}];
    }
    return false;
  }
};

// Each row a key brought back laid out the whole page again, moving every row shown before it: a
// key cost a layout of the page per row. A key now lays the list out in its old height, then once
// more in its new one when the scroll area gives it that.
TEST(MappingSearchTest, AnErasedKeyPlacesEachRowAtMostTwice) {
  SettingsWorld world;
  MappingPageShown shown(world);
  const std::size_t every = shown.page().visibleRows().size();
  ASSERT_GT(every, 6u);
  shown.type(QStringLiteral("ctrl+"));
  const std::size_t found = shown.page().visibleRows().size();
  ASSERT_GT(found, 1u) << "the list must stay shown, with a few rows";
  ASSERT_LT(found, every - 4);

  RowPlacements placements(shown.page());
  bool placedAny = false;
  while (!shown.page().searchField()->text().isEmpty()) {
    placements.counts.clear();
    shown.erase();
    SCOPED_TRACE("erased to \"" + shown.page().searchField()->text().toStdString() + "\"");
    placedAny = placedAny || !placements.counts.empty();
    for (const auto& [event, count] : placements.counts) {
      EXPECT_LE(count, 2) << event.first << (event.second == QEvent::Move ? " moved " : " resized ")
                          << count << " times";
    }
  }
  EXPECT_EQ(shown.page().visibleRows().size(), every);
  EXPECT_TRUE(placedAny);
}

// What the window shows: its backing store, drawn only where each change asked for it.
QImage shownOnScreen(QWidget& window) {
  QEvent request(QEvent::UpdateRequest);
  QApplication::sendEvent(&window, &request);
  return QGuiApplication::primaryScreen()
      ->grabWindow(window.winId())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The rule list, the table and the column around the page draw nothing themselves, and a change of
// their heights draws again only what it uncovers: nothing may be left of what was there before.
TEST(MappingSearchTest, TheWindowDrawnKeyByKeyIsTheWindowDrawnAfresh) {
  if (QGuiApplication::platformName() != "offscreen") {
    GTEST_SKIP() << "reads the offscreen platform's backing store";
  }
  for (Appearance appearance : viewtest::kAppearances) {
    SCOPED_TRACE(viewtest::appearanceName(appearance));
    viewtest::setAppearance(appearance);
    SettingsWorld world;
    // Tall enough that the table's foot is in sight as it moves.
    MappingPageShown shown(world, {SettingsWindow::kDefaultSize.width(), 1800});
    const QString typed = QStringLiteral("ctrl+alt+x");
    for (qsizetype step = 0; step < 2 * typed.size(); ++step) {
      if (step < typed.size()) {
        shown.type(typed.mid(step, 1));
      } else {
        shown.erase();
      }
      const QImage drawn = shownOnScreen(shown.content);
      const QImage afresh = shown.content.grab().toImage().convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(drawn.size(), afresh.size());
      const std::string query = shown.page().searchField()->text().toStdString();
      EXPECT_TRUE(drawn == afresh) << "after \"" << query << "\"";
    }
  }
  viewtest::setAppearance(Appearance::light);
}

}  // namespace
}  // namespace tarnwick
