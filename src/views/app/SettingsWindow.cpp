#include "views/app/SettingsWindow.h"

#include <QAction>
#include <QVBoxLayout>

#include "views/settings/ContentView.h"

namespace tarnwick {

SettingsWindow::SettingsWindow(AppModel& model, std::function<void()> preferences, QWidget* parent)
    : QWidget(parent, Qt::Window), content_(new ContentView(model)) {
  setObjectName(QString::fromLatin1(kIdentifier));
  setWindowTitle(QString::fromLatin1(kTitle));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content_);
  setMinimumSize(ContentView::kMinimumSize);
  resize(kDefaultSize);

  // Qt's Control is the Command key where the platform has one.
  auto* showPreferences = new QAction(QStringLiteral("Preferences…"), this);
  showPreferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
  showPreferences->setShortcutContext(Qt::WindowShortcut);
  connect(showPreferences, &QAction::triggered, this, [preferences = std::move(preferences)] { preferences(); });
  addAction(showPreferences);
}

}  // namespace tarnwick
