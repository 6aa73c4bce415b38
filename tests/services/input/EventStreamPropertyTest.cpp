// The live event stream stays whole whatever the user, the configuration and the system do:
// random sequences of keys on several keyboards, modifier presses, configuration and layout
// changes, application switches, the window switcher opened and driven, unplugged keyboards,
// tap-disabled notices and mouse input.

#include <gtest/gtest.h>

#include <random>

#include "support/EventStreamWorld.h"
#include "support/Sanitized.h"

namespace tarnwick {
namespace {

constexpr int kSequences = test_support::kSanitized ? 600 : 3000;

TEST(EventStreamPropertyTest, EverythingPressedComesUpOnceWhateverHappensMeanwhile) {
  int switcherOpenings = 0;
  for (int seed = 0; seed < kSequences; ++seed) {
    std::mt19937 generator(static_cast<std::mt19937::result_type>(seed));
    std::vector<std::uint8_t> bytes(std::uniform_int_distribution<std::size_t>(40, 400)(generator));
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());

    test_support::ByteChoices choices(bytes);
    test_support::EventStreamWorld world(seed % 2 == 0);
    while (!choices.exhausted()) world.step(choices);
    world.releaseEverything();
    switcherOpenings += world.switcherOpenings();
    const auto violations = world.violations();
    if (!violations.empty()) {
      std::string report;
      for (const auto& line : violations) report += "\n  " + line;
      FAIL() << "sequence " << seed << ":" << report;
    }
  }
  // The hands do open the window switcher now and then, so its keys are part of the stream.
  EXPECT_GT(switcherOpenings, kSequences / 10);
}

}  // namespace
}  // namespace tarnwick
