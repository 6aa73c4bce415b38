/*
 * These tests drive the code that decides which keyboard an input event came from, on a simulated
 * desktop whose clock and queue are moved by hand. A lookup takes a registry ID, walks from that
 * entry up through its parents, and turns the properties it meets into a source: sender, kind,
 * name and an Apple flag. For events that carry no sender, a started resolver notes when HID
 * reports arrive and matches an event to a report with the same timestamp. Unplugged keyboards
 * come back through didDisconnect, under the sender an earlier lookup settled on. Removals are
 * heard after start(), and their notifications run when the scheduler is drained.
 */
#include "services/input/KeyboardSource.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"
#include "support/SimDevices.h"

namespace tarnwick {
namespace {

using test_support::keyboard;

// The sender a key event of this keyboard carries: its HID event service.
std::uint64_t eventService(RegistryEntryID device) { return device + 2; }

// Gives each test a fresh desktop with four keyboards and a mouse, and a resolver that is not yet
// started. Tests that need removal notices or report matching call start() themselves, so they can
// first set permissions or make registration fail.
class KeyboardSourceTest : public ::testing::Test {
 protected:
  KeyboardSourceTest() {
    builtIn = desktop.addKeyboard(
        keyboard("Apple Internal Keyboard / Trackpad", SimTransport::builtIn, 1452, true));
    pc = desktop.addKeyboard(keyboard("USB Keyboard", SimTransport::usb, 1241));
    appleBluetooth = desktop.addKeyboard(
        keyboard("Wireless Keyboard", SimTransport::bluetooth, 1452));
    virtualKeyboard = desktop.addKeyboard(
        keyboard("Virtual Keyboard", SimTransport::virtualDevice));
    // The local hides the member of the same name, so the new ID has to be stored through
    // this->mouse.
    SimMouse mouse;
    mouse.name = "Mouse";
    this->mouse = desktop.addMouse(mouse);
    resolver.didDisconnect = [this](std::uint64_t sender) { disconnected.push_back(sender); };
  }

  // Looks up enough entries that are no keyboard to fill the 128-entry cache, so it empties.
  void overflowLookupCache() {
    // IDs 1000 to 1127 make 128 lookups. With one answer already cached, the first 127 fill the
    // cache and the last finds it full and clears it; starting from an empty cache they would just
    // fill it. The entries must exist in the registry, because a sender without one is not cached.
    for (RegistryEntryID id = 1000; id < 1128; ++id) {
      desktop.deviceRegistry().addEntry({id, std::nullopt, {"IOHIDDevice"}, {}});
      resolver.lookup(id);
    }
  }

  // The timestamp of the last event the front application received.
  std::uint64_t lastEventTime() { return desktop.eventTaps().delivered(1).back().timestamp(); }

