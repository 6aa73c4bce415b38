// The key-mapping table in the settings window: its inputs read the key names of the keyboard
// the page edits, and the longest shortcuts the settings can make (all four modifiers and the key
// with the widest name, on each keyboard's legend) show every cap whole inside their columns, at
// the window's minimum width and wide.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <algorithm>

#include "settings/SettingsWorld.h"
#include "views/ViewTestSupport.h"
#include "views/app/SettingsWindow.h"
#include "views/kit/ChordView.h"
#include "views/kit/Keycap.h"
#include "views/pages/MappingRuleRow.h"
#include "views/pages/MappingSettings.h"
#include "views/settings/ContentView.h"

namespace tarnwick {
namespace {

const Modifiers kAllModifiers{Modifiers::control, Modifiers::option, Modifiers::shift,
                              Modifiers::command};
constexpr QSize kWideWindow{1500, 900};
// Between the input's last cap and the output column: the two chords read apart.
constexpr int kColumnGap = 12;

struct Legend {
  KeyboardEditorTarget target;  // the keyboard the page edits, which picks the legend
  KeyboardKeycaps keycaps;
  const char* name;
};

const Legend kLegends[] = {
    {KeyboardEditorTarget::all(), KeyboardKeycaps::shared, "shared"},
    {KeyboardEditorTarget::keyboard(KeyboardKind::builtIn), KeyboardKeycaps::mac, "mac"},
    {KeyboardEditorTarget::keyboard(KeyboardKind::external), KeyboardKeycaps::windows, "windows"},
};

// The key whose cap is widest on these keycaps, of every key the settings offer.
std::uint16_t widestKey(KeyboardKeycaps keycaps) {
  std::uint16_t widest = 0;
  qreal width = 0;
  for (const KeyChoice& choice : KeyChoice::all()) {
    const qreal cap =
        Keycap::capSize(QString::fromStdString(KeyChoice::labelFor(choice.code, keycaps))).width();
    if (cap > width) {
      widest = choice.code;
      width = cap;
    }
  }
  return widest;
}

Mapping rule(std::string id, Shortcut input, Shortcut output) {
  return {.id = id, .title = id, .input = input, .output = output};
}

// The widest chords on the legend's keycaps as inputs (the outputs read on Mac keycaps), a keypad
// key and F19 with every modifier, and three or four modifiers with a letter.
std::vector<Mapping> longChords(KeyboardKeycaps keycaps) {
  const Modifiers three{Modifiers::control, Modifiers::option, Modifiers::shift};
  return {
      rule("Widest", {widestKey(keycaps), kAllModifiers},
           {widestKey(KeyboardKeycaps::mac), kAllModifiers}),
      rule("Keypad and F19", {71, kAllModifiers}, {80, kAllModifiers}),
      rule("Three modifiers", {0, three}, {11, {}}),
      rule("Four modifiers", {0, kAllModifiers}, {11, {}}),
  };
}

// The mapping page on the longest chords of `legend`'s keycaps, typed on its keyboard; the rules.
std::vector<Mapping> listLongChords(SettingsWorld& world, const Legend& legend) {
  Configuration config = world.model().config();
  config.rules = longChords(legend.keycaps);
  world.model().setConfig(config);
  world.model().setKeyboardTarget(legend.target);
  world.model().setPage(Section::mappings);
  return config.rules;
}

MappingSettings& mappingPage(SettingsWindow& window) {
  auto* page = dynamic_cast<MappingSettings*>(window.content()->page());
  EXPECT_NE(page, nullptr);
  return *page;
}

// What of `widget` can show: its rectangle cut by each of its ancestors', in the window's
// coordinates.
QRectF visibleRect(const QWidget& widget) {
  const QWidget* window = widget.window();
  QRectF visible(widget.mapTo(window, QPoint(0, 0)), widget.size());
  for (const QWidget* ancestor = widget.parentWidget(); ancestor && ancestor != window;
       ancestor = ancestor->parentWidget()) {
    visible &= QRectF(ancestor->mapTo(window, QPoint(0, 0)), ancestor->size());
  }
  return visible & QRectF(QPointF(0, 0), window->size());
}

// The caps of a chord, in the window's coordinates.
std::vector<QRectF> capsInWindow(const ChordView& chord) {
  std::vector<QRectF> caps = chord.capRects();
  const QPoint origin = chord.mapTo(chord.window(), QPoint(0, 0));
  for (QRectF& cap : caps) cap.translate(origin);
  return caps;
}

void expectWhole(const ChordView& chord, const Shortcut& shortcut, KeyboardKeycaps keycaps) {
  ASSERT_TRUE(chord.isVisible());
  QStringList labels;
  for (const std::string& label : shortcut.labels(keycaps)) labels << QString::fromStdString(label);
  EXPECT_EQ(chord.labels(), labels);
  const QRectF visible = visibleRect(chord);
  const std::vector<QRectF> caps = capsInWindow(chord);
  ASSERT_EQ(caps.size(), static_cast<std::size_t>(labels.size()));
  for (std::size_t i = 0; i < caps.size(); ++i) {
    EXPECT_TRUE(visible.contains(caps[i]))
        << "the cap \"" << labels[static_cast<qsizetype>(i)].toStdString() << "\" at ("
        << caps[i].left() << ", " << caps[i].top() << ") " << caps[i].width() << " wide is cut to ("
        << visible.left() << ", " << visible.top() << ") " << visible.width() << " wide";
  }
}

qreal leftInWindow(const QWidget& widget) {
  return widget.mapTo(widget.window(), QPoint(0, 0)).x();
}

// A built-in keyboard and a PC keyboard; nothing else matters here.
constexpr const char* kTwoKeyboards = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 25, 1440, 875]}],
  "keyboards": [{"name": "Built-in keyboard", "transport": "builtIn", "vendor": 1452, "apple": true},
                {"name": "PC Keyboard", "transport": "usb", "vendor": 1133}]
})";

