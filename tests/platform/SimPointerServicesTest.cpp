/*
 * Checks the simulated mice and kernel values from both ends: tests change the world through
 * SimDesktop or a JSON scenario, then look at it through the client interfaces PointerServices and
 * KernelState. The registry ID that addMouse returns ties the two together, since a HIDService
 * built from it addresses the same mouse. Client writes go back into the world and are logged on
 * the mouse.
 */
#include "platform/sim/SimPointerServices.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"

namespace tarnwick {
namespace {

class SimPointerServicesTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  // Both references point into the desktop's platform, so they must be declared after desktop.
  PointerServices& services = desktop.platform().pointerServices;
  KernelState& kernel = desktop.platform().kernel;
};

TEST_F(SimPointerServicesTest, MiceAreServicesWithDerivedAndOwnProperties) {
  SimMouse mouse;
  mouse.name = "Wireless Mouse";
  mouse.transport = SimTransport::bluetooth;
  mouse.vendorID = 1133;
  const auto id = desktop.addMouse(mouse);

  const auto list = services.copyServices();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  const HIDService service = list->front();
  EXPECT_EQ(services.registryEntryID(service), id);
  // The mouse states no usages of its own and still conforms to page 1, usage 2, which the HID
  // usage tables define as a mouse. Page 13, usage 5 is a touch pad.
  EXPECT_TRUE(services.conformsTo(service, 1, 2));
  EXPECT_FALSE(services.conformsTo(service, 13, 5));
  EXPECT_EQ(services.copyProperty(service, "Transport"), HIDPropertyValue("Bluetooth"));
  EXPECT_EQ(services.copyProperty(service, "Product"), HIDPropertyValue("Wireless Mouse"));
  EXPECT_EQ(services.copyProperty(service, "VendorID"), HIDPropertyValue(std::int64_t{1133}));
  // The acceleration has a value although the test set none, while the linear scaling property
  // does not exist until somebody writes it.
  EXPECT_EQ(services.copyProperty(service, "HIDMouseAcceleration"), HIDPropertyValue(std::int64_t{45056}));
  EXPECT_FALSE(services.copyProperty(service, "HIDUseLinearScalingMouseAcceleration"));
}

TEST_F(SimPointerServicesTest, WritesChangeTheWorldAndAreLoggedRefusedOrNot) {
  SimMouse mouse;
  mouse.refusedWrites = {"HIDMouseAcceleration"};
  const auto id = desktop.addMouse(mouse);
  // The ID alone is enough to address a service; it need not come from copyServices.
  const HIDService service{id};

  EXPECT_TRUE(services.setProperty(service, "HIDUseLinearScalingMouseAcceleration", 1));
  EXPECT_FALSE(services.setProperty(service, "HIDMouseAcceleration", 98304));
  EXPECT_EQ(services.copyProperty(service, "HIDUseLinearScalingMouseAcceleration"), HIDPropertyValue(std::int64_t{1}));
  // The refused write leaves the starting value in place.
  EXPECT_EQ(services.copyProperty(service, "HIDMouseAcceleration"), HIDPropertyValue(std::int64_t{45056}));
  // The last field tells whether the write was accepted. Refused attempts are logged too, in the
  // order they were made.
  const std::vector<SimPropertyWrite> expected{{"HIDUseLinearScalingMouseAcceleration", 1, true},
                                               {"HIDMouseAcceleration", 98304, false}};
  EXPECT_EQ(desktop.mouse(id)->writes, expected);

  // Another program changes the value behind the client's back: no write is logged.
  desktop.updateMouse(id, [](SimMouse& m) { m.properties["HIDMouseAcceleration"] = std::int64_t{20000}; });
  EXPECT_EQ(services.copyProperty(service, "HIDMouseAcceleration"), HIDPropertyValue(std::int64_t{20000}));
  EXPECT_EQ(desktop.mouse(id)->writes.size(), 2u);
}

TEST_F(SimPointerServicesTest, GoneServicesAndFailureKnobs) {
  SimMouse hidden;
  hidden.reportsRegistryID = false;
  // An explicit empty value overrides the property otherwise derived from the transport field, so
  // the client finds none.
  hidden.properties["Transport"] = std::monostate{};
  const auto id = desktop.addMouse(hidden);
  const HIDService service{id};
  // Only the query for the ID fails; the same ID still addresses the mouse in the world.
  EXPECT_FALSE(services.registryEntryID(service));
  EXPECT_FALSE(services.copyProperty(service, "Transport"));

  desktop.setPointerServiceListFails(true);
  // A failing list gives no value at all, unlike the empty list given further down when no mouse
  // is left.
  EXPECT_FALSE(services.copyServices());
  desktop.setPointerServiceListFails(false);

  ASSERT_TRUE(desktop.removeMouse(id));
  EXPECT_TRUE(services.copyServices()->empty());
  // The service still holds the ID of the removed mouse. Reads then give nothing, and writes and
  // usage checks give false.
  EXPECT_FALSE(services.copyProperty(service, "HIDMouseAcceleration"));
  EXPECT_FALSE(services.setProperty(service, "HIDMouseAcceleration", 65536));
  EXPECT_FALSE(services.conformsTo(service, 1, 2));
}

TEST_F(SimPointerServicesTest, WorldAssignsDistinctRegistryIDs) {
  SimMouse fixed;
  // The fixed ID is taken first, so that the two assigned ones have something to collide with.
  fixed.registryID = 5000;
  EXPECT_EQ(desktop.addMouse(fixed), 5000u);
  const auto a = desktop.addMouse(SimMouse{});
  const auto b = desktop.addMouse(SimMouse{});
  EXPECT_NE(a, b);
  EXPECT_NE(a, 5000u);
  EXPECT_NE(b, 5000u);
}

TEST_F(SimPointerServicesTest, KernelValuesAreBoundedByTheCallersBuffer) {
  const auto boot = desktop.kernelValue("kern.bootsessionuuid");
  ASSERT_TRUE(boot);
  // A UUID in text form has 32 hex digits and 4 hyphens; the terminating zero is not part of the
  // string here.
  EXPECT_EQ(boot->size(), 36u);
  ManualScheduler otherScheduler;
  SimDesktop otherWorld{otherScheduler};
  EXPECT_NE(otherWorld.kernelValue("kern.bootsessionuuid"), boot) << "every world is a new boot";

  std::array<char, 8> buffer{};
  desktop.setKernelValue("kern.example", "1234567");  // 7 bytes and the zero: fits exactly
  // The returned size includes the terminating zero: 7 + 1 = 8.
  EXPECT_EQ(kernel.value("kern.example", buffer), 8u);
  EXPECT_EQ(std::string(buffer.data()), "1234567");

  // The filler makes even a partial write visible in the check below.
  buffer.fill('x');
  desktop.setKernelValue("kern.example", "12345678");  // one byte too many
  // 8 characters and the zero need 9 bytes, and the value is refused rather than cut short.
  EXPECT_FALSE(kernel.value("kern.example", std::span(buffer).first(8)));
  EXPECT_EQ(buffer[7], 'x') << "nothing written on failure";

  // Setting no value removes the name, and reading it then fails as well.
  desktop.setKernelValue("kern.example", std::nullopt);
  EXPECT_FALSE(kernel.value("kern.example", buffer));
}

TEST_F(SimPointerServicesTest, ScenarioDescribesMouseServicesAndKernelValues) {
  SimScenario::load(desktop, R"({
    "mice": [
      {"name": "Trackball", "transport": "usb", "registryID": 77, "usages": [[1, 1], [1, 2]],
       "properties": {"HIDMouseAcceleration": 98304, "HIDPointerAccelerationType": "HIDTrackpadAcceleration",
                      "Transport": "Bluetooth Low Energy", "Product": null},
       "refusedWrites": ["HIDMouseAcceleration"]},
      {"name": "Anonymous", "transport": "usb", "reportsRegistryID": false}
    ],
    "kernel": {"kern.bootsessionuuid": "5B9A0C58-0000-4000-8000-000000000001"}
  })");
  const auto mouse = desktop.mouse(77).value();
  EXPECT_TRUE(services.conformsTo({77}, 1, 1));
  EXPECT_EQ(services.copyProperty({77}, "HIDMouseAcceleration"), HIDPropertyValue(std::int64_t{98304}));
  // A property given in the scenario wins over the one derived from "transport": "usb".
  EXPECT_EQ(services.copyProperty({77}, "Transport"), HIDPropertyValue("Bluetooth Low Energy"));
  // JSON null hides the derived property, although the mouse has a name.
  EXPECT_FALSE(services.copyProperty({77}, "Product"));
  EXPECT_EQ(services.copyProperty({77}, "HIDPointerAccelerationType"), HIDPropertyValue("HIDTrackpadAcceleration"));
  EXPECT_TRUE(mouse.refusedWrites.contains("HIDMouseAcceleration"));
  EXPECT_FALSE(desktop.mice().at(1).reportsRegistryID);
  EXPECT_EQ(desktop.kernelValue("kern.bootsessionuuid"), "5B9A0C58-0000-4000-8000-000000000001");
}

