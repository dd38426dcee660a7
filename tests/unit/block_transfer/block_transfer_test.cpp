/*
 * Runs ReadBlock and WriteBlock against simulated HID devices that a TransferBench provides, and
 * checks the BlockResult, the packets the bench recorded and the flash the simulated device holds
 * afterward. Faults are set on the device with devsim::Faults, either before the transfer starts
 * or from the progress callback through an Injector, so that they hit exactly one packet.
 * Parameterised suites repeat this for each phase of a BLE NumPad key-map write (the erase, every
 * piece and the finish) and for each piece of a read, under three kinds of fault. Further tests
 * cover every write sequence, a plan of two layers, resends, cancelling, head-last piece order,
 * the in-progress count, bad requests and connection reuse.
 */
#include "device/block_transfer.h"
#include "platform/virtual_hid_bus.h"
#include "transfer_bench.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using blocktest::idOf;
using blocktest::packetAddress;
using blocktest::pattern;
using blocktest::TransferBench;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// ---- Faults in every phase -------------------------------------------------------------

enum class Fault { NoReply, Refused, Disconnect };

// Passed as resendLimit, so a packet that fails is sent 1 + kResends = 3 times in all, unless the
// device is gone.
constexpr int kResends = 2;

// Turns a fault kind into simulator fault flags that apply only to packets with the given command
// code.
devsim::Faults faultsFor(Fault fault, BYTE code) {
    devsim::Faults faults;
    switch (fault) {
    case Fault::NoReply:
        faults.noReply = true;
        faults.noReplyCode = code;
        break;
    case Fault::Refused: // a read answered without its echo, an erase or write with status 0
        if (code == HIDCMD_READ) {
            faults.wrongEcho = true;
            faults.wrongEchoCode = code;
        } else {
            faults.zeroStatus = true;
            faults.zeroStatusCode = code;
            // The finishing command's reply carries nothing: a reply without its echo
            // still counts.
            faults.wrongEcho = true;
            faults.wrongEchoCode = code;
        }
        break;
    // The device answers nothing to the packet and disappears after one more report, so the
    // transfer cannot resend it.
    case Fault::Disconnect: // pulled out while the packet is on its way
        faults.noReply = true;
        faults.noReplyCode = code;
        faults.disconnectAfterReports = 1;
        break;
    }
    return faults;
}

// The BlockFault that a transfer should report for each kind of injected fault.
BlockFault expectedFault(Fault fault) {
    switch (fault) {
    case Fault::NoReply:
        return BlockFault::NoReply;
    case Fault::Refused:
        return BlockFault::Refused;
    case Fault::Disconnect:
        break;
    }
    return BlockFault::DeviceGone;
}

// With no reply or a refusal, the packet goes out once and is then resent kResends times, giving 3
// sends; after a disconnect it goes out only once.
int expectedAttempts(Fault fault) {
    return fault == Fault::Disconnect ? 1 : 1 + kResends;
}

// Gives the name part of each generated test, for example "Piece3_NoReply".
const char* faultName(Fault fault) {
    switch (fault) {
    case Fault::NoReply:
        return "NoReply";
    case Fault::Refused:
        return "Refused";
    case Fault::Disconnect:
        break;
    }
    return "Disconnect";
}

// Sets the faults just before the packet of interest goes out: before the transfer for the
// first packet, else from the progress report that precedes it.
struct Injector {
    // The device whose faults are set; the Injector does not own it.
    devsim::Device* device = nullptr;
    devsim::Faults faults;
    std::size_t whenDone = 0; // pieces done when the faults are set
    // Cleared after the faults are set, so they are set at most once; cleared beforehand when the
    // faults are already set before the transfer begins.
    bool armed = true;

    // Runs from the progress callback with the number of pieces done so far, before the next
    // packet is sent; with whenDone = 2, for instance, the faults are in place for piece 3.
    void progress(std::size_t done) {
        if (armed && done == whenDone) {
            device->setFaults(faults);
            armed = false;
        }
    }
};

// The failing packet was sent exactly `attempts` times, and nothing else after it.
void expectStoppedAt(const std::vector<HID_CMD_PACKET>& sent, const HID_CMD_PACKET& failing, int attempts) {
    const auto first = std::find(sent.begin(), sent.end(), failing);
    ASSERT_NE(first, sent.end()) << "the failing packet never went out";
    EXPECT_EQ(std::count(sent.begin(), sent.end(), failing), attempts);
    EXPECT_TRUE(std::all_of(first, sent.end(), [&](const HID_CMD_PACKET& p) { return p == failing; }))
        << "something was sent after the failing packet";
}

