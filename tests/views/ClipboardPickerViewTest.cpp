/*
 * Drives the real clipboard panel through its picker with synthetic keys, clicks and input method
 * events, then checks what is shown, what the history holds and what reaches the pasteboard. The
 * fixture sets a history and a picker on a test desktop; the picker owns the panel that its
 * factory makes, and the fixture keeps a plain pointer to it. Work waits on the test scheduler and
 * in Qt's event queue, so an action has to be settled before its result is read. The screenshot
 * tests reuse the fixture and save the panel in each appearance.
 */
#include "views/clipboard/ClipboardPickerView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "AccessibleTree.h"
#include "ViewTestSupport.h"
#include "platform/qt/QtImages.h"
#include "platform/qt/ScreenMapping.h"
#include "services/clipboard/ClipboardPicker.h"
#include "services/clipboard/Sqlite.h"
#include "support/ClipboardWorld.h"
#include "views/clipboard/ClipboardEmptyState.h"
#include "views/clipboard/ClipboardEntryList.h"
#include "views/clipboard/ClipboardPickerPanel.h"
#include "views/clipboard/QtClipboardPanels.h"
#include "views/kit/BorderedButton.h"

namespace tarnwick {
namespace {

using test_support::ClipboardWorld;
using test_support::titles;

// Copies the characters as they are, without a terminating zero.
Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }

// A small photo-like PNG: a sky over a hill.
Data landscapePng() {
  QImage image(240, 160, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(image.rect(), QColor(120, 170, 230));
  painter.setBrush(QColor(70, 140, 80));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPoint(80, 200), 180, 110);
  painter.setBrush(QColor(250, 220, 90));
  painter.drawEllipse(QPoint(190, 40), 22, 22);
  // Painting must be over before the image is encoded, so the painter is ended here and not left
  // to its destructor.
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Data(png.begin(), png.end());
}

class ClipboardPickerViewTest : public ::testing::Test {
 protected:
  // Runs before each test. The picker comes last because it is built on the history.
  void SetUp() override {
    viewtest::setAppearance(Appearance::light);
    world.desktop.serveImagesFrom(images);
    history = world.makeHistory();
    capture(true);
    makePicker();
  }
  void makePicker() {
    // The panel pointer stays null until the picker calls this factory. It is taken before
    // ownership passes to the picker, which decides how long the panel lives.
    picker = std::make_unique<ClipboardPicker>(*history, world.desktop.platform(), [this] {
      auto made = std::make_unique<ClipboardPickerPanel>(mapping);
      panel = made.get();
      return made;
    });
  }
  // The history starts again on a file it cannot read: it keeps the file aside and says so.
  void restartOnUnreadableFile() {
    // The picker refers to the history, so it goes first, and the pointer to its panel is cleared
    // with it. The history goes next, so that the old one is gone before its file is overwritten.
    // 4096 question marks do not start with the header of an SQLite database.
    picker.reset();
    panel = nullptr;
    history.reset();
    const std::filesystem::path file = world.databaseFile();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(4096, '?');
    history = world.makeHistory();
    capture(true);
    makePicker();
  }
  void TearDown() override {
    picker.reset();
    // Objects given to deleteLater would otherwise wait for an event loop that a test does not
    // run, and outlive the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Scheduled work runs first, since its results may post Qt events. Work that those events
  // schedule in turn waits for the next call.
  void settle() {
    world.scheduler.runUntilIdle();
    QCoreApplication::processEvents();
  }
  // Starts from the options that capture and changes just the switch, so turning capture off
  // leaves the other options as they were.
  void capture(bool on) {
    ClipboardOptions options = ClipboardWorld::capturing();
    options.enabled = on;
    history->configure(options, false);
    settle();
  }
  // Puts all the items on the pasteboard as one copy, then moves the clock by 500 ms and settles
  // so that the history can take it in. Without `by` the copy does not name its source.
  void copyItems(std::vector<PasteboardItem> items, std::optional<std::int32_t> by = std::nullopt) {
    world.desktop.pasteboard().copy({.items = std::move(items), .by = by, .namesItself = by.has_value()});
    world.scheduler.advance(milliseconds(500));
    settle();
  }
  // A null `enable` means that the empty state has no enable action to offer while capture is off.
  void show(bool pasteByDefault = false, std::function<void()> enable = nullptr) {
    picker->show(pasteByDefault, std::move(enable));
    settle();
  }
  // Valid only while the panel has a view: a prepared panel has none before it is shown, and one
  // that closes may lose it.
  ClipboardPickerView& view() { return *panel->view(); }
  QLineEdit& search() { return view().searchField(); }
  ClipboardEntryList& list() { return view().list(); }
  // Keys go to the search field, which has the focus, and are settled at once. A test that needs
  // something to happen before the queued work runs sends its keys without this helper.
  void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&search(), key, modifiers);
    settle();
  }
  std::vector<std::string> listedTitles() {
    std::vector<std::string> shown;
    for (int row = 0; row < list().rows().rowCount(); ++row) shown.push_back(list().rows().entry(row).title);
    return shown;
  }
  // Empty when nothing is selected, and also when the selected id is not among the listed rows.
  std::string selectedTitle() {
    const int row = list().selectedID() ? list().rows().rowOf(*list().selectedID()) : -1;
    return row < 0 ? std::string() : list().rows().entry(row).title;
  }
  // The point is in the viewport's coordinates, so events made with it must be sent to the
  // viewport and not to the list.
  QPoint rowCentre(int row) { return list().visualRect(list().rows().index(row)).center(); }
  // Reads the first item's text. Empty stands for both no text and an empty text, so a test for
  // absence needs another check.
  std::string pasteboardText() {
    const auto data = world.desktop.pasteboard().data(0, PasteboardType::string);
    return data ? std::string(data->begin(), data->end()) : std::string();
  }

