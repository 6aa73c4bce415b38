/*
 * Runs the pointer tuner against a simulated Mac and checks device values, journal and message
 * after each update. An update lists the mice, journals the values it is about to replace, writes
 * curve and speed, and journals the outcome; system mode uses the journal to give the old values
 * back. The journal lives in the settings beside a boot identifier, and a tuner reads both when it
 * is built, so tests that prepare them do so before starting the program. The tuner also remembers
 * the request standing for each mouse, which lets it tell another program's change from its own.
 */
#include "services/pointer/PointerTuner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "support/PointerChanges.h"

namespace tarnwick {
namespace {

using test_support::change;

// The journal is stored as bytes under the first key, and the second names the boot session it
// belongs to. A journal found beside a different boot identifier is discarded.
constexpr const char* kStoreKey = "Tarnwick.pointerOverrides";
constexpr const char* kBootKey = "Tarnwick.pointerOverrides.boot";
constexpr const char* kCurve = PointerTuner::kCurveKey;
constexpr const char* kSpeed = PointerTuner::kSpeedKey;

// The messages are compared in full, so a change of wording in the tuner has to be repeated here.
constexpr const char* kApplied1 = "Applied to 1 connected mouse.";
constexpr const char* kRejected = "A connected mouse rejected a tracking change.";
constexpr const char* kConflict =
    "Another setting changed pointer tracking. Adjust the speed or mode to reapply.";
constexpr const char* kNoList = "macOS could not list pointing devices.";
constexpr const char* kNoMouse =
    "Connect a compatible USB or Bluetooth mouse to apply pointer tracking.";

// The factor is held between 0.25 and 3.0 and multiplied by 65536: 1.5 gives 98304 and 3.7 gives
// 196608. A value that is not a number ends at the minimum. The half case is 16384.5, which
// becomes 16385.
TEST(PointerTunerSpeedTest, SpeedFactorBecomesAClampedFixedPointValue) {
  const std::pair<double, std::int64_t> cases[] = {
      {0.1, 16384},
      {-2.0, 16384},
      {0.2499, 16384},
      {0.25, 16384},
      {std::nan(""), 16384},
      {-std::numeric_limits<double>::infinity(), 16384},
      {1.0, 65536},
      {1.5, 98304},
      {2.5, 163840},
      {0.25 + 0.5 / 65536, 16385},  // a half rounds away from zero
      {1.0 + 0.4 / 65536, 65536},
      {3.0, 196608},
      {3.7, 196608},
      {std::numeric_limits<double>::infinity(), 196608},
  };
  for (const auto& [speed, value] : cases)
    EXPECT_EQ(PointerTuner::speedValue(speed), value) << speed;
}

// A simulated Mac with the tuner as the program builds it. Restarting the program makes a new
// tuner on the same world; restarting the system also starts a new boot session.
class PointerTunerTest : public ::testing::Test {
 protected:
  PointerTunerTest() { startProgram(); }

  // The old tuner is destroyed first, so two of them never work on the same settings at once.
  void startProgram() {
    tuner.reset();
    tuner = std::make_unique<PointerTuner>(desktop.platform());
  }

  // The identifier has to change while no tuner exists, because the new one reads it as it is
  // built. The mice are left as they are, so a value given back by mistake would show.
  void restartSystem(const std::string& boot = "0F6C2D7E-0000-4000-8000-00000000B007") {
    tuner.reset();
    desktop.setKernelValue("kern.bootsessionuuid", boot);
    startProgram();
  }

  // Without a curve the property is left out altogether, which is not the same as 0. Names in
  // `refused` are the properties whose writes the device rejects.
  std::uint64_t addMouse(std::int64_t speed, std::optional<std::int64_t> curve = std::nullopt,
                         std::set<std::string> refused = {}) {
    SimMouse mouse;
    mouse.name = "Mouse " + std::to_string(desktop.mice().size() + 1);
    mouse.properties[kSpeed] = speed;
    if (curve) mouse.properties[kCurve] = *curve;
    mouse.refusedWrites = std::move(refused);
    return desktop.addMouse(mouse);
  }

  // None stands for three things: the mouse is gone, it lacks the property, or the property is not
  // a number.
  std::optional<std::int64_t> property(std::uint64_t id, const char* key) const {
    const auto mouse = desktop.mouse(id);
    if (!mouse) return std::nullopt;
    auto it = mouse->properties.find(key);
    if (it == mouse->properties.end()) return std::nullopt;
    if (auto* number = std::get_if<std::int64_t>(&it->second)) return *number;
    return std::nullopt;
  }

  // Changes the device past the tuner, as another program would.
  void setProperty(std::uint64_t id, const char* key, std::int64_t value) {
    desktop.updateMouse(id, [&](SimMouse& m) { m.properties.insert_or_assign(key, value); });
  }

  // Refused attempts count as well, so this shows what the tuner tried and not only what
  // succeeded. The mouse must still be connected.
  std::size_t writes(std::uint64_t id) const { return desktop.mouse(id)->writes.size(); }

  // None means that nothing is stored as data or that it does not decode; tests that need to tell
  // these apart look at the settings directly.
  std::optional<PointerJournal> storedJournal() {
    const auto data = desktop.defaults().data(kStoreKey);
    if (!data) return std::nullopt;
    return decodePointerJournal(*data);
  }