// BLE NumPad key map: erase, 17 pieces, finish. Phase 0 is the erase, 1 to 17 the pieces,
// 18 the finish.
constexpr DWORD kKeypadPieces = flashPieceCount(KEYPAD_REPROGRAM_BLOCK_SIZE);
// Every phase index below rests on this piece count: the finish phase is 18, and the parameter
// range runs from 0 to 18.
static_assert(kKeypadPieces == 17);

// Each parameter pairs a phase (0 for the erase, 1 to 17 for the pieces, 18 for the finish) with a
// kind of fault.
class WriteFault : public ::testing::TestWithParam<std::tuple<int, Fault>> {};

TEST_P(WriteFault, StopsThereWithoutFinishingAndSaysWhere) {
    const auto [phase, fault] = GetParam();
    TransferBench bench;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::BleNumPad);
    const std::vector<BYTE> data = pattern(KEYPAD_REPROGRAM_BLOCK_SIZE, 1);
    const bool erasePhase = phase == 0;
    // Piece p starts (p - 1) * FLASH_PIECE_MAX bytes into the block; piece 3, for example, starts
    // 2 * FLASH_PIECE_MAX bytes in, and phase 0 uses the block's own address.
    const bool finishPhase = phase == static_cast<int>(kKeypadPieces) + 1;
    const std::size_t piece = static_cast<std::size_t>(phase);
    const DWORD pieceAddress =
        KEYMAP_BLOCK_ADDR + static_cast<DWORD>((piece == 0 ? 0 : piece - 1) * FLASH_PIECE_MAX);

    HID_CMD_PACKET failing{};
    Injector injector{&device, {}, 0};
    // The erase is the first packet, so its faults are set on the device before the transfer
    // starts and the injector is disarmed.
    if (erasePhase) {
        failing = erasePacket(REGION_DATAFLASH, KEYPAD_REPROGRAM_BLOCK_SIZE, KEYMAP_BLOCK_ADDR);
        device.setFaults(faultsFor(fault, HIDCMD_ERASE));
        injector.armed = false;
    } else if (finishPhase) {
        failing = commandPacket(HIDCMD_APPLY);
        injector.faults = faultsFor(fault, HIDCMD_APPLY);
        injector.whenDone = kKeypadPieces;
    } else {
        // The failing packet is built from the same slice of the data that the transfer sends for
        // that piece, so it can be matched byte for byte in the transcript.
        const auto pieces = flashPieces(KEYPAD_REPROGRAM_BLOCK_SIZE);
        failing = writePacket(REGION_DATAFLASH, pieceAddress,
                              std::span(data).subspan(pieces[piece - 1].offset, pieces[piece - 1].length));
        injector.faults = faultsFor(fault, HIDCMD_WRITE);
        injector.whenDone = piece - 1;
    }

    BlockOptions options;
    options.resendLimit = kResends;
    options.progress = [&](std::size_t done, std::size_t) { injector.progress(done); };
    const BlockResult result =
        WriteBlock(idOf(devsim::Product::BleNumPad), BLE_NUMPAD_SEQUENCE, data, options);

    // A refused finish still succeeds, as faultsFor sets it up: its reply carries status 0 and no
    // echo, and such a reply still counts, so the finish goes out once with no resend.
    if (finishPhase && fault == Fault::Refused) {
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(bench.sent(HIDCMD_APPLY).size(), 1u);
        return;
    }
    // In every other case the result names the fault, the number of sends and the block's 17
    // pieces; the stage and the message then depend on the phase that failed.
    EXPECT_EQ(result.fault, expectedFault(fault));
    EXPECT_EQ(result.attempts, expectedAttempts(fault));
    EXPECT_EQ(result.pieceCount, kKeypadPieces);
    const std::string message = result.message.toStdString();
    if (erasePhase) {
        EXPECT_EQ(result.stage, BlockStage::Erase);
        EXPECT_THAT(message, HasSubstr("erase of 938 bytes at 0xC000"));
    } else if (finishPhase) {
        EXPECT_EQ(result.stage, BlockStage::Finish);
        EXPECT_THAT(message, HasSubstr("finishing command 0x07"));
    } else {
        EXPECT_EQ(result.stage, BlockStage::Piece);
        EXPECT_EQ(result.piece, piece);
        EXPECT_EQ(result.address, pieceAddress);
        // The message shows the piece as a number out of 17, followed by its address in upper-case
        // hex.
        EXPECT_THAT(message, HasSubstr("piece " + std::to_string(piece) + "/17 (address 0x" +
                                       QString::number(pieceAddress, 16).toUpper().toStdString() + ")"));
    }

    // Besides stopping at the failing packet, the write must send a finishing command only when
    // the finish is the phase that failed.
    const auto sent = bench.sent();
    expectStoppedAt(sent, failing, expectedAttempts(fault));
    const auto finishes = bench.sent(HIDCMD_APPLY).size();
    EXPECT_EQ(finishes, finishPhase ? static_cast<std::size_t>(expectedAttempts(fault)) : 0u)
        << "a finishing command after a failed erase or piece";
}

