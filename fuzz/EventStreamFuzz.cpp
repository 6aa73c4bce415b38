// The live event stream decoded from the fuzzer's bytes (see tests/support/EventStreamWorld.h):
// the first byte chooses whether Input Monitoring is granted, every further byte a choice of
// the next step. Once everything is released, the engine must hold nothing and every press the
// applications saw must have come up once; otherwise the input is a finding.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "support/EventStreamWorld.h"

// Longer inputs add steps, not new kinds of trouble; bounding them keeps each run short, so
// that a bounded fuzzing time tries many sequences.
constexpr std::size_t kMaxSteps = 100;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  size = std::min(size, kMaxSteps);
  tarnwick::test_support::ByteChoices choices(std::span<const std::uint8_t>(data + 1, size - 1));
  tarnwick::test_support::EventStreamWorld world((data[0] & 1) != 0);
  while (!choices.exhausted()) world.step(choices);
  world.releaseEverything();
  const auto violations = world.violations();
  if (violations.empty()) return 0;
  for (const auto& line : violations) std::fprintf(stderr, "%s\n", line.c_str());
  std::abort();
}