  void storeJournal(const PointerJournal& journal) {
    desktop.defaults().setValue(kStoreKey, encodePointerJournal(journal).value());
  }

  std::string boot() const { return desktop.kernelValue("kern.bootsessionuuid").value(); }

  // The tuner comes last and is therefore destroyed first, while the desktop it works on still
  // exists.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  std::unique_ptr<PointerTuner> tuner;
};

TEST_F(PointerTunerTest, SystemModeWithNothingJournaledNeverListsDevices) {
  int listings = 0;
  // Built from its three parts instead of the platform, so the listing can be counted.
  PointerTuner counted(desktop.defaults(), desktop.kernel(), [&] {
    ++listings;
    return PointerMouse::connected(desktop.pointerServices());
  });
  addMouse(65536);
  // System mode only gives back what is journaled, so with an empty journal there is nothing to
  // look for on the devices.
  EXPECT_EQ(counted.update(PointerMode::system, 1.0), std::nullopt);
  EXPECT_EQ(listings, 0);
  EXPECT_EQ(counted.update(PointerMode::accelerated, 1.0), kApplied1);
  EXPECT_EQ(listings, 1);
}

// A speed of 65536 and a curve of 1 are exactly what linear at 1.0 asks for. The mouse still
// counts in the message although it needed no write.
TEST_F(PointerTunerTest, MouseAlreadyAtTheRequestIsNeitherWrittenNorJournaled) {
  const auto mouse = addMouse(65536, 1);
  EXPECT_EQ(tuner->update(PointerMode::linear, 1.0), kApplied1);
  EXPECT_EQ(writes(mouse), 0u);
  EXPECT_FALSE(desktop.defaults().data(kStoreKey));
}

TEST_F(PointerTunerTest, JournalsBeforeWritingAndGivesTheValueBackInSystemMode) {
  const auto mouse = addMouse(65536, 0);
  // What the settings held at the moment of each device write; this proves the order, which the
  // end state could not show.
  std::vector<std::optional<PointerJournal>> journalAtWrite;
  PointerTuner watched(desktop.defaults(), desktop.kernel(), [&] {
    auto list = PointerMouse::connected(desktop.pointerServices());
    for (auto& device : *list) {
      // The original function is copied into the wrapper before being replaced; calling
      // `device.write` from inside would call the wrapper itself without end.
      device.write = [&, inner = device.write](const std::string& key, std::int64_t value) {
        journalAtWrite.push_back(storedJournal());
        return inner(key, value);
      };
    }
    return list;
  });
  const auto id = std::to_string(mouse);

  EXPECT_EQ(watched.update(PointerMode::accelerated, 1.5), kApplied1);
  EXPECT_EQ(property(mouse, kSpeed), 98304);
  EXPECT_EQ(property(mouse, kCurve), 0) << "the curve already matched: not written";
  ASSERT_EQ(journalAtWrite.size(), 1u);
  // While the write is under way the entry also holds the value being replaced. If the program
  // ends at this point, a later run can recognise the device whether or not the write happened.
  const PointerJournal during{{id, {{kSpeed, change(65536, 98304, 65536)}}}};
  EXPECT_EQ(journalAtWrite[0], during);
  const PointerJournal after{{id, {{kSpeed, change(65536, 98304)}}}};
  EXPECT_EQ(storedJournal(), after);

  EXPECT_EQ(watched.update(PointerMode::system, 1.0), std::nullopt);
  EXPECT_EQ(property(mouse, kSpeed), 65536);
  EXPECT_FALSE(desktop.defaults().value(kStoreKey)) << "an empty journal is removed";
  EXPECT_EQ(desktop.defaults().string(kBootKey), boot()) << "the boot marker stays";
}

// A missing curve reads as 0, which is what accelerated asks for, so the first update writes only
// the speed. Linear then writes 1 and journals 0 as the value to give back.
TEST_F(PointerTunerTest, UnreadableCurveCountsAsAcceleratedAndIsGivenBackAsSuch) {
  const auto mouse = addMouse(45056);
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 2.0), kApplied1);
  EXPECT_EQ(writes(mouse), 1u) << "only the speed";
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), kApplied1);
  EXPECT_EQ(property(mouse, kCurve), 1);
  EXPECT_EQ(storedJournal()->at(std::to_string(mouse)).at(kCurve).original, 0);
  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  EXPECT_EQ(property(mouse, kCurve), 0);
  // The journaled 45056 returns although the call names a factor of 1.0: system mode takes its
  // values from the journal.
  EXPECT_EQ(property(mouse, kSpeed), 45056);
}

// Which earlier value a new write records as the one to give back, from what an earlier run left
// journaled and what the device now holds.
struct KeepCase {
  const char* what;
  // What an earlier run left in the journal for the speed, if anything.
  std::optional<PointerChange> previous;
  std::int64_t current;
  std::int64_t expectedOriginal;
};

