#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWidget>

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

void save(const QImage& image, const std::string& name, Appearance appearance) {
  const QString dir = QStringLiteral(TARNWICK_SCREENSHOT_DIR);
  QDir().mkpath(dir);
  image.save(dir + "/" + QString::fromStdString(name) + "-" + appearanceName(appearance) + ".png");
}

}  // namespace

void saveWindowScreenshot(QWidget& window, const std::string& name, Appearance appearance) {
  save(render(window), name, appearance);
}

QImage saveScreenshot(QWidget& widget, const std::string& name, Appearance appearance, int width) {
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
  save(image, name, appearance);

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

}  // namespace tarnwick::viewtest