  ClipboardWorld world;
  QtImages images;
  // The desktop's 1440 by 900 points map onto a Qt rectangle of the same size, so no scaling
  // enters the expected positions.
  ScreenMapping mapping{{{0, 0}, {1440, 900}}, QRect(0, 0, 1440, 900)};
  // Members are destroyed in reverse order, so the picker goes before the history it refers to
  // even without TearDown.
  std::unique_ptr<ClipboardHistory> history;
  std::unique_ptr<ClipboardPicker> picker;
  ClipboardPickerPanel* panel = nullptr;
};

TEST_F(ClipboardPickerViewTest, ThePanelIsARealWindowCentredOnTheVisibleFrame) {
  show();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->isWindow());
  // The qualified call asks for the widget's own state, whatever the panel class may declare under
  // the same name.
  EXPECT_TRUE(panel->QWidget::isVisible());
  EXPECT_EQ(panel->windowTitle(), "Clipboard history");
  // The visible frame (0, 70, 1440, 805) is centred at (720, 472.5): 427.5 from the top.
  EXPECT_EQ(panel->geometry(), QRect(720 - 245, 428 - 195, 490, 390));
  EXPECT_TRUE(search().hasFocus());
  EXPECT_TRUE(viewtest::unnamedControls(*panel).isEmpty()) << viewtest::unnamedControls(*panel).join(", ").toStdString();
}

