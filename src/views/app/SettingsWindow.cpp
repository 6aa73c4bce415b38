/*
 * Wraps the settings content in a top-level window that fills it edge to edge.
 */
#include "views/app/SettingsWindow.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

#include "views/settings/ContentView.h"

namespace tarnwick {

SettingsWindow::SettingsWindow(AppModel& model, QMenu* applicationMenu, ApplicationIcons icons,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), content_(new ContentView(model, std::move(icons))) {
  setObjectName(QString::fromLatin1(kIdentifier));
  setWindowTitle(QString::fromLatin1(kTitle));
  // Closing deletes the window, so a pointer kept elsewhere must notice its end, as a QPointer
  // does.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content_);
  setMinimumSize(ContentView::kMinimumSize);
  resize(kDefaultSize);
  // Shares the menu's actions without owning them; a null menu adds none.
  if (applicationMenu) addActions(applicationMenu->actions());
}

}  // namespace tarnwick
