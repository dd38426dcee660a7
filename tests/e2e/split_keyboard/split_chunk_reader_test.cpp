/*
 * Tests the split-keyboard layer read and write calls against a simulated bus that holds one split
 * device. Each test stores byte patterns in the device's layout flash or sets simulated faults,
 * then calls ReadSplitLayer or WriteSplitLayer and checks the returned image, piece count, fault
 * kind, message and how many finishes the device received. A parameterised suite runs the same
 * partial-read check under three fault kinds.
 */
#include "device/split_chunk_reader.h"
#include "platform/clock.h"
#include "support/simulated_bus.h"

#include <numeric>

#include <gtest/gtest.h>

namespace {

const DeviceId kSplit = makeDeviceId(HID_VID, PID_DORLANITE);

class SplitChunkReader : public ::testing::Test {
protected:
    SplitChunkReader() : split(bus.simulator().addDevice(devsim::Product::Split)) {
        // The clock scale is changed for the whole process, so the destructor must set it back to
        // 1.0 or later tests would run with scaled timing.
        platform::Clock::setScaleForTesting(0.05);
    }
    ~SplitChunkReader() override { platform::Clock::setScaleForTesting(1.0); }

    // std::iota steps a BYTE, so each byte is the previous plus one and wraps past 255; seed 7
    // gives 7, 8, 9, …, which keeps the images built from different seeds apart.
    static SplitLayerImage pattern(BYTE seed) {
        SplitLayerImage image{};
        std::iota(image.begin(), image.end(), seed);
        return image;
    }

    testsupport::SimulatedBus bus;
    devsim::Device& split;
};

TEST_F(SplitChunkReader, EachLayerIsReadWholeFromItsAddress) {
    for (int layer = 0; layer < 3; ++layer)
        split.writeFlash(REGION_SPLIT_LAYOUT, splitLayerAddress(layer),
                         pattern(static_cast<BYTE>(layer * 7)));
    for (int layer = 0; layer < 3; ++layer) {
        const SplitLayerRead read = ReadSplitLayer(kSplit, layer);
        ASSERT_TRUE(read.ok()) << read.message().toStdString();
        EXPECT_EQ(read->image, pattern(static_cast<BYTE>(layer * 7))) << "layer " << layer + 1;
        EXPECT_EQ(read->pieceCount, 60u);
        EXPECT_TRUE(read.message().isEmpty());
    }
}

struct ReadFault {
    const char* name;
    devsim::Faults faults;
};

// gtest calls this to print a parameter, so a failing case is named by its fault and not shown as
// raw bytes.
void PrintTo(const ReadFault& fault, std::ostream* out) {
    *out << fault.name;
}

devsim::Faults silentAfter(std::uint32_t reports) {
    devsim::Faults faults;
    faults.silentAfterReports = reports;
    return faults;
}
devsim::Faults wrongEcho() {
    devsim::Faults faults;
    faults.wrongEcho = true;
    return faults;
}
devsim::Faults goneAfter(std::uint32_t reports) {
    devsim::Faults faults;
    faults.disconnectAfterReports = reports;
    return faults;
}

// Reuses the base fixture's bus, device and clock scaling, and adds the fault parameter.
class SplitChunkReaderFaults : public SplitChunkReader, public ::testing::WithParamInterface<ReadFault> {};

// Part of a layer is no layer: nothing comes back, and the user is told.
TEST_P(SplitChunkReaderFaults, AReadThatFailsPartWayGivesNothing) {
    split.writeFlash(REGION_SPLIT_LAYOUT, splitLayerAddress(1), pattern(3));
    split.setFaults(GetParam().faults);
    const SplitLayerRead read = ReadSplitLayer(kSplit, 1);
    ASSERT_FALSE(read.ok()); // and so no image to show
    EXPECT_NE(read.detail()->fault, BlockFault::None);
    EXPECT_TRUE(read.message().startsWith(QString::fromLatin1(SPLIT_READ_FAIL_TEXT)))
        << read.message().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Faults, SplitChunkReaderFaults,
                         ::testing::Values(ReadFault{"silent after 30 pieces", silentAfter(30)},
                                           // Replies that never echo the read are skipped a
                                           // bounded number of times.
                                           ReadFault{"no echo", wrongEcho()},
                                           ReadFault{"unplugged after 12 pieces", goneAfter(12)}));

// Layers 0 to 2 are the ones that exist, so -1 and 3 lie on either side of the valid range.
TEST_F(SplitChunkReader, NoSuchLayer) {
    for (const int layer : {-1, 3}) {
        const SplitLayerRead read = ReadSplitLayer(kSplit, layer);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.detail()->fault, BlockFault::BadRequest);
        const SplitLayerImage image{};
        EXPECT_EQ(WriteSplitLayer(kSplit, layer, image).fault, BlockFault::BadRequest);
    }
    // No refused read or write may reach the device's finish step.
    EXPECT_EQ(split.finishCount(), 0u);
}

TEST_F(SplitChunkReader, AWriteFinishesOnlyAfterEveryPiece) {
    const SplitLayerImage image = pattern(9);
    ASSERT_TRUE(WriteSplitLayer(kSplit, 2, image).ok());
    EXPECT_EQ(split.readFlash(REGION_SPLIT_LAYOUT, splitLayerAddress(2), SPLIT_REPROGRAM_BLOCK_SIZE),
              std::vector<std::uint8_t>(image.begin(), image.end()));
    EXPECT_EQ(split.finishCount(), 1u);

    // Piece 10 is refused, so the write stops at that piece. The finish count staying at 1, from
    // the first write, shows that a failed write sends no finish.
    devsim::Faults refuse;
    refuse.refuseWritePiece = 10;
    refuse.refuseWritePieceCount = 0;
    split.setFaults(refuse);
    const BlockResult result = WriteSplitLayer(kSplit, 2, pattern(1));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.stage, BlockStage::Piece);
    EXPECT_EQ(result.piece, 10u);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(split.finishCount(), 1u);
}

} // namespace
