// The kit's labels that spare the settings window layout passes, and the refresh that waits for a
// view to show: what they answer must stay what QLabel and the page would answer themselves.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "ViewTestSupport.h"
#include "views/kit/Fonts.h"
#include "views/kit/RefreshWhenShown.h"
#include "views/kit/Text.h"

namespace tarnwick {
namespace {

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject {
 public:
  // Counting starts here, so a test makes this once the first layout is over.
  explicit LayoutRequests(QWidget& widget) { widget.installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++count;
    // Returning false passes the event on to the widget: the filter only watches.
    return false;
  }
};

// What a plain QLabel with word wrap answers for the same text and font.
struct LabelAnswers {
  QSize hint;
  QSize minimumHint;
  std::vector<int> heights;
  // The heights are compared one by one, so a single width answered differently fails a step.
  friend bool operator==(const LabelAnswers&, const LabelAnswers&) = default;
  // GoogleTest finds this by argument lookup and prints the numbers when a comparison fails.
  friend void PrintTo(const LabelAnswers& answers, std::ostream* out) {
    *out << "hint " << answers.hint.width() << "x" << answers.hint.height() << ", minimum "
         << answers.minimumHint.width() << "x" << answers.minimumHint.height() << ", heights";
    for (int height : answers.heights) *out << " " << height;
  }
};

// 150 comes twice with other widths between, so an answer kept from the first time is asked for
// once more.
constexpr int kAskedWidths[] = {80, 150, 302, 530, 150};

LabelAnswers answersOf(const QLabel& label) {
  LabelAnswers answers{label.sizeHint(), label.minimumSizeHint(), {}};
  for (int width : kAskedWidths) answers.heights.push_back(label.heightForWidth(width));
  return answers;
}

// A wrapped label and its twin, a plain QLabel with word wrap, given the same changes.
TEST(KitTextTest, AWrappedLabelAnswersAsQLabelWhateverItShowedBefore) {
  viewtest::application();
  const QString shortText = QStringLiteral("Saving new copies.");
  const QString longText = QStringLiteral(
      "Turn on clipboard history to start saving new copies of text, links and images.");
  std::unique_ptr<QLabel> label(wrappedLabel(shortText, Fonts::caption(), TextTone::secondary));
  QLabel twin;
  // Plain text keeps QLabel from guessing at rich text.
  twin.setTextFormat(Qt::PlainText);
  twin.setWordWrap(true);
  twin.setText(shortText);
  twin.setFont(Fonts::caption());
  struct Step {
    const char* what;
    std::function<void(QLabel&)> change;
  };
  // The changes add up: at the narrower width the larger font and the margins still hold, so of
  // the 200 at most 160 is left for text.
  const Step steps[] = {
      {"as made", [](QLabel&) {}},
      {"a longer text", [&](QLabel& changed) { changed.setText(longText); }},
      {"the text before again", [&](QLabel& changed) { changed.setText(shortText); }},
      {"and the longer one", [&](QLabel& changed) { changed.setText(longText); }},
      {"a larger font", [](QLabel& changed) { changed.setFont(Fonts::system(16)); }},
      {"margins", [](QLabel& changed) { changed.setContentsMargins(20, 0, 20, 0); }},
      {"a narrower width at most", [](QLabel& changed) { changed.setMaximumWidth(200); }},
      {"no text", [](QLabel& changed) { changed.setText(QString()); }},
      {"the longer text again", [&](QLabel& changed) { changed.setText(longText); }},
  };
  for (const Step& step : steps) {
    step.change(*label);
    step.change(twin);
    EXPECT_EQ(answersOf(*label), answersOf(twin)) << step.what;
    // Nothing changed since the line above, so an answer remembered by the label must equal one
    // worked out afresh.
    EXPECT_EQ(answersOf(*label), answersOf(twin)) << step.what << ", asked again";
  }
}

TEST(KitTextTest, ASteadyValueLabelLaysOutNothingWhileItsSizeHolds) {
  viewtest::application();
  QWidget host;
  auto* row = new QHBoxLayout(&host);
  QLabel* value = plainLabel(QString(), Fonts::monospaced(10));
  setSteadyText(*value, QStringLiteral("0.50"));
  row->addWidget(value);
  row->addStretch();
  host.show();
  // Delivers the events of the first layout, so that the count below starts at zero with nothing
  // pending.
  QApplication::processEvents();
  LayoutRequests requests(host);

  // In a monospaced font "0.75" is as wide as "0.50", four characters each, so the size hint stays
  // the same.
  setSteadyText(*value, QStringLiteral("0.75"));
  QApplication::processEvents();
  EXPECT_EQ(value->text(), "0.75");
  EXPECT_EQ(requests.count, 0) << "a value as wide as the last";

  const int narrow = value->width();
  // Five characters instead of four: now the row has to be laid out again.
  setSteadyText(*value, QStringLiteral("10.75"));
  QApplication::processEvents();
  EXPECT_GT(requests.count, 0) << "a wider value";
  EXPECT_GT(value->width(), narrow);
  // The stretch takes the spare width, which leaves the value at its size hint.
  EXPECT_EQ(value->size(), value->sizeHint());
}

// A view with a value the test changes, refreshed through RefreshWhenShown.
struct RefreshedView {
  // The callback holds this, so the struct must stay where it was made. The view and the label are
  // declared earlier and so exist by now.
  RefreshedView() : refresh(new RefreshWhenShown(view, [this] {
                      ++refreshes;
                      label->setText(QString::number(source));
                    })) {
    auto* layout = new QVBoxLayout(&view);
    // Adding the label to the layout makes it the view's child, which then deletes it.
    layout->addWidget(label);
  }
  void change(int value) {
    // The source is set first because the request may run the callback before it returns.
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
  // No events are processed before the check, so the refresh has to happen inside request().
  shown.change(1);
  EXPECT_EQ(shown.label->text(), "1") << "a view not shown yet follows its source";
  shown.view.show();
  shown.change(2);
  EXPECT_EQ(shown.label->text(), "2") << "and so does one shown";

  shown.view.hide();
  const int before = shown.refreshes;
  // Three requests while hidden must end in one refresh that reads the last value, 5.
  for (int value : {3, 4, 5}) shown.change(value);
  EXPECT_EQ(shown.refreshes, before) << "a view put away is not refreshed";
  EXPECT_EQ(shown.label->text(), "2");

  // The refresh is due by the time show() returns; nothing here runs the event loop.
  shown.view.show();
  EXPECT_EQ(shown.refreshes, before + 1);
  EXPECT_EQ(shown.label->text(), "5") << "it shows the last value as it shows again";
  // This time no request came while the view was hidden, so showing it must not refresh.
  shown.view.hide();
  shown.view.show();
  EXPECT_EQ(shown.refreshes, before + 1) << "nothing changed meanwhile";
}

}  // namespace
}  // namespace tarnwick
