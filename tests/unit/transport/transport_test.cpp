/*
 * Drives CHidIO, CHidCmd and CDeviceUpdate against a simulated bus, and checks the bytes each
 * device actually receives through the simulator's transcript. Each test gets a fresh SimulatedBus
 * from the fixture, adds simulated devices, optionally sets faults on them, and then opens, writes
 * and reads through the transport code. Two test backends replace the platform HID backend through
 * setHidBackendForTesting. One counts enumerations and the connections open at once. The other
 * hands a single node path to whichever device it is told owns it. Tests that shrink the platform
 * clock with setScaleForTesting set the scale back to 1.0.
 */
#include "device/device_update.h"
#include "device/hid_transport.h"
#include "platform/clock.h"
#include "platform/virtual_hid_bus.h"
#include "support/simulated_bus.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Device ids in the form FindHidDevice and SetTarget take, built from the vendor id and a product
// id. kSplit is never added in PresenceWithoutAnOpenableVendorCollection, so there it stands for
// an absent device.
constexpr DeviceId kZephyk = makeDeviceId(HID_VID, PID_ZEPHYK);
constexpr DeviceId kSplit = makeDeviceId(HID_VID, PID_DORLANITE);

// The reports the device received, payload only.
std::vector<std::vector<BYTE>> receivedPayloads(const devsim::Simulator& simulator) {
    // Drops byte 0 of each report sent to a device and keeps the bytes up to entry.size, so a
    // 65-byte report gives a 64-byte payload; reports coming from a device are skipped.
    std::vector<std::vector<BYTE>> payloads;
    for (const auto& entry : simulator.transcript())
        if (entry.toDevice)
            payloads.emplace_back(entry.report.begin() + 1,
                                  entry.report.begin() + static_cast<long>(entry.size));
    return payloads;
}

// Lists, in transcript order, the socket that each report to a device arrived on, so a test can
// tell which of several simulated interfaces the transport opened.
std::vector<std::string> receivingSockets(const devsim::Simulator& simulator) {
    std::vector<std::string> names;
    for (const auto& entry : simulator.transcript())
        if (entry.toDevice)
            names.push_back(entry.socketName);
    return names;
}

class Transport : public ::testing::Test {
protected:
    // Constructed anew for each test, so devices, faults and transcripts never carry over between
    // tests.
    testsupport::SimulatedBus bus;
};

TEST_F(Transport, ShortWriteIsFilledWithCCAndLongWriteCappedAt64) {
    bus.simulator().addDevice(devsim::Product::Split);
    CHidCmd command;
    ASSERT_TRUE(command.m_Io.Open(HID_VID, PID_DORLANITE));

    // Each write is answered; reading the answer makes sure the device has logged the report.
    HID_REPLY_PACKET reply{};
    DWORD got = 0;
    // The LED packet is handed over cut down to LED_SET_PACKET_SIZE bytes, yet the transport still
    // reports 64 bytes sent, having padded the rest.
    const HID_CMD_PACKET led = ledSetPacket({1, 1, 1, 1, 1, 1});
    DWORD sent = 0;
    ASSERT_TRUE(command.WriteReport(std::span(led).first(LED_SET_PACKET_SIZE), sent));
    EXPECT_EQ(sent, 64u);
    ASSERT_TRUE(command.ReadReport(reply, got));

    // Each byte is i + 1, so a dropped, shifted or reordered byte among the 64 that arrive fails
    // the comparison below. Byte 0 is replaced by a command the simulated application accepts, so
    // the device answers it.
    HID_CMD_PACKET counting{};
    for (std::size_t i = 0; i < counting.size(); ++i)
        counting[i] = static_cast<BYTE>(i + 1);
    counting[0] = HIDCMD_APPLY;
    ASSERT_TRUE(command.WriteReport(counting, sent));
    EXPECT_EQ(sent, 64u);
    ASSERT_TRUE(command.ReadReport(reply, got));
    command.m_Io.Close();

    // Exactly two reports reached the device. The short one is padded with 0xCC rather than zeros,
    // and the long one holds only its first 64 bytes.
    const auto payloads = receivedPayloads(bus.simulator());
    ASSERT_EQ(payloads.size(), 2u);
    ASSERT_EQ(payloads[0].size(), 64u);
    EXPECT_TRUE(std::equal(payloads[0].begin(), payloads[0].begin() + 8, led.begin()));
    EXPECT_TRUE(std::all_of(payloads[0].begin() + 8, payloads[0].end(), [](BYTE b) { return b == 0xCC; }));
    ASSERT_EQ(payloads[1].size(), 64u);
    EXPECT_TRUE(std::equal(payloads[1].begin(), payloads[1].end(), counting.begin()));
}

