#include "app/TarnwickApp.h"

namespace tarnwick {

TarnwickApp::TarnwickApp(Platform platform)
    : platform_(platform), willTerminate_(platform_.lifecycle.onWillTerminate([this] { willTerminate(); })) {}

void TarnwickApp::quit() { platform_.lifecycle.terminate(); }

void TarnwickApp::willTerminate() { shutDown_ = true; }

}  // namespace tarnwick
