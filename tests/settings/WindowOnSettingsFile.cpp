/*
 * Puts a settings window on a model whose defaults come from a real file. The world first builds a
 * model on its own defaults, so the constructor switches the store and restarts it, and the
 * destructor undoes this in reverse.
 */
#include "settings/WindowOnSettingsFile.h"

#include "platform/defaults/FileUserDefaults.h"
#include "views/ViewTestSupport.h"

namespace tarnwick {

WindowOnSettingsFile::WindowOnSettingsFile(const char* scenario)
    : world({.accessibility = true, .screenRecording = true}, scenario) {
  defaults_ = std::make_unique<FileUserDefaults>(folder_.path() / "app.tarnwick.mac.ini",
                                                 world.desktop().platform().scheduler);
  world.desktop().serveDefaultsFrom(*defaults_);
  world.restartModel();
}

WindowOnSettingsFile::~WindowOnSettingsFile() {
  // The window refers to the model, which the restart below destroys, so it has to go first.
  window.reset();
  // The model goes onto the world's own defaults before the file's store goes.
  world.desktop().serveDefaultsFrom(world.desktop().defaults());
  world.restartModel();
}

void WindowOnSettingsFile::open(Section page, QSize size) {
  world.model().setPage(page);
  window = std::make_unique<SettingsWindow>(world.model(), nullptr);
  // `window` owns the widget; if closing deleted it as well, it would be freed twice.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->resize(size);
  window->show();
  settle();
}

void WindowOnSettingsFile::settle() {
  world.settle();
  viewtest::settleLayouts();
}

void WindowOnSettingsFile::clickAt(QPoint at) {
  viewtest::clickAt(*window, at);
  settle();
}

QPoint WindowOnSettingsFile::centreOf(const QWidget& widget) const {
  return widget.mapTo(window.get(), widget.rect().center());
}

}  // namespace tarnwick
