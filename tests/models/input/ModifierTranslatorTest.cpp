#include "models/input/ModifierTranslator.h"

#include <gtest/gtest.h>

#include "platform/EventFlags.h"
#include "support/KeyCodes.h"

namespace tarnwick {
namespace {

using K = ModifierKey;
using Layout = ModifierLayout::Assignments;

// Flag words as the system reports them: general flag plus the device bit of the side.
constexpr std::uint64_t kLeftControlFlags = 0x40000 | 0x1;
constexpr std::uint64_t kRightControlFlags = 0x40000 | 0x2000;
constexpr std::uint64_t kLeftCommandFlags = 0x100000 | 0x8;
constexpr std::uint64_t kRightCommandFlags = 0x100000 | 0x10;
constexpr std::uint64_t kLeftShiftFlags = 0x20000 | 0x2;
constexpr std::uint64_t kLeftOptionFlags = 0x80000 | 0x20;

using namespace test_support::keys;

const Layout kIdentity{};
const Layout kControlCommandSwap{{K::control, K::command}, {K::command, K::control}};

struct Result {
  std::int64_t keyCode;
  std::uint64_t flags;
  friend bool operator==(const Result&, const Result&) = default;
};

std::ostream& operator<<(std::ostream& out, const Result& r) {
  return out << "{code " << r.keyCode << ", flags 0x" << std::hex << r.flags << std::dec << "}";
}

class ModifierTranslatorTest : public testing::Test {
 protected:
  Result send(std::uint32_t type, std::uint16_t code, std::uint64_t flags, std::uint64_t sender,
              const Layout& layout) {
    Event event(type);
    event.setFlags(flags);
    event.setIntegerField(EventField::keyboardKeycode, code);
    translator.translate(event, type, sender, layout);
    return {event.integerField(EventField::keyboardKeycode), event.flags()};
  }
  Result modifier(std::uint16_t code, std::uint64_t flags, const Layout& layout,
                  std::uint64_t sender = 1) {
    return send(EventType::flagsChanged, code, flags, sender, layout);
  }
  Result key(std::uint16_t code, std::uint64_t flags, const Layout& layout,
             std::uint64_t sender = 1) {
    return send(EventType::keyDown, code, flags, sender, layout);
  }