// Range excludes its end, so phases 0 to 18 are tested, each with the three faults: 57 cases in
// all.
INSTANTIATE_TEST_SUITE_P(EveryPhase, WriteFault,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(kKeypadPieces) + 2),
                                            ::testing::Values(Fault::NoReply, Fault::Refused,
                                                              Fault::Disconnect)),
                         [](const auto& row) {
                             const int phase = std::get<0>(row.param);
                             const std::string where = phase == 0 ? std::string("Erase")
                                                       : phase == static_cast<int>(kKeypadPieces) + 1
                                                           ? std::string("Finish")
                                                           : "Piece" + std::to_string(phase);
                             return where + "_" + faultName(std::get<1>(row.param));
                         });

// Each parameter pairs a piece from 1 to 17 with a kind of fault.
class ReadFault : public ::testing::TestWithParam<std::tuple<int, Fault>> {};

TEST_P(ReadFault, GivesNothingAndSaysWhere) {
    const auto [piece, fault] = GetParam();
    TransferBench bench;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::BleNumPad);
    // Known data is stored first, so a read that failed part-way could be detected if it had
    // copied any of it into the buffer.
    device.eraseFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, KEYPAD_REPROGRAM_BLOCK_SIZE);
    device.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, pattern(KEYPAD_REPROGRAM_BLOCK_SIZE, 2));
    const DWORD address = KEYMAP_BLOCK_ADDR + static_cast<DWORD>((piece - 1) * FLASH_PIECE_MAX);
    const auto pieces = flashPieces(KEYPAD_REPROGRAM_BLOCK_SIZE);
    const HID_CMD_PACKET failing =
        readPacket(REGION_DATAFLASH, address, pieces[static_cast<std::size_t>(piece) - 1].length);

    // Set when the progress report shows piece - 1 pieces done, so the fault hits the read of this
    // piece.
    Injector injector{&device, faultsFor(fault, HIDCMD_READ), static_cast<std::size_t>(piece) - 1};
    BlockOptions options;
    options.resendLimit = kResends;
    options.progress = [&](std::size_t done, std::size_t) { injector.progress(done); };
    // Filled with 0xA5 beforehand, so any byte that a failed read had written would show up in the
    // comparison.
    std::vector<BYTE> block(KEYPAD_REPROGRAM_BLOCK_SIZE, 0xA5);
    const BlockResult result =
        ReadBlock(idOf(devsim::Product::BleNumPad), REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, block, options);

    EXPECT_EQ(result.fault, expectedFault(fault));
    EXPECT_EQ(result.attempts, expectedAttempts(fault));
    EXPECT_EQ(result.piece, static_cast<std::size_t>(piece));
    EXPECT_EQ(result.address, address);
    EXPECT_THAT(result.message.toStdString(),
                HasSubstr("piece " + std::to_string(piece) + "/17 (address 0x" +
                          QString::number(address, 16).toUpper().toStdString() + ")"));
    EXPECT_EQ(block, std::vector<BYTE>(KEYPAD_REPROGRAM_BLOCK_SIZE, 0xA5)) << "all or nothing";
    expectStoppedAt(bench.sent(), failing, expectedAttempts(fault));
}