TEST_F(Transport, FullReadCountsTheReportId) {
    bus.simulator().addDevice(devsim::Product::Zephyk);
    CHidCmd command;
    ASSERT_TRUE(command.m_Io.Open(HID_VID, PID_ZEPHYK));
    DWORD sent = 0;
    ASSERT_TRUE(command.WriteReport(commandPacket(HIDCMD_GET_VERSION), sent));
    HID_REPLY_PACKET reply{};
    DWORD got = 0;
    ASSERT_TRUE(command.ReadReport(reply, got));
    // 65 counts the report id byte in front of the 64-byte payload; reply[0] is the command code
    // that the device echoes back.
    EXPECT_EQ(got, 65u);
    EXPECT_EQ(reply[0], HIDCMD_GET_VERSION);
}

TEST_F(Transport, VendorCollectionIsChosenWhateverItsPlaceInTheList) {
    // The vendor collection (usage page 0xFF00, flagged true) sits last, then first, then in the
    // middle of the interface list. Each layout gets its own product id from 0x7001 upward, so a
    // device added in an earlier round, still on the bus, cannot be found instead.
    const std::vector<std::vector<devsim::InterfaceLayout>> layouts = {
        {{0, 0x0001, 0x0006, false}, {1, 0x0001, 0x0002, false}, {2, 0xFF00, 0x0000, true}},
        {{0, 0xFF00, 0x0000, true}, {1, 0x0001, 0x0006, false}, {2, 0x0001, 0x0002, false}},
        {{0, 0x0001, 0x0006, false}, {1, 0xFF00, 0x0000, true}, {2, 0x000C, 0x0001, false}},
    };
    WORD productId = 0x7001;
    for (const auto& layout : layouts) {
        SCOPED_TRACE(productId);
        bus.simulator().addCustomDevice(HID_VID, productId, layout);
        CDeviceUpdate update;
        update.SetTarget(makeDeviceId(HID_VID, productId));
        BYTE version[3] = {};
        EXPECT_TRUE(update.GetVersion(commandPacket(HIDCMD_GET_VERSION), version));
        ++productId;
    }
}

// Both devices share vendor and product id and differ only in their interface number. Both
// commands must land on the same socket, so the choice between the twins stays stable from one
// command to the next.
TEST_F(Transport, FirstOfTwoDevicesWithTheSameIdsIsTaken) {
    bus.simulator().addCustomDevice(HID_VID, 0x7100, {{2, 0xFF00, 0x0000, true}});
    bus.simulator().addCustomDevice(HID_VID, 0x7100, {{1, 0xFF00, 0x0000, true}});
    CDeviceUpdate update;
    update.SetTarget(makeDeviceId(HID_VID, 0x7100));
    ASSERT_TRUE(update.SendCommand(commandPacket(HIDCMD_APPLY)));
    ASSERT_TRUE(update.SendCommand(commandPacket(HIDCMD_APPLY)));
    const auto sockets = receivingSockets(bus.simulator());
    ASSERT_EQ(sockets.size(), 2u);
    EXPECT_EQ(sockets[0], "1c6c_7100_01_ff00_0000.sock");
    EXPECT_EQ(sockets[1], sockets[0]);
}

