// The live event stream decoded from the fuzzer's bytes (see tests/support/EventStreamWorld.h):
// the first byte chooses whether Input Monitoring is granted, every further byte a choice of
// the next step. Once everything is released, the engine must hold nothing and every press the
// applications saw must have come up once; otherwise the input is a finding.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "support/EventStreamWorld.h"

// Longer inputs add steps, not new kinds of trouble; bounding them keeps each run short, so
// that a bounded fuzzing time tries many sequences.
constexpr std::size_t kMaxSteps = 100;

namespace {

using tarnwick::test_support::EventStreamWorld;

// One world for each answer of Input Monitoring, built on first use and reset after each input:
// building one (the engine's start, the keyboards' first lookups) cost more than most inputs.
// Never destroyed: at exit the engine would go after the statics it reads.
EventStreamWorld& worldFor(bool inputMonitoring) {
  static EventStreamWorld* const granted = new EventStreamWorld(true);
  static EventStreamWorld* const denied = new EventStreamWorld(false);
  return inputMonitoring ? *granted : *denied;
}

}  // namespace

// The worlds keep what they built (caches, queues, buffers) from one input to the next, so an
// input may allocate more than it frees without leaking; libFuzzer would take each such input for
// a leak and run it again under a full leak scan, which cost more than half the time. Leaks are
// still found when the process exits. Put first, so that a -detect_leaks given on the command
// line wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static char detectLeaks[] = "-detect_leaks=0";
  static std::vector<char*> arguments;
  arguments.assign(*argv, *argv + *argc);
  arguments.insert(arguments.begin() + 1, detectLeaks);
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size()) - 1;
  *argv = arguments.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  size = std::min(size, kMaxSteps);
  tarnwick::test_support::ByteChoices choices(std::span<const std::uint8_t>(data + 1, size - 1));
  EventStreamWorld& world = worldFor((data[0] & 1) != 0);
  while (!choices.exhausted()) world.step(choices);
  world.releaseEverything();
  const auto violations = world.violations();
  if (violations.empty()) {
    world.reset();
    return 0;
  }
  for (const auto& line : violations) std::fprintf(stderr, "%s\n", line.c_str());
  std::abort();
}
