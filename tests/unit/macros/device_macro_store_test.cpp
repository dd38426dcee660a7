/*
 * Drives DeviceMacroStore against a simulated HID bus, reading and writing the macro table that
 * devices keep in data flash from KRAM_TABLE_ADDR. Each test registers a simulated product, points
 * a CDeviceUpdate link at its application IDs and works through the store, which shares the global
 * theDeviceMacros list with the conversion and list functions. A write is accepted only after a
 * successful read, and the tests check the bytes left in flash, the erase packets taken from the
 * bus transcript, and how unplugging, silence and refused pieces are reported. Time runs scaled
 * down so reply timeouts stay short.
 */
#include "devsim/product.h"
#include "macros/device_macro_list.h"
#include "macros/device_macro_store.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "support/scripted_prompts.h"
#include "support/simulated_bus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAreArray;

// Replies are awaited 2000 ms of program time, 100 ms here.
constexpr double kTimeScale = 0.05;

// The store is aimed at the IDs the simulator reports for the product's application mode.
DeviceId idOf(devsim::Product product) {
    const devsim::UsbIds ids = devsim::applicationIds(product);
    return makeDeviceId(ids.vendorId, ids.productId);
}

// Each key adds three events (press, 40 ms delay, release); key codes cycle through 0x41 onward,
// wrapping after 26 keys.
CMacro typing(const QString& name, int keys) {
    CMacro macro = CMacro::New(name);
    for (int i = 0; i < keys; ++i) {
        const std::int32_t code = macroKeyCode(static_cast<BYTE>(0x41 + i % 26), 0);
        macro.events.push_back(MacroEvent::key(code, MACRO_KEY_PRESS));
        macro.events.push_back(MacroEvent::delay(40));
        macro.events.push_back(MacroEvent::key(code, MACRO_KEY_RELEASE));
    }
    return macro;
}

// Sets up the scaled clock and simulated bus for each test and undoes the shared state afterwards.
class MacroStoreTransfer : public testing::Test {
protected:
    MacroStoreTransfer() { platform::Clock::setScaleForTesting(kTimeScale); }
    // theDeviceMacros is global, so it is cleared here to keep one test's list out of the next.
    ~MacroStoreTransfer() override {
        theDeviceMacros.clear();
        platform::Clock::setScaleForTesting(1.0);
    }

    devsim::Device& add(devsim::Product product) { return m_bus.simulator().addDevice(product); }

    // Collects the full-size reports sent to the device whose command byte matches, dropping the
    // report's first byte so the packet starts at the command.
    std::vector<HID_CMD_PACKET> sent(BYTE code) const {
        std::vector<HID_CMD_PACKET> packets;
        for (const auto& entry : m_bus.simulator().transcript()) {
            if (!entry.toDevice || entry.size != devsim::kReportSize || entry.report[1] != code)
                continue;
            HID_CMD_PACKET packet{};
            std::copy(entry.report.begin() + 1, entry.report.end(), packet.begin());
            packets.push_back(packet);
        }
        return packets;
    }

    // What a device holds from 0x10000 after a write of these macros.
    static std::vector<BYTE> storeImage(const std::vector<DeviceMacro>& macros) {
        // The four magic bytes come first, then the table image built from the list.
        std::vector<BYTE> expected = {'K', 'R', 'A', 'M'};
        const auto image = buildKramImage(macros);
        expected.insert(expected.end(), image.begin(), image.end());
        return expected;
    }

    testsupport::ScopedScriptedPrompts m_prompts; // the store never asks: any prompt fails
    // Mutable so the const helper sent() can read the simulator's transcript.
    mutable testsupport::SimulatedBus m_bus;
};

// Per device kind: the simulated product, the store's device kind and the erase block size its
// erase packets must carry.
struct Capacity {
    devsim::Product product;
    int deviceKind;
    UINT eraseBlock;
};

class StoreCapacities : public MacroStoreTransfer, public testing::WithParamInterface<Capacity> {};

