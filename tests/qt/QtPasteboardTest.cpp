/*
 * Checks the clipboard in two layers: first the mapping between Qt's MIME data and pasteboard
 * items, on QMimeData objects alone, then QtPasteboard on the application's real clipboard. That
 * clipboard outlives each test and keeps its contents, so the board tests put their own data on it
 * and compare change counts with one taken earlier, not with fixed numbers. Calls from the main
 * thread act directly; calls from a queue need the main thread to be running its event loop.
 */
#include "platform/qt/QtPasteboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <thread>

#include "platform/qt/MimePasteboardMapping.h"
#include "platform/qt/QtScheduler.h"
#include "support/EventLoopWaits.h"

namespace tarnwick {
namespace {

namespace mapping = MimePasteboardMapping;
using Types = std::vector<std::vector<std::string>>;

Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }
// The length is passed on, so bytes after a NUL are kept.
QByteArray qBytes(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Each entry of `data` is an item index, a pasteboard type and the bytes expected there. Empty
// expected bytes mean that the read must give nothing, so a case cannot ask for a value that is
// present but empty.
struct MimeCase {
  const char* name;
  std::vector<std::pair<const char*, std::string>> formats;  // MIME type and bytes
  Types types;
  std::vector<std::tuple<std::size_t, std::string_view, std::string>> data;
};

TEST(MimePasteboardMappingTest, ClipboardFormatsBecomeItemsWithPasteboardTypes) {
  const std::string uriPair = "file:///home/ada/Report%20final.pdf\r\nhttps://example.com/a\r\n";
  // The order of types is the mapping's own: TIFF, PNG, JPEG on the clipboard come out as PNG,
  // JPEG, TIFF. Text stays with a single URL's item but is dropped when there are several, as it
  // belongs to no one of them. An item index past the end, such as 2 with two URLs, reads as
  // nothing. QMimeData itself offers text for a bare URL list, which the mapping must not pass on
  // as a text type.
  const MimeCase cases[] = {
      {"UTF-8 text",
       {{"text/plain;charset=utf-8", "Grüße"}},
       {{"public.utf8-plain-text"}},
       {{0, "public.utf8-plain-text", "Grüße"}}},
      {"plain text and HTML",
       {{"text/plain", "bold"}, {"text/html", "<b>bold</b>"}},
       {{"public.utf8-plain-text", "public.html"}},
       {{0, "public.html", "<b>bold</b>"}, {0, "public.utf8-plain-text", "bold"}}},
      {"rich text under another name",
       {{"application/rtf", "{\\rtf1 x}"}},
       {{"public.rtf"}},
       {{0, "public.rtf", "{\\rtf1 x}"}}},
      {"images",
       {{"image/tiff", "TIFF"}, {"image/png", "PNG"}, {"image/jpeg", "JPG"}},
       {{"public.png", "public.jpeg", "public.tiff"}},
       {{0, "public.png", "PNG"}, {0, "public.tiff", "TIFF"}, {0, "public.heic", ""}}},
      {"one file with its name as text",
       {{"text/uri-list", "file:///tmp/a.txt\r\n"}, {"text/plain", "a.txt"}},
       {{"public.file-url", "public.utf8-plain-text"}},
       {{0, "public.file-url", "file:///tmp/a.txt"}, {0, "public.url", ""}}},
      {"a file and a link: one item each",
       {{"text/uri-list", uriPair}, {"text/plain", "both"}},
       {{"public.file-url"}, {"public.url"}},
       {{0, "public.file-url", "file:///home/ada/Report%20final.pdf"},
        {1, "public.url", "https://example.com/a"},
        {1, "public.utf8-plain-text", ""},
        {2, "public.url", ""}}},
      {"only URLs are no text",
       {{"text/uri-list", "https://example.com/\r\n"}},
       {{"public.url"}},
       {}},
      {"nothing this program keeps", {{"application/x-other", "?"}}, {}, {}},
  };
  for (const MimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    QMimeData mime;
    for (const auto& [type, value] : c.formats)
      mime.setData(QString::fromLatin1(type), qBytes(value));
    EXPECT_EQ(mapping::itemTypes(mime), c.types);
    for (const auto& [item, type, expected] : c.data) {
      const auto read = mapping::data(mime, item, type);
      if (expected.empty()) {
        EXPECT_FALSE(read) << type;
      } else {
        EXPECT_EQ(read, bytes(expected)) << type;
      }
    }
    EXPECT_TRUE(mapping::boardTypes(mime).empty());
  }
}

// The hint's value decides, not its presence: setting it again to "public" replaces "secret" and
// the marker goes.
TEST(MimePasteboardMappingTest, ThePasswordManagersSecretHintIsTheConcealedMarker) {
  QMimeData mime;
  mime.setText("hunter2");
  mime.setData("x-kde-passwordManagerHint", "secret");
  EXPECT_EQ(mapping::boardTypes(mime), std::vector<std::string>{"org.nspasteboard.ConcealedType"});
  mime.setData("x-kde-passwordManagerHint", "public");
  EXPECT_TRUE(mapping::boardTypes(mime).empty());
}

// A clipboard holds one set of formats, so items are merged: the URLs of all are gathered in
// order, while for HTML the first item that has it wins and "<i>later</i>" is lost. With no text
// given, one line is made per URL: a file becomes its decoded local path, "one%20two.txt" turning
// into "one two.txt", and a link stays as it is.
TEST(MimePasteboardMappingTest, ItemsBecomeOneSetOfFormatsWithTextForLinksAndFiles) {
  const auto mime = mapping::mimeData({
      PasteboardItem{{{"public.file-url", bytes("file:///tmp/one%20two.txt")},
                      {"public.html", bytes("<i>1</i>")}}},
      PasteboardItem{{{"public.url", bytes("https://example.com/")}, {"public.png", bytes("PNG")}}},
      PasteboardItem{{{"public.html", bytes("<i>later</i>")}}},
  });
  EXPECT_EQ(mime->urls(),
            (QList<QUrl>{QUrl("file:///tmp/one%20two.txt"), QUrl("https://example.com/")}));
  EXPECT_EQ(mime->data("text/plain;charset=utf-8"), "/tmp/one two.txt\nhttps://example.com/");
  EXPECT_EQ(mime->text(), "/tmp/one two.txt\nhttps://example.com/");
  EXPECT_EQ(mime->data("text/html"), "<i>1</i>");
  EXPECT_EQ(mime->data("image/png"), "PNG");
  EXPECT_FALSE(mime->hasFormat("text/rtf"));

  // The explicit length is needed: built from the literal alone, the view would end at the NUL and
  // hold just "a".
  const std::string_view withNul("a\0b", 3);
  const auto text = mapping::mimeData(
      {PasteboardItem{{{"public.utf8-plain-text", bytes(withNul)}}}});
  EXPECT_EQ(mapping::data(*text, 0, "public.utf8-plain-text"), bytes(withNul));
}

class QtPasteboardTest : public ::testing::Test {
 protected:
  // Needs the QGuiApplication to exist already. The board is declared last because its constructor
  // takes both members above it; it is also destroyed first.
  QClipboard& clipboard = *QGuiApplication::clipboard();
  QtScheduler scheduler;
  QtPasteboard board{scheduler, clipboard};

  // Another program copies.
  void copyElsewhere(std::vector<std::pair<const char*, QByteArray>> formats) {
    auto* mime = new QMimeData;
    for (const auto& [type, value] : formats) mime->setData(QString::fromLatin1(type), value);
    // The clipboard takes ownership of `mime`, so it is not deleted here.
    clipboard.setMimeData(mime);
  }
};

TEST_F(QtPasteboardTest, CopiesElsewhereRaiseTheCountAndReadAsPasteboardItems) {
  const auto before = board.changeCount();
  copyElsewhere(
      {{"text/plain;charset=utf-8", "from elsewhere"}, {"x-kde-passwordManagerHint", "secret"}});
  // The count has risen with no events processed since the copy.
  EXPECT_EQ(board.changeCount(), before + 1);
  EXPECT_EQ(board.accessBehavior(), PasteboardAccessBehavior::systemDefault);
  // types() puts the board's marker before the item types, whereas itemTypes() leaves it out.
  EXPECT_EQ(board.types(),
            (std::vector<std::string>{"org.nspasteboard.ConcealedType", "public.utf8-plain-text"}));
  EXPECT_EQ(board.itemTypes(), (Types{{"public.utf8-plain-text"}}));
  EXPECT_EQ(board.data(0, "public.utf8-plain-text"), bytes("from elsewhere"));
}

TEST_F(QtPasteboardTest, ItsOwnWriteCountsOnceAndLandsOnTheClipboard) {
  copyElsewhere({{"text/plain", "old"}});
  const auto before = board.changeCount();
  board.clearContents();
  ASSERT_TRUE(board.writeObjects({PasteboardItem{{{"public.utf8-plain-text", bytes("restored")},
                                                  {"public.html", bytes("<p>restored</p>")}}}}));
  // Gives a late change notice the chance to arrive; clearing and writing must still add up to one
  // change.
  QCoreApplication::processEvents();
  EXPECT_EQ(board.changeCount(), before + 1);
  EXPECT_EQ(clipboard.text(), "restored");
  EXPECT_EQ(clipboard.mimeData()->data("text/html"), "<p>restored</p>");

  // Discounting the board's own write must not swallow the next copy from outside.
  copyElsewhere({{"text/plain", "newer"}});
  EXPECT_EQ(board.changeCount(), before + 2);
}

TEST_F(QtPasteboardTest, AReplacementIsOneChangeOrNoneAtAll) {
  copyElsewhere({{"text/plain", "secret"}, {"x-kde-passwordManagerHint", "secret"}});
  const auto before = board.changeCount();
  ASSERT_TRUE(
      board.replaceContents({PasteboardItem{{{"public.utf8-plain-text", bytes("restored")}}}}));
  QCoreApplication::processEvents();
  EXPECT_EQ(board.changeCount(), before + 1);
  EXPECT_EQ(clipboard.text(), "restored");
  EXPECT_EQ(board.types(), std::vector<std::string>{"public.utf8-plain-text"})
      << "the old marker went with it";

  // Once the scheduler is shutting down, a queue's write can no longer reach the main thread:
  // it is refused whole, and the clipboard keeps what it held.
  std::atomic<bool> started{false};
  // Starts empty so that a task that never ran is told apart from a write that was refused: only
  // the latter equals false.
  std::optional<bool> written;
  // The task holds back its write until shutdown has begun, and the main thread waits for
  // `started` first, so the task is running and not merely pending, which could get it dropped.
  scheduler.queue("app.tarnwick.clipboard").post([&] {
    started = true;
    while (!scheduler.isShutDown()) std::this_thread::yield();
    written = board.replaceContents({PasteboardItem{{{"public.utf8-plain-text", bytes("late")}}}});
  });
  while (!started) std::this_thread::yield();
  scheduler.shutdown();  // waits for the running task
  EXPECT_EQ(written, false);
  QCoreApplication::processEvents();
  EXPECT_EQ(clipboard.text(), "restored");
  EXPECT_EQ(board.changeCount(), before + 1);
}

TEST_F(QtPasteboardTest, AQueueReadsTheClipboardThroughTheMainThread) {
  copyElsewhere({{"text/plain;charset=utf-8", "read from a queue"}});
  // Needs no lock: it is written before `done` is set and read only after `done` is seen.
  std::optional<Data> read;
  std::atomic<bool> done{false};
  scheduler.queue("app.tarnwick.clipboard").post([&] {
    read = board.data(0, "public.utf8-plain-text");
    done = true;
  });
  // The main thread must keep its event loop turning here; blocking on `done` would leave the
  // queue's read waiting for it.
  ASSERT_TRUE(spinUntil([&] { return done.load(); }));
  EXPECT_EQ(read, bytes("read from a queue"));
}

}  // namespace
}  // namespace tarnwick
