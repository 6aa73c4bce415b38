// A world reset after one stream runs the next as a world built for it would: the fuzz target
// reuses its world, and what one input left behind would make another's finding unrepeatable.

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <sstream>

#include "support/EventStreamWorld.h"

namespace tarnwick {
namespace {

using test_support::ByteChoices;
using test_support::EventStreamWorld;

// Draws 40 to 400 bytes from the caller's generator and moves it on, so successive calls give
// different streams while a seed still fixes the whole series. The standard leaves the
// distribution's algorithm open, so the same seed may give other lengths with another library.
std::vector<std::uint8_t> randomStream(std::mt19937& generator) {
  std::vector<std::uint8_t> bytes(std::uniform_int_distribution<std::size_t>(40, 400)(generator));
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
  return bytes;
}

void run(EventStreamWorld& world, const std::vector<std::uint8_t>& bytes) {
  ByteChoices choices(bytes);
  while (!choices.exhausted()) world.step(choices);
  // Lets go of what the stream still holds down, so the outcome is compared at rest and the next
  // stream starts with nothing pressed.
  world.releaseEverything();
}

// Keeps the strokes in order and marks repeats, so a changed order or a press turned into a repeat
// shows up as a difference.
std::string keyDowns(const std::deque<SimKeyStroke>& strokes) {
  std::ostringstream out;
  for (const auto& stroke : strokes) {
    out << stroke.key << '/' << stroke.modifiers << (stroke.repeat ? "r" : "") << '/'
        << stroke.userData << ' ';
  }
  return out.str();
}

// What a stream did, as the applications, the windows and the engine show it.
std::string outcome(EventStreamWorld& world) {
  std::ostringstream out;
  for (const auto& line : world.trace()) out << line << '\n';
  for (const auto& line : world.violations()) out << "violation: " << line << '\n';
  out << "switcher " << world.switcherOpenings() << ", desktop " << world.desktopShown()
      << ", clipboard " << world.clipboardRequests() << '\n';
  SimDesktop& desktop = world.desktop();
  out << "front " << desktop.frontApplication().value_or(0) << ", pointer " << desktop.pointer().x
      << ',' << desktop.pointer().y << '\n';
  // The empty process id is asked for as well and printed as application 0.
  for (std::optional<std::int32_t> pid : {std::optional<std::int32_t>{}, std::optional(101),
                                          std::optional(102), std::optional(103)}) {
    const SimReceivedInput got = desktop.eventTaps().received(pid);
    out << "application " << pid.value_or(0) << ": typed \"" << got.typed << "\" keys "
        << keyDowns(got.keyDowns) << "scrolls " << got.scrolls.size() << " clicks "
        << got.clicks.size() << " faults " << got.faults.size() << '\n';
    for (const auto& scroll : got.scrolls) {
      out << "  scroll " << scroll.lines << ',' << scroll.horizontalLines << ',' << scroll.points
          << ',' << scroll.horizontalPoints << '\n';
    }
    for (const auto& click : got.clicks) {
      out << "  click " << click.button << " at " << click.location.x << ',' << click.location.y
          << " with " << click.modifiers << '\n';
    }
  }
  // Frames and the minimized state are included because a stream can change windows without any
  // application receiving input.
  for (const auto& application : desktop.applications()) {
    for (const auto& window : application.windows) {
      out << "window " << window.number << ' ' << window.frame.origin.x << ','
          << window.frame.origin.y << ' ' << window.frame.size.width << 'x'
          << window.frame.size.height << (window.minimized ? " minimized" : "") << '\n';
    }
  }
  return out.str();
}

TEST(EventStreamResetTest, AStreamAfterResetsRunsAsOnAFreshWorld) {
  constexpr int kSeeds = 150;
  // The number of earlier streams and the monitoring flag both follow from the seed: seed 5 runs 5
  // % 3 + 1 = 3 streams first, with monitoring off. Six seeds in a row cover every pairing of the
  // two.
  for (int seed = 0; seed < kSeeds; ++seed) {
    std::mt19937 generator(static_cast<std::mt19937::result_type>(seed));
    const bool inputMonitoring = seed % 2 == 0;
    // Up to three streams before, so that what several leave behind adds up.
    EventStreamWorld reused(inputMonitoring);
    for (int before = seed % 3 + 1; before > 0; --before) {
      run(reused, randomStream(generator));
      reused.reset();
    }
    // Drawn once and run on both worlds; drawing again for the fresh one would compare two
    // different streams.
    const auto last = randomStream(generator);
    run(reused, last);

    // Built with the same flag as the reused world, so that the history before the reset is the
    // only difference left.
    EventStreamWorld fresh(inputMonitoring);
    run(fresh, last);
    ASSERT_EQ(outcome(reused), outcome(fresh)) << "streams of seed " << seed;
  }
}

}  // namespace
}  // namespace tarnwick
