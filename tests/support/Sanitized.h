#pragma once

// Whether this test program was built with a sanitizer. Sanitized code runs several times slower,
// so the longest searches (every kill point of a run, thousands of random sequences) take an even
// sample there: the plain build covers them whole, and the sanitizers still meet every kind of step.

#include <cstddef>

namespace tarnwick::test_support {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// Whether the `index`th of `count` cases runs: every one in the plain build, every `stride`th
// (and the last) under a sanitizer.
constexpr bool sampled(std::size_t index, std::size_t count, std::size_t stride) {
  return !kSanitized || index % stride == 0 || index + 1 == count;
}

}  // namespace tarnwick::test_support
