/*
 * Checks how simulated keyboards and mice appear in the device registry, how their removal is
 * announced and how key presses reach a HID manager. Adding a device creates registry entries, and
 * removing it takes them out at once but queues the notifications for the main queue, so tests run
 * the scheduler before expecting any. Notification iterators must be drained once before they
 * report anything. A HID manager has to be opened and scheduled, and then hears only the devices
 * and usages it matches.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"
#include "support/SimDevices.h"

namespace tarnwick {
namespace {

using test_support::keyboard;

using test_support::mouseNamed;

// A keyboard takes three consecutive registry IDs: the device itself, its interface at +1 and its
// event service at +2. The tests use this arithmetic to reach the lower entries from the ID that
// addKeyboard returns.
class SimDevicesTest : public ::testing::Test {
 protected:
  SimDevicesTest() {
    builtIn = desktop.addKeyboard(keyboard("Internal", SimTransport::builtIn, 1452, true));
    usb = desktop.addKeyboard(keyboard("PC Keyboard", SimTransport::usb, 1241));
  }

  // Reads the iterator to its end, which also arms the notification it belongs to. A service
  // without an ID is recorded as 0 so that it still counts.
  std::vector<RegistryEntryID> drain(ServiceIterator& iterator) {
    std::vector<RegistryEntryID> ids;
    while (auto service = iterator.next()) ids.push_back(service->entryID.value_or(0));
    return ids;
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  // Bound to the desktop's registry, so it must be declared after the desktop.
  SimDeviceRegistry& registry = desktop.deviceRegistry();
  RegistryEntryID builtIn = 0;
  RegistryEntryID usb = 0;
};

TEST_F(SimDevicesTest, KeyboardIsADeviceWithInterfaceAndEventService) {
  const auto service = usb + 2;
  ASSERT_EQ(registry.matchingService(service), service);
  EXPECT_TRUE(registry.conformsTo(service, "IOHIDEventService"));
  EXPECT_FALSE(registry.conformsTo(service, "IOHIDDevice"));
  // Going up in the service plane leads from event service to interface to device, where it ends.
  // Another plane has no parent for the same entry.
  EXPECT_EQ(registry.parent(service, "IOService"), usb + 1);
  EXPECT_TRUE(registry.conformsTo(usb + 1, "IOHIDInterface"));
  EXPECT_EQ(registry.parent(usb + 1, "IOService"), usb);
  EXPECT_TRUE(registry.conformsTo(usb, "IOHIDDevice"));
  EXPECT_EQ(registry.parent(usb, "IOService"), std::nullopt);
  EXPECT_EQ(registry.parent(service, "IODeviceTree"), std::nullopt);

  EXPECT_EQ(*registry.property(service, "Transport")->text(), "USB");
  // Usage 6 is the keyboard usage of the generic desktop page.
  EXPECT_EQ(*registry.property(service, "PrimaryUsage")->integer(), 6);
  EXPECT_EQ(*registry.property(usb, "VendorID")->integer(), 1241);
  const auto pairs = registry.property(usb, "DeviceUsagePairs");
  ASSERT_TRUE(pairs && pairs->array());
  EXPECT_EQ(*pairs->array()->at(0).member("DeviceUsage")->integer(), 6);
  // The property is missing for an external keyboard, not false, so readers have to treat absence
  // as "no".
  EXPECT_FALSE(registry.property(usb, "Built-In"));

  EXPECT_EQ(*registry.property(builtIn, "Transport")->text(), "SPI");
  EXPECT_EQ(*registry.property(builtIn, "Built-In")->boolean(), true);
  EXPECT_EQ(*registry.property(builtIn, "Manufacturer")->text(), "Apple Inc.");
  EXPECT_FALSE(registry.matchingService(0x999));
}

TEST_F(SimDevicesTest, PropertyKnobsOverrideAndHide) {
  auto odd = keyboard("Odd", SimTransport::virtualDevice);
  // An entry in the map replaces the generated property, even with one of another type, while
  // nullopt removes it. Device and service have separate maps, so the virtual flag can be moved
  // from one to the other.
  odd.deviceProperties["VendorID"] = RegistryValue("not a number");
  odd.deviceProperties["HIDVirtualDevice"] = std::nullopt;
  odd.serviceProperties["HIDVirtualDevice"] = true;
  const auto id = desktop.addKeyboard(odd);
  EXPECT_TRUE(registry.property(id, "VendorID")->text());
  EXPECT_FALSE(registry.property(id, "HIDVirtualDevice"));
  EXPECT_EQ(*registry.property(id + 2, "HIDVirtualDevice")->boolean(), true);
}

TEST_F(SimDevicesTest, VirtualKeyboardSaysSoOnItsDevice) {
  const auto id = desktop.addKeyboard(keyboard("Virtual", SimTransport::virtualDevice));
  EXPECT_EQ(*registry.property(id, "HIDVirtualDevice")->boolean(), true);
  EXPECT_EQ(*registry.property(id, "Transport")->text(), "Virtual");
  // The flag is on the device only, so code that starts from the event service has to climb two
  // parents to find it.
  EXPECT_FALSE(registry.property(id + 2, "HIDVirtualDevice"));
}

TEST_F(SimDevicesTest, MiceAreEventServicesOfThePointerUsage) {
  // For a mouse the returned ID is the event service itself; there is no +2 as with keyboards.
  // Usage 2 is the mouse usage.
  const auto mouse = desktop.addMouse(mouseNamed("Mouse"));
  EXPECT_TRUE(registry.conformsTo(mouse, "IOHIDEventService"));
  EXPECT_EQ(*registry.property(mouse, "PrimaryUsage")->integer(), 2);
  EXPECT_EQ(*registry.property(mouse, "Product")->text(), "Mouse");
}

TEST_F(SimDevicesTest, UnplugDeliversTerminationOfEventServicesOnTheMainQueueOnceArmed) {
  auto port = registry.createNotificationPort();
  ASSERT_TRUE(port);
  port->deliverOnMainQueue();
  std::vector<RegistryEntryID> terminated;
  auto iterator = port->addMatchingNotification(
      "IOServiceTerminate", "IOHIDEventService",
      [&](ServiceIterator& it) { for (auto id : drain(it)) terminated.push_back(id); });
  ASSERT_TRUE(iterator);
  EXPECT_TRUE(drain(*iterator).empty());  // arms it

  const auto mouse = desktop.addMouse(mouseNamed("Mouse"));
  ASSERT_TRUE(desktop.removeKeyboard(usb));
  ASSERT_TRUE(desktop.removeMouse(mouse));
  EXPECT_TRUE(terminated.empty());  // not before the main queue runs
  // The registry forgets the entry at once, while the notification still waits, so a handler
  // cannot look up a service that has just ended.
  EXPECT_FALSE(registry.matchingService(usb + 2));
  scheduler.runUntilIdle();
  // The keyboard lost three entries, but only its event service matches the class asked for. The
  // order is that of removal.
  EXPECT_EQ(terminated, (std::vector<RegistryEntryID>{usb + 2, mouse}));

  // Released: nothing more.
  iterator.reset();
  desktop.removeKeyboard(builtIn);
  scheduler.runUntilIdle();
  EXPECT_EQ(terminated.size(), 2u);
  EXPECT_EQ(registry.liveNotificationCount(), 0u);
}

TEST_F(SimDevicesTest, UnarmedOrUndeliveredNotificationsStaySilent) {
  int calls = 0;
  // Three ways to stay silent: an iterator not drained, a port not told where to deliver, and a
  // port destroyed while its notification is still queued. All three share one counter.
  auto unarmedPort = registry.createNotificationPort();
  unarmedPort->deliverOnMainQueue();
  auto unarmed = unarmedPort->addMatchingNotification("IOServiceTerminate", "IOHIDEventService",
                                                      [&](ServiceIterator&) { ++calls; });
  auto silentPort = registry.createNotificationPort();  // never set to deliver
  auto silent = silentPort->addMatchingNotification("IOServiceTerminate", "IOHIDEventService",
                                                    [&](ServiceIterator&) { ++calls; });
  drain(*silent);
  auto goneSoonPort = registry.createNotificationPort();
  goneSoonPort->deliverOnMainQueue();
  auto goneSoon = goneSoonPort->addMatchingNotification("IOServiceTerminate", "IOHIDEventService",
                                                        [&](ServiceIterator&) { ++calls; });
  drain(*goneSoon);

  desktop.removeKeyboard(usb);
  // The removal has already been queued at this point, so this checks that delivery looks at
  // whether the port still exists.
  goneSoonPort.reset();  // destroyed before the queue runs
  scheduler.runUntilIdle();
  EXPECT_EQ(calls, 0);
  // The unarmed one kept the service for its first drain.
  EXPECT_EQ(drain(*unarmed), (std::vector<RegistryEntryID>{usb + 2}));
}

// Creating a port and registering on it can fail separately, each with an empty result. The second
// part needs a working port, so the first knob is turned back.
TEST_F(SimDevicesTest, NotificationFailureKnobs) {
  registry.setNotificationPortFails(true);
  EXPECT_FALSE(registry.createNotificationPort());
  registry.setNotificationPortFails(false);
  auto port = registry.createNotificationPort();
  registry.setNotificationRegistrationFails(true);
  EXPECT_FALSE(port->addMatchingNotification("IOServiceTerminate", "IOHIDEventService", [](ServiceIterator&) {}));
}

TEST_F(SimDevicesTest, TestEntriesTerminateWithTheirDescendants) {
  // The fields are the entry's ID, its parent, its classes and its properties. Entry 11 names 10
  // as its parent, so removing 10 takes both away.
  registry.addEntry({10, std::nullopt, {"IOHIDDevice"}, {{"Product", "Pad"}}});
  registry.addEntry({11, 10, {"IOHIDEventService"}, {}});
  EXPECT_EQ(registry.parent(11, "IOService"), 10u);
  auto port = registry.createNotificationPort();
  port->deliverOnMainQueue();
  std::vector<RegistryEntryID> terminated;
  auto iterator = port->addMatchingNotification("IOServiceTerminate", "IOHIDEventService",
                                                [&](ServiceIterator& it) { terminated = drain(it); });
  drain(*iterator);
  EXPECT_TRUE(registry.removeEntry(10));
  scheduler.runUntilIdle();
  // Entry 10 ended too but is not an event service, so only its child is reported.
  EXPECT_EQ(terminated, (std::vector<RegistryEntryID>{11}));
  EXPECT_FALSE(registry.matchingService(11));
}

class SimHidTest : public SimDevicesTest {
 protected:
  // Returns a manager ready to receive input, or null if it could not be opened. Filters and
  // callbacks are set before opening, and scheduling comes last, once the open has succeeded. The
  // callbacks write to the fixture's vectors.
  std::unique_ptr<HidManager> openKeyboardManager() {
    auto manager = desktop.hid().createManager();
    // A device needs to satisfy just one of the dictionaries, but all pairs within it: page 1 with
    // usage 6 for keyboards or usage 7 for keypads.
    manager->setDeviceMatching({{{"DeviceUsagePage", 1}, {"DeviceUsage", 6}},
                                {{"DeviceUsagePage", 1}, {"DeviceUsage", 7}}});
    // Page 7 is the usage page of keyboard keys, and values from other pages are filtered out.
    manager->setInputValueMatching({{"UsagePage", 7}});
    manager->registerInputValueCallback([this](const HidInputValue& value) { values.push_back(value); });
    // A removal that comes without an ID is stored as 0 instead of being lost.
    manager->registerDeviceRemovalCallback(
        [this](std::optional<RegistryEntryID> id) { removed.push_back(id.value_or(0)); });
    if (!manager->open()) return nullptr;
    manager->scheduleWithMainRunLoop();
    return manager;
  }

  std::vector<HidInputValue> values;
  std::vector<RegistryEntryID> removed;
};

TEST_F(SimHidTest, OpeningNeedsInputMonitoring) {
  desktop.setPermissions({.inputMonitoring = false});
  EXPECT_FALSE(openKeyboardManager());
  // With the permission granted, the knob alone must still make opening fail.
  desktop.setPermissions({.inputMonitoring = true});
  desktop.hid().setOpenFails(true);
  EXPECT_FALSE(openKeyboardManager());
  desktop.hid().setOpenFails(false);
  auto manager = openKeyboardManager();
  EXPECT_TRUE(manager);
  // The two failed attempts are not counted, and destroying the manager closes it.
  EXPECT_EQ(desktop.hid().openManagerCount(), 1u);
  manager.reset();
  EXPECT_EQ(desktop.hid().openManagerCount(), 0u);
}

TEST_F(SimHidTest, KeyReportsCarryTicksThatMatchTheEventTimestamp) {
  desktop.setPermissions({.inputMonitoring = true});
  auto manager = openKeyboardManager();
  ASSERT_TRUE(manager);
  // One tick is 125/3 ns. The elapsed 1,234,000,000 ns become 1,234,000,000 × 3 / 125 = 29,616,000
  // ticks, which convert back without a remainder, so the checks below can ask for equality.
  desktop.hid().setTimebase({125, 3});
  scheduler.advance(milliseconds(1234));

  desktop.eventTaps().typeOnKeyboard(usb, 8, true);  // C
  // Key values arrive during the call, without running the scheduler, unlike removals.
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].deviceEntryID, usb);
  EXPECT_EQ(values[0].usagePage, 7u);
  // The report carries the HID usage, not the key code passed in: key code 8 becomes usage 6.
  EXPECT_EQ(values[0].usage, 0x06u);
  EXPECT_EQ(values[0].integerValue, 1);
  EXPECT_EQ(values[0].timestamp, 1234000000ull * 3 / 125);
  EXPECT_EQ(desktop.hid().nanoseconds(values[0].timestamp), 1234000000ull);
}

TEST_F(SimHidTest, TicksConvertExactlyWhereTheProductExceeds64Bits) {
  desktop.hid().setTimebase({125, 3});
  // 300000000000000001 × 125 needs 66 bits; the quotient, 12500000000000000041.67, fits.
  EXPECT_EQ(desktop.hid().nanoseconds(300000000000000001ull), 12500000000000000041ull);
}

TEST_F(SimHidTest, MatchingFiltersDevicesAndRemovalIsReportedOnMain) {
  desktop.setPermissions({.inputMonitoring = true});
  auto manager = openKeyboardManager();
  auto consumer = keyboard("Media keys", SimTransport::usb);
  // With usage 1 the device matches neither of the manager's dictionaries, so both its keys and
  // its removal go unreported.
  consumer.usage = 1;
  const auto media = desktop.addKeyboard(consumer);
  desktop.eventTaps().typeOnKeyboard(media, 0, true);
  EXPECT_TRUE(values.empty());

  desktop.removeKeyboard(usb);
  desktop.removeKeyboard(media);
  // Both removals have happened, but the report waits for the main queue.
  EXPECT_TRUE(removed.empty());
  scheduler.runUntilIdle();
  EXPECT_EQ(removed, (std::vector<RegistryEntryID>{usb}));

  // After closing, the count stays at 1 even though the built-in keyboard would match.
  manager->close();
  desktop.removeKeyboard(builtIn);
  scheduler.runUntilIdle();
  EXPECT_EQ(removed.size(), 1u);
}

TEST_F(SimHidTest, UnscheduledManagersAndOtherUsagePagesHearNothing) {
  desktop.setPermissions({.inputMonitoring = true});
  auto manager = openKeyboardManager();
  ASSERT_TRUE(manager);
  // The manager stays open, but it hears neither keys nor removals while off the run loop.
  manager->unscheduleFromMainRunLoop();
  desktop.eventTaps().typeOnKeyboard(usb, 8, true);
  desktop.removeKeyboard(builtIn);
  scheduler.runUntilIdle();
  EXPECT_TRUE(values.empty());
  EXPECT_TRUE(removed.empty());

  manager->scheduleWithMainRunLoop();
  // Filters can be changed on an open manager. The key is on page 7, so this one drops it.
  manager->setInputValueMatching({{"UsagePage", 0x0C}});  // consumer keys only
  desktop.eventTaps().typeOnKeyboard(usb, 8, true);
  EXPECT_TRUE(values.empty());
  manager->setInputValueMatching({{"UsagePage", 7}});
  desktop.eventTaps().typeOnKeyboard(usb, 8, true);
  // Three presses were made and only the last is recorded, so those missed while unscheduled or
  // filtered are not delivered later.
  EXPECT_EQ(values.size(), 1u);
}

TEST_F(SimDevicesTest, DefaultScenarioHasTheFourKindsOfKeyboard) {
  // The fixture's desktop already has two keyboards, so the scenario is loaded into a separate one
  // to keep the list exact.
  ManualScheduler otherScheduler;
  SimDesktop world(otherScheduler);
  SimScenario::loadFile(world, TARNWICK_RESOURCE_DIR "/scenarios/default.json");
  std::vector<std::string> transports;
  for (const auto& keyboard : world.keyboards()) {
    transports.push_back(*world.deviceRegistry().property(keyboard.registryID, "Transport")->text());
  }
  EXPECT_EQ(transports, (std::vector<std::string>{"SPI", "USB", "Bluetooth", "Virtual"}));
}

TEST_F(SimDevicesTest, ScenarioKeyboardMembers) {
  ManualScheduler otherScheduler;
  SimDesktop world(otherScheduler);
  SimScenario::load(world, R"({"keyboards": [
    {"name": "Pad", "transport": "usb", "registryID": 4096, "manufacturer": "Maker", "usage": 7,
     "stampsSender": false, "reportsRegistryID": false}]})");
  const auto pad = world.keyboards().at(0);
  // The ID given in the scenario is used as it is, so the registry lookup below can name 4096
  // directly.
  EXPECT_EQ(pad.registryID, 4096u);
  EXPECT_EQ(pad.usage, 7);
  EXPECT_FALSE(pad.stampsSender);
  EXPECT_FALSE(pad.reportsRegistryID);
  EXPECT_EQ(*world.deviceRegistry().property(4096, "Manufacturer")->text(), "Maker");

  // A string for a number, a negative ID, and two keyboards that claim the same ID. The first two
  // must be located by path; the third by its message.
  const std::pair<const char*, const char*> broken[] = {
      {R"({"keyboards": [{"name": "k", "transport": "usb", "usage": "6"}]})", "keyboards[0].usage"},
      {R"({"keyboards": [{"name": "k", "transport": "usb", "registryID": -1}]})", "keyboards[0].registryID"},
      {R"({"keyboards": [{"name": "a", "transport": "usb", "registryID": 9},
                         {"name": "b", "transport": "usb", "registryID": 9}]})", "already used"},
  };
  for (const auto& [text, message] : broken) {
    ManualScheduler localScheduler;
    SimDesktop local(localScheduler);
    try {
      SimScenario::load(local, text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const ScenarioError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace tarnwick