// Range excludes its end, so pieces 1 to 17 are tested, each with the three faults.
INSTANTIATE_TEST_SUITE_P(EveryPiece, ReadFault,
                         ::testing::Combine(::testing::Range(1, static_cast<int>(kKeypadPieces) + 1),
                                            ::testing::Values(Fault::NoReply, Fault::Refused,
                                                              Fault::Disconnect)),
                         [](const auto& row) {
                             return "Piece" + std::to_string(std::get<0>(row.param)) + "_" +
                                    faultName(std::get<1>(row.param));
                         });

// ---- The sequences --------------------------------------------------------------------

TEST(BlockWrite, CarriesOutEverySequenceAndFinishesOnce) {
    // A write sequence to run, the simulated product it runs against, and the size of the block it
    // writes.
    struct Case {
        const char* what;
        devsim::Product product;
        BlockWriteSequence sequence;
        DWORD size;
    };
    const Case cases[] = {
        {"full key map", devsim::Product::Zephyk, FULL_REPROGRAM_SEQUENCE, FULL_REPROGRAM_BLOCK_SIZE},
        {"BLE NumPad key map", devsim::Product::BleNumPad, BLE_NUMPAD_SEQUENCE, KEYPAD_REPROGRAM_BLOCK_SIZE},
        {"profile table", devsim::Product::Harvex, PROFILE_TABLE_SEQUENCE, PROFILE_TABLE_SIZE},
        {"NumPad layer 1", devsim::Product::NumPad, numPadLayerSequence(0), KEYPAD_REPROGRAM_BLOCK_SIZE},
        {"NumPad layer 2", devsim::Product::NumPad, numPadLayerSequence(1), KEYPAD_REPROGRAM_BLOCK_SIZE},
        {"split layer 1", devsim::Product::Split, splitLayerSequence(0), SPLIT_REPROGRAM_BLOCK_SIZE},
        {"split layer 3", devsim::Product::Split, splitLayerSequence(2), SPLIT_REPROGRAM_BLOCK_SIZE},
    };
    // Each case gets a fresh bench and device, so transcripts and finish counts never carry over
    // from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferBench bench;
        devsim::Device& device = bench.simulator().addDevice(c.product);
        const std::vector<BYTE> data = pattern(c.size, 3);
        std::vector<std::size_t> progress;
        BlockOptions options;
        // Every report must give the whole piece count as its total.
        options.progress = [&](std::size_t done, std::size_t total) {
            EXPECT_EQ(total, flashPieceCount(c.size));
            progress.push_back(done);
        };
        const BlockResult result = WriteBlock(idOf(c.product), c.sequence, data, options);
        ASSERT_TRUE(result) << result.message.toStdString();
        EXPECT_TRUE(result.message.isEmpty());
        EXPECT_EQ(device.readFlash(c.sequence.region, c.sequence.writeAddress, c.size), data);

        const auto sent = bench.sent();
        // One packet for each piece, plus one erase first and one finishing command last.
        ASSERT_EQ(sent.size(), flashPieceCount(c.size) + 2);
        EXPECT_EQ(sent.front(),
                  erasePacket(c.sequence.region, c.sequence.eraseLength, c.sequence.eraseAddress));
        EXPECT_EQ(sent.back(), commandPacket(c.sequence.finishCode));
        EXPECT_EQ(device.finishCount(), 1u);
        // Progress is reported once more than there are pieces: 0, 1, and so on up to the piece
        // count, in order.
        ASSERT_EQ(progress.size(), flashPieceCount(c.size) + 1);
        for (std::size_t i = 0; i < progress.size(); ++i)
            EXPECT_EQ(progress[i], i);
        EXPECT_TRUE(device.protocolErrors().empty());
    }
}

// Both layers are erased and written in turn, but the plan sends a single finishing command at the
// very end.
TEST(BlockWrite, TwoLayersShareOneFinish) {
    TransferBench bench;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::NumPad);
    const auto layer1 = pattern(KEYPAD_REPROGRAM_BLOCK_SIZE, 4);
    const auto layer2 = pattern(KEYPAD_REPROGRAM_BLOCK_SIZE, 5);
    BlockWritePlan plan;
    plan.append(numPadLayerSequence(0), layer1);
    plan.append(numPadLayerSequence(1), layer2);
    ASSERT_TRUE(WriteBlock(idOf(devsim::Product::NumPad), plan));

    std::vector<BYTE> codes;
    for (const auto& packet : bench.sent())
        codes.push_back(packet[0]);
    std::vector<BYTE> expected = {HIDCMD_ERASE};
    expected.insert(expected.end(), kKeypadPieces, HIDCMD_WRITE);
    expected.push_back(HIDCMD_ERASE);
    expected.insert(expected.end(), kKeypadPieces, HIDCMD_WRITE);
    expected.push_back(HIDCMD_APPLY);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(device.readFlash(REGION_DATAFLASH, NUMPAD_LAYER1_ADDR, KEYPAD_REPROGRAM_BLOCK_SIZE), layer1);
    EXPECT_EQ(device.readFlash(REGION_DATAFLASH, NUMPAD_LAYER2_ADDR, KEYPAD_REPROGRAM_BLOCK_SIZE), layer2);
}