// Reads first, because the store refuses writes until a read has succeeded.
TEST_P(StoreCapacities, ApplyWritesWhatTheListHoldsByteForByte) {
    devsim::Device& device = add(GetParam().product);
    CDeviceUpdate link;
    link.SetTarget(idOf(GetParam().product));
    link.m_nEraseStep = GetParam().eraseBlock;
    DeviceMacroStore store(link, GetParam().deviceKind);

    // A fresh simulated device holds no table, which reads as Empty yet still counts as a read.
    const KramRead read = store.Read();
    EXPECT_EQ(kramReadStatus(read), KramReadStatus::Empty);
    ASSERT_TRUE(store.IsRead());

    const DeviceMacroConversion conversion{1920, 1080, platform::MacroNameCodePage::Western};
    // Two macros, one short and one of 180 events, so the table spans several pieces; each add is
    // checked against the store's own limit.
    for (const CMacro& macro : {typing(QStringLiteral("Short"), 2), typing(QStringLiteral("Long"), 60)})
        ASSERT_TRUE(AddDeviceMacro(theDeviceMacros, ConvertToDeviceMacro(macro, conversion), store.Limit(),
                                   conversion.codePage));
    // Copied before the write so the later re-read can be compared with exactly what was sent.
    const std::vector<DeviceMacro> written = theDeviceMacros;

    const BlockResult sentResult = store.SendToDevice();
    ASSERT_TRUE(sentResult) << sentResult.message.toStdString();
    const std::vector<BYTE> expected = storeImage(written);
    EXPECT_EQ(
        device.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, static_cast<std::uint32_t>(expected.size())),
        expected);

    // The erases cover the table in the kind's blocks.
    std::vector<DWORD> addresses;
    for (const HID_CMD_PACKET& erase : sent(HIDCMD_ERASE)) {
        // Each erase packet carries the block size at offset 4 and the block address at offset 8.
        EXPECT_EQ(platform::getU32(erase, 4), GetParam().eraseBlock);
        addresses.push_back(platform::getU32(erase, 8));
    }
    EXPECT_THAT(addresses,
                ElementsAreArray(kramEraseAddresses(kramTableSize(written), GetParam().eraseBlock)));
    // The write ends with a single finish on the device.
    EXPECT_EQ(device.finishCount(), 1u);

    // Reading back replaces theDeviceMacros with the records found in flash, which must equal the
    // list that was written.
    ASSERT_EQ(kramReadStatus(store.Read()), KramReadStatus::Read);
    EXPECT_EQ(theDeviceMacros, written);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoreCapacities,
                         testing::Values(Capacity{devsim::Product::Zephyk, MACRO_DEVICE_KEYBOARD, 512},
                                         Capacity{devsim::Product::NumPad, MACRO_DEVICE_KEYPAD, 2048},
                                         Capacity{devsim::Product::Jostrel, MACRO_DEVICE_MOUSE, 2048}));

// A failed read clears the list and leaves the store unread; from then on writes are refused until
// a later read succeeds.
TEST_F(MacroStoreTransfer, AStoreThatCouldNotBeReadIsNeverWritten) {
    CDeviceUpdate link;
    link.SetTarget(idOf(devsim::Product::Zephyk)); // not plugged in
    DeviceMacroStore store(link, MACRO_DEVICE_KEYBOARD);
    theDeviceMacros = {DeviceMacro{}};

    const KramRead read = store.Read();
    EXPECT_EQ(kramReadStatus(read), KramReadStatus::Failed);
    EXPECT_FALSE(read.message().isEmpty());
    EXPECT_FALSE(store.IsRead());
    EXPECT_TRUE(theDeviceMacros.empty());

    // Even once the device is there, a write waits for a read.
    add(devsim::Product::Zephyk);
    // Refused before anything is sent: no erase appears in the transcript.
    const BlockResult refused = store.SendToDevice();
    EXPECT_EQ(refused.fault, BlockFault::BadRequest);
    EXPECT_FALSE(refused.message.isEmpty());
    EXPECT_TRUE(sent(HIDCMD_ERASE).empty());

    // Once the device answers, a read succeeds and a write goes through.
    ASSERT_EQ(kramReadStatus(store.Read()), KramReadStatus::Empty);
    EXPECT_TRUE(store.SendToDevice());
}

// After a successful read an empty list is written only when the caller says the user deleted the
// macros.
TEST_F(MacroStoreTransfer, AnEmptyListLeavesAnErasedStore) {
    devsim::Device& device = add(devsim::Product::Zephyk);
    CDeviceUpdate link;
    link.SetTarget(idOf(devsim::Product::Zephyk));
    DeviceMacroStore store(link, MACRO_DEVICE_KEYBOARD);
    ASSERT_EQ(kramReadStatus(store.Read()), KramReadStatus::Empty);
    // An empty conversion argument is enough here because only the byte count matters, not
    // positions or names.
    theDeviceMacros = {ConvertToDeviceMacro(typing(QStringLiteral("Gone"), 1), {})};
    ASSERT_TRUE(store.SendToDevice());
    ASSERT_EQ(kramReadStatus(store.Read()), KramReadStatus::Read);

    // An empty list takes the place of the store's macros only when the user deleted them.
    theDeviceMacros.clear();
    // Refused without erasing: the transcript still holds only the first write's erase.
    const BlockResult refused = store.SendToDevice();
    EXPECT_EQ(refused.fault, BlockFault::BadRequest);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("nothing was written")))
        << refused.message.toStdString();
    EXPECT_EQ(sent(HIDCMD_ERASE).size(), 1u);
    // The second argument marks the empty list as intended; the write erases the table's block and
    // leaves erased bytes where the magic was.
    ASSERT_TRUE(store.SendToDevice({}, true));
    EXPECT_EQ(sent(HIDCMD_ERASE).size(), 2u); // one for each write, of 512 bytes at 0x10000
    EXPECT_EQ(device.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, 4), std::vector<BYTE>(4, 0xFF));
    EXPECT_EQ(kramReadStatus(store.Read()), KramReadStatus::Empty);
}