TEST_F(Transport, SilentDeviceTimesOutAfterTheTransferWait) {
    // At a scale of 0.01 the transport's waits run a hundredth as long, so the elapsed time is
    // compared against the scaled timeout, not the nominal one.
    platform::Clock::setScaleForTesting(0.01);
    devsim::Device& device = bus.simulator().addDevice(devsim::Product::Zephyk);
    devsim::Faults faults;
    faults.noReply = true;
    device.setFaults(faults);

    CHidCmd command;
    ASSERT_TRUE(command.m_Io.Open(HID_VID, PID_ZEPHYK));
    DWORD sent = 0;
    ASSERT_TRUE(command.WriteReport(commandPacket(HIDCMD_GET_VERSION), sent));
    HID_REPLY_PACKET reply{};
    DWORD got = 0;
    // The device swallows the request (noReply), so ReadReport can only return once its timeout
    // has run out, reporting failure and zero bytes.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(command.ReadReport(reply, got));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(got, 0u);
    EXPECT_GE(waited, platform::Clock::scaled(std::chrono::milliseconds(CHidCmd::kTransferTimeoutMs)));
    // Restores normal timing for the tests that follow.
    platform::Clock::setScaleForTesting(1.0);
}

TEST_F(Transport, PresenceWithoutAnOpenableVendorCollection) {
    devsim::Device& device = bus.simulator().addDevice(devsim::Product::Zephyk);
    devsim::Faults faults;
    faults.refuseVendorConnections = true;
    device.setFaults(faults);

    // Enumeration alone finds the device even though its vendor collection refuses connections; a
    // command needs an open connection, so it fails.
    EXPECT_TRUE(FindHidDevice(kZephyk));
    CDeviceUpdate update;
    update.SetTarget(kZephyk);
    EXPECT_FALSE(update.SendCommand(commandPacket(HIDCMD_APPLY)));
    EXPECT_FALSE(FindHidDevice(kSplit));
}

TEST_F(Transport, CloseIsHarmlessWhenClosed) {
    // Close must do nothing on an object that was never opened, and a second Close after a real
    // one must not disturb anything either.
    CHidIO never;
    never.Close();
    never.Close();
    bus.simulator().addDevice(devsim::Product::Zephyk);
    CHidIO io;
    ASSERT_TRUE(io.Open(HID_VID, PID_ZEPHYK));
    io.Close();
    io.Close();
    // The device's lock is free again.
    ASSERT_TRUE(io.Open(HID_VID, PID_ZEPHYK));
}

// Counts enumerations and the connections open at once per path.
class WatchingBackend final : public platform::HidBackend {
public:
    // Serves the same simulated devices as the fixture's bus, found through the folder that bus
    // uses.
    explicit WatchingBackend(std::string folder) : m_bus(std::move(folder)) {}

    std::vector<platform::HidInterfaceInfo> enumerate(std::uint16_t vendorId,
                                                      std::uint16_t productId) override {
        // Counted before delegating, so empty enumerations count too.
        ++enumerations;
        return m_bus.enumerate(vendorId, productId);
    }

    platform::HidOpenResult open(const std::string& path) override {
        platform::HidOpenResult result = m_bus.open(path);
        // Only successful opens are wrapped. The wrapper takes ownership of the real connection
        // and counts itself open for as long as it lives.
        if (result)
            result.value() = std::make_unique<Watched>(std::move(result.value()), *this);
        return result;
    }

    // Atomic because the block-read test drives this one backend from two threads.
    std::atomic<int> enumerations{0};
    std::atomic<int> openNow{0};
    std::atomic<int> mostOpenAtOnce{0};

private:
    class Watched final : public platform::HidConnection {
    public:
        Watched(std::unique_ptr<platform::HidConnection> inner, WatchingBackend& owner)
            : m_inner(std::move(inner)), m_owner(owner) {
            // openNow rises here and falls in the destructor, so it equals the number of live
            // connections. The loop raises mostOpenAtOnce to now unless a value at least as large
            // is already stored; compare_exchange_weak reloads most on failure. Example: now 2,
            // most 1 stores 2; now 1, most 2 leaves 2.
            const int now = ++m_owner.openNow;
            int most = m_owner.mostOpenAtOnce.load();
            while (now > most && !m_owner.mostOpenAtOnce.compare_exchange_weak(most, now)) {
            }
        }
        ~Watched() override { --m_owner.openNow; }
        // Both transfers pass straight through; the wrapper only observes connection lifetimes.
        platform::HidTransfer write(const platform::HidReport& report,
                                    std::chrono::milliseconds timeout) override {
            return m_inner->write(report, timeout);
        }
        platform::HidTransfer read(platform::HidReport& report, std::chrono::milliseconds timeout) override {
            return m_inner->read(report, timeout);
        }

