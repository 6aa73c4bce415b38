#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

#include "views/kit/Fonts.h"

namespace tarnwick::viewtest {

namespace {

constexpr int kMargin = 20;
constexpr qreal kScale = 2;

// Every test of the program may make widgets: the application exists before the first one runs.
class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { application(); }
};

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace

QApplication& application() {
  static int argc = 1;
  static char name[] = "tarnwick_views_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* made = new QApplication(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(Fonts::system(13));
    QApplication::setPalette(Theme::palette(Appearance::light));
    return made;
  }();
  return *app;
}

void setAppearance(Appearance appearance) {
  application();
  QApplication::setPalette(Theme::palette(appearance));
  // Widgets take up the new palette from posted events.
  QCoreApplication::processEvents();
}

namespace {

QImage render(QWidget& widget) {
  QImage image(widget.size() * kScale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kScale);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  widget.render(&painter);
  return image;
}

// Whether every pixel of the image has the same value.
bool isOneFlatColour(const QImage& image) {
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb first = pixels.pixel(0, 0);
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      if (line[x] != first) return false;
    }
  }
  return true;
}

// Saves the image and gives what is wrong with it or with the file written, or nothing. A faulty
// picture is saved all the same, for a person to see what went wrong.
std::optional<std::string> saveChecked(const QImage& image, QSize size, const QString& path) {
  if (image.isNull() || size.isEmpty()) return "nothing was drawn: the picture is empty";
  if (!image.save(path)) return "the image was not written to " + path.toStdString();
  const QSize expected = size * image.devicePixelRatio();
  // Read back as a person's viewer would: the file holds the whole picture.
  const QSize written = QImageReader(path).size();
  if (written != expected) {
    return "the file written is " + std::to_string(written.width()) + "x" +
           std::to_string(written.height()) + " pixels, the picture " +
           std::to_string(expected.width()) + "x" + std::to_string(expected.height());
  }
  if (isOneFlatColour(image)) return "the image is one flat colour: nothing was drawn on it";
  return std::nullopt;
}

}  // namespace

void saveImage(const QImage& image, QSize size, const std::string& name, Appearance appearance,
               std::source_location where) {
  const QString dir = QStringLiteral(TARNWICK_SCREENSHOT_DIR);
  QDir().mkpath(dir);
  const QString path = dir + "/" + QString::fromStdString(name) + "-" + appearanceName(appearance) +
                       ".png";
  if (const auto fault = saveChecked(image, size, path)) {
    ::testing::ScopedTrace trace(where.file_name(), static_cast<int>(where.line()),
                                 "screenshot " + name + "-" + appearanceName(appearance));
    ADD_FAILURE() << *fault;
  }
}

void saveWindowScreenshot(QWidget& window, const std::string& name, Appearance appearance,
                          std::source_location where) {
  saveImage(render(window), window.size(), name, appearance, where);
}

QImage saveScreenshot(QWidget& widget, const std::string& name, Appearance appearance, int width,
                      std::source_location where) {
  setAppearance(appearance);
  QWidget* formerParent = widget.parentWidget();
  QWidget page;
  page.setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(&page);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->addWidget(&widget);
  widget.setVisible(true);  // also a widget the test showed and hid on its own before
  layout->activate();
  const int contentWidth = width > 0 ? width : widget.sizeHint().width();
  const int contentHeight = widget.hasHeightForWidth() ? widget.heightForWidth(contentWidth)
                                                       : widget.sizeHint().height();
  page.resize(contentWidth + 2 * kMargin, contentHeight + 2 * kMargin);
  page.show();
  layout->activate();

  const QImage image = render(page);
  saveImage(image, page.size(), name, appearance, where);

  page.hide();
  layout->removeWidget(&widget);
  widget.setParent(formerParent);
  return image;
}

QStringList unnamedControls(QWidget& root) {
  QStringList unnamed;
  for (QWidget* child : root.findChildren<QWidget*>()) {
    if (child->focusPolicy() == Qt::NoFocus || !child->isVisibleTo(&root)) continue;
    if (child->accessibleName().isEmpty()) unnamed << child->metaObject()->className();
  }
  return unnamed;
}

QColor pixelAt(QWidget& widget, QPointF point) {
  QImage image(widget.size() * kScale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kScale);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  return image.pixelColor((point * kScale).toPoint());
}

void choose(QComboBox& picker, int index) {
  picker.setCurrentIndex(index);
  Q_EMIT picker.activated(index);
}

void settleLayouts() {
  constexpr int kTurns = 20;  // deeper than any nesting of layouts in the views
  for (int turn = 0; turn < kTurns; ++turn) QApplication::processEvents();
}

void clickAt(QWidget& window, QPoint at) {
  // Moving the cursor is what the platform answers with the pointer's move: enter and leave.
  QTest::mouseMove(&window, at);
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
  settleLayouts();
}

}  // namespace tarnwick::viewtest