// The inputs' key names, as the rows show them.
std::vector<std::string> inputNames(MappingSettings& page) {
  std::vector<std::string> names;
  for (MappingRuleRow* row : page.visibleRows()) {
    names.push_back(row->inputChord()->labels().join(' ').toStdString());
  }
  return names;
}

std::vector<std::string> inputNames(const std::vector<Mapping>& rules, KeyboardKeycaps keycaps) {
  std::vector<std::string> names;
  for (const Mapping& rule : rules) {
    std::string joined;
    for (const std::string& label : rule.input.labels(keycaps)) {
      joined += (joined.empty() ? "" : " ") + label;
    }
    names.push_back(joined);
  }
  return names;
}

// The default rules read on one keyboard, then on the other: chosen in the picker, and with
// Automatic by typing on the keyboard.
TEST(MappingChordsTest, TheInputsReadTheKeyNamesOfTheKeyboardInEffect) {
  SettingsWorld world({.accessibility = true, .screenRecording = true}, kTwoKeyboards);
  const std::vector<SimKeyboard> keyboards = world.desktop().keyboards();
  ASSERT_EQ(keyboards.size(), 2u);
  const std::vector<Mapping> rules = world.model().config().rules;
  world.model().setPage(Section::mappings);
  SettingsWindow window(world.model(), nullptr);
  window.show();
  world.settle();
  MappingSettings& page = mappingPage(window);

  world.model().setKeyboardTarget(KeyboardEditorTarget::keyboard(KeyboardKind::builtIn));
  world.settle();
  EXPECT_EQ(inputNames(page), inputNames(rules, KeyboardKeycaps::mac));
  const qreal output = leftInWindow(*page.visibleRows().front()->outputColumn());
  world.model().setKeyboardTarget(KeyboardEditorTarget::keyboard(KeyboardKind::external));
  world.settle();
  EXPECT_EQ(inputNames(page), inputNames(rules, KeyboardKeycaps::windows))
      << "\"Alt F4\", not \"Option F4\"";
  EXPECT_EQ(leftInWindow(*page.visibleRows().front()->outputColumn()), output)
      << "the columns stay where they were";

  world.model().setKeyboardTarget(KeyboardEditorTarget::automatic());
  for (const SimKeyboard& keyboard : {keyboards[0], keyboards[1], keyboards[0]}) {
    SCOPED_TRACE(keyboard.name);
    world.desktop().input().typeShortcut(keyboard.registryID, 0, {});
    world.settle();
    const KeyboardKeycaps keycaps = keyboard.apple ? KeyboardKeycaps::mac : KeyboardKeycaps::windows;
    ASSERT_EQ(world.model().inputKeycaps(), keycaps);
    EXPECT_EQ(inputNames(page), inputNames(rules, keycaps));
  }
}