TEST_F(ClipboardPickerViewTest, APreparedPanelShowsNothingAndServesTheFirstShowingAsItIsThen) {
  // This copy is there when the panel is prepared and the later one is not, so the list shows
  // whether the panel reads the history again on showing.
  world.copy("before");
  QtClipboardPanels panels(mapping);
  panels.prepare(*history);
  std::unique_ptr<ClipboardPanel> prepared = panels.make();
  auto* preparedWindow = dynamic_cast<ClipboardPickerPanel*>(prepared.get());
  ASSERT_NE(preparedWindow, nullptr);
  EXPECT_TRUE(preparedWindow->testAttribute(Qt::WA_WState_Created)) << "its window is made";
  EXPECT_FALSE(preparedWindow->QWidget::isVisible());
  EXPECT_EQ(preparedWindow->view(), nullptr) << "the drawing's view is gone";
  // The first panel is still alive here, so a new one cannot share its address by chance.
  EXPECT_NE(panels.make().get(), prepared.get()) << "handed out once";

  world.copy("after");
  // The factory gives the prepared panel away, so it can serve one call. The plain pointer taken
  // earlier stays right, because moving the owner does not move the panel.
  picker = std::make_unique<ClipboardPicker>(*history, world.desktop.platform(),
                                             [&] { return std::move(prepared); });
  panel = preparedWindow;
  show();
  ASSERT_TRUE(panel->QWidget::isVisible());
  EXPECT_EQ(listedTitles(), (std::vector<std::string>{"after", "before"}));
  EXPECT_EQ(selectedTitle(), "after");
  EXPECT_TRUE(search().hasFocus());
}

TEST_F(ClipboardPickerViewTest, TypingFiltersAndSelectsTheFirstMatchArrowsMove) {
  for (const char* text : {"apple pie", "banana split", "apple tart"}) world.copy(text);
  show();
  // The newest copy comes first, so the rows run against the order of copying.
  EXPECT_EQ(listedTitles(), (std::vector<std::string>{"apple tart", "banana split", "apple pie"}));
  EXPECT_EQ(selectedTitle(), "apple tart");
  type(Qt::Key_Down);
  EXPECT_EQ(selectedTitle(), "banana split");

  QTest::keyClicks(&search(), "apple");
  settle();
  // The filter drops the middle row and puts the selection back on the first match, though another
  // row was selected before.
  EXPECT_EQ(listedTitles(), (std::vector<std::string>{"apple tart", "apple pie"}));
  EXPECT_EQ(selectedTitle(), "apple tart");
  type(Qt::Key_Down);
  // There are two matches, so the first Down reaches the last one and the second has nowhere to
  // go: the selection stays and does not wrap round.
  type(Qt::Key_Down);
  EXPECT_EQ(selectedTitle(), "apple pie");

  // The keys add to what is there, so the query becomes "applexyz".
  QTest::keyClicks(&search(), "xyz");
  settle();
  EXPECT_FALSE(view().showsList());
  EXPECT_EQ(view().emptyState().title().text(), "No matches");
  EXPECT_EQ(view().emptyState().description().text(), "Try another word or app name.");
}

TEST_F(ClipboardPickerViewTest, ReturnCopiesAndCloses) {
  world.copy("older");
  world.copy("newer");
  show();
  // The newest row is selected at first, so one Down reaches "older".
  type(Qt::Key_Down);
  type(Qt::Key_Return);
  EXPECT_FALSE(panel->QWidget::isVisible());
  EXPECT_EQ(pasteboardText(), "older");
  // Copying must stop at the pasteboard: nothing may be pasted into the application in front.
  EXPECT_TRUE(world.desktop.pasteboard().pastes(ClipboardWorld::notes).empty());
}

TEST_F(ClipboardPickerViewTest, OptionReturnPastesIntoTheApplicationThatWasInFront) {
  world.copy("Dear Ada,");
  show();
  // The default here is to copy, so Option turns Return into a paste.
  type(Qt::Key_Return, Qt::AltModifier);
  EXPECT_FALSE(panel->QWidget::isVisible());
  EXPECT_EQ(world.desktop.pasteboard().pastedText(ClipboardWorld::notes), "Dear Ada,");
}

TEST_F(ClipboardPickerViewTest, CommandDigitPicksThatRowAndEscapeCloses) {
  for (const char* text : {"three", "two", "one"}) world.copy(text);
  show();
  // The rows read one, two, three, so the digit 2 picks the second without the selection moving
  // there first.
  type(Qt::Key_2, Qt::MetaModifier);
  EXPECT_EQ(pasteboardText(), "two");
  EXPECT_FALSE(panel->QWidget::isVisible());

  // The same picker has to open again after a choice closed it.
  show();
  type(Qt::Key_Escape);
  EXPECT_FALSE(panel->QWidget::isVisible());
}