// An earlier original is kept only if the device holds the entry's applied or pending value, since
// then nobody else has written. With 40000 replaced by 50000 and 45000 pending, a device at 45000
// keeps 40000 as its original, while one at 60000 makes 60000 the new original.
TEST_F(PointerTunerTest, KeepRuleChoosesTheValueToGiveBack) {
  const KeepCase cases[] = {
      {"no earlier entry", std::nullopt, 50000, 50000},
      {"our value is still there", change(40000, 50000), 50000, 40000},
      {"another program changed it after us", change(40000, 50000), 60000, 60000},
      {"our earlier write never took effect", change(40000, 50000, 45000), 45000, 40000},
      {"changed while our write was under way", change(40000, 50000, 45000), 60000, 60000},
      {"pending write took effect", change(40000, 50000, 45000), 50000, 40000},
  };
  for (const auto& c : cases) {
    ManualScheduler otherScheduler;
    SimDesktop world{otherScheduler};
    SimMouse mouse;
    mouse.properties[kSpeed] = c.current;
    mouse.properties[kCurve] = std::int64_t{0};
    const auto id = std::to_string(world.addMouse(mouse));
    // Without the matching boot identifier the tuner would take the journal for one from an
    // earlier boot and drop it before the case began.
    world.defaults().setValue(kBootKey, world.kernelValue("kern.bootsessionuuid").value());
    if (c.previous) {
      world.defaults().setValue(kStoreKey,
                                encodePointerJournal({{id, {{kSpeed, *c.previous}}}}).value());
    }

    PointerTuner tuner(world.platform());
    EXPECT_EQ(tuner.update(PointerMode::accelerated, 2.0), kApplied1) << c.what;
    const auto data = world.defaults().data(kStoreKey);
    ASSERT_TRUE(data) << c.what;
    // A factor of 2.0 is 131072. The curve already matched, so it gets no entry, and the finished
    // write leaves no pending value.
    const PointerJournal expected{{id, {{kSpeed, change(c.expectedOriginal, 131072)}}}};
    EXPECT_EQ(decodePointerJournal(*data), expected) << c.what;
  }
}

// What system mode does with one journaled speed entry, by what the device now holds.
struct RestoreCase {
  const char* what;
  PointerChange entry;
  std::int64_t current;
  bool refuseWrite;
  // What the device should hold afterwards: the original if it was given back, otherwise the value
  // it had.
  std::optional<std::int64_t> expectedValue;
  // An entry stays only if giving back failed, so that a later update can try again.
  bool entryStays;
};

// The entry's applied and pending values both count as ours and lead back to 40000. A value of
// 60000 is somebody else's: it is left in place and the entry is dropped, without a message.
TEST_F(PointerTunerTest, RestoreGivesBackOnlyWhatIsStillOurs) {
  const PointerChange entry = change(40000, 50000);
  const PointerChange pending = change(40000, 50000, 45000);
  const RestoreCase cases[] = {
      {"our value", entry, 50000, false, 40000, false},
      {"value from before an interrupted write", pending, 45000, false, 40000, false},
      {"interrupted write that took effect", pending, 50000, false, 40000, false},
      {"another program's value", entry, 60000, false, 60000, false},
      {"refused write", entry, 50000, true, 50000, true},
  };
  for (const auto& c : cases) {
    ManualScheduler otherScheduler;
    SimDesktop world{otherScheduler};
    SimMouse mouse;
    mouse.properties[kSpeed] = c.current;
    if (c.refuseWrite) mouse.refusedWrites = {kSpeed};
    const auto registryID = world.addMouse(mouse);
    const auto id = std::to_string(registryID);
    world.defaults().setValue(kBootKey, world.kernelValue("kern.bootsessionuuid").value());
    world.defaults().setValue(kStoreKey, encodePointerJournal({{id, {{kSpeed, c.entry}}}}).value());

    PointerTuner tuner(world.platform());
    EXPECT_EQ(tuner.update(PointerMode::system, 1.0),
              c.entryStays ? std::optional<std::string>(kRejected) : std::nullopt)
        << c.what;
    const SimHIDValue speed = world.mouse(registryID)->properties.at(kSpeed);
    EXPECT_EQ(std::get<std::int64_t>(speed), c.expectedValue) << c.what;
    EXPECT_EQ(world.defaults().data(kStoreKey).has_value(), c.entryStays) << c.what;
  }
}

TEST_F(PointerTunerTest, MouseThatStopsReportingASpeedIsNoLongerTunedAndItsEntriesAreDropped) {
  const auto mouse = addMouse(65536, 0);
  tuner->update(PointerMode::linear, 2.0);
  // A speed stored as text takes the mouse off the list, as if it had been unplugged.
  desktop.updateMouse(mouse, [](SimMouse& m) { m.properties[kSpeed] = "broken"; });
  // No longer compatible: not listed, so its entries are dropped without a write.
  const auto before = writes(mouse);
  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  EXPECT_EQ(writes(mouse), before);
  EXPECT_FALSE(desktop.defaults().data(kStoreKey));
}