    private:
        std::unique_ptr<platform::HidConnection> m_inner;
        WatchingBackend& m_owner;
    };

    platform::VirtualHidBus m_bus;
};

TEST_F(Transport, BlockReadEnumeratesOnceAndExchangesNeverOverlap) {
    // A 1 ms reply delay keeps each exchange open long enough that the two threads would collide
    // if the transport did not serialise them.
    devsim::Device& device = bus.simulator().addDevice(devsim::Product::Zephyk);
    devsim::Faults faults;
    faults.replyDelay = std::chrono::milliseconds(1);
    device.setFaults(faults);
    auto watching = std::make_shared<WatchingBackend>(bus.folder());
    // Installed after the device is added; every transport call from here on goes through the
    // counting backend.
    platform::setHidBackendForTesting(watching);

    std::atomic<int> failures{0};
    // Reads one full block piece by piece through its own CDeviceUpdate, and runs in two threads
    // at once. Failures are tallied in an atomic because both threads report them.
    auto readBlock = [&] {
        CDeviceUpdate update;
        update.SetTarget(kZephyk);
        std::vector<BYTE> block(FULL_REPROGRAM_BLOCK_SIZE);
        for (const FlashPiece& piece : flashPieces(FULL_REPROGRAM_BLOCK_SIZE))
            if (!update.ReadData(readPacket(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR + piece.offset, piece.length),
                                 std::span(block).subspan(piece.offset, piece.length)))
                ++failures;
    };
    std::thread worker(readBlock);
    readBlock();
    worker.join();

    EXPECT_EQ(failures.load(), 0);
    // Never more than one open connection means the two threads' exchanges never overlapped.
    // Allowing up to two enumerations permits one per CDeviceUpdate, but none per piece.
    EXPECT_EQ(watching->mostOpenAtOnce.load(), 1) << "two exchanges with one device overlapped";
    EXPECT_LE(watching->enumerations.load(), 2) << "a block read must not enumerate per piece";
}

TEST_F(Transport, ReenumeratesWhenTheRememberedPathGoesAway) {
    devsim::Device& device = bus.simulator().addDevice(devsim::Product::Zephyk);
    // After the unplug the remembered path no longer leads anywhere, so the lookup fails. After
    // plugging in again, a fresh enumeration must find the device.
    EXPECT_TRUE(FindHidDevice(kZephyk));
    device.unplug();
    EXPECT_FALSE(FindHidDevice(kZephyk));
    device.plugIn();
    EXPECT_TRUE(FindHidDevice(kZephyk));
}

// Two units without serial numbers show the same node name: once the opened one has gone, a
// reconnect (as a resend makes) does not go on with the other one that came in its place.
TEST_F(Transport, AReconnectReachesOnlyTheNodeItOpened) {
    // Both units start unplugged, so only the first is present when the command opens the node.
    devsim::Device& first = bus.simulator().addUnpluggedDevice(devsim::Product::Zephyk);
    devsim::Device& second = bus.simulator().addUnpluggedDevice(devsim::Product::Zephyk);
    first.plugIn();
    const std::vector<std::string> names = first.socketNames();
    CHidCmd command;
    ASSERT_TRUE(command.m_Io.Open(HID_VID, PID_ZEPHYK));
    const std::string path = command.m_Io.Path();
    // Reconnect reopens the remembered node and succeeds while the opened unit is still there.
    ASSERT_TRUE(command.m_Io.Reconnect()) << "the node opened is still there";

    first.unplug();
    second.plugIn();
    // The second unit now shows exactly the same socket names, so its name alone cannot tell it
    // apart, and Reconnect must still refuse it.
    ASSERT_EQ(second.socketNames(), names);
    EXPECT_FALSE(command.m_Io.Reconnect());
    DWORD sent = 0;
    const HID_CMD_PACKET version = commandPacket(HIDCMD_GET_VERSION);
    // The write must fail rather than go to the second unit; the empty transcript proves nothing
    // reached any device.
    EXPECT_FALSE(command.WriteReport(std::span(version).first(HID_CMD_PACKET_SIZE), sent));
    EXPECT_TRUE(receivedPayloads(bus.simulator()).empty());
    // A new open, as the next command makes, finds the unit that is there now.
    ASSERT_TRUE(command.m_Io.Open(HID_VID, PID_ZEPHYK));
    // The same path string as before, now belonging to the second unit.
    EXPECT_EQ(command.m_Io.Path(), path);
}

