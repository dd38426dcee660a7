/*
 * Tests FlashStore, a sparse byte store over the 32-bit address space in which bytes never
 * written, or erased since, read as 0xFF. It also tests the flat file form that encodeFlashFile
 * and decodeFlashFile give the store. Plain write and erase change bytes directly, while program
 * ANDs new bytes into the old ones. Program also reports the first address and count of bytes
 * written since their last erase, so the store tracks which bytes were written apart from their
 * values. Equality, empty and encoding look at byte values only, not at those write marks.
 */
#include "devsim/flash_store.h"

#include <functional>
#include <numeric>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace devsim {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

// Fills length bytes with first, first + 1 and so on, wrapping modulo 256, so counting(600, 1)
// runs 1..255, 0, 1, ... and no two neighbouring bytes match.
std::vector<std::uint8_t> counting(std::size_t length, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(length);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST(DevsimFlashStore, WritesAcrossPagesReadBackWithErasedBytesAround) {
    FlashStore flash;
    const auto data = counting(600, 1);
    // The 600 bytes span 0x1F0 to 0x447 and cross into the next page; the read from 0x1E0 for 640
    // bytes then holds 16 erased bytes before them and 24 after.
    flash.write(0x1F0, data);

    const auto window = flash.read(0x1E0, 640);
    EXPECT_THAT(std::vector(window.begin(), window.begin() + 16), Each(0xFF));
    EXPECT_EQ(std::vector(window.begin() + 16, window.begin() + 616), data);
    EXPECT_THAT(std::vector(window.begin() + 616, window.end()), Each(0xFF));
}

TEST(DevsimFlashStore, EraseClearsOnlyItsRangeAndDropsBlankPages) {
    FlashStore flash;
    flash.write(0x1000, counting(1024));
    // Clears 0x1010 to 0x130F, which is offsets 0x10 to 0x30F of the read below; the bytes on
    // either side keep their counting values.
    flash.erase(0x1010, 0x300);

    const auto bytes = flash.read(0x1000, 1024);
    EXPECT_EQ(std::vector(bytes.begin(), bytes.begin() + 0x10), counting(0x10));
    EXPECT_THAT(std::vector(bytes.begin() + 0x10, bytes.begin() + 0x310), Each(0xFF));
    const auto original = counting(1024);
    EXPECT_EQ(std::vector(bytes.begin() + 0x310, bytes.end()),
              std::vector(original.begin() + 0x310, original.end()));

    // Erasing from 0 over the whole space leaves no written byte, and empty() must then be true,
    // so pages that become all 0xFF are dropped rather than kept.
    flash.erase(0, 0xFFFFFFFF);
    EXPECT_TRUE(flash.empty());
}

TEST(DevsimFlashStore, TheTopOfTheAddressSpaceIsTheEnd) {
    FlashStore flash;
    const std::vector<std::uint8_t> data{1, 2, 3, 4};
    // Only 0xFFFFFFFE and 0xFFFFFFFF lie inside the address space; the last two bytes are dropped
    // rather than wrapped to address 0, and the read past the end gives 0xFF for them.
    flash.write(0xFFFFFFFE, data);
    EXPECT_THAT(flash.read(0xFFFFFFFE, 4), ElementsAre(1, 2, 0xFF, 0xFF));
    // The erase starts at the last address, so of its 100 bytes only that one is cleared and the
    // byte below keeps 1.
    flash.erase(0xFFFFFFFF, 100);
    EXPECT_THAT(flash.read(0xFFFFFFFE, 2), ElementsAre(1, 0xFF));
}

// A device's write keeps old & new and names the bytes that were written since their last
// erase; the programmer's write (FlashStore::write) leaves 0xFF bytes erased.
TEST(DevsimFlashStore, ProgramOnlyClearsBitsAndNamesBytesNotErased) {
    using Bytes = std::vector<std::uint8_t>;
    // before prepares the store; expected is what reads back after program(address, data), and
    // unerased is the first address and count that call must report.
    struct Case {
        const char* name;
        std::function<void(FlashStore&)> before;
        std::uint32_t address;
        Bytes data;
        Bytes expected;
        FlashStore::Unerased unerased;
    };
    // Worked case, overlapping: the earlier program writes 0, 1, 2, 3 at 0xFE to 0x101. Of the new
    // bytes at 0x100, the two 0xFF bytes meet written ones (2 & 0xFF = 2, 3 & 0xFF = 3), and 0x77
    // at 0x102 lands on erased flash, giving 2 bytes from 0x100.
    const Case cases[] = {
        {"never written", [](FlashStore&) {}, 0x100, {0x0F, 0xF0}, {0x0F, 0xF0}, {0, 0}},
        {"written",
         [](FlashStore& f) {
             f.program(0x100, Bytes{0x0F, 0xF3});
         },
         0x100,
         {0xF3, 0x3C},
         {0x03, 0x30},
         {0x100, 2}},
        {"written with 0xFF",
         [](FlashStore& f) { f.program(0x100, Bytes{0xFF}); },
         0x100,
         {0x5A},
         {0x5A},
         {0x100, 1}},
        {"erased after the write",
         [](FlashStore& f) {
             // Bytes programmed even to 0x00 count as erased again after the erase below, so the
             // next program lands as sent and reports none.
             f.program(0x100, Bytes{0x00, 0x00});
             f.erase(0x100, 2);
         },
         0x100,
         {0x5A, 0xA5},
         {0x5A, 0xA5},
         {0, 0}},
        {"overlapping the end of a written run",
         [](FlashStore& f) { f.program(0xFE, counting(4)); },
         0x100,
         {0xFF, 0xFF, 0x77},
         {2, 3, 0x77},
         {0x100, 2}},
        {"across a page boundary",
         [](FlashStore& f) {
             // These two bytes straddle 0x1FF and 0x200; the later program at 0x1FE leaves 0x11 as
             // is, gives 0x81 & 0x80 = 0x80 and 0x01 & 0x80 = 0x00, and reports 2 bytes from
             // 0x1FF.
             f.program(0x1FF, Bytes{0x80, 0x80});
         },
         0x1FE,
         {0x11, 0x81, 0x01},
         {0x11, 0x80, 0x00},
         {0x1FF, 2}},
        {"set by a programmer",
         [](FlashStore& f) {
             // write marks 0x12 as written but leaves the 0xFF byte erased, so only 0x100 is
             // reported: 0xF0 & 0x12 = 0x10 while 0x0F lands whole.
             f.write(0x100, Bytes{0x12, 0xFF});
         },
         0x100,
         {0xF0, 0x0F},
         {0x10, 0x0F},
         {0x100, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlashStore flash;
        c.before(flash);
        const auto unerased = flash.program(c.address, c.data);
        EXPECT_EQ(flash.read(c.address, static_cast<std::uint32_t>(c.data.size())), c.expected);
        EXPECT_EQ(unerased.count, c.unerased.count);
        // With nothing reported the first address has no meaning, so it is compared only for a
        // nonzero count.
        if (c.unerased.count != 0) {
            EXPECT_EQ(unerased.first, c.unerased.first);
        }
    }
}

TEST(DevsimFlashStore, EqualityAndSavesLookAtTheBytesOnly) {
    FlashStore programmed;
    // The 300 bytes cover 0x200 to 0x32B; they read as erased yet stay marked written, so the
    // later program at 0x300, inside them, reports one byte.
    programmed.program(0x200, std::vector<std::uint8_t>(300, 0xFF)); // written, but reads erased
    EXPECT_TRUE(programmed.empty());
    EXPECT_EQ(programmed, FlashStore{});
    EXPECT_TRUE(encodeFlashFile(programmed).empty());
    // Still written: a second write is noted.
    EXPECT_EQ(programmed.program(0x300, std::vector<std::uint8_t>{0}).count, 1u);
}

TEST(DevsimFlashFile, RoundTripKeepsEveryByteAndEmptyIsErased) {
    FlashStore flash;
    flash.write(0x10000, counting(300));
    // A second run far above the first; the round trip must bring back both.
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
    // Each record is a 4-byte little-endian address, a 4-byte little-endian length and that many
    // bytes. The second record overwrites the first one's last two bytes rather than ANDing into
    // them, and 0x8000 stays 0xFF.
    EXPECT_THAT(decodeFlashFile(file).read(0x7FFC, 5), ElementsAre(1, 2, 9, 8, 0xFF));
}

TEST(DevsimFlashFile, BrokenFilesAreRefused) {
    // Unlike write, which drops bytes past 0xFFFFFFFF, decoding refuses a record that does not
    // fit, as it does a short header or short data.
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