TEST_F(PointerTunerTest, SpeedThatBecomesUnreadableWhileListedIsAConflictThenARestoreFailure) {
  const auto mouse = addMouse(65536, 0);
  // While this is empty the real speed is read. Once set, it answers for the device, which stays
  // listed because the listing itself does not go through `read`.
  std::function<std::optional<std::int64_t>()> speedOverride;
  PointerTuner tuned(desktop.defaults(), desktop.kernel(), [&] {
    auto list = PointerMouse::connected(desktop.pointerServices());
    for (auto& device : *list) {
      device.read = [&,
                     inner = device.read](const std::string& key) -> std::optional<std::int64_t> {
        if (key == kSpeed && speedOverride) return speedOverride();
        return inner(key);
      };
    }
    return list;
  });
  EXPECT_EQ(tuned.update(PointerMode::linear, 2.0), kApplied1);
  // From here the speed reads as nothing, though the device still holds 131072.
  speedOverride = [] { return std::nullopt; };
  // The request is unchanged, so the tuner only compares, and no value at all differs from the one
  // it wrote.
  EXPECT_EQ(tuned.update(PointerMode::linear, 2.0), kConflict);
  // A different request needs the current speed in order to journal it, so this one fails instead
  // of being compared.
  EXPECT_EQ(tuned.update(PointerMode::linear, 2.5), kRejected) << "apply cannot read the speed";
  EXPECT_EQ(property(mouse, kCurve), 0) << "the curve was given back after the failure";
  EXPECT_EQ(tuned.update(PointerMode::linear, 2.5), kRejected) << "and is tried again";
  EXPECT_EQ(tuned.update(PointerMode::system, 1.0), kRejected)
      << "the speed entry cannot be given back";
  // Without a reading the tuner cannot tell whether the value is still its own, so it keeps the
  // entry for later.
  EXPECT_TRUE(desktop.defaults().data(kStoreKey));

  // Assigning null empties the function, so reads reach the device again and find the journaled
  // 131072.
  speedOverride = nullptr;
  EXPECT_EQ(tuned.update(PointerMode::system, 1.0), std::nullopt);
  EXPECT_EQ(property(mouse, kSpeed), 65536);
  EXPECT_FALSE(desktop.defaults().data(kStoreKey));
}

// Pausing and resuming: system mode gives back the curve, then the speed, and forgets the
// standing request, so the same request afterwards is applied again rather than only looked at.
TEST_F(PointerTunerTest, SystemModeGivesBackInOrderAndTheSameRequestAppliesAgain) {
  const auto mouse = addMouse(65536, 0);
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), kApplied1);

  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  const auto log = desktop.mouse(mouse)->writes;
  // Two writes came from applying linear and two from giving back, so the restore starts at index
  // 2.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2], (SimPropertyWrite{kCurve, 0, true}));
  EXPECT_EQ(log[3], (SimPropertyWrite{kSpeed, 65536, true}));

  // If the request were still remembered, the restored 0 and 65536 would look like another
  // program's change and give a conflict.
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), kApplied1);
  EXPECT_EQ(property(mouse, kCurve), 1);
  EXPECT_EQ(property(mouse, kSpeed), 131072);
}

// A mouse that comes back under the same id starts afresh: its standing request went with it.
TEST_F(PointerTunerTest, ReconnectedMouseIsTunedAfresh) {
  SimMouse plugged;
  // A fixed ID lets the same device be added again under the name the tuner already knew.
  plugged.registryID = 4294970000;
  plugged.properties[kSpeed] = std::int64_t{45056};
  plugged.properties[kCurve] = std::int64_t{0};
  desktop.addMouse(plugged);
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), kApplied1);

  desktop.removeMouse(plugged.registryID);
  // This update has to run while the mouse is away; it is the one that notices the absence and
  // forgets the standing request.
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), kNoMouse);
  // The copy added here still has 45056 and 0, since the tuner changed only the simulated device.
  desktop.addMouse(plugged);
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), kApplied1);
  EXPECT_EQ(property(plugged.registryID, kCurve), 1);
  EXPECT_EQ(property(plugged.registryID, kSpeed), 131072);
}

// A failed request also forgets the request that stood before it: returning to that request
// writes it again instead of taking the given-back values for another program's change.
TEST_F(PointerTunerTest, FailedRequestForgetsTheEarlierStandingRequest) {
  const auto mouse = addMouse(65536, 0);
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 2.0), kApplied1);
  // Only the curve is refused, so the switch to linear fails at its first write while the speed
  // can still be given back.
  desktop.updateMouse(mouse, [](SimMouse& m) { m.refusedWrites = {kCurve}; });
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), kRejected);
  EXPECT_EQ(property(mouse, kSpeed), 65536) << "given back after the failure";

  desktop.updateMouse(mouse, [](SimMouse& m) { m.refusedWrites.clear(); });
  // Had the first request stayed remembered, the speed of 65536 would differ from its 131072 and
  // be reported as a conflict.
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 2.0), kApplied1);
  EXPECT_EQ(property(mouse, kSpeed), 131072);
}

// A mouse without a curve property reads as the accelerated curve wherever the curve is read.
TEST_F(PointerTunerTest, MissingCurveIsTheAcceleratedCurveForAStandingRequest) {
  const auto mouse = addMouse(45056);
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 2.0), kApplied1);
  // The repeated request compares the curve with 0, and the missing property must pass that
  // comparison.
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 2.0), kApplied1) << "no conflict";
  EXPECT_EQ(writes(mouse), 1u);
}

