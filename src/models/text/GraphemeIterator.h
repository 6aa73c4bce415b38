#pragma once

#include <unicode/brkiter.h>

namespace tarnwick {

// The calling thread's ICU iterator over user-perceived characters, or null where ICU could not
// make one. Break iterators are costly to make and not shareable between threads: one per thread.
icu::BreakIterator* graphemeIterator();

}  // namespace tarnwick