// While an input method composes in the search field, every key is the input method's, the
// picker's own keys included: none chooses, closes, deletes or pins. Once the composition ends
// the picker takes its keys again.
TEST_F(ClipboardPickerViewTest, KeysWhileAnInputMethodComposesGoToIt) {
  for (const char* text : {"second", "first"}) world.copy(text);
  show(true);
  // Taken after the test's own copies, so a later difference means that the picker wrote to the
  // pasteboard.
  const auto change = world.desktop.pasteboard().changeCount();
  // The event carries text being composed and commits none, which leaves the composition open for
  // all the keys below.
  QInputMethodEvent composing(QStringLiteral("\u304b"), {});
  QApplication::sendEvent(&search(), &composing);
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  // Without a composition these would close, choose, move the selection, delete or pin.
  const Key keys[] = {{Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier},
                      {Qt::Key_Return, Qt::AltModifier}, {Qt::Key_1, Qt::MetaModifier},
                      {Qt::Key_Down, Qt::NoModifier},   {Qt::Key_Backspace, Qt::AltModifier},
                      {Qt::Key_P, Qt::AltModifier}};
  // The state is checked after each key, so a failure names the key that leaked through and not
  // just the last one.
  for (const Key& key : keys) {
    SCOPED_TRACE(QKeySequence(key.key | key.modifiers).toString().toStdString());
    QTest::keyClick(&search(), key.key, key.modifiers);
    settle();
    EXPECT_TRUE(panel->QWidget::isVisible());
    EXPECT_EQ(titles(*history), (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(history->entries().front().pinned);
    EXPECT_EQ(world.desktop.pasteboard().changeCount(), change);
  }

  // An event with committed text and nothing left in composition ends it; the Escape that follows
  // must then close the panel.
  QInputMethodEvent committed;
  committed.setCommitString(QStringLiteral("\u304b"));
  QApplication::sendEvent(&search(), &committed);
  type(Qt::Key_Escape);
  EXPECT_FALSE(panel->QWidget::isVisible());
  EXPECT_TRUE(world.desktop.pasteboard().pastes(ClipboardWorld::notes).empty());
}

TEST_F(ClipboardPickerViewTest, ClosingWhileAnEntryLoadsWritesNothing) {
  world.copy("chosen");
  // Pasting is the default here, so a late load could show itself in two ways: as a changed
  // pasteboard or as a paste. Both are checked.
  show(true);
  const auto change = world.desktop.pasteboard().changeCount();
  QTest::keyClick(&search(), Qt::Key_Return);  // the entry loads on the queue...
  QTest::keyClick(&search(), Qt::Key_Escape);  // ...and the picker closes first
  // Settling runs the load that was still queued; its result must be dropped, as the picker has
  // closed meanwhile.
  settle();
  EXPECT_EQ(world.desktop.pasteboard().changeCount(), change);
  EXPECT_TRUE(world.desktop.pasteboard().pastes(ClipboardWorld::notes).empty());
}

TEST_F(ClipboardPickerViewTest, OptionDeleteEditsTheSearchAndDeletesOnlyWithoutOne) {
  world.copy("first entry");
  world.copy("second entry");
  show();
  QTest::keyClicks(&search(), "second entry");
  type(Qt::Key_Backspace, Qt::AltModifier);
  // With a query the key removes the last word, "entry", and leaves the space before it; both
  // entries must survive.
  EXPECT_EQ(search().text(), "second ");
  EXPECT_EQ(history->entries().size(), 2u);

  // The key changes its meaning once the field is empty: it now deletes the selected entry, the
  // newest.
  search().clear();
  settle();
  type(Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(titles(*history), std::vector<std::string>{"first entry"});
  EXPECT_EQ(selectedTitle(), "first entry") << "the selection moves to the first remaining row";
}

TEST_F(ClipboardPickerViewTest, ClicksChooseWithTheirModifiersAndThePinButtonPins) {
  world.copy("clicked");
  world.copy("top");
  show();
  QAbstractButton* pin = list().pinButton(1);
  ASSERT_NE(pin, nullptr);
  // The button's geometry is relative to its parent, so the parent's position is added before
  // comparing it with the rectangle the list reports.
  EXPECT_EQ(pin->geometry().translated(pin->parentWidget()->pos()), list().pinButtonRect(1));
  EXPECT_EQ(pin->accessibleName(), "Pin item");
  QTest::mouseClick(pin, Qt::LeftButton);
  settle();
  // Pinning moves the entry from second place to first.
  EXPECT_TRUE(history->entries()[0].pinned);
  // The button is looked up again because the row has moved; the pointer from before may no longer
  // belong to it.
  ASSERT_NE(list().pinButton(0), nullptr);
  EXPECT_EQ(list().pinButton(0)->accessibleName(), "Unpin item");
  EXPECT_EQ(list().pinButton(0)->toolTip(), "Unpin");
  EXPECT_EQ(history->entries()[0].title, "clicked");
  EXPECT_TRUE(panel->QWidget::isVisible());

  // Option is held as the button goes down on the row itself, which pastes where a plain click
  // would copy.
  QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::AltModifier, rowCentre(0));
  settle();
  EXPECT_FALSE(panel->QWidget::isVisible());
  EXPECT_EQ(world.desktop.pasteboard().pastedText(ClipboardWorld::notes), "clicked");
}

TEST_F(ClipboardPickerViewTest, AssistiveTechnologyReadsTheRowsAndTheirNamedPins) {
  world.copy("pinned one");
  history->pin(history->entries()[0]);
  settle();
  world.copy("plain one");
  show();
  const std::vector<std::string> faults = viewtest::accessibilityFaults(view());
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&view());
  // The row's name joins title and application, so two rows with equal titles from different
  // applications still read differently.
  QAccessibleInterface* pinned = viewtest::findAccessible(root, QAccessible::ListItem,
                                                          "pinned one, Notes");
  ASSERT_NE(pinned, nullptr);
  ASSERT_EQ(pinned->childCount(), 1);
  EXPECT_EQ(pinned->child(0)->role(), QAccessible::Button);
  EXPECT_EQ(pinned->child(0)->text(QAccessible::Name), "Unpin item");
  EXPECT_TRUE(pinned->child(0)->state().focusable);
  // The link must hold both ways, or a screen reader that goes down to the button could not come
  // back to its row.
  EXPECT_EQ(pinned->child(0)->parent(), pinned);
  // The pinned row's button is named "Unpin item", so this name can match just the other row.
  QAccessibleInterface* pin = viewtest::findAccessible(root, QAccessible::Button, "Pin item");
  ASSERT_NE(pin, nullptr);
  EXPECT_TRUE(
      pin->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

TEST_F(ClipboardPickerViewTest, TheRowWhoseMenuIsOpenIsMarkedUntilTheMenuCloses) {
  world.copy("below");
  world.copy("top");
  show();
  std::optional<std::int64_t> whileOpen;
  // Looks while the menu runs its own loop, then closes it; gone with the test.
  QTimer look;
  look.setSingleShot(true);
  // The send below does not return while the menu runs its loop, so the look inside has to come
  // from a timer. Closing the menu is what lets the test go on.
  QObject::connect(&look, &QTimer::timeout, [&] {
    whileOpen = list().menuTargetID();
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
  look.start(0);
  // Row 1 is clicked while row 0 is selected, so a mark that followed the selection would give the
  // wrong id.
  QContextMenuEvent event(QContextMenuEvent::Mouse, rowCentre(1),
                          list().viewport()->mapToGlobal(rowCentre(1)));
  QApplication::sendEvent(list().viewport(), &event);
  EXPECT_EQ(whileOpen, history->entries()[1].id)
      << "the row under the pointer, not the selected one";
  // Here the menu's window takes the activation from the panel, which then closes.
  if (panel->view()) {
    EXPECT_EQ(list().menuTargetID(), std::nullopt);
  }
}

TEST_F(ClipboardPickerViewTest, AHugeCopyIsCutBeforeItIsShownOrRead) {
  // One user-perceived character a million code points long: no count of characters cuts it.
  std::string huge = "a";
  // The accent U+0301 takes two bytes in UTF-8, so the text is 2,000,001 bytes long yet counts as
  // a single character.
  for (int i = 0; i < 1'000'000; ++i) huge += "\u0301";
  world.copy(huge);
  show();
  const QModelIndex index = list().rows().index(0);
  // QString counts UTF-16 units, so this bounds the text that has to be laid out, however few
  // characters it makes.
  EXPECT_LE(list().rows().data(index, Qt::DisplayRole).toString().size(), 513);
  EXPECT_LE(list().rows().data(index, Qt::AccessibleTextRole).toString().size(), 513);
}

TEST_F(ClipboardPickerViewTest, ANewCaptureKeepsTheSelectionAndTheFooterFollowsTheNotice) {
  world.copy("selected");
  world.copy("other");
  show();
  type(Qt::Key_Down);
  EXPECT_EQ(selectedTitle(), "selected");
  // The new copy pushes the selected row from second to third place; a selection kept by position
  // would now name "other".
  world.copy("arrived meanwhile");
  EXPECT_EQ(listedTitles().front(), "arrived meanwhile");
  EXPECT_EQ(selectedTitle(), "selected");

  EXPECT_EQ(view().footer().text(),
            QString::fromUtf8("\u2191\u2193 Select     \u21A9 Copy     \u2325\u21A9 Paste     \u2325\u21E7\u21A9 Paste plain text"));
  // Another application comes to the front while the panel is open, so the paste has lost its
  // target. The panel stays and says so.
  world.desktop.setFrontApplication(ClipboardWorld::mail);
  settle();
  type(Qt::Key_Return, Qt::AltModifier);
  EXPECT_EQ(view().footer().text().toStdString(), ClipboardPicker::lostFocusNotice);
  QTest::keyClicks(&search(), "s");
  settle();
  EXPECT_NE(view().footer().text().toStdString(), ClipboardPicker::lostFocusNotice) << "a keystroke clears it";
}

// Whether a label's text fits its room whole: no line wider than the room, every line within it.
bool showsWhole(const QLabel& label) {
  // Wrapping can still leave a long word wider than the room, so width and height are checked
  // apart. The measuring rectangle is far taller than any notice, which keeps height from limiting
  // the layout.
  const QRect room = label.contentsRect();
  const int flags = static_cast<int>(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
  const QRect needed = QFontMetrics(label.font())
                           .boundingRect(QRect(0, 0, room.width(), 100000), flags, label.text());
  // A wrapped label's height depends on its width, so it is asked for the present one; otherwise
  // the size hint is enough.
  const int height = label.wordWrap() ? label.heightForWidth(label.width())
                                      : label.sizeHint().height();
  return needed.width() <= room.width() && label.height() >= height;
}

TEST_F(ClipboardPickerViewTest, TheNoticeOfAFileKeptAsideIsShownWholeWithTheFileName) {
  restartOnUnreadableFile();
  ASSERT_TRUE(history->notice());
  // Copied, so that the comparison does not depend on how long the history keeps its notice.
  const std::string notice = *history->notice();
  // Without an entry the empty state would take the place of the list, whose height is checked
  // below.
  world.copy("copied after the new start");
  show();
  const QString footer = view().footer().text();
  EXPECT_EQ(footer.toStdString(), notice);
  EXPECT_TRUE(footer.contains("history (unreadable ")) << footer.toStdString();
  EXPECT_TRUE(showsWhole(view().footer())) << "cut: " << footer.toStdString();
  EXPECT_TRUE(view().showsList());
  EXPECT_GE(list().height(), 45 * 4) << "the list keeps room for its rows";

  // The entry contains a "c", so the list stays filled and just the footer changes.
  QTest::keyClicks(&search(), "c");
  settle();
  EXPECT_TRUE(showsWhole(view().footer()));
  EXPECT_NE(view().footer().text(), footer) << "a keystroke clears it";
}

TEST_F(ClipboardPickerViewTest, CaptureOffOffersTheEnableActionWhenGiven) {
  // Capture is turned off with nothing copied yet: the offer belongs to the empty state, which a
  // filled history would not show.
  capture(false);
  int enabled = 0;
  show(false, [&] { ++enabled; });
  EXPECT_FALSE(view().showsList());
  EXPECT_EQ(view().emptyState().title().text(), "No saved copies");
  BorderedButton& button = view().emptyState().enableButton();
  ASSERT_TRUE(button.isVisible());
  EXPECT_EQ(button.text(), "Enable clipboard history");
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(enabled, 1);

  picker->dismiss();
  // The second showing has no action, so the button from the first must not linger.
  show(false, nullptr);
  EXPECT_FALSE(view().emptyState().enableButton().isVisible());
}

TEST_F(ClipboardPickerViewTest, TheRealPanelClosesWhenAnotherWindowBecomesActive) {
  world.copy("text");
  show();
  // The panel must be active first, or the other window would take nothing from it and there would
  // be no loss of activation to react to.
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  settle();
  EXPECT_FALSE(panel->QWidget::isVisible());
}

// --- Screenshots, for a person to look at ---

class ClipboardPickerScreenshotTest : public ClipboardPickerViewTest {
 protected:
  // Eight copies of every kind, the oldest pinned.
  void eightMixedEntries() {
    copyItems({PasteboardItem{{{"public.utf8-plain-text", bytes("Meeting notes: ship the beta on Friday")}}}},
              ClipboardWorld::notes);
    // Pinned before the other copies arrive, while the front entry is surely this one.
    history->pin(history->entries()[0]);
    settle();
    copyItems({PasteboardItem{{{"public.url", bytes("https://example.com/tarnwick/releases")}}}}, ClipboardWorld::mail);
    // Two files in one copy make one entry, which is why eight calls give eight entries. This copy
    // names no source.
    copyItems({PasteboardItem{{{"public.file-url", bytes("file:///Users/ada/Documents/Quarterly%20Report.pdf")}}},
               PasteboardItem{{{"public.file-url", bytes("file:///Users/ada/Documents/Budget.numbers")}}}});
    copyItems({PasteboardItem{{{"public.png", landscapePng()}}}}, ClipboardWorld::mail);
    copyItems({PasteboardItem{{{"public.html", bytes("<b>Formatted</b>")}}}});
    copyItems({PasteboardItem{{{"public.utf8-plain-text",
                                bytes("A long paragraph that goes on well past the width of the panel, so that "
                                      "its title is cut with an ellipsis\nand its second line never shows")}}}},
              ClipboardWorld::notes);
    copyItems({PasteboardItem{{{"public.utf8-plain-text", bytes("brew install --cask tarnwick")}}}}, ClipboardWorld::mail);
    copyItems({PasteboardItem{{{"public.utf8-plain-text", bytes("<script>alert(1)</script> & <b>not bold</b>")}}}},
              ClipboardWorld::notes);
  }
  void shoot(const std::string& name) {
    // The same panel is drawn in each appearance, so events are processed between the switch and
    // the picture. Light is put back at the end, since the appearance is shared beyond this panel.
    for (Appearance appearance : viewtest::kAppearances) {
      viewtest::setAppearance(appearance);
      panel->update();
      QCoreApplication::processEvents();
      viewtest::saveWindowScreenshot(*panel, "clipboard-picker-" + name, appearance);
    }
    viewtest::setAppearance(Appearance::light);
  }
};

TEST_F(ClipboardPickerScreenshotTest, EmptyStates) {
  show();
  shoot("empty");
  picker->dismiss();
  capture(false);
  // The action does nothing, but being there makes the empty state show its button.
  show(false, [] {});
  shoot("capture-off");
  picker->dismiss();
  show(false, nullptr);
  shoot("capture-off-no-action");
}

TEST_F(ClipboardPickerScreenshotTest, MixedEntriesAndSearch) {
  eightMixedEntries();
  ASSERT_EQ(history->entries().size(), 8u);
  show(true);
  type(Qt::Key_Down);
  shoot("entries");
  // One Down came before, so six more reach the last of the eight rows and scroll the list to it.
  for (int i = 0; i < 6; ++i) type(Qt::Key_Down);
  shoot("entries-scrolled");
  QTest::keyClicks(&search(), "quarterly reports");
  settle();
  shoot("no-matches");
}

TEST_F(ClipboardPickerScreenshotTest, Notices) {
  world.copy("Another copied line.");
  world.copy("A copied sentence.");
  show();
  // Accessibility is taken away after the panel has opened, so the refusal comes at the moment of
  // pasting.
  world.desktop.setPermissions({.accessibility = false});
  type(Qt::Key_Return, Qt::AltModifier);
  shoot("notice-accessibility");
  // Given back first, so that the change of application is the sole reason for the next notice.
  world.desktop.setPermissions({.accessibility = true});
  world.desktop.setFrontApplication(ClipboardWorld::mail);
  settle();
  type(Qt::Key_Return, Qt::AltModifier);
  shoot("notice-lost-focus");
  picker->dismiss();

  world.desktop.setFrontApplication(ClipboardWorld::notes);
  settle();
  // An image alone has no text to offer, so a plain text paste must fail with a notice.
  world.desktop.pasteboard().copy({.items = {PasteboardItem{{{"public.png", landscapePng()}}}}});
  world.scheduler.advance(milliseconds(500));
  settle();
  show();
  type(Qt::Key_Return, Qt::AltModifier | Qt::ShiftModifier);
  shoot("notice-no-plain-text");
  history->remove(history->entries()[0]);
  settle();
  picker->dismiss();
  show();
  // Not settled before Return, so the row can still be chosen although its entry has been removed.
  history->remove(history->entries()[0]);  // gone before it is chosen
  type(Qt::Key_Return);
  shoot("notice-copy-failed");
  picker->dismiss();

  world.desktop.pasteboard().setAccessBehavior(PasteboardAccessBehavior::alwaysDeny);
  // The clock moves on after access is denied, before the panel opens, so that the change can be
  // noticed.
  world.scheduler.advance(milliseconds(500));
  show();
  shoot("notice-pasteboard-denied");
}

TEST_F(ClipboardPickerScreenshotTest, FileKeptAside) {
  restartOnUnreadableFile();
  world.copy("Copied after the new start.");
  show();
  shoot("notice-set-aside");
}

TEST_F(ClipboardPickerScreenshotTest, DatabaseFailure) {
  world.copy("Saved before the failure.");
  {
    SqliteConnection elsewhere(world.databaseFile().string());
    // The trigger aborts each delete from the table, so the removal below fails inside the
    // database. The scope closes this second connection before the history tries.
    elsewhere.execute("CREATE TRIGGER keep BEFORE DELETE ON clips BEGIN SELECT RAISE(ABORT, 'kept'); END");
  }
  history->remove(history->entries()[0]);
  settle();
  show();
  // The failure shows up when the panel opens, although the removal was made before it.
  EXPECT_EQ(view().footer().text().toStdString(), ClipboardHistory::updateFailedMessage);
  shoot("notice-update-failed");
}

}  // namespace
}  // namespace tarnwick