TEST_F(MacroStoreTransfer, UnplugAndSilenceAreReportedAfterBoundedResends) {
    devsim::Device& device = add(devsim::Product::Zephyk);
    CDeviceUpdate link;
    link.SetTarget(idOf(devsim::Product::Zephyk));
    DeviceMacroStore store(link, MACRO_DEVICE_KEYBOARD);
    ASSERT_EQ(kramReadStatus(store.Read()), KramReadStatus::Empty);
    theDeviceMacros = {ConvertToDeviceMacro(typing(QStringLiteral("Long"), 40), {})};

    devsim::Faults unplug;
    unplug.disconnectAfterReports = 3; // the erase and two pieces
    device.setFaults(unplug);
    // The link drops after three reports, so the write ends with DeviceGone and never reaches its
    // finish.
    const BlockResult gone = store.SendToDevice();
    EXPECT_EQ(gone.fault, BlockFault::DeviceGone);
    EXPECT_FALSE(gone.message.isEmpty());
    EXPECT_EQ(device.finishCount(), 0u);

    // Plugged back in, the device now ignores every write command, so each piece waits out the
    // scaled timeout.
    device.plugIn();
    devsim::Faults silent;
    silent.noReply = true;
    silent.noReplyCode = HIDCMD_WRITE;
    device.setFaults(silent);
    BlockOptions options;
    options.resendLimit = 2;
    const BlockResult noReply = store.SendToDevice(options);
    EXPECT_EQ(noReply.fault, BlockFault::NoReply);
    // One first try plus the two resends allowed by resendLimit gives three attempts.
    EXPECT_EQ(noReply.attempts, 3);
    EXPECT_FALSE(noReply.message.isEmpty());
    // Without its magic the store reads as empty, never as half a table.
    EXPECT_NE(device.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, 4),
              (std::vector<BYTE>{'K', 'R', 'A', 'M'}));
}

// A write that fails part way marks the store damaged; a later read reports it as cut short, and
// an empty list may not replace it.
TEST_F(MacroStoreTransfer, AWriteCutAtPiece8ReadsAsDamagedAndIsNeverEmptied) {
    devsim::Device& device = add(devsim::Product::Zephyk);
    CDeviceUpdate link;
    link.SetTarget(idOf(devsim::Product::Zephyk));
    DeviceMacroStore store(link, MACRO_DEVICE_KEYBOARD);
    ASSERT_EQ(kramReadStatus(store.Read()), KramReadStatus::Empty);
    theDeviceMacros = {ConvertToDeviceMacro(typing(QStringLiteral("Long"), 60), {})};
    ASSERT_TRUE(store.SendToDevice());

    devsim::Faults cut;
    // The device refuses writes over unerased bytes and refuses piece 8 of the second write.
    cut.refuseUnerasedWrites = true;
    cut.refuseWritePiece = 8;
    cut.refuseWritePieceCount = 0;
    device.setFaults(cut);
    theDeviceMacros.push_back(ConvertToDeviceMacro(typing(QStringLiteral("More"), 30), {}));
    BlockOptions options;
    // No resends, so the first refusal ends the write.
    options.resendLimit = 0;
    EXPECT_FALSE(store.SendToDevice(options));
    EXPECT_TRUE(store.IsDamaged());

    devsim::Faults strict;
    strict.refuseUnerasedWrites = true;
    device.setFaults(strict);
    // Read again with only the unerased-write rule, so the partly written table is read as it
    // lies.
    const KramRead read = store.Read();
    EXPECT_EQ(kramReadStatus(read), KramReadStatus::Damaged);
    EXPECT_TRUE(read.message().contains(QStringLiteral("cut short"))) << read.message().toStdString();
    EXPECT_TRUE(store.IsRead());
    // A damaged read counts as a read but yields no records.
    EXPECT_TRUE(theDeviceMacros.empty());

    // The damaged store is not replaced by an empty one.
    m_bus.simulator().clearTranscript();
    EXPECT_EQ(store.SendToDevice().fault, BlockFault::BadRequest);
    EXPECT_TRUE(sent(HIDCMD_ERASE).empty());
}

} // namespace