// The 10th write gets no reply, so the transfer sends it again: 75 pieces take 76 writes, and
// writes 10 and 11 (indexes 9 and 10) carry the same address.
TEST(BlockWrite, APieceThatGotNoReplyIsSentAgainAndTheBlockCompletes) {
    TransferBench bench;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Zephyk);
    devsim::Faults faults;
    faults.refuseWritePiece = 10; // an application drops it without a word
    device.setFaults(faults);
    const auto data = pattern(FULL_REPROGRAM_BLOCK_SIZE, 6);
    const BlockResult result = WriteBlock(idOf(devsim::Product::Zephyk), FULL_REPROGRAM_SEQUENCE, data);
    ASSERT_TRUE(result) << result.message.toStdString();
    EXPECT_EQ(device.readFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, FULL_REPROGRAM_BLOCK_SIZE), data);
    const auto pieces = bench.sent(HIDCMD_WRITE);
    EXPECT_EQ(pieces.size(), 76u);
    EXPECT_EQ(packetAddress(pieces[9]), packetAddress(pieces[10]));
    EXPECT_EQ(device.finishCount(), 1u);
}

// With resendLimit 1 the refused erase goes out twice, and the transfer stops there without
// writing or finishing.
TEST(BlockWrite, AnEraseAnsweredWithStatusZeroIsRefused) {
    TransferBench bench;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Zephyk);
    // The simulated device refuses flash outside its address map with status 0.
    const BlockWriteSequence outside{REGION_DATAFLASH, 64, 0x30000, 0, 0x30000, HIDCMD_APPLY, 0};
    BlockOptions options;
    options.resendLimit = 1;
    const BlockResult result = WriteBlock(idOf(devsim::Product::Zephyk), outside, pattern(64, 7), options);
    EXPECT_EQ(result.fault, BlockFault::Refused);
    EXPECT_EQ(result.stage, BlockStage::Erase);
    EXPECT_EQ(bench.sent(HIDCMD_ERASE).size(), 2u);
    EXPECT_TRUE(bench.sent(HIDCMD_WRITE).empty());
    EXPECT_TRUE(bench.sent(HIDCMD_APPLY).empty());
    device.clearProtocolErrors();
}

// ---- Cancel, absence, requests, connection --------------------------------------------

TEST(BlockWrite, ACancelOnceTheDeviceWasTouchedLetsTheWriteEndWhole) {
    TransferBench bench;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Zephyk);
    std::atomic<bool> cancel{false};
    BlockOptions options;
    options.progress = [&](std::size_t done, std::size_t) { cancel = done == 5; };
    options.cancelled = [&] { return cancel.load(); };
    const auto data = pattern(4193, 8);
    const BlockResult result =
        WriteBlock(idOf(devsim::Product::Zephyk), FULL_REPROGRAM_SEQUENCE, data, options);
    EXPECT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(bench.sent(HIDCMD_WRITE).size(), 75u);
    EXPECT_EQ(bench.sent(HIDCMD_APPLY).size(), 1u);
    EXPECT_EQ(device.finishCount(), 1u);
    EXPECT_EQ(device.readFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, 4193), data);
    // The in-progress count is back to zero once WriteBlock returns.
    EXPECT_EQ(BlockWritesInProgress(), 0u);

    bench.simulator().clearTranscript();
    options.progress = nullptr;
    // A cancel that is already set before the erase stops the write before any packet is sent, and
    // the message says nothing was written.
    options.cancelled = [] { return true; };
    const BlockResult early =
        WriteBlock(idOf(devsim::Product::Zephyk), FULL_REPROGRAM_SEQUENCE, pattern(4193, 8), options);
    EXPECT_EQ(early.fault, BlockFault::Cancelled);
    EXPECT_EQ(early.stage, BlockStage::Erase);
    EXPECT_THAT(early.message.toStdString(), HasSubstr("Nothing was written"));
    EXPECT_TRUE(bench.sent().empty());
}

