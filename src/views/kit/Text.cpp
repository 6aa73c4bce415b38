#include "views/kit/Text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace tarnwick {

namespace {

class WrappedLabel final : public QLabel {
 public:
  explicit WrappedLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }

  QSize sizeHint() const override {
    Measures& known = measures();
    if (!known.hint) known.hint = QLabel::sizeHint();
    return *known.hint;
  }
  QSize minimumSizeHint() const override {
    Measures& known = measures();
    if (!known.minimumHint) known.minimumHint = QLabel::minimumSizeHint();
    return *known.minimumHint;
  }
  int heightForWidth(int width) const override {
    Measures& known = measures();
    for (const Height& height : known.heights) {
      if (height.width == width) return height.height;
    }
    const int height = QLabel::heightForWidth(width);
    known.heights[known.nextHeight] = {width, height};
    known.nextHeight = (known.nextHeight + 1) % known.heights.size();
    return height;
  }

 protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::FontChange:
      case QEvent::StyleChange:
      case QEvent::ContentsRectChange: forget(); break;
      default: break;
    }
    return QLabel::event(event);
  }

 private:
  struct Height {
    int width = -1;
    int height = 0;
  };
  // What QLabel computed for one text. A layout asks for a few widths (its own, its minimum's)
  // at each pass.
  struct Measures {
    QString text;
    std::optional<QSize> hint;
    std::optional<QSize> minimumHint;
    std::array<Height, 4> heights{};
    std::size_t nextHeight = 0;
  };

  // The measures of the text shown. Those of the text before are kept too: a status line goes
  // back and forth between two texts as a switch is turned on and off.
  Measures& measures() const {
    // QLabel's answers depend on these too; they are set rarely, as the label is made.
    const std::array<int, 4> bounds{margin(), indent(), minimumWidth(), maximumWidth()};
    const QString shown = text();
    if (bounds != bounds_) {
      forget();
      bounds_ = bounds;
      // QLabel keeps its own size hints through a change of bounds until its text changes: what
      // it answers until then is forgotten then.
      boundsText_ = shown;
    } else if (boundsText_ && *boundsText_ != shown) {
      forget();
      boundsText_.reset();
    }
    if (known_[0].text == shown) return known_[0];
    std::swap(known_[0], known_[1]);
    if (known_[0].text != shown) {
      known_[0] = {};
      known_[0].text = shown;
    }
    return known_[0];
  }
  void forget() const { known_ = {}; }

  mutable std::array<Measures, 2> known_{};
  mutable std::array<int, 4> bounds_{};
  mutable std::optional<QString> boundsText_;
};

void setUp(QLabel& label, const QString& text, const QFont& font, TextTone tone) {
  label.setTextFormat(Qt::PlainText);
  label.setText(text);
  label.setFont(font);
  setTone(label, tone);
}

}  // namespace

QLabel* plainLabel(const QString& text, const QFont& font, TextTone tone, QWidget* parent) {
  auto* label = new QLabel(parent);
  setUp(*label, text, font, tone);
  return label;
}

QLabel* wrappedLabel(const QString& text, const QFont& font, TextTone tone, QWidget* parent) {
  auto* label = new WrappedLabel(parent);
  setUp(*label, text, font, tone);
  return label;
}

void setTone(QWidget& widget, TextTone tone) {
  widget.setForegroundRole(tone == TextTone::secondary ? QPalette::PlaceholderText
                                                       : QPalette::WindowText);
}

void setSteadyText(QLabel& label, const QString& text) {
  if (label.text() == text) return;
  // A widget of a fixed size asks its parents for no layout when its text changes.
  label.setText(text);
  const QSize size = label.sizeHint();
  if (label.minimumSize() != size || label.maximumSize() != size) label.setFixedSize(size);
}

TintedText::TintedText(const QString& text, const QFont& font, std::function<QColor(Appearance)> tint,
                       QWidget* parent)
    : QWidget(parent), text_(text), tint_(std::move(tint)) {
  setFont(font);
  setAccessibleName(text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TintedText::sizeHint() const {
  const QFontMetricsF metrics(font());
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))), static_cast<int>(std::ceil(metrics.height()))};
}

void TintedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font());
  painter.setPen(tint_(Theme::appearance(*this)));
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

QString plainToolTip(const QString& text) {
  return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

QString qtText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString menuText(std::string_view text) { return qtText(text).replace('&', "&&"); }

}  // namespace tarnwick