TEST_F(PointerTunerTest, CurveThatBecameUnreadableIsGivenBackAsTheAcceleratedCurve) {
  const auto mouse = addMouse(65536, 1);
  // The speed already is 65536, so only the curve is written and journaled, from 1 to 0.
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 1.0), kApplied1);
  EXPECT_EQ(property(mouse, kCurve), 0);
  // The missing curve now reads as 0, the value the tuner applied, so it counts as its own and the
  // original 1 is written back.
  desktop.updateMouse(mouse, [](SimMouse& m) { m.properties.erase(kCurve); });

  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  EXPECT_EQ(property(mouse, kCurve), 1);
  EXPECT_FALSE(desktop.defaults().data(kStoreKey));
}

TEST_F(PointerTunerTest, ChangeByAnotherProgramIsReportedAndKept) {
  const auto mouse = addMouse(65536, 0);
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 2.0), kApplied1);
  setProperty(mouse, kSpeed, 30000);  // the system's own mouse settings
  // Taken after the outside change, so from here the count can grow only through the tuner.
  const auto before = writes(mouse);

  EXPECT_EQ(tuner->update(PointerMode::accelerated, 2.0), kConflict);
  // The conflict lasts because the request still stands and is compared anew at each update; it
  // does not turn into a rewrite.
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 2.0), kConflict) << "until the user acts";
  EXPECT_EQ(writes(mouse), before);
  EXPECT_EQ(property(mouse, kSpeed), 30000);

  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  EXPECT_EQ(writes(mouse), before) << "the other value stays";
  EXPECT_EQ(property(mouse, kSpeed), 30000);
  EXPECT_FALSE(desktop.defaults().data(kStoreKey));
}

TEST_F(PointerTunerTest, NewRequestAfterAConflictGivesBackTheOtherProgramsValue) {
  const auto mouse = addMouse(65536, 0);
  tuner->update(PointerMode::accelerated, 2.0);
  setProperty(mouse, kSpeed, 30000);
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 2.0), kConflict);
  // A new request may overwrite the foreign value. Since 30000 is neither applied nor pending in
  // the journal, it replaces 65536 as the value to give back.
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 2.5), kApplied1);
  EXPECT_EQ(property(mouse, kSpeed), 163840);
  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  EXPECT_EQ(property(mouse, kSpeed), 30000);
}

TEST_F(PointerTunerTest, CurveChangedByAnotherProgramIsAConflictToo) {
  const auto mouse = addMouse(65536, 0);
  tuner->update(PointerMode::linear, 1.0);
  setProperty(mouse, kCurve, 0);
  // The speed needed no change at 1.0, so the curve alone must be enough to raise the conflict.
  EXPECT_EQ(tuner->update(PointerMode::linear, 1.0), kConflict);
}

TEST_F(PointerTunerTest, RefusingMouseIsRestoredAndForgottenWhileTheOtherKeepsItsValues) {
  const auto good = addMouse(65536, 0);
  // Curve writes succeed and speed writes fail, so the failure comes when half the request is
  // already on the device.
  const auto refusing = addMouse(65536, 0, {kSpeed});

  // One refusal decides the message, although the other mouse took both values.
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), kRejected);
  EXPECT_EQ(property(good, kCurve), 1);
  EXPECT_EQ(property(good, kSpeed), 131072);
  EXPECT_EQ(property(refusing, kCurve), 0) << "its accepted curve was given back";
  EXPECT_EQ(property(refusing, kSpeed), 65536);
  EXPECT_FALSE(storedJournal()->contains(std::to_string(refusing)));

  // Not asked the same again at every update, each of which would cost a durable write of the
  // journal, but after a while, and at once for another request.
  desktop.updateMouse(refusing, [](SimMouse& m) { m.refusedWrites.clear(); });
  // The device would accept writes again from here on, so an unchanged count shows that the tuner
  // did not ask.
  const auto before = writes(refusing);
  const auto journalWrites = desktop.defaults().writeCount();
  for (int update = 0; update < PointerTuner::kUpdatesBeforeRetry; ++update) {
    EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), kRejected);
  }
  EXPECT_EQ(writes(refusing), before);
  // Counts writes of every setting, not just the journal.
  EXPECT_EQ(desktop.defaults().writeCount(), journalWrites);
  // The waiting updates are used up, so this one asks again and succeeds without a new request.
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), "Applied to 2 connected mice.");
  EXPECT_EQ(property(refusing, kSpeed), 131072);

  desktop.updateMouse(refusing, [](SimMouse& m) { m.refusedWrites = {kSpeed}; });
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.5), kRejected);
  const auto refused = writes(refusing);
  // The same request again falls into the waiting period and leaves the device alone.
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.5), kRejected);
  EXPECT_EQ(writes(refusing), refused);
  EXPECT_EQ(tuner->update(PointerMode::linear, 3.0), kRejected);
  EXPECT_GT(writes(refusing), refused) << "another request is asked at once";
}

TEST_F(PointerTunerTest, RefusedFirstWriteLeavesNoJournalEntry) {
  const auto mouse = addMouse(65536, 0, {kCurve});
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), kRejected);
  // The curve goes first, and the single recorded write is that refused attempt.
  EXPECT_EQ(writes(mouse), 1u) << "the speed is not tried after the curve failed";
  EXPECT_FALSE(desktop.defaults().data(kStoreKey));
}