TEST(MappingChordsTest, TheLongestChordsShowWholeInTheirColumnsOnEveryLegend) {
  for (const QSize size : {ContentView::kMinimumSize, kWideWindow}) {
    for (const Legend& legend : kLegends) {
      SCOPED_TRACE(std::string(legend.name) + " keycaps, window " + std::to_string(size.width()) +
                   " wide");
      SettingsWorld world;
      const std::vector<Mapping> rules = listLongChords(world, legend);
      SettingsWindow window(world.model(), nullptr);
      window.resize(size);
      window.show();
      world.settle();
      ASSERT_EQ(window.width(), size.width());
      ASSERT_EQ(world.model().inputKeycaps(), legend.keycaps);

      MappingSettings& page = mappingPage(window);
      const std::vector<MappingRuleRow*> rows = page.visibleRows();
      ASSERT_EQ(rows.size(), rules.size());
      for (MappingRuleRow* row : rows) {
        SCOPED_TRACE(row->row().rule.title);
        window.content()->pageArea()->ensureWidgetVisible(row, 0, 0);
        QApplication::processEvents();
        const Mapping& rule = row->row().rule;
        expectWhole(*row->inputChord(), rule.input, legend.keycaps);
        expectWhole(*row->outputChord(), *rule.output.shortcut(), KeyboardKeycaps::mac);

        const qreal outputColumn = leftInWindow(*row->outputColumn());
        for (const QRectF& cap : capsInWindow(*row->inputChord())) {
          EXPECT_LE(cap.right() + kColumnGap, outputColumn) << "the input runs into the output";
        }
        EXPECT_EQ(leftInWindow(*row->inputColumn()), leftInWindow(*page.inputHeading()));
        EXPECT_EQ(outputColumn, leftInWindow(*page.outputHeading()));
      }
    }
  }
}

// The default rules on the built-in keyboard, then on the external keyboards chosen after it: the
// page as a person sees it after choosing each.
TEST(MappingChordsScreenshotTest, TheDefaultRulesOnEachKeyboard) {
  for (Appearance appearance : viewtest::kAppearances) {
    viewtest::setAppearance(appearance);
    SettingsWorld world({.accessibility = true, .screenRecording = true}, kTwoKeyboards);
    world.model().setPage(Section::mappings);
    SettingsWindow window(world.model(), nullptr);
    window.resize(SettingsWindow::kDefaultSize.width(), 1600);
    window.show();
    for (const auto& [kind, name] : {std::pair{KeyboardKind::builtIn, "built-in"},
                                     std::pair{KeyboardKind::external, "external"}}) {
      world.model().setKeyboardTarget(KeyboardEditorTarget::keyboard(kind));
      world.settle();
      // The rows change with the keyboard, and each level of the page lays out in a turn of the
      // loop of its own: shot before the last, the table would show half laid out.
      for (int turn = 0; turn < 8; ++turn) QApplication::processEvents();
      viewtest::saveWindowScreenshot(window, std::string("window-mappings-keyboard-") + name,
                                     appearance);
    }
  }
  viewtest::setAppearance(Appearance::light);
}

