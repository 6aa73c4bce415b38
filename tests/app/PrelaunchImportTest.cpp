// The one-time import of the earlier product's settings into the user defaults.

#include <gtest/gtest.h>

#include "app/AppModel.h"
#include "platform/sim/SimUserDefaults.h"

namespace tarnwick {
namespace {

// Checks how the import carries settings from the earlier product's domain into this program's own
// keys. A test fills that domain through earlierDomain(), runs import() and reads the results from
// the same SimUserDefaults. The configuration is judged alone, while the pointer overrides and
// their boot string go across together or not at all. The marker is expected even when nothing
// could be copied, and an import that finds it copies nothing more.
const Data kEarlierConfig{'{', '"', 'e', '"', '}'};
const Data kEarlierJournal{1, 2, 3};

class PrelaunchImportTest : public ::testing::Test {
 protected:
  void earlierDomain(DefaultsDomain values) { defaults.setPersistentDomain("app.bramlite.mac", std::move(values)); }
  void import() { AppModel::importPrelaunchDefaults(defaults, "app.bramlite.mac"); }

  SimUserDefaults defaults;
};

TEST_F(PrelaunchImportTest, CopiesTheEarlierValuesUnchangedOnce) {
  earlierDomain({{"Bramlite.configuration.v1", kEarlierConfig},
                 {"Bramlite.pointerOverrides", kEarlierJournal},
                 {"Bramlite.pointerOverrides.boot", std::string("BOOT-1")}});
  import();
  EXPECT_EQ(defaults.data("Tarnwick.configuration.v1"), kEarlierConfig);
  EXPECT_EQ(defaults.data("Tarnwick.pointerOverrides"), kEarlierJournal);
  EXPECT_EQ(defaults.string("Tarnwick.pointerOverrides.boot"), "BOOT-1");
  EXPECT_EQ(defaults.boolean("Tarnwick.didImportPrelaunchDefaults"), true);

  // Done once: later values of the earlier product, or removed ones of ours, are not copied again.
  defaults.remove("Tarnwick.configuration.v1");
  import();
  // The earlier domain still holds a configuration here, so it is the marker that keeps the second
  // import from filling the gap.
  EXPECT_FALSE(defaults.value("Tarnwick.configuration.v1"));
}

TEST_F(PrelaunchImportTest, ValuesAlreadyHereWin) {
  earlierDomain({{"Bramlite.configuration.v1", kEarlierConfig},
                 {"Bramlite.pointerOverrides", kEarlierJournal},
                 {"Bramlite.pointerOverrides.boot", std::string("BOOT-1")}});
  // A string sits where the import would write Data: a value of ours wins by being present,
  // whatever its type.
  defaults.setValue("Tarnwick.configuration.v1", std::string("ours, even unreadable"));
  defaults.setValue("Tarnwick.pointerOverrides.boot", std::string("BOOT-2"));
  import();
  EXPECT_EQ(defaults.string("Tarnwick.configuration.v1"), "ours, even unreadable");
  // No journal of ours exists, yet the earlier one stays out, because it belongs with BOOT-1 and
  // BOOT-2 is already here.
  EXPECT_FALSE(defaults.value("Tarnwick.pointerOverrides"));
  EXPECT_EQ(defaults.string("Tarnwick.pointerOverrides.boot"), "BOOT-2");
}

TEST_F(PrelaunchImportTest, MistypedOrMissingEarlierValuesAreSkippedItemByItem) {
  struct Case {
    const char* name;
    DefaultsDomain earlier;
    bool configCopied;
    // Covers the journal and its boot string alike, since the pair shares one outcome.
    bool journalCopied;
  };
  const Case cases[] = {
      {"configuration as text", {{"Bramlite.configuration.v1", std::string("{}")}}, false, false},
      {"boot not a string",
       {{"Bramlite.configuration.v1", kEarlierConfig},
        {"Bramlite.pointerOverrides", kEarlierJournal},
        {"Bramlite.pointerOverrides.boot", std::int64_t{7}}},
       true, false},
      {"journal without boot", {{"Bramlite.pointerOverrides", kEarlierJournal}}, false, false},
      {"journal as text",
       {{"Bramlite.pointerOverrides", std::string("x")}, {"Bramlite.pointerOverrides.boot", std::string("B")}},
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker left by one case would turn the next import into a no-op, so each case gets its
    // own defaults.
    SimUserDefaults fresh;
    fresh.setPersistentDomain("app.bramlite.mac", c.earlier);
    AppModel::importPrelaunchDefaults(fresh, "app.bramlite.mac");
    EXPECT_EQ(fresh.value("Tarnwick.configuration.v1").has_value(), c.configCopied);
    EXPECT_EQ(fresh.value("Tarnwick.pointerOverrides").has_value(), c.journalCopied);
    EXPECT_EQ(fresh.value("Tarnwick.pointerOverrides.boot").has_value(), c.journalCopied);
    EXPECT_EQ(fresh.boolean("Tarnwick.didImportPrelaunchDefaults"), true);
  }
}

TEST_F(PrelaunchImportTest, NoEarlierDomainStillMarksTheImportDone) {
  import();
  // The marker is the single entry: absent values leave no empty placeholders behind.
  EXPECT_EQ(defaults.size(), 1u);
  EXPECT_EQ(defaults.boolean("Tarnwick.didImportPrelaunchDefaults"), true);
}

}  // namespace
}  // namespace tarnwick
