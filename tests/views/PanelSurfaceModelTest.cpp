/*
 * Checks how the platform name and the presence of a compositing manager decide between a
 * translucent panel and one cut to shape by a mask. The two are exclusive in the expected results.
 */
#include "views/kit/PanelSurfaceModel.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(PanelSurfaceModelTest, OnlyAnX11DisplayWithoutACompositingManagerCutsThePanels) {
  const PanelSurface translucent{.translucent = true, .masked = false};
  const PanelSurface cut{.translucent = false, .masked = true};
  struct Case {
    const char* platform;
    // Empty when the answer is unknown. On "xcb" that counts as no manager, while the other
    // platforms here stay translucent without an answer.
    std::optional<bool> compositingManager;
    PanelSurface surface;
  };
  const Case cases[] = {
      {"xcb", true, translucent},
      {"xcb", false, cut},
      {"xcb", std::nullopt, cut},  // a display that cannot tell: no black corners
      {"wayland", std::nullopt, translucent},
      {"offscreen", std::nullopt, translucent},
      {"minimal", std::nullopt, translucent},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(panelSurface(c.platform, c.compositingManager), c.surface)
        << c.platform << " "
        << (c.compositingManager ? (*c.compositingManager ? "composited" : "plain") : "unknown");
  }
}

}  // namespace
}  // namespace tarnwick