TEST_F(SimPointerServicesTest, BrokenMouseServicesInScenariosNameWhatIsWrong) {
  // Each broken scenario is paired with the path its error must name: a usage with one number
  // instead of two, a fractional property, a number among the refused names, a registry ID used
  // twice (reported at the second mouse), and a kernel value that is not a string.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"mice": [{"name": "m", "transport": "usb", "usages": [[1]]}]})", "mice[0].usages[0]"},
      {R"({"mice": [{"name": "m", "transport": "usb", "properties": {"HIDMouseAcceleration": 1.5}}]})",
       "mice[0].properties.HIDMouseAcceleration"},
      {R"({"mice": [{"name": "m", "transport": "usb", "refusedWrites": [3]}]})", "mice[0].refusedWrites[0]"},
      {R"({"mice": [{"name": "a", "transport": "usb", "registryID": 9},
                    {"name": "b", "transport": "usb", "registryID": 9}]})", "mice[1].registryID"},
      {R"({"kernel": {"kern.bootsessionuuid": 4}})", "kernel.kern.bootsessionuuid"},
  };
  for (const auto& [source, message] : cases) {
    // Every case loads into a world of its own, so nothing an earlier load may have left behind
    // can affect it.
    ManualScheduler otherScheduler;
    SimDesktop world{otherScheduler};
    try {
      SimScenario::load(world, source);
      // Reached only when load returns without throwing. The failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted " << source;
    } catch (const ScenarioError& error) {
      // The path may stand anywhere in the message, whose other wording is left open.
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace tarnwick