  // Members are built in this order and destroyed in reverse: the desktop needs the scheduler, and
  // the resolver needs services taken from the platform. Moving the resolver up would hand it
  // members that are not yet constructed.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  Platform platform = desktop.platform();
  KeyboardSourceResolver resolver{platform.deviceRegistry, platform.hid, platform.permissions};
  RegistryEntryID builtIn = 0, pc = 0, appleBluetooth = 0, virtualKeyboard = 0, mouse = 0;
  std::vector<std::uint64_t> disconnected;
};

// A lookup by event service answers with the device's ID as sender, so the service and the device
// give equal sources. Keycaps follow from the result: built-in or Apple external gives mac,
// another external keyboard gives windows, and an unclassified sender gives shared.
TEST_F(KeyboardSourceTest, ClassifiesTheWorldsKeyboards) {
  struct Case {
    RegistryEntryID sender;
    KeyboardSource expected;
    KeyboardKeycaps keycaps;
  };
  const Case cases[] = {
      {eventService(builtIn),
       {builtIn, KeyboardKind::builtIn, "Apple Internal Keyboard / Trackpad", false},
       KeyboardKeycaps::mac},
      {eventService(pc),
       {pc, KeyboardKind::external, "USB Keyboard", false},
       KeyboardKeycaps::windows},
      {eventService(appleBluetooth),
       {appleBluetooth, KeyboardKind::external, "Wireless Keyboard", true},
       KeyboardKeycaps::mac},
      {pc,
       {pc, KeyboardKind::external, "USB Keyboard", false},
       KeyboardKeycaps::windows},  // the device itself
      {eventService(virtualKeyboard), {}, KeyboardKeycaps::shared},
      {mouse, {}, KeyboardKeycaps::shared},
      {0x7777, {}, KeyboardKeycaps::shared},
  };
  for (const auto& c : cases) {
    const auto source = resolver.lookup(c.sender);
    EXPECT_EQ(source, c.expected) << c.sender;
    EXPECT_EQ(source.keycaps(), c.keycaps) << c.sender;
  }
}

// Ties the classification to the shipped scenario: the expected list follows the order of
// desktop.keyboards(), so adding or reordering keyboards in that file means changing it here. The
// resolver is not started, since a plain lookup does not need it.
TEST(KeyboardSourceDefaultDesktopTest, ClassifiesTheShippedDesktopsDevices) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  SimScenario::loadFile(desktop, TARNWICK_RESOURCE_DIR "/scenarios/default.json");
  auto platform = desktop.platform();
  KeyboardSourceResolver resolver(platform.deviceRegistry, platform.hid, platform.permissions);
  std::vector<KeyboardKeycaps> keycaps;
  for (const auto& keyboard : desktop.keyboards()) {
    keycaps.push_back(resolver.lookup(eventService(keyboard.registryID)).keycaps());
  }
  EXPECT_EQ(keycaps, (std::vector<KeyboardKeycaps>{KeyboardKeycaps::mac, KeyboardKeycaps::windows,
                                                   KeyboardKeycaps::mac, KeyboardKeycaps::shared}));
  for (const auto& mouse : desktop.mice())
    EXPECT_EQ(resolver.lookup(mouse.registryID), KeyboardSource{});
}

TEST_F(KeyboardSourceTest, KindFromBuiltInTransportAndVirtual) {
  struct Case {
    std::optional<bool> builtIn;
    std::optional<std::string_view> transport;
    bool isVirtual;
    std::optional<KeyboardKind> expected;
  };
  const auto external = KeyboardKind::external;
  const auto internal = KeyboardKind::builtIn;
  // Virtual is decided first: the virtual flag, or the transport "Virtual", gives no kind even
  // when the built-in flag is true. Next an explicit flag beats the transport, so true with "USB"
  // is internal. Without a flag the transport decides, and one it does not know, such as "FIFO",
  // gives no kind rather than a guess.
  const Case cases[] = {
      {std::nullopt, "USB", false, external},
      {std::nullopt, "Bluetooth", false, external},
      {std::nullopt, "BluetoothLowEnergy", false, external},
      {std::nullopt, "Bluetooth Low Energy", false, external},
      {std::nullopt, "SPI", false, internal},
      {std::nullopt, "i2c", false, internal},
      {std::nullopt, "ADB", false, internal},
      {std::nullopt, "FIFO", false, std::nullopt},
      {std::nullopt, std::nullopt, false, std::nullopt},
      {true, std::nullopt, false, internal},
      {true, "USB", false, internal},
      {false, "USB", false, external},
      {true, "SPI", true, std::nullopt},
      {true, "Virtual", false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyboardSourceResolver::kind(c.builtIn, c.transport, c.isVirtual), c.expected)
        << c.transport.value_or("(none)") << " builtIn " << c.builtIn.value_or(false);
  }
}

TEST_F(KeyboardSourceTest, AppleByVendorOrTrimmedManufacturer) {
  struct Case {
    std::optional<std::int64_t> vendor;
    std::optional<std::string_view> manufacturer;
    bool expected;
  };
  // Vendor 1452 is enough without a manufacturer. Otherwise the name is compared as a whole,
  // ignoring case and surrounding white space, which includes the no-break space and the line
  // separator. "APPLE" therefore matches while "Apple Computer" does not, so a prefix test would
  // be wrong.
  const Case cases[] = {
      {1452, std::nullopt, true},
      {std::nullopt, "Apple Inc.", true},
      {76, " apple inc\n", true},
      {std::nullopt, "\u00A0APPLE\u2028", true},
      {std::nullopt, "Apple Computer", false},
      {1133, "Logitech", false},
      {std::nullopt, std::nullopt, false},
      {std::nullopt, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyboardSourceResolver::isApple(c.vendor, c.manufacturer), c.expected)
        << c.manufacturer.value_or("(none)");
  }
}

// Each block builds one registry shape and uses its own IDs, because answers are cached by ID and
// a reused one would return the earlier block's result.
TEST_F(KeyboardSourceTest, WalkReadsTypedValuesUpToTheHidDevice) {
  auto& registry = desktop.deviceRegistry();
  // Virtual only at the event service still makes the keyboard virtual.
  auto oddVirtual = keyboard("Remote", SimTransport::usb);
  oddVirtual.serviceProperties["HIDVirtualDevice"] = true;
  const auto remote = desktop.addKeyboard(oddVirtual);
  EXPECT_EQ(resolver.lookup(eventService(remote)), KeyboardSource{});

  // Usage pairs alone pass the keyboard test; a usage of another type is absent.
  auto pairsOnly = keyboard("Pairs", SimTransport::usb);
  // The string "6" has the wrong type for a usage and is skipped, and the service's own usage is
  // removed, so the usage pairs are left as the evidence.
  pairsOnly.deviceProperties["PrimaryUsage"] = RegistryValue("6");
  pairsOnly.serviceProperties["PrimaryUsage"] = std::nullopt;
  const auto pairs = desktop.addKeyboard(pairsOnly);
  EXPECT_EQ(resolver.lookup(eventService(pairs)).kind, KeyboardKind::external);

  auto noUsage = pairsOnly;
  noUsage.registryID = 0;
  // With the pairs emptied too, nothing marks the device as a keyboard and the answer is the
  // default source.
  noUsage.deviceProperties["DeviceUsagePairs"] = RegistryValue(RegistryValue::Array{});
  EXPECT_EQ(resolver.lookup(eventService(desktop.addKeyboard(noUsage))), KeyboardSource{});

  // A service under a parent of another family: the walk ends there, without a transport.
  registry.addEntry({500, std::nullopt, {"IOUSBHostInterface"}, {{"Transport", "USB"}}});
  registry.addEntry(
      {501, 500, {"IOHIDEventService"}, {{"PrimaryUsagePage", 1}, {"PrimaryUsage", 6}}});
  // Entry 501 has a keyboard usage, but the "USB" above it lies outside the HID family and is not
  // read. Without a transport or a built-in flag there is no kind, hence no source.
  EXPECT_EQ(resolver.lookup(501), KeyboardSource{});

  // Through an HID interface with a transport, but no HID device: the sender stays the service.
  registry.addEntry(
      {600, std::nullopt, {"IOHIDInterface"}, {{"Transport", "USB"}, {"Product", "Bare"}}});
  registry.addEntry(
      {601, 600, {"IOHIDEventService"}, {{"PrimaryUsagePage", 1}, {"PrimaryUsage", 7}}});
  // Usage 7 counts as a keyboard just as 6 does. The name and transport still come from the
  // parent, although the sender does not.
  EXPECT_EQ(resolver.lookup(601), (KeyboardSource{601, KeyboardKind::external, "Bare", false}));

  // The first value met on the way up counts, typed values only.
  registry.addEntry({800,
                     std::nullopt,
                     {"IOHIDDevice"},
                     {{"PrimaryUsagePage", 1},
                      {"PrimaryUsage", 6},
                      {"Built-In", true},
                      {"Transport", "SPI"},
                      {"VendorID", 1133},
                      {"Product", "Device"},
                      {"Manufacturer", "Logitech"}}});
  registry.addEntry(
      {801,
       800,
       {"IOHIDEventService"},
       {{"Built-In", false}, {"Transport", "USB"}, {"VendorID", 1452}, {"Product", "Service"}}});
  // Entry 801 is met first, so its false, "USB", 1452 and "Service" win over true, "SPI", 1133 and
  // "Device" on 800. That makes an external Apple keyboard. The usage exists on 800 alone and is
  // picked up there, and the sender is 800 because that entry is the HID device.
  EXPECT_EQ(resolver.lookup(801), (KeyboardSource{800, KeyboardKind::external, "Service", true}));
  registry.addEntry({810,
                     std::nullopt,
                     {"IOHIDDevice"},
                     {{"PrimaryUsagePage", 1},
                      {"PrimaryUsage", 6},
                      {"Transport", "USB"},
                      {"Manufacturer", "Logitech"}}});
  registry.addEntry(
      {811, 810, {"IOHIDEventService"}, {{"Manufacturer", "Apple Inc."}, {"Transport", 3}}});
  // The transport 3 is a number, so the walk passes over it and takes "USB" from 810. The
  // manufacturer nearest to the sender is a string and stands, which makes the keyboard Apple's
  // despite "Logitech" above.
  EXPECT_TRUE(resolver.lookup(811).isAppleExternal);

  // An event service under another event service: the walk goes on up to the transport.
  registry.addEntry({820, std::nullopt, {"IOHIDEventService"}, {{"Transport", "Bluetooth"}}});
  registry.addEntry(
      {821, 820, {"IOHIDEventService"}, {{"PrimaryUsagePage", 1}, {"PrimaryUsage", 6}}});
  EXPECT_EQ(resolver.lookup(821),
            (KeyboardSource{821, KeyboardKind::external, std::nullopt, false}));

  // Twelve entries at most: a keyboard usage on the thirteenth is never seen.
  registry.addEntry({700,
                     std::nullopt,
                     {"IOHIDInterface"},
                     {{"PrimaryUsagePage", 1}, {"PrimaryUsage", 6}, {"Transport", "USB"}}});
  for (RegistryEntryID id = 701; id <= 712; ++id)
    registry.addEntry({id, id - 1, {"IOHIDInterface"}, {}});
  // From 712 the twelve entries are 712 down to 701, one short of 700. From 711 they are 711 down
  // to 700, so the usage and transport are found.
  EXPECT_EQ(resolver.lookup(712), KeyboardSource{});
  EXPECT_EQ(resolver.lookup(711).kind, KeyboardKind::external);
}

// Adding an entry under an ID already in the registry replaces it, which lets the test change what
// 900 is and see whether an answer came from the cache or from a new walk.
TEST_F(KeyboardSourceTest, NegativeResultsAreCachedUntilTheCacheEmpties) {
  auto& registry = desktop.deviceRegistry();
  registry.addEntry(
      {900, std::nullopt, {"IOHIDEventService"}, {{"PrimaryUsagePage", 1}, {"PrimaryUsage", 2}}});
  EXPECT_EQ(resolver.lookup(900), KeyboardSource{});
  // The same ID now shows a keyboard; the cached answer stands.
  registry.addEntry({900,
                     std::nullopt,
                     {"IOHIDDevice"},
                     {{"PrimaryUsagePage", 1}, {"PrimaryUsage", 6}, {"Transport", "USB"}}});
  EXPECT_EQ(resolver.lookup(900), KeyboardSource{});

  // The cache holds 128 entries; the lookup that finds it full empties it whole.
  for (RegistryEntryID id = 1000; id < 1127; ++id) {
    registry.addEntry({id, std::nullopt, {"IOHIDDevice"}, {}});
    resolver.lookup(id);
  }
  // A hit on a full cache does not clear it; the old negative answer is still given. The miss on
  // 1127 below is what empties it.
  EXPECT_EQ(resolver.lookup(900), KeyboardSource{});
  registry.addEntry({1127, std::nullopt, {"IOHIDDevice"}, {}});
  resolver.lookup(1127);
  EXPECT_EQ(resolver.lookup(900).kind, KeyboardKind::external);

  // Stopping empties it too.
  registry.addEntry(
      {900, std::nullopt, {"IOHIDEventService"}, {{"PrimaryUsagePage", 1}, {"PrimaryUsage", 2}}});
  // The cache now holds 900 as an external keyboard while the registry says otherwise, so the
  // default source after stop() shows that the entry was walked again. stop() may be called on a
  // resolver that was not started.
  resolver.stop();
  EXPECT_EQ(resolver.lookup(900), KeyboardSource{});
}

// An ID with no registry entry may get one later. Caching the miss would keep a keyboard that
// appears under that ID unrecognised until the cache emptied.
TEST_F(KeyboardSourceTest, SenderWithoutServiceIsNotCached) {
  EXPECT_EQ(resolver.lookup(950), KeyboardSource{});
  desktop.deviceRegistry().addEntry(
      {950,
       std::nullopt,
       {"IOHIDDevice"},
       {{"PrimaryUsagePage", 1}, {"PrimaryUsage", 6}, {"Transport", "USB"}}});
  EXPECT_EQ(resolver.lookup(950).kind, KeyboardKind::external);
}

TEST_F(KeyboardSourceTest, ReportTimesConvertTicksAndBoundTheList) {
  // Ticks become nanoseconds as tick * 125 / 3, with the remainder dropped. Tick 3 is 125 ns. A
  // match needs the exact time, so one nanosecond off finds nothing.
  KeyboardReportTimes reports({125, 3});
  const KeyboardSource a{1, KeyboardKind::external, "A", false};
  const KeyboardSource b{2, KeyboardKind::builtIn, "B", false};
  // A report at tick 0 is dropped.
  reports.record(0, a);
  EXPECT_TRUE(reports.recent().empty());
  reports.record(3'000'000'001, a);  // 125'000'000'041 ns (41.67 truncated)
  EXPECT_EQ(reports.recent().back().time, 125'000'000'041u);
  EXPECT_EQ(reports.source(125'000'000'041), a);
  EXPECT_EQ(reports.source(125'000'000'042), std::nullopt);

  // Ticks 3 to 96 add 32 reports at 125 to 4000 ns. The list keeps 32, so the report from a, the
  // oldest, goes and the front is b's first.
  for (std::uint64_t tick = 3; tick <= 3 * 32; tick += 3) reports.record(tick, b);
  ASSERT_EQ(reports.recent().size(), 32u);
  EXPECT_EQ(reports.recent().front().time, 125u);  // the 33rd pushed the first out
  EXPECT_EQ(reports.source(125'000'000'041), std::nullopt);

  // Tick 60 is 20 * 125 = 2500 ns, where b already has a report. Two different keyboards at one
  // time give no answer rather than the newer one.
  reports.record(60, a);  // same time as one of b's reports: ambiguous
  EXPECT_EQ(reports.source(2500), std::nullopt);
  reports.record(63, b);  // same time, same keyboard twice: fine
  EXPECT_EQ(reports.source(2625), b);
  auto renamed = b;
  renamed.name = "B renamed";
  // Tick 63 is 2625 ns. The renamed source differs as a value but keeps sender 2, so it counts as
  // the same keyboard and does not make the time ambiguous.
  reports.record(63, renamed);  // the last of one keyboard's reports answers
  EXPECT_EQ(reports.source(2625), renamed);
}

TEST_F(KeyboardSourceTest, EventsWithoutSenderAreMatchedByReportTimeWithInputMonitoring) {
  auto silent = keyboard("Silent", SimTransport::usb, 1241);
  // Events from this keyboard arrive without a sender ID, so the report time is the sole way to
  // attribute them.
  silent.stampsSender = false;
  const auto silentID = desktop.addKeyboard(silent);
  SimApplication app;
  app.pid = 1;
  desktop.addApplication(app);
  desktop.setFrontApplication(1);

  // Without input monitoring the resolver still starts, but it does not match reports.
  desktop.setPermissions({.inputMonitoring = false});
  resolver.start();
  EXPECT_TRUE(resolver.isStarted());
  EXPECT_FALSE(resolver.isMatchingReports());
  desktop.eventTaps().typeOnKeyboard(silentID, 8, true);
  EXPECT_EQ(resolver.reports().source(lastEventTime()), std::nullopt);

  desktop.setPermissions({.inputMonitoring = true});
  // A failed open leaves matching off without blocking a later attempt. The second successful call
  // below must not open another manager, which the count of 1 checks.
  desktop.hid().setOpenFails(true);
  resolver.startReportMatchingIfPermitted();
  EXPECT_FALSE(resolver.isMatchingReports());
  desktop.hid().setOpenFails(false);
  resolver.startReportMatchingIfPermitted();
  resolver.startReportMatchingIfPermitted();
  EXPECT_TRUE(resolver.isMatchingReports());
  EXPECT_EQ(desktop.hid().openManagerCount(), 1u);

  // The clock has to leave tick 0, because a report at that time is not kept.
  scheduler.advance(milliseconds(10));
  desktop.eventTaps().typeOnKeyboard(silentID, 8, true);
  EXPECT_EQ(resolver.reports().source(lastEventTime()),
            (KeyboardSource{silentID, KeyboardKind::external, "Silent", false}));

  // Two keyboards at the same instant cannot be told apart.
  scheduler.advance(milliseconds(10));
  desktop.eventTaps().typeOnKeyboard(builtIn, 8, true);
  desktop.eventTaps().typeOnKeyboard(silentID, 8, true);
  EXPECT_EQ(resolver.reports().source(lastEventTime()), std::nullopt);

  // stop() drops the recorded times and closes the HID manager, so nothing from this run can match
  // an event after a later start.
  resolver.stop();
  EXPECT_TRUE(resolver.reports().recent().empty());
  EXPECT_EQ(desktop.hid().openManagerCount(), 0u);
}

TEST_F(KeyboardSourceTest, ReportMatchingTakesKeypadsAndOnlyClassifiedKeyboards) {
  SimApplication app;
  app.pid = 1;
  desktop.addApplication(app);
  desktop.setFrontApplication(1);
  auto keypad = keyboard("Keypad", SimTransport::usb, 1241);
  // Usage 7 instead of the default, to show that report matching accepts this usage as well.
  keypad.usage = 7;
  const auto keypadID = desktop.addKeyboard(keypad);
  desktop.setPermissions({.inputMonitoring = true});
  resolver.start();
  ASSERT_TRUE(resolver.isMatchingReports());

  scheduler.advance(milliseconds(10));  // a report at tick 0 is never kept
  desktop.eventTaps().typeOnKeyboard(keypadID, 83, true);
  EXPECT_EQ(resolver.reports().source(lastEventTime()),
            (KeyboardSource{keypadID, KeyboardKind::external, "Keypad", false}));

  // A keyboard that cannot be classified, and values that report a failure, leave no time.
  const auto before = resolver.reports().recent().size();
  // Moving the clock gives each attempt a time of its own, though what the test compares is the
  // number of reports kept.
  scheduler.advance(milliseconds(10));
  desktop.eventTaps().typeOnKeyboard(virtualKeyboard, 8, true);
  desktop.hid().setReportResult(-536870212);  // a general error
  scheduler.advance(milliseconds(10));
  desktop.eventTaps().typeOnKeyboard(pc, 8, true);
  EXPECT_EQ(resolver.reports().recent().size(), before);
  desktop.hid().setReportResult(HidResult::success);
  // The same key at the same instant is recorded once the result is success, which shows that the
  // failed result, not the keyboard or the time, kept the previous one out.
  desktop.eventTaps().typeOnKeyboard(pc, 8, true);
  EXPECT_EQ(resolver.reports().recent().size(), before + 1);
}

TEST_F(KeyboardSourceTest, UnpluggedKeyboardIsReportedUnderItsAttributedSender) {
  desktop.setPermissions({.inputMonitoring = true});
  resolver.start();
  // This lookup ties the service to the device. Without it the terminate notification would carry
  // the service's own ID, as the tests on unattributed removals show.
  ASSERT_EQ(resolver.lookup(eventService(pc)).sender, pc);
  desktop.removeKeyboard(pc);
  EXPECT_TRUE(disconnected.empty());  // notifications arrive on the main queue
  scheduler.runUntilIdle();
  // Once from the terminate notification, once from the HID manager.
  EXPECT_EQ(disconnected, (std::vector<std::uint64_t>{pc, pc}));
  // Removal also drops the cached answer; otherwise this would still return the unplugged
  // keyboard.
  EXPECT_EQ(resolver.lookup(eventService(pc)), KeyboardSource{});
}

TEST_F(KeyboardSourceTest, GoneKeyboardsAreForgottenBeforeTheCallback) {
  SimApplication app;
  app.pid = 1;
  desktop.addApplication(app);
  desktop.setFrontApplication(1);
  desktop.setPermissions({.inputMonitoring = true});
  std::vector<std::pair<std::uint64_t, std::size_t>> calls;  // sender, reports still kept
  // Replaces the fixture's callback with one that reads the report count while it runs. A handler
  // that looks at the resolver must already see the keyboard gone, and a check after the fact
  // could not prove that order.
  resolver.didDisconnect = [this, &calls](std::uint64_t sender) {
    calls.emplace_back(sender, resolver.reports().recent().size());
  };
  resolver.start();
  scheduler.advance(milliseconds(10));

  // Attributed through its event service: the terminate notification forgets its reports.
  desktop.eventTaps().typeOnKeyboard(pc, 8, true);
  ASSERT_EQ(resolver.lookup(eventService(pc)).sender, pc);
  ASSERT_EQ(resolver.lookup(pc).sender, pc);  // the device itself, as report matching asks
  desktop.removeKeyboard(pc);
  scheduler.runUntilIdle();
  // The count is 0 in the first call already, so the terminate notification removed pc's report
  // before calling back.
  EXPECT_EQ(calls, (std::vector<std::pair<std::uint64_t, std::size_t>>{{pc, 0}, {pc, 0}}));
  // The HID manager's removal dropped the device's own entry.
  EXPECT_EQ(resolver.lookup(pc), KeyboardSource{});

  // Never attributed: the HID manager's removal forgets the device's reports.
  calls.clear();
  scheduler.advance(milliseconds(10));
  // Typing makes report matching look up the device itself, but its event service is not looked
  // up, so the resolver has no link from the service to the device.
  desktop.eventTaps().typeOnKeyboard(appleBluetooth, 8, true);
  desktop.removeKeyboard(appleBluetooth);
  scheduler.runUntilIdle();
  // The terminate notification knows just the service ID, so it cannot find the report stored
  // under the device and one is still kept. The manager's removal names the device and clears it,
  // leaving 0.
  EXPECT_EQ(calls, (std::vector<std::pair<std::uint64_t, std::size_t>>{
                       {eventService(appleBluetooth), 1}, {appleBluetooth, 0}}));
}

// The link from service to device has to outlive the lookup cache. If it were dropped when the
// cache empties, the callback would report eventService(builtIn), a sender that no longer matches
// the one lookups gave out.
TEST_F(KeyboardSourceTest, UnpluggedKeyboardKeepsItsSenderAfterTheCacheEmptied) {
  resolver.start();
  ASSERT_EQ(resolver.lookup(eventService(builtIn)).sender, builtIn);
  overflowLookupCache();
  desktop.removeKeyboard(builtIn);
  scheduler.runUntilIdle();
  // One entry, from the terminate notification; a second would come from the HID manager if
  // reports were being matched.
  EXPECT_EQ(disconnected, (std::vector<std::uint64_t>{builtIn}));
}

// As above, but the lookup comes before start(), so starting must neither discard the link nor
// depend on having seen the lookup itself.
TEST_F(KeyboardSourceTest, KeyboardLookedUpBeforeStartKeepsItsSenderAfterTheCacheEmptied) {
  ASSERT_EQ(resolver.lookup(eventService(builtIn)).sender, builtIn);
  resolver.start();
  overflowLookupCache();
  desktop.removeKeyboard(builtIn);
  scheduler.runUntilIdle();
  EXPECT_EQ(disconnected, (std::vector<std::uint64_t>{builtIn}));
}

TEST_F(KeyboardSourceTest, RemovalsWithoutAttribution) {
  resolver.start();
  // Caches the mouse as a non-keyboard. That negative answer is what keeps its removal silent,
  // whereas a device not looked up is reported because it might have been a keyboard.
  EXPECT_EQ(resolver.lookup(mouse), KeyboardSource{});
  desktop.removeMouse(mouse);              // a cached non-keyboard: nothing to report
  desktop.removeKeyboard(appleBluetooth);  // never looked up: reported under its service's own ID
  scheduler.runUntilIdle();
  EXPECT_EQ(disconnected, (std::vector<std::uint64_t>{eventService(appleBluetooth)}));
}

// Covers the states in which a removal must stay silent: before the first start and after stop().
// Between them, a start that fails at either registry step leaves the resolver stopped and free to
// try again.
TEST_F(KeyboardSourceTest, StoppedOrFailedResolverHearsNoRemovals) {
  resolver.lookup(eventService(pc));
  desktop.removeKeyboard(pc);
  scheduler.runUntilIdle();
  EXPECT_TRUE(disconnected.empty());

  desktop.deviceRegistry().setNotificationRegistrationFails(true);
  resolver.start();
  EXPECT_FALSE(resolver.isStarted());
  desktop.deviceRegistry().setNotificationRegistrationFails(false);
  desktop.deviceRegistry().setNotificationPortFails(true);
  resolver.start();
  EXPECT_FALSE(resolver.isStarted());
  desktop.deviceRegistry().setNotificationPortFails(false);

  // Starting twice must register once. The count of 1 also shows that the two failed attempts left
  // no notification behind.
  resolver.start();
  resolver.start();
  EXPECT_EQ(desktop.deviceRegistry().liveNotificationCount(), 1u);
  resolver.stop();
  EXPECT_EQ(desktop.deviceRegistry().liveNotificationCount(), 0u);
  desktop.removeKeyboard(builtIn);
  scheduler.runUntilIdle();
  EXPECT_TRUE(disconnected.empty());
}

// The handler calls back into the resolver while a notification is being delivered, so delivery
// must cope with its own registration being torn down midway.
TEST_F(KeyboardSourceTest, DisconnectCallbackMayStopTheResolver) {
  resolver.start();
  resolver.didDisconnect = [this](std::uint64_t sender) {
    disconnected.push_back(sender);
    resolver.stop();
  };
  // Both removals are queued before the scheduler runs. The first callback stops the resolver, so
  // the second, though already pending, must not reach the handler.
  desktop.removeKeyboard(pc);
  desktop.removeKeyboard(builtIn);
  scheduler.runUntilIdle();
  EXPECT_EQ(disconnected.size(), 1u);
  EXPECT_FALSE(resolver.isStarted());
}

}  // namespace
}  // namespace tarnwick
