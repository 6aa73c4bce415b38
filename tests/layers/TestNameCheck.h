#pragma once

// Every value-parameterized test is instantiated with a name generator. Without one, GoogleTest
// numbers the cases and its test list (which CTest names its tests from) shows each parameter as
// the raw bytes of its object: names that say nothing and change with the memory layout.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::testnames {

// An instantiation that passes no name generator.
struct Unnamed {
  std::string file;  // from the tree's root, with forward slashes: "tests/platform/KeyLayoutTest.cpp"
  int line = 0;      // 1-based, where the instantiation starts

  // "tests/platform/KeyLayoutTest.cpp:26: INSTANTIATE_TEST_SUITE_P without a name generator"
  std::string message() const;
};

// The lines (1-based) of the INSTANTIATE_TEST_SUITE_P calls in `source` that give no name
// generator, their fourth argument. Comments and string literals (raw ones too) are skipped.
std::vector<int> unnamedInstantiations(std::string_view source);

struct NameReport {
  int filesChecked = 0;
  std::vector<Unnamed> unnamed;  // in file order, then line order
};

// Checks every C++ source under `root`/tests.
NameReport checkTests(const std::filesystem::path& root);

}  // namespace tarnwick::testnames
