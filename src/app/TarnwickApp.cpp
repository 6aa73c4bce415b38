/*
 * Builds the model on the platform, then subscribes to the will-terminate event, whose handler
 * marks the program as shut down.
 */
#include "app/TarnwickApp.h"

namespace tarnwick {

TarnwickApp::TarnwickApp(Platform platform, AppPresenters presenters)
    : platform_(platform),
      model_(platform_, std::move(presenters)),
      willTerminate_(platform_.lifecycle.onWillTerminate([this] { willTerminate(); })) {}

void TarnwickApp::quit() { platform_.lifecycle.terminate(); }

void TarnwickApp::willTerminate() { shutDown_ = true; }

}  // namespace tarnwick