TEST_F(PointerTunerTest, RefusedLaterWriteKeepsTheEarlierEntry) {
  const auto mouse = addMouse(65536, 0);
  tuner->update(PointerMode::accelerated, 2.0);
  desktop.updateMouse(mouse, [](SimMouse& m) { m.refusedWrites = {kSpeed}; });
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 2.5), kRejected);
  // The restore after the failure could not write either: the entry is as before the attempt.
  const PointerJournal expected{{std::to_string(mouse), {{kSpeed, change(65536, 131072)}}}};
  // The entry again names 131072 as applied, with no trace of the 163840 that was never taken.
  // Otherwise the value on the device would no longer be recognised as the tuner's own.
  EXPECT_EQ(storedJournal(), expected);

  desktop.updateMouse(mouse, [](SimMouse& m) { m.refusedWrites.clear(); });
  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  EXPECT_EQ(property(mouse, kSpeed), 65536);
}

TEST_F(PointerTunerTest, DisconnectedMouseEntriesAreDroppedWithoutAWrite) {
  const auto kept = addMouse(65536, 0);
  const auto gone = addMouse(65536, 0);
  tuner->update(PointerMode::accelerated, 2.0);
  desktop.removeMouse(gone);

  // Only connected mice are counted, and this same update drops the entries of the absent one.
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 2.0), kApplied1);
  const auto journal = storedJournal().value();
  EXPECT_TRUE(journal.contains(std::to_string(kept)));
  EXPECT_FALSE(journal.contains(std::to_string(gone)));

  desktop.removeMouse(kept);
  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  // With the last mouse gone no entry is left, and an empty journal is removed from the settings.
  EXPECT_FALSE(desktop.defaults().data(kStoreKey));
}

TEST_F(PointerTunerTest, RestartInTheSameBootSessionGivesBackWhatTheEarlierRunChanged) {
  const auto mouse = addMouse(45056, 0);
  tuner->update(PointerMode::linear, 2.0);
  startProgram();  // the earlier run ended without giving anything back

  EXPECT_EQ(storedJournal()->size(), 1u) << "the journal survives the restart";
  // The new tuner remembers no request, so it can restore both values only from the stored
  // journal.
  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  EXPECT_EQ(property(mouse, kCurve), 0);
  EXPECT_EQ(property(mouse, kSpeed), 45056);
  EXPECT_FALSE(desktop.defaults().data(kStoreKey));
}

TEST_F(PointerTunerTest, RunEndedBetweenJournalAndWriteIsUndoneAfterARestart) {
  const auto mouse = addMouse(45056, 0);
  // The settings are prepared while no tuner exists, because a tuner reads the journal once as it
  // is built.
  tuner.reset();
  desktop.defaults().setValue(kBootKey, boot());
  // A journal written just before a device write that never happened: 131072 is recorded as
  // applied, but the mouse still holds the pending 45056.
  storeJournal({{std::to_string(mouse), {{kSpeed, change(45056, 131072, 45056)}}}});
  startProgram();
  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  EXPECT_EQ(property(mouse, kSpeed), 45056);
  EXPECT_FALSE(desktop.defaults().data(kStoreKey));
}

TEST_F(PointerTunerTest, FirstStartAfterANewBootDropsTheJournalWithoutGivingBack) {
  const auto mouse = addMouse(45056, 0);
  tuner->update(PointerMode::linear, 2.0);
  restartSystem("AAAAAAAA-0000-4000-8000-000000000002");

  // Checked before any update, so the journal must already go while the tuner is being built.
  EXPECT_FALSE(desktop.defaults().data(kStoreKey));
  EXPECT_EQ(desktop.defaults().string(kBootKey), "AAAAAAAA-0000-4000-8000-000000000002");
  const auto before = writes(mouse);
  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  // The device still holds the tuner's values, yet nothing is written, since the entries that
  // could justify it are gone.
  EXPECT_EQ(writes(mouse), before);
}

TEST_F(PointerTunerTest, UndecodableJournalIsDiscardedAtStart) {
  const auto mouse = addMouse(45056, 0);
  tuner.reset();
  desktop.defaults().setValue(kBootKey, boot());
  // The entry lacks its applied value, so the whole journal fails to decode, although the device
  // id is right.
  const std::string broken = R"({")" + std::to_string(mouse) +
                             R"(": {"HIDMouseAcceleration": {"original": 1}}})";
  desktop.defaults().setValue(kStoreKey, Data(broken.begin(), broken.end()));
  startProgram();

  EXPECT_FALSE(desktop.defaults().value(kStoreKey));
  // The boot identifier matches here, so the journal was discarded for its content and not for its
  // session.
  EXPECT_EQ(desktop.defaults().string(kBootKey), boot());
  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  EXPECT_EQ(writes(mouse), 0u);
}

TEST_F(PointerTunerTest, JournalStoredAsAnotherKindIsDiscardedAtStart) {
  tuner.reset();
  desktop.defaults().setValue(kBootKey, boot());
  // The same two characters stored as bytes would decode to an empty journal; here the kind of the
  // setting is what is wrong.
  desktop.defaults().setValue(kStoreKey, std::string("{}"));
  startProgram();
  EXPECT_FALSE(desktop.defaults().value(kStoreKey));
}