// One device node that the system hands to whichever device came last, as hidraw numbers
// are given out again: the node names no ids, only an enumeration tells whose it is.
class ReusedNodeBackend final : public platform::HidBackend {
public:
    // Sees the same simulated devices as the fixture, but exposes at most one path, kNode.
    explicit ReusedNodeBackend(std::string folder) : m_bus(std::move(folder)) {}

    // Hands the node to another device; every enumerate and open that follows sees the new owner.
    void giveNodeTo(DeviceId id) { m_owner = id; }

    std::vector<platform::HidInterfaceInfo> enumerate(std::uint16_t vendorId,
                                                      std::uint16_t productId) override {
        std::vector<platform::HidInterfaceInfo> found;
        // Enumerates every device (0, 0) and keeps only the owner's usage 0 interface; a requested
        // id of 0 matches anything. Every entry found reports kNode as its path.
        for (platform::HidInterfaceInfo info : m_bus.enumerate(0, 0)) {
            if (makeDeviceId(info.vendorId, info.productId) != m_owner.load() || info.usage != 0)
                continue;
            if ((vendorId != 0 && info.vendorId != vendorId) ||
                (productId != 0 && info.productId != productId))
                continue;
            info.path = kNode;
            found.push_back(info);
        }
        return found;
    }

    platform::HidOpenResult open(const std::string& path) override {
        // Any other path is treated as gone. kNode opens whatever usage 0 interface the current
        // owner has, so a remembered kNode can reach a different device without any sign.
        if (path != kNode)
            return platform::hidOpenGone();
        for (const platform::HidInterfaceInfo& info : m_bus.enumerate(0, 0))
            if (makeDeviceId(info.vendorId, info.productId) == m_owner.load() && info.usage == 0)
                return m_bus.open(info.path);
        return platform::hidOpenGone();
    }

private:
    static constexpr const char* kNode = "/dev/hidraw0";
    platform::VirtualHidBus m_bus;
    // Read on each enumerate and open, so each one sees the latest giveNodeTo.
    std::atomic<DeviceId> m_owner{0};
};

TEST_F(Transport, ARememberedNodeIsNotTrustedOnceItMayBelongToAnotherDevice) {
    bus.simulator().addDevice(devsim::Product::Zephyk);
    bus.simulator().addDevice(devsim::Product::Split);
    auto backend = std::make_shared<ReusedNodeBackend>(bus.folder());
    platform::setHidBackendForTesting(backend);
    // Scales the clock down for this test and restores it in the destructor, so an ASSERT that
    // returns early still leaves normal timing behind.
    struct TestClock {
        TestClock() { platform::Clock::setScaleForTesting(0.01); }
        ~TestClock() { platform::Clock::setScaleForTesting(1.0); }
    } testClock;

    // A device that went away without being told is looked up afresh after a moment.
    backend->giveNodeTo(kZephyk);
    ASSERT_TRUE(FindHidDevice(kZephyk));
    backend->giveNodeTo(kSplit);
    // Waits past kRememberedPathTrustMs, scaled like every Clock wait, with a 100 ms margin. After
    // that the node must be checked again by enumeration, which now shows the split keyboard
    // owning it.
    platform::Clock::sleep(std::chrono::milliseconds(kRememberedPathTrustMs + 100));
    EXPECT_FALSE(FindHidDevice(kZephyk)) << "a command for the keyboard would reach another device";

    // A reset sends the device away at once: its node is looked up afresh.
    CDeviceUpdate update;
    update.SetTarget(kSplit);
    ASSERT_TRUE(update.SendCommand(commandPacket(HIDCMD_GET_VERSION)));
    // The reset's result is not checked, since the device restarts on it. The transport must
    // forget the node at once, without waiting out the trust time.
    update.SendCommand(resetPacket());
    backend->giveNodeTo(kZephyk);
    EXPECT_FALSE(FindHidDevice(kSplit)) << "a command for the split keyboard would reach the other one";
    EXPECT_TRUE(FindHidDevice(kZephyk));
}

} // namespace
