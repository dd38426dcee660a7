#include "devsim/flash_store.h"

#include <numeric>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace devsim {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

std::vector<std::uint8_t> counting(std::size_t length, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(length);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST(DevsimFlashStore, WritesAcrossPagesReadBackWithErasedBytesAround) {
    FlashStore flash;
    const auto data = counting(600, 1);
    flash.write(0x1F0, data);

    const auto window = flash.read(0x1E0, 640);
    EXPECT_THAT(std::vector(window.begin(), window.begin() + 16), Each(0xFF));
    EXPECT_EQ(std::vector(window.begin() + 16, window.begin() + 616), data);
    EXPECT_THAT(std::vector(window.begin() + 616, window.end()), Each(0xFF));
}

TEST(DevsimFlashStore, EraseClearsOnlyItsRangeAndDropsBlankPages) {
    FlashStore flash;
    flash.write(0x1000, counting(1024));
    flash.erase(0x1010, 0x300);

    const auto bytes = flash.read(0x1000, 1024);
    EXPECT_EQ(std::vector(bytes.begin(), bytes.begin() + 0x10), counting(0x10));
    EXPECT_THAT(std::vector(bytes.begin() + 0x10, bytes.begin() + 0x310), Each(0xFF));
    const auto original = counting(1024);
    EXPECT_EQ(std::vector(bytes.begin() + 0x310, bytes.end()),
              std::vector(original.begin() + 0x310, original.end()));

    flash.erase(0, 0xFFFFFFFF);
    EXPECT_TRUE(flash.empty());
}

TEST(DevsimFlashStore, TheTopOfTheAddressSpaceIsTheEnd) {
    FlashStore flash;
    const std::vector<std::uint8_t> data{1, 2, 3, 4};
    flash.write(0xFFFFFFFE, data);
    EXPECT_THAT(flash.read(0xFFFFFFFE, 4), ElementsAre(1, 2, 0xFF, 0xFF));
    flash.erase(0xFFFFFFFF, 100);
    EXPECT_THAT(flash.read(0xFFFFFFFE, 2), ElementsAre(1, 0xFF));
}

TEST(DevsimFlashFile, RoundTripKeepsEveryByteAndEmptyIsErased) {
    FlashStore flash;
    flash.write(0x10000, counting(300));
    flash.write(0x1001DE00 + 508, std::vector<std::uint8_t>{0x02, 0xE0, 0x6C, 0x1C});
    const auto file = encodeFlashFile(flash);
    EXPECT_EQ(decodeFlashFile(file), flash);

    EXPECT_TRUE(encodeFlashFile(FlashStore{}).empty());
    EXPECT_TRUE(decodeFlashFile({}).empty());
}

TEST(DevsimFlashFile, HandWrittenRecordsApplyInOrder) {
    // Two records: 4 bytes at 0x7FFC, then 2 bytes at 0x7FFE over them.
    const std::vector<std::uint8_t> file{0xFC, 0x7F, 0,    0, 4, 0, 0, 0, 1, 2, 3,
                                         4,    0xFE, 0x7F, 0, 0, 2, 0, 0, 0, 9, 8};
    EXPECT_THAT(decodeFlashFile(file).read(0x7FFC, 5), ElementsAre(1, 2, 9, 8, 0xFF));
}

TEST(DevsimFlashFile, BrokenFilesAreRefused) {
    const std::vector<std::vector<std::uint8_t>> broken{
        {0, 0, 0, 0, 1},                            // header cut short
        {0, 0, 0, 0, 4, 0, 0, 0, 1, 2},             // fewer bytes than the record says
        {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 1, 2}, // past the end of the address space
    };
    for (const auto& file : broken)
        EXPECT_THROW(decodeFlashFile(file), std::runtime_error);
}

} // namespace
} // namespace devsim
