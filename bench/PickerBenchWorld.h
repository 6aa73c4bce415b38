#pragma once

// The clipboard picker over a saved history on the simulated desktop, drawn with Qt: what the
// picker's benchmarks share. A benchmark fills the history; the picker opens it as saved. Its
// panel comes from the program's QtClipboardPanels, prepared ahead as the program does when asked.

#include <stdlib.h>

#include <QCoreApplication>
#include <QEvent>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "ViewBenchSupport.h"
#include "platform/qt/QtImages.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "services/clipboard/ClipboardDatabase.h"
#include "services/clipboard/ClipboardHistory.h"
#include "services/clipboard/ClipboardPicker.h"
#include "views/clipboard/ClipboardPickerPanel.h"
#include "views/clipboard/QtClipboardPanels.h"

namespace tarnwick::bench {

struct PickerBenchWorld {
  // `fill` saves the history's entries, with Notes (pid 42) in front and its images served.
  PickerBenchWorld(ScreenMapping screen, const std::function<void(ClipboardDatabase&)>& fill,
                   bool prepared = false)
      : mapping(screen), panels(mapping) {
    application();
    std::string pattern = (std::filesystem::temp_directory_path() / "picker-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    folder = pattern;
    desktop.addDisplay(
        {.id = 1, .frame = {{0, 0}, {1440, 900}}, .visibleFrame = {{0, 70}, {1440, 805}}});
    desktop.addApplication({.pid = 42, .bundleIdentifier = "com.example.Notes", .name = "Notes"});
    desktop.setFrontApplication(42);
    desktop.serveImagesFrom(images);
    {
      ClipboardDatabase database(folder / "history.sqlite", images);
      fill(database);
    }
    history = std::make_unique<ClipboardHistory>(desktop.platform(), folder / "history.sqlite");
    scheduler.runUntilIdle();
    if (prepared) panels.prepare(*history);
    picker = std::make_unique<ClipboardPicker>(*history, desktop.platform(), [this] {
      auto made = panels.make();
      panel = static_cast<ClipboardPickerPanel*>(made.get());
      return made;
    });
  }
  ~PickerBenchWorld() {
    picker.reset();
    history.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scheduler.shutdown();
    std::filesystem::remove_all(folder);
  }
  PickerBenchWorld(const PickerBenchWorld&) = delete;
  PickerBenchWorld& operator=(const PickerBenchWorld&) = delete;

  std::filesystem::path folder;
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  QtImages images;
  ScreenMapping mapping;
  QtClipboardPanels panels;
  std::unique_ptr<ClipboardHistory> history;
  std::unique_ptr<ClipboardPicker> picker;
  ClipboardPickerPanel* panel = nullptr;
};

}  // namespace tarnwick::bench
