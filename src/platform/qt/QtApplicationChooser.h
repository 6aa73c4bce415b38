#pragma once

#include "platform/ApplicationBundles.h"

class QWidget;

namespace tarnwick {

// The open panel on this machine: a modal dialog that lists the application bundles of the
// folder it starts in, by name, with the prompt on its confirm button. Main thread.
class QtApplicationChooser final : public ApplicationChooser {
 public:
  explicit QtApplicationChooser(ApplicationBundles& bundles) : bundles_(bundles) {}

  std::optional<std::string> chooseApplication(const std::string& directory, const std::string& prompt) override;

  // The object name of the dialog, for tests that answer it.
  static constexpr const char* kDialogName = "applicationChooser";

 private:
  ApplicationBundles& bundles_;
};

}  // namespace tarnwick