// With HeadLast, write i carries the address of piece i + 1, and the last write carries the
// block's first address with a full piece length in byte 1.
TEST(BlockWrite, HeadLastSendsTheFirstPieceAfterAllOthers) {
    TransferBench bench;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Zephyk);
    const auto data = pattern(4193, 11);
    ASSERT_TRUE(
        WriteBlock(idOf(devsim::Product::Zephyk), FULL_REPROGRAM_SEQUENCE, data, {}, PieceOrder::HeadLast));
    const auto writes = bench.sent(HIDCMD_WRITE);
    ASSERT_EQ(writes.size(), 75u);
    // The same pieces as in order, the head moved to the end.
    for (std::size_t i = 0; i + 1 < writes.size(); ++i)
        EXPECT_EQ(packetAddress(writes[i]), KEYMAP_BLOCK_ADDR + (i + 1) * FLASH_PIECE_MAX) << i;
    EXPECT_EQ(packetAddress(writes.back()), KEYMAP_BLOCK_ADDR);
    EXPECT_EQ(writes.back()[1], FLASH_PIECE_MAX);
    EXPECT_EQ(device.readFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, 4193), data);
    EXPECT_EQ(device.finishCount(), 1u);
}

// The device disappears after 40 reports, so the head piece, which HeadLast sends last, is still
// erased (all 0xFF) and no finish is sent.
TEST(BlockWrite, AHeadLastWriteCutOnTheWayLeavesTheHeadErased) {
    TransferBench bench;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Zephyk);
    devsim::Faults faults;
    faults.disconnectAfterReports = 40; // the erase and 39 pieces
    device.setFaults(faults);
    const BlockResult result = WriteBlock(idOf(devsim::Product::Zephyk), FULL_REPROGRAM_SEQUENCE,
                                          pattern(4193, 12), {}, PieceOrder::HeadLast);
    EXPECT_EQ(result.fault, BlockFault::DeviceGone);
    EXPECT_EQ(BlockWritesInProgress(), 0u);
    const auto head = device.readFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, FLASH_PIECE_MAX);
    EXPECT_EQ(head, std::vector<BYTE>(FLASH_PIECE_MAX, 0xFF));
    EXPECT_EQ(device.finishCount(), 0u);
}

// The count is read from the progress callback on the writer thread while the write runs; after
// join it must be zero, so a wait with a zero timeout returns true at once.
TEST(BlockWrite, AWriteCountsAsInProgressUntilItReturns) {
    TransferBench bench;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Zephyk);
    std::atomic<std::size_t> seenDuring{0};
    BlockOptions options;
    options.progress = [&](std::size_t done, std::size_t) {
        if (done == 3)
            seenDuring = BlockWritesInProgress();
    };
    std::thread writer([&] {
        WriteBlock(idOf(devsim::Product::Zephyk), FULL_REPROGRAM_SEQUENCE, pattern(4193, 13), options);
    });
    writer.join();
    EXPECT_EQ(seenDuring.load(), 1u);
    EXPECT_EQ(BlockWritesInProgress(), 0u);
    EXPECT_TRUE(WaitForBlockWrites(std::chrono::milliseconds(0)));
    EXPECT_EQ(device.finishCount(), 1u);
}

// Cancelled turns true once 40 pieces are reported done, so 40 reads go out, the result names
// piece 41, and the buffer keeps its 0x3C fill.
TEST(BlockRead, CancelLeavesTheBufferAlone) {
    TransferBench bench;
    bench.simulator().addDevice(devsim::Product::Zephyk);
    BlockOptions options;
    std::size_t seen = 0;
    options.progress = [&](std::size_t done, std::size_t) { seen = done; };
    options.cancelled = [&] { return seen == 40; };
    std::vector<BYTE> block(FULL_REPROGRAM_BLOCK_SIZE, 0x3C);
    const BlockResult result =
        ReadBlock(idOf(devsim::Product::Zephyk), REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, block, options);
    EXPECT_EQ(result.fault, BlockFault::Cancelled);
    EXPECT_EQ(result.piece, 41u);
    EXPECT_EQ(block, std::vector<BYTE>(FULL_REPROGRAM_BLOCK_SIZE, 0x3C));
    EXPECT_EQ(bench.sent(HIDCMD_READ).size(), 40u);
}

