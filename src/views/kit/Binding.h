#pragma once

#include <functional>

namespace tarnwick {

// A two-way connection to a value the host owns: a control reads the value through `get` when it
// draws and writes each change through `set`, whole. The host decides where the value lives (a
// member of the configuration, a field of an edited rule) and what a change does.
template <class T>
struct Binding {
  std::function<T()> get;
  std::function<void(const T&)> set;
};

}  // namespace tarnwick
