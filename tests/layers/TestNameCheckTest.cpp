/*
 * Runs the check on the real source tree, then on small snippets with known results. The first
 * test enforces the naming rule for the whole project; the second pins down what counts as an
 * instantiation and which line is reported for it.
 */
#include "TestNameCheck.h"

#include <gtest/gtest.h>

namespace tarnwick::testnames {
namespace {

TEST(TestNameCheckTest, EveryParameterizedTestHasANameGenerator) {
  const NameReport report = checkTests(TARNWICK_SOURCE_DIR);
  // Without this floor, a wrong root that holds few or no sources would pass with nothing
  // reported.
  EXPECT_GT(report.filesChecked, 50);
  // One failure for each instantiation, so a single run lists them all.
  for (const Unnamed& unnamed : report.unnamed) ADD_FAILURE() << unnamed.message();
}

TEST(TestNameCheckTest, FindsInstantiationsWithoutAGeneratorOnly) {
  struct Case {
    const char* label;
    const char* source;
    std::vector<int> unnamed;
  };
  const Case cases[] = {
      {"three arguments", "INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, ::testing::Values(1, 2));", {1}},
      {"the older name", "INSTANTIATE_TEST_CASE_P(Keys, KeyTest, ::testing::Values(1, 2));", {1}},
      {"cases with commas in braces, over lines",
       "\nINSTANTIATE_TEST_SUITE_P(\n  Keys, KeyTest,\n  ::testing::Values(Case{0, 1, \"a,b\"},\n"
       "                    Case{2, 3, \"c\"}));",
       {2}},
      {"combined values", "INSTANTIATE_TEST_SUITE_P(A, T, ::testing::Combine(V(1, 2), Bool()));",
       {1}},
      {"a lambda",
       "INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, ::testing::ValuesIn(kCases),\n"
       "    [](const ::testing::TestParamInfo<Case>& info) { return info.param.label; });",
       {}},
      {"a named function", "INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, Values(1, 2), caseName);", {}},
      {"in comments",
       "// INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, Values(1));\n/* INSTANTIATE_TEST_SUITE_P(A, B, "
       "C) */",
       {}},
      {"in literals",
       "auto a = \"INSTANTIATE_TEST_SUITE_P(A, B, C)\"; auto b = R\"x(INSTANTIATE_TEST_SUITE_P(A, "
       "B, C))x\"; char q = '\"'; int n = 1'000;",
       {}},
      {"brackets and commas in literals",
       "INSTANTIATE_TEST_SUITE_P(A, T, Values(\"),(\", ','), name);\n"
       "INSTANTIATE_TEST_SUITE_P(B, T, Values(1));",
       {2}},
      {"another macro's name", "MY_INSTANTIATE_TEST_SUITE_P(A, B, C);", {}},
  };
  for (const Case& c : cases) {
    // The cases share one assertion, so the trace is what tells which snippet failed.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(unnamedInstantiations(c.source), c.unnamed);
  }
}

}  // namespace
}  // namespace tarnwick::testnames