// A block of this size is read in 75 pieces; the first eight bytes of the last read packet are
// checked exactly.
TEST(BlockRead, ReadsTheWholeBlockInPieces) {
    TransferBench bench;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Zephyk);
    const auto stored = pattern(FULL_REPROGRAM_BLOCK_SIZE, 9);
    device.eraseFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, FULL_REPROGRAM_BLOCK_SIZE);
    device.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, stored);
    std::vector<BYTE> block(FULL_REPROGRAM_BLOCK_SIZE);
    ASSERT_TRUE(ReadBlock(idOf(devsim::Product::Zephyk), REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, block));
    EXPECT_EQ(block, stored);
    const auto reads = bench.sent(HIDCMD_READ);
    ASSERT_EQ(reads.size(), 75u);
    EXPECT_THAT(std::span(reads.back()).first(8), ElementsAre(0xF3, 49, 3, 0, 0x30, 0xD0, 0, 0));
}

// With no device on the bus, the result is NotConnected and the message names the vendor and
// product id; with the device present, an empty buffer, an address near the top of the 32-bit
// range, data one byte longer than the block and empty data are each a BadRequest. No case sends a
// packet.
TEST(BlockTransfer, AnAbsentDeviceOrABadRequestSendsNothing) {
    TransferBench bench;
    std::vector<BYTE> block(16, 1);
    const BlockResult absent = ReadBlock(idOf(devsim::Product::Zephyk), REGION_DATAFLASH, 0, block);
    EXPECT_EQ(absent.fault, BlockFault::NotConnected);
    EXPECT_THAT(absent.message.toStdString(), HasSubstr("0x1C6C:0xE002 is not connected"));

    bench.simulator().addDevice(devsim::Product::Zephyk);
    const DeviceId zephyk = idOf(devsim::Product::Zephyk);
    EXPECT_EQ(ReadBlock(zephyk, REGION_DATAFLASH, 0, std::span<BYTE>()).fault, BlockFault::BadRequest);
    EXPECT_EQ(ReadBlock(zephyk, REGION_DATAFLASH, 0xFFFFFFF8, block).fault, BlockFault::BadRequest);
    EXPECT_EQ(WriteBlock(zephyk, BLE_NUMPAD_SEQUENCE, pattern(KEYPAD_REPROGRAM_BLOCK_SIZE + 1, 1)).fault,
              BlockFault::BadRequest);
    EXPECT_EQ(WriteBlock(zephyk, BLE_NUMPAD_SEQUENCE, {}).fault, BlockFault::BadRequest);
    EXPECT_TRUE(bench.sent().empty());
}

// Counts the connections opened on the simulated bus.
class CountingBus final : public platform::HidBackend {
public:
    explicit CountingBus(const std::string& folder) : m_bus(folder) {}
    std::vector<platform::HidInterfaceInfo> enumerate(std::uint16_t vendorId,
                                                      std::uint16_t productId) override {
        return m_bus.enumerate(vendorId, productId);
    }
    platform::HidOpenResult open(const std::string& path) override {
        platform::HidOpenResult opened = m_bus.open(path);
        if (opened)
            ++opens;
        return opened;
    }
    std::atomic<int> opens{0};

private:
    platform::VirtualHidBus m_bus;
};

// Each transfer opens the device exactly once however many packets it sends: 1 open after the read
// and 2 after the write.
TEST(BlockTransfer, HoldsOneConnectionForTheWholeTransfer) {
    TransferBench bench;
    bench.simulator().addDevice(devsim::Product::Zephyk);
    auto counting = std::make_shared<CountingBus>(bench.folder());
    platform::setHidBackendForTesting(counting);
    std::vector<BYTE> block(FULL_REPROGRAM_BLOCK_SIZE);
    EXPECT_TRUE(ReadBlock(idOf(devsim::Product::Zephyk), REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, block));
    EXPECT_EQ(counting->opens.load(), 1);
    EXPECT_TRUE(WriteBlock(idOf(devsim::Product::Zephyk), FULL_REPROGRAM_SEQUENCE, block));
    EXPECT_EQ(counting->opens.load(), 2);
}

} // namespace
