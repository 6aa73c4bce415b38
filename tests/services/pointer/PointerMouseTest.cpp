/*
 * Checks which simulated devices are listed as tunable mice and how a listed mouse reads and
 * writes its properties. The filter looks at usages, transport, product name, acceleration type,
 * speed and registry ID, and each rule is tried by changing one trait of an otherwise acceptable
 * mouse. A listed mouse carries its id as text together with read and write functions that reach
 * its service.
 */
#include "services/pointer/PointerMouse.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"

namespace tarnwick {
namespace {

class PointerMouseTest : public ::testing::Test {
 protected:
  std::optional<std::vector<PointerMouse>> connected() {
    return PointerMouse::connected(desktop.pointerServices());
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
};

// One departure from a plain USB mouse and whether the device should still be listed.
struct FilterCase {
  const char* what;
  std::function<void(SimMouse&)> change;
  bool listed;
};

TEST_F(PointerMouseTest, OnlyCompatibleUsbAndBluetoothMiceAreListed) {
  // Builds a change that sets one property; `std::monostate` stands for a property without a
  // value. The key is kept as a bare pointer, which is fine for the string literals used here.
  const auto set = [](const char* key, SimHIDValue value) {
    return [key, value](SimMouse& m) { m.properties.insert_or_assign(key, value); };
  };
  const FilterCase cases[] = {
      {"plain USB mouse", [](SimMouse&) {}, true},
      {"generic pointer usage",
       [](SimMouse& m) {
         m.usages = {{1, 1}};
       },
       true},
      {"keyboard usage only",
       [](SimMouse& m) {
         m.usages = {{1, 6}};
       },
       false},
      {"Bluetooth", [](SimMouse& m) { m.transport = SimTransport::bluetooth; }, true},
      {"Bluetooth Low Energy", set("Transport", "Bluetooth Low Energy"), true},
      {"transport in capitals", set("Transport", "BLUETOOTH"), true},
      {"built-in (SPI)", [](SimMouse& m) { m.transport = SimTransport::builtIn; }, false},
      {"virtual", [](SimMouse& m) { m.transport = SimTransport::virtualDevice; }, false},
      {"transport padded", set("Transport", "USB "), false},
      {"no transport", set("Transport", std::monostate{}), false},
      {"transport not text", set("Transport", std::int64_t{1}), false},
      {"also a touch pad",
       [](SimMouse& m) {
         // The mouse usage alone would be accepted, so this shows that a touch pad usage beside it
         // rules the device out.
         m.usages = {{1, 2}, {13, 5}};
       },
       false},
      {"product names a trackpad", set("Product", "Magic TrackPad 2"), false},
      {"product in capitals", set("Product", "USB TRACKPAD"), false},
      {"product missing", set("Product", std::monostate{}), true},
      {"product not text", set("Product", std::int64_t{7}), true},
      {"mouse acceleration type", set("HIDPointerAccelerationType", "HIDMouseAcceleration"), true},
      {"trackpad acceleration type", set("HIDPointerAccelerationType", "HIDTrackpadAcceleration"),
       false},
      {"acceleration type not text", set("HIDPointerAccelerationType", std::int64_t{3}), true},
      {"speed missing", set("HIDMouseAcceleration", std::monostate{}), false},
      {"speed not a number", set("HIDMouseAcceleration", "fast"), false},
      {"no registry entry ID", [](SimMouse& m) { m.reportsRegistryID = false; }, false},
  };
  // A new world for each case leaves at most one device, so the size of the list answers the
  // question by itself.
  for (const auto& c : cases) {
    ManualScheduler otherScheduler;
    SimDesktop world{otherScheduler};
    SimMouse mouse;
    mouse.name = "Optical Mouse";
    c.change(mouse);
    world.addMouse(mouse);
    const auto list = PointerMouse::connected(world.pointerServices());
    // No list at all would mean that the listing failed, which is not the same as the mouse being
    // filtered out.
    ASSERT_TRUE(list) << c.what;
    EXPECT_EQ(list->size(), c.listed ? 1u : 0u) << c.what;
  }
}

// The trackpad sits between the two mice, so the order must hold across a device that is skipped.
TEST_F(PointerMouseTest, ListedMiceKeepTheSystemsOrderAndReadAndWriteTheirService) {
  SimMouse first;
  first.registryID = 4294970123;
  first.properties["HIDUseLinearScalingMouseAcceleration"] = "on";
  SimMouse trackpad;
  trackpad.name = "Trackpad";
  SimMouse second;
  second.registryID = 17;
  second.refusedWrites = {"HIDMouseAcceleration"};
  desktop.addMouse(first);
  desktop.addMouse(trackpad);
  desktop.addMouse(second);

  const auto list = connected();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  // The id is the registry ID in decimal, here one too large for 32 bits.
  EXPECT_EQ(list->at(0).id, "4294970123");
  EXPECT_EQ(list->at(1).id, "17");

  const PointerMouse& mouse = list->at(0);
  EXPECT_EQ(mouse.read("HIDMouseAcceleration"), 45056);
  EXPECT_FALSE(mouse.read("HIDUseLinearScalingMouseAcceleration")) << "a text is not a number";
  EXPECT_FALSE(mouse.read("Product")) << "nor is the product name";
  EXPECT_TRUE(mouse.write("HIDMouseAcceleration", 98304));
  EXPECT_EQ(mouse.read("HIDMouseAcceleration"), 98304);
  // A refused write reports false and leaves the value that was there before it.
  EXPECT_FALSE(list->at(1).write("HIDMouseAcceleration", 98304));
  EXPECT_EQ(list->at(1).read("HIDMouseAcceleration"), 45056);

  // The list was made earlier and still holds this mouse, so a read has to cope with a service
  // that has gone since.
  desktop.removeMouse(17);
  EXPECT_FALSE(list->at(1).read("HIDMouseAcceleration")) << "a gone service reads nothing";
}

// The two outcomes stay apart because a caller may treat an empty list as all mice unplugged, but
// a failed listing tells nothing about them.
TEST_F(PointerMouseTest, NoServiceListGivesNoneAndNoMiceGivesAnEmptyList) {
  ASSERT_TRUE(connected());
  EXPECT_TRUE(connected()->empty());
  desktop.setPointerServiceListFails(true);
  EXPECT_FALSE(connected());
}

}  // namespace
}  // namespace tarnwick