// The boot identifier is read into a 64-byte buffer: an identifier that does not fit, or none at
// all, never matches a stored journal.
TEST_F(PointerTunerTest, BootIdentifierIsReadWithinItsBuffer) {
  addMouse(45056, 0);
  // 63 characters and the terminating zero fill the 64 bytes exactly, the longest identifier that
  // can be read.
  const std::string fits(63, 'B');
  restartSystem(fits);
  EXPECT_EQ(desktop.defaults().string(kBootKey), fits);
  tuner->update(PointerMode::linear, 2.0);
  startProgram();
  EXPECT_TRUE(desktop.defaults().data(kStoreKey)) << "same boot session";

  // One character more leaves no room for the terminating zero, so the tuner makes up an
  // identifier of its own, 36 characters long.
  restartSystem(std::string(64, 'B'));
  EXPECT_FALSE(desktop.defaults().data(kStoreKey)) << "unreadable: a fresh identifier";
  const auto firstFresh = desktop.defaults().string(kBootKey).value();
  EXPECT_EQ(firstFresh.size(), 36u);
  EXPECT_NE(firstFresh.substr(0, 8), "BBBBBBBB");

  // Puts a journal beside the made-up identifier, so the next start has something to discard.
  tuner->update(PointerMode::linear, 2.5);
  tuner.reset();
  desktop.setKernelValue("kern.bootsessionuuid", std::nullopt);
  startProgram();
  EXPECT_FALSE(desktop.defaults().data(kStoreKey)) << "no two fresh identifiers are the same";
  EXPECT_NE(desktop.defaults().string(kBootKey), firstFresh);
}

// A kernel that fills the whole buffer without a terminating zero.
class UnterminatedKernel final : public KernelState {
 public:
  // Reports the full buffer size as the length, so the reader cannot rely on finding a zero inside
  // it.
  std::optional<std::size_t> value(const std::string&, std::span<char> buffer) override {
    std::fill(buffer.begin(), buffer.end(), 'C');
    return buffer.size();
  }
};

TEST_F(PointerTunerTest, BootIdentifierWithoutATerminatorEndsAtTheBuffer) {
  UnterminatedKernel kernel;
  // Building the tuner is enough to read and store the identifier; the empty list only satisfies
  // the constructor.
  PointerTuner unterminated(desktop.defaults(), kernel, [] { return std::vector<PointerMouse>{}; });
  EXPECT_EQ(desktop.defaults().string(kBootKey), std::string(64, 'C'));
}

TEST_F(PointerTunerTest, MessagesFollowTheirPrecedence) {
  // No mouse at all.
  EXPECT_EQ(tuner->update(PointerMode::linear, 1.0), kNoMouse);
  // The same lack of mice is no problem in system mode, because nothing has to be applied.
  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);

  const auto first = addMouse(65536, 0);
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), kApplied1);

  // No service list: before anything else, in any mode, and nothing changes.
  desktop.setPointerServiceListFails(true);
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 1.0), kNoList);
  // System mode needs the list as well while the journal has entries, and it keeps them when the
  // listing fails.
  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), kNoList);
  desktop.setPointerServiceListFails(false);
  EXPECT_EQ(property(first, kSpeed), 131072);
  EXPECT_TRUE(desktop.defaults().data(kStoreKey));

  // Counted over all listed mice, also those that needed no write.
  const auto second = addMouse(131072, 1);
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), "Applied to 2 connected mice.");
  // The second mouse already has the linear curve and a speed of 131072, so it is counted without
  // being touched.
  EXPECT_EQ(writes(second), 0u);

  // A rejection outranks a conflict.
  setProperty(first, kSpeed, 20000);
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), kConflict);
  // Refuses the curve, so this mouse is rejected while the conflict on the first one still exists.
  addMouse(65536, 0, {kCurve});
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), kRejected);

  // System mode that gives everything back says nothing.
  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
}

TEST_F(PointerTunerTest, SystemModeWithJournalButNoMiceDropsItQuietly) {
  const auto mouse = addMouse(65536, 0);
  tuner->update(PointerMode::linear, 2.0);
  desktop.removeMouse(mouse);
  // The missing mouse cannot be given anything, but unlike in the other modes its absence is not
  // reported.
  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  EXPECT_FALSE(desktop.defaults().data(kStoreKey));
}