// How many lines of caps a chord takes.
int lines(const ChordView& chord) {
  std::vector<qreal> tops;
  for (const QRectF& cap : chord.capRects()) {
    if (std::ranges::find(tops, cap.top()) == tops.end()) tops.push_back(cap.top());
  }
  return static_cast<int>(tops.size());
}

// Where the window has the room, every chord takes one line; at its smallest the longest take
// two. Chords that fit them leave the columns where their headings sit, 115 and 120 wide.
TEST(MappingChordsTest, TheColumnsTakeTheRoomTheWindowHas) {
  struct Case {
    QSize window;
    int mostLines;
  };
  const Case cases[] = {{ContentView::kMinimumSize, 2}, {{1900, 1000}, 1}};
  for (const Case& c : cases) {
    for (const Legend& legend : kLegends) {
      SCOPED_TRACE(std::string(legend.name) + " keycaps, window " +
                   std::to_string(c.window.width()) + " wide");
      SettingsWorld world;
      listLongChords(world, legend);
      SettingsWindow window(world.model(), nullptr);
      window.resize(c.window);
      window.show();
      world.settle();
      ASSERT_EQ(window.width(), c.window.width());

      MappingSettings& page = mappingPage(window);
      for (MappingRuleRow* row : page.visibleRows()) {
        SCOPED_TRACE(row->row().rule.title);
        EXPECT_LE(lines(*row->inputChord()), c.mostLines);
        EXPECT_LE(lines(*row->outputChord()), c.mostLines);
      }
    }
  }

  SettingsWorld world;
  Configuration config = world.model().config();
  config.rules = {rule("Copy", {8, Modifiers::control}, {8, Modifiers::command})};
  world.model().setConfig(config);
  world.model().setPage(Section::mappings);
  SettingsWindow window(world.model(), nullptr);
  window.resize(1900, 1000);
  window.show();
  world.settle();
  MappingSettings& page = mappingPage(window);
  ASSERT_EQ(page.visibleRows().size(), 1u);
  EXPECT_EQ(page.visibleRows()[0]->inputColumn()->width(), 115);
  EXPECT_EQ(page.visibleRows()[0]->outputColumn()->width(), 120);
  EXPECT_EQ(page.inputHeading()->width(), 115);
  EXPECT_EQ(page.outputHeading()->width(), 120);
}

// The longest chords among a few everyday rules, in the window at its smallest and wide.
TEST(MappingChordsScreenshotTest, TheLongestChordsInTheWindow) {
  const std::pair<Legend, const char*> shots[] = {{kLegends[1], "mac"}, {kLegends[2], "windows"}};
  for (Appearance appearance : viewtest::kAppearances) {
    for (const auto& [legend, name] : shots) {
      viewtest::setAppearance(appearance);
      SettingsWorld world;
      Configuration config = world.model().config();
      std::vector<Mapping> rules = longChords(legend.keycaps);
      for (const char* id : {"default.8", "redo", "selectprev", "showDesktop"}) {
        const auto found = std::ranges::find(Mapping::defaults(), std::string(id), &Mapping::id);
        rules.insert(rules.begin() + 1, *found);
      }
      config.rules = rules;
      world.model().setConfig(config);
      world.model().setKeyboardTarget(legend.target);
      world.model().setPage(Section::mappings);
      for (const auto& [size, width] :
           {std::pair{ContentView::kMinimumSize, "815"}, std::pair{kWideWindow, "1500"}}) {
        SettingsWindow window(world.model(), nullptr);
        window.resize(size.width(), 1100);
        window.show();
        world.settle();
        viewtest::saveWindowScreenshot(
            window, std::string("window-") + width + "-mappings-long-chords-" + name, appearance);
      }
    }
  }
  viewtest::setAppearance(Appearance::light);
}

}  // namespace
}  // namespace tarnwick