  ModifierTranslator translator;
};

TEST_F(ModifierTranslatorTest, SwappedControlActsAsCommandFromPressToRelease) {
  EXPECT_EQ(modifier(kLeftControl, kLeftControlFlags, kControlCommandSwap),
            (Result{kLeftCommand, kLeftCommandFlags}));
  EXPECT_EQ(key(kC, kLeftControlFlags, kControlCommandSwap), (Result{kC, kLeftCommandFlags}));
  EXPECT_EQ(modifier(kLeftControl, 0, kControlCommandSwap), (Result{kLeftCommand, 0}));
  EXPECT_TRUE(translator.held().empty());
}

TEST_F(ModifierTranslatorTest, RightSideKeysMapToTheRightSideOfTheRole) {
  EXPECT_EQ(modifier(kRightCommand, kRightCommandFlags, kControlCommandSwap),
            (Result{kRightControl, kRightControlFlags}));
  EXPECT_EQ(modifier(kRightCommand, 0, kControlCommandSwap), (Result{kRightControl, 0}));
}

TEST_F(ModifierTranslatorTest, ReleaseAfterLayoutChangeUndoesThePress) {
  modifier(kLeftControl, kLeftControlFlags, kControlCommandSwap);
  // The layout is switched off while the key is held: the held key keeps its role.
  EXPECT_EQ(key(kC, kLeftControlFlags, kIdentity), (Result{kC, kLeftCommandFlags}));
  EXPECT_EQ(modifier(kLeftControl, 0, kIdentity), (Result{kLeftCommand, 0}));
  EXPECT_TRUE(translator.held().empty());
  // The next press takes the new layout.
  EXPECT_EQ(modifier(kLeftControl, kLeftControlFlags, kIdentity),
            (Result{kLeftControl, kLeftControlFlags}));
}

TEST_F(ModifierTranslatorTest, SecondDownEventOfAKeyHeldByOneKeyboardIsNoRelease) {
  modifier(kLeftControl, kLeftControlFlags, kControlCommandSwap);
  EXPECT_EQ(modifier(kLeftControl, kLeftControlFlags, kIdentity),
            (Result{kLeftCommand, kLeftCommandFlags}));
  EXPECT_EQ(translator.held().at(kLeftControl),
            (std::map<std::uint64_t, ModifierKey>{{1, K::command}}));
}

TEST_F(ModifierTranslatorTest, TwoKeyboardsHoldingTheSameKey) {
  EXPECT_EQ(modifier(kLeftShift, kLeftShiftFlags, kIdentity, 1),
            (Result{kLeftShift, kLeftShiftFlags}));
  EXPECT_EQ(modifier(kLeftShift, kLeftShiftFlags, kIdentity, 2),
            (Result{kLeftShift, kLeftShiftFlags}));
  // The first keyboard lets go; the system still reports the key down for the second one.
  EXPECT_EQ(modifier(kLeftShift, kLeftShiftFlags, kIdentity, 1),
            (Result{kLeftShift, kLeftShiftFlags}));
  ASSERT_EQ(translator.held().size(), 1u);
  EXPECT_EQ(translator.held().at(kLeftShift),
            (std::map<std::uint64_t, ModifierKey>{{2, K::shift}}));
  EXPECT_EQ(modifier(kLeftShift, 0, kIdentity, 2), (Result{kLeftShift, 0}));
  EXPECT_TRUE(translator.held().empty());
}

TEST_F(ModifierTranslatorTest, TwoKeyboardsHoldingTheSameKeyInDifferentRoles) {
  modifier(kLeftControl, kLeftControlFlags, kIdentity, 1);            // plays Control
  modifier(kLeftControl, kLeftControlFlags, kControlCommandSwap, 2);  // plays Command
  EXPECT_EQ(key(kC, kLeftControlFlags, kControlCommandSwap),
            (Result{kC, kLeftControlFlags | kLeftCommandFlags}));
  // Keyboard 1 releases: its Control goes, keyboard 2's Command stays.
  EXPECT_EQ(modifier(kLeftControl, kLeftControlFlags, kControlCommandSwap, 1),
            (Result{kLeftControl, kLeftCommandFlags}));
  EXPECT_EQ(key(kC, kLeftControlFlags, kControlCommandSwap), (Result{kC, kLeftCommandFlags}));
  EXPECT_EQ(modifier(kLeftControl, 0, kControlCommandSwap, 2), (Result{kLeftCommand, 0}));
  EXPECT_TRUE(translator.held().empty());
}

// The release of one keyboard's key keeps the roles other keyboards still hold on that key, even
// when its flags carry none of the key's bits or only the general flag.
TEST_F(ModifierTranslatorTest, ReleaseKeepsTheRolesOfOtherHoldersWhateverItsFlags) {
  for (const std::uint64_t releaseFlags : {std::uint64_t{0}, std::uint64_t{0x40000}}) {
    SCOPED_TRACE(releaseFlags);
    translator = ModifierTranslator();
    modifier(kRightControl, kRightControlFlags, kIdentity, 1);            // plays Control
    modifier(kRightControl, kRightControlFlags, kControlCommandSwap, 2);  // plays Command
    EXPECT_EQ(modifier(kRightControl, releaseFlags, kControlCommandSwap, 1),
              (Result{kRightControl, kRightCommandFlags}));
    EXPECT_EQ(translator.held().at(kRightControl),
              (std::map<std::uint64_t, ModifierKey>{{2, K::command}}));
  }
}

// A keyboard that names itself only through its reports can be attributed at the press and not
// at the release, or the other way round; its events carry no sender field. The release still
// undoes its press, and a keyboard that names itself is never taken for it.
TEST_F(ModifierTranslatorTest, AReleaseAttributedOtherwiseThanItsPressUndoesIt) {
  // Attributed (5) at the press, unattributed (0) at the release.
  modifier(kLeftControl, kLeftControlFlags, kControlCommandSwap, 5);
  EXPECT_EQ(modifier(kLeftControl, 0, kIdentity, 0), (Result{kLeftCommand, 0}));
  EXPECT_TRUE(translator.held().empty());
  // Unattributed at the press, attributed at the release.
  modifier(kLeftControl, kLeftControlFlags, kControlCommandSwap, 0);
  EXPECT_EQ(modifier(kLeftControl, 0, kIdentity, 5), (Result{kLeftCommand, 0}));
  EXPECT_TRUE(translator.held().empty());

  // A keyboard naming itself (sender field 9) holds the key: an unattributed event is another
  // keyboard's press, not its release.
  Event named(EventType::flagsChanged);
  named.setFlags(kLeftControlFlags);
  named.setIntegerField(EventField::keyboardKeycode, kLeftControl);
  named.setIntegerField(EventField::senderID, 9);
  translator.translate(named, EventType::flagsChanged, 9, kIdentity);
  modifier(kLeftControl, kLeftControlFlags, kIdentity, 0);
  EXPECT_EQ(translator.held().at(kLeftControl),
            (std::map<std::uint64_t, ModifierKey>{{0, K::control}, {9, K::control}}));
}

TEST_F(ModifierTranslatorTest, CapsLockPassesAndKeepsNoState) {
  EXPECT_EQ(modifier(kCapsLock, EventFlag::capsLock, kControlCommandSwap),
            (Result{kCapsLock, EventFlag::capsLock}));
  EXPECT_TRUE(translator.held().empty());
  modifier(kLeftControl, EventFlag::capsLock | kLeftControlFlags, kControlCommandSwap);
  EXPECT_EQ(modifier(kCapsLock, kLeftControlFlags, kControlCommandSwap),
            (Result{kCapsLock, kLeftCommandFlags}));
  EXPECT_EQ(key(kC, EventFlag::capsLock | kLeftControlFlags, kControlCommandSwap),
            (Result{kC, EventFlag::capsLock | kLeftCommandFlags}));
  EXPECT_EQ(modifier(kLeftControl, EventFlag::capsLock, kControlCommandSwap),
            (Result{kLeftCommand, EventFlag::capsLock}));
  EXPECT_TRUE(translator.held().empty());
}

TEST_F(ModifierTranslatorTest, OtherFlagsChangedKeysChangeNoState) {
  EXPECT_EQ(modifier(kFunction, EventFlag::secondaryFunction, kControlCommandSwap),
            (Result{kFunction, EventFlag::secondaryFunction}));
  EXPECT_TRUE(translator.held().empty());
}

TEST_F(ModifierTranslatorTest, GeneralFlagOnlyTakesTheAssignedOrHeldRole) {
  EXPECT_EQ(key(kC, 0x40000, kControlCommandSwap), (Result{kC, 0x100000}));
  // Held under the swap, then the layout goes: the holder's role still applies.
  modifier(kLeftControl, kLeftControlFlags, kControlCommandSwap);
  EXPECT_EQ(key(kC, 0x40000, kIdentity), (Result{kC, 0x100000}));
}

TEST_F(ModifierTranslatorTest, DeviceBitWithoutGeneralFlagContributesNothing) {
  EXPECT_EQ(key(kC, 0x1 | EventFlag::numericPad, kControlCommandSwap),
            (Result{kC, EventFlag::numericPad}));
}

TEST_F(ModifierTranslatorTest, EmptyLayoutAndNothingHeldLeavesEventsUntouched) {
  EXPECT_EQ(key(kC, 0x1 | 0x40000 | 0x80000, kIdentity), (Result{kC, 0x1 | 0x40000 | 0x80000}));
  // Rewriting would drop a device bit that comes without its general flag.
  EXPECT_EQ(key(kC, 0x1 | EventFlag::numericPad, kIdentity),
            (Result{kC, 0x1 | EventFlag::numericPad}));
  EXPECT_EQ(modifier(kCapsLock, 0x2000 | EventFlag::capsLock, kIdentity),
            (Result{kCapsLock, 0x2000 | EventFlag::capsLock}));
}

TEST_F(ModifierTranslatorTest, ReleaseOfOneSideWhileTheOtherIsHeld) {
  modifier(kLeftControl, kLeftControlFlags, kControlCommandSwap);
  modifier(kRightControl, kLeftControlFlags | kRightControlFlags, kControlCommandSwap);
  EXPECT_EQ(modifier(kLeftControl, kRightControlFlags, kControlCommandSwap),
            (Result{kLeftCommand, kRightCommandFlags}));
  EXPECT_EQ(modifier(kRightControl, 0, kControlCommandSwap), (Result{kRightCommand, 0}));
  EXPECT_TRUE(translator.held().empty());
}

TEST_F(ModifierTranslatorTest, RemoveForgetsOneKeyboard) {
  modifier(kLeftShift, kLeftShiftFlags, kIdentity, 1);
  modifier(kLeftShift, kLeftShiftFlags, kIdentity, 2);
  modifier(kLeftOption, kLeftShiftFlags | kLeftOptionFlags, kIdentity, 1);
  translator.remove(1);
  ASSERT_EQ(translator.held().size(), 1u);
  EXPECT_EQ(translator.held().at(kLeftShift).count(2), 1u);
  translator.remove(2);
  EXPECT_TRUE(translator.held().empty());
}

}  // namespace
}  // namespace tarnwick