// What the program does when it quits: every value the tuner changed is back, whatever it did
// before, on every kind of mouse it tuned.
TEST_F(PointerTunerTest, QuittingGivesBackEveryChangedValue) {
  // Starts with the linear curve and a speed of its own, so both accelerated and linear requests
  // pass over it with different writes.
  SimMouse wireless;
  wireless.name = "Wireless Mouse";
  wireless.properties["Transport"] = "Bluetooth Low Energy";
  wireless.properties[kSpeed] = std::int64_t{98304};
  wireless.properties[kCurve] = std::int64_t{1};
  const auto ble = desktop.addMouse(wireless);
  const auto usb = addMouse(45056);      // no curve property: reads as accelerated
  const auto same = addMouse(65536, 0);  // already at one of the requests

  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), "Applied to 3 connected mice.");
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 1.0), "Applied to 3 connected mice.");
  const auto late = addMouse(24576, 0);  // plugged in later
  // 3.7 is held at 3.0, so the devices get 196608. The late mouse is journaled with its own
  // starting values and not with those of the others.
  EXPECT_EQ(tuner->update(PointerMode::linear, 3.7), "Applied to 4 connected mice.");

  // The program restarts without giving back and goes on; then another program sets a value,
  // which becomes the one to give back once the tuner writes over it.
  startProgram();
  // 0.1 is held at 0.25. The new tuner finds its predecessor's values on the devices, recognises
  // them from the journal and keeps the first originals.
  EXPECT_EQ(tuner->update(PointerMode::linear, 0.1), "Applied to 4 connected mice.");
  setProperty(late, kSpeed, 30000);
  // The late mouse holds 30000 and not the applied 16384, so 30000 becomes its value to give back.
  // A new request overwrites it without reporting a conflict.
  EXPECT_EQ(tuner->update(PointerMode::accelerated, 2.2), "Applied to 4 connected mice.");

  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  EXPECT_EQ(property(ble, kSpeed), 98304);
  EXPECT_EQ(property(ble, kCurve), 1);
  EXPECT_EQ(property(usb, kSpeed), 45056);
  EXPECT_EQ(property(usb, kCurve), 0) << "written back as the accelerated curve it read as";
  EXPECT_EQ(property(same, kSpeed), 65536);
  EXPECT_EQ(property(same, kCurve), 0);
  EXPECT_EQ(property(late, kSpeed), 30000);
  EXPECT_EQ(property(late, kCurve), 0);
  EXPECT_FALSE(desktop.defaults().data(kStoreKey));
  // No device refuses anything here, so a rejected write would mean that the tuner asked for
  // something impossible.
  for (const auto& mouse : desktop.mice()) {
    for (const auto& write : mouse.writes) EXPECT_TRUE(write.accepted);
  }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// Writing the journal rewrites the settings file, so an update writes it once before all device
// writes (every change journaled with the value it replaces) and once after them.
TEST_F(PointerTunerTest, OneUpdateWritesTheJournalOnceBeforeAndOnceAfterAllDeviceWrites) {
  const auto first = addMouse(45056, 0);
  const auto second = addMouse(45056, 0);
  std::vector<PointerJournal> written;
  std::vector<std::size_t> deviceWritesThen;
  // Looks at the settings after each write and notes how many device writes had happened by then.
  // The subscription must stay alive for as long as the writes are to be seen.
  const Subscription watch = desktop.defaults().onWritten([&](bool) {
    // Removing the journal leaves nothing to decode, so a removal is not recorded in the lists.
    if (auto journal = storedJournal()) {
      written.push_back(*journal);
      deviceWritesThen.push_back(writes(first) + writes(second));
    }
  });

  EXPECT_EQ(tuner->update(PointerMode::linear, 2.0), "Applied to 2 connected mice.");
  ASSERT_EQ(written.size(), 2u);
  // The first journal write comes before any device write and the second after all four, a curve
  // and a speed for each of the two mice.
  EXPECT_EQ(deviceWritesThen, (std::vector<std::size_t>{0, 4}));
  for (const auto id : {first, second}) {
    const auto& before = written[0].at(std::to_string(id));
    // Before the writes the pending value equals the original: a curve of 0 is about to become 1.
    EXPECT_EQ(before.at(kCurve), change(0, 1, 0));
    EXPECT_EQ(before.at(kSpeed), change(45056, 131072, 45056));
    // After the writes the pending value is gone from the entry, which marks the change as
    // complete.
    EXPECT_EQ(written[1].at(std::to_string(id)).at(kSpeed), change(45056, 131072));
  }

  // One slider step: the speed only, still two journal writes for both mice.
  written.clear();
  // The curve already is linear, so only the speed changes, from 131072 to 163840.
  EXPECT_EQ(tuner->update(PointerMode::linear, 2.5), "Applied to 2 connected mice.");
  EXPECT_EQ(written.size(), 2u);

  // Giving back writes the journal once, after the devices.
  written.clear();
  const std::size_t removals = desktop.defaults().writeCount(kStoreKey);
  EXPECT_EQ(tuner->update(PointerMode::system, 1.0), std::nullopt);
  // Counted by key because the last entry goes and the journal is removed, which the recorded list
  // would not show.
  EXPECT_EQ(desktop.defaults().writeCount(kStoreKey), removals + 1);
  EXPECT_EQ(property(first, kSpeed), 45056);
  EXPECT_EQ(property(second, kSpeed), 45056);
}

TEST_F(PointerTunerTest, AStartInTheSameBootSessionWritesNothing) {
  addMouse(45056, 0);
  tuner->update(PointerMode::linear, 2.0);
  const std::size_t writes = desktop.defaults().writeCount();
  startProgram();
  // Neither the boot identifier nor the journal is stored again when both are found valid, so a
  // plain start does not rewrite the settings.
  EXPECT_EQ(desktop.defaults().writeCount(), writes);
  EXPECT_TRUE(storedJournal());
}

}  // namespace
}  // namespace tarnwick
