/*
 * Checks the macro table image a device stores in flash: building it from DeviceMacro records,
 * sizing it, parsing it back with a status, refusing writes that do not fit, choosing erase
 * blocks, and telling a cut write from an empty or whole store. Small helpers build key steps and
 * named macros, and storeOf puts the four magic bytes in front of the image so parser inputs look
 * like bytes read from the device. Offsets inside a stored table count from the start of the
 * magic, so image byte i sits at store offset i + 4. The hostile cases spoil a correct two-macro
 * store and give the parser exactly the bytes kept.
 */
#include "device/kram_table.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAreArray;

// Builds a key-report step whose six data bytes carry the usage in the second slot; the parser
// gives such steps back unchanged, as the round trips below show.
DeviceMacroItem keyStep(BYTE usage, DWORD delay) {
    DeviceMacroItem item;
    item.word = DMW_KEY_REPORT;
    item.delay = delay;
    item.data = {0, usage, 0, 0, 0, 0};
    return item;
}

// Builds a macro whose itemCount is taken from the item list, so the two always agree; a name
// longer than the name field is cut to the field's size.
DeviceMacro macro(const char* name, std::int16_t repeat, std::vector<DeviceMacroItem> items) {
    DeviceMacro result;
    result.itemCount = static_cast<WORD>(items.size());
    result.repeat = repeat;
    // The field holds the name's bytes without a terminator when it is full.
    const std::size_t length = std::min(std::strlen(name), result.name.size());
    std::copy_n(name, length, result.name.begin());
    result.items = std::move(items);
    return result;
}

// Alpha has three key steps, a 24-byte header plus 3 × 12 = 60 bytes, and Beta has one step with
// repeat -1, 24 + 12 = 36 bytes; with the 124-byte image head that makes 220 bytes.
std::vector<DeviceMacro> twoMacros() {
    return {macro("Alpha", 0, {keyStep(4, 10), keyStep(5, 20), keyStep(6, 30)}),
            macro("Beta", -1, {keyStep(7, 40)})};
}

void append(std::vector<BYTE>& bytes, std::span<const BYTE> more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// The table as a device keeps it from 0x10000: the magic, then the image.
std::vector<BYTE> storeOf(const std::vector<DeviceMacro>& macros) {
    // The magic goes as four ASCII bytes in front of the image, which is why every in-store offset
    // below is 4 more than its image index.
    std::vector<BYTE> store = {'K', 'R', 'A', 'M'};
    append(store, buildKramImage(macros));
    return store;
}

TEST(KramTable, TwoMacroExampleByteForByte) {
    const auto macros = twoMacros();
    // 124 head bytes + 60 for Alpha + 36 for Beta = 220.
    EXPECT_EQ(kramTableSize(macros), 220u);

    // The expected image is assembled by hand: a zeroed head holding the macro count at 0, the
    // store offsets of the two macros at 4 and 8 and the end of the table at 12, then each macro's
    // encoded header followed by its encoded steps.
    std::vector<BYTE> expected(KRAM_IMAGE_HEAD_SIZE, 0);
    platform::putU32(expected, 0, 2);
    // 0x80 = 128 = 4 magic bytes + 124 head bytes: Alpha's header in the store.
    platform::putU32(expected, 4, 0x80);
    // 0xBC = 188 = 128 + 60, Alpha's length: Beta's header.
    platform::putU32(expected, 8, 0xBC);
    // 0xE0 = 224 = 188 + 36 = 4 + 220, the first store byte after the table.
    platform::putU32(expected, 12, 0xE0);
    for (const DeviceMacro& m : macros) {
        append(expected, m.encodeHeader());
        for (const DeviceMacroItem& item : m.items)
            append(expected, item.encode());
    }
    EXPECT_THAT(buildKramImage(macros), ElementsAreArray(expected));
    // Subtracting 4 turns the store offset into an image index, and +2 skips the two-byte step
    // count; -1 as a 16-bit value has 0xFF in its low byte.
    EXPECT_EQ(expected[0xBC - 4 + 2], 0xFF); // the second header, at offset 0xBC of the store: repeat -1
    ASSERT_EQ(expected.size(), 220u);

    std::vector<DeviceMacro> read;
    // The parse must give back records equal to the inputs, names and steps included.
    EXPECT_EQ(parseKramTable(storeOf(macros), read), KramParseStatus::Complete);
    EXPECT_EQ(read, macros);
}

TEST(KramTable, ButtonAndReleaseStepsTakeEightBytesAndLoseTheirData) {
    // A step with word 0x4001 and a release step both carry data bytes that the table does not
    // store.
    DeviceMacroItem button;
    button.word = 0x4001;
    button.delay = 7;
    button.data = {1, 2, 3, 4, 5, 6};
    DeviceMacroItem release = button;
    release.word = DMW_KEY_RELEASE;
    const std::vector<DeviceMacro> macros = {macro("B", 0, {button, release, keyStep(4, 1)})};
    // Head 124, one header 24, the two data-less steps 8 each and the key step 12: 176 bytes.
    EXPECT_EQ(kramTableSize(macros), 124u + 24 + 8 + 8 + 12);

    std::vector<DeviceMacro> read;
    ASSERT_EQ(parseKramTable(storeOf(macros), read), KramParseStatus::Complete);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].items[0].word, 0x4001);
    EXPECT_EQ(read[0].items[0].delay, 7u);
    // Word and delay survive, but the six data bytes come back zeroed.
    EXPECT_EQ(read[0].items[0].data, (std::array<BYTE, 6>{}));
    EXPECT_EQ(read[0].items[1].data, (std::array<BYTE, 6>{}));
    // A key report after the two short steps is still found at its right place and read whole.
    EXPECT_EQ(read[0].items[2], keyStep(4, 1));
}

TEST(KramTable, OnlyThirtyMacrosAreWritten) {
    // Thirty-one copies of a one-step macro, one more than the table holds.
    std::vector<DeviceMacro> macros(31, macro("M", 0, {keyStep(4, 1)}));
    // The 31st macro is dropped: 124 + 30 × 36 = 1204.
    EXPECT_EQ(kramTableSize(macros), 124u + 30 * (24 + 12));
    std::vector<DeviceMacro> read;
    ASSERT_EQ(parseKramTable(storeOf(macros), read), KramParseStatus::Complete);
    EXPECT_EQ(read.size(), 30u);
    // With no macros there is no table at all, not even a head.
    EXPECT_EQ(kramTableSize({}), 0u);
}

TEST(KramTable, StoredCountOfZeroMeansThirtyAndErasedStepCountMeansNone) {
    std::vector<DeviceMacro> macros(30, macro("M", 0, {}));
    std::vector<BYTE> store = storeOf(macros);
    // Store offset 4 holds the count; a stored 0 must be read as the full 30 records.
    platform::putU32(store, 4, 0);
    platform::putU16(store, 0x80, 0xFFFF); // first macro's header: erased step count
    std::vector<DeviceMacro> read;
    ASSERT_EQ(parseKramTable(store, read), KramParseStatus::Complete);
    ASSERT_EQ(read.size(), 30u);
    // 0xFFFF, the value of erased flash, becomes DEVICE_MACRO_NO_STEPS rather than a count of
    // 65535 steps.
    EXPECT_EQ(read[0].itemCount, DEVICE_MACRO_NO_STEPS);
    EXPECT_TRUE(read[0].items.empty());
    // Written back, it keeps its erased count and its place.
    EXPECT_EQ(kramTableSize(read), 124u + 30 * 24);
    // Image offset KRAM_IMAGE_HEAD_SIZE is the first header's step count, the same field erased
    // above at store offset 0x80.
    EXPECT_EQ(platform::getU16(buildKramImage(read), KRAM_IMAGE_HEAD_SIZE), 0xFFFF);
}

// Each case spoils a correct two-macro store or cuts it short, then checks the status, that
// failure statuses leave the output alone, and that partial ones give the counted number of
// records with only the listed ones equal to the input.
TEST(KramTable, HostileTablesNeverReadPastTheBytesRead) {
    // records: what the table counts; intact: the records read whole, the others must be
    // empty records in their places.
    struct Case {
        const char* what;
        std::function<void(std::vector<BYTE>&)> spoil;
        std::size_t keep; // bytes handed to the parser; 0: all
        KramParseStatus expected;
        std::size_t records;
        std::vector<std::size_t> intact;
    };
    // Worked offsets: in the store the count is at 4, Alpha's offset at 8, Beta's at 12, and the
    // table ends at 224. Offset 218 leaves six bytes, too few for a 24-byte header; 0x10 points
    // Alpha into the head; 0xFFFE steps at 0xBC run far past 224; keeping 150 bytes cuts Alpha
    // (128 to 187), keeping 200 cuts Beta (188 to 223), and keeping 10 leaves the count but not
    // the offsets.
    const Case cases[] = {
        {"erased flash",
         [](std::vector<BYTE>& s) { std::fill(s.begin(), s.end(), 0xFF); },
         0,
         KramParseStatus::NoMagic,
         0,
         {}},
        {"count above 30",
         [](std::vector<BYTE>& s) { platform::putU32(s, 4, 31); },
         0,
         KramParseStatus::BadCount,
         0,
         {}},
        {"count far above 30",
         [](std::vector<BYTE>& s) { platform::putU32(s, 4, 0xFFFFFFFF); },
         0,
         KramParseStatus::BadCount,
         0,
         {}},
        {"offset past the end",
         [](std::vector<BYTE>& s) { platform::putU32(s, 12, 0xFFFFFFF0); },
         0,
         KramParseStatus::Partial,
         2,
         {0}},
        {"offset into the last bytes",
         [](std::vector<BYTE>& s) { platform::putU32(s, 12, 218); },
         0,
         KramParseStatus::Partial,
         2,
         {0}},
        {"offset into the head",
         [](std::vector<BYTE>& s) { platform::putU32(s, 8, 0x10); },
         0,
         KramParseStatus::Partial,
         2,
         {1}},
        {"step count past the end",
         [](std::vector<BYTE>& s) { platform::putU16(s, 0xBC, 0xFFFE); },
         0,
         KramParseStatus::Partial,
         2,
         {0}},
        {"count of 30 with two macros",
         [](std::vector<BYTE>& s) { platform::putU32(s, 4, 30); },
         0,
         KramParseStatus::Partial,
         30,
         {0, 1}},
        {"read stopped inside the first macro",
         [](std::vector<BYTE>&) {},
         150,
         KramParseStatus::Partial,
         2,
         {}},
        {"read stopped inside the second macro",
         [](std::vector<BYTE>&) {},
         200,
         KramParseStatus::Partial,
         2,
         {0}},
        {"read stopped inside the offsets", [](std::vector<BYTE>&) {}, 10, KramParseStatus::Partial, 2, {}},
        {"only the magic", [](std::vector<BYTE>&) {}, 4, KramParseStatus::NoMagic, 0, {}},
    };
    // One reference input; the store is rebuilt from it for every case, so one case's spoiling
    // cannot reach the next.
    const auto original = twoMacros();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> store = storeOf(original);
        c.spoil(store);
        // Exactly the bytes read: the sanitizer catches any read beyond them.
        std::vector<BYTE> read(
            store.begin(), c.keep != 0 ? store.begin() + static_cast<std::ptrdiff_t>(c.keep) : store.end());
        // A stale record sits in the output so a status that must not touch it can be told apart
        // from one that replaces it.
        std::vector<DeviceMacro> macros = {macro("old", 0, {})};
        const KramParseStatus status = parseKramTable(read, macros);
        EXPECT_EQ(status, c.expected);
        // NoMagic and BadCount leave the caller's records as they were, so the one old record must
        // remain.
        if (status == KramParseStatus::NoMagic || status == KramParseStatus::BadCount) {
            ASSERT_EQ(macros.size(), 1u); // untouched
            continue;
        }
        // A partial result has as many records as the table counts, each either the input record
        // or a default-constructed DeviceMacro.
        ASSERT_EQ(macros.size(), c.records);
        for (std::size_t i = 0; i < macros.size(); ++i) {
            const bool intact = std::find(c.intact.begin(), c.intact.end(), i) != c.intact.end();
            EXPECT_EQ(macros[i], intact ? original[i] : DeviceMacro{}) << "record " << i;
        }
    }
}

TEST(KramTable, WritesThatCannotBeStoredAreRefused) {
    EXPECT_FALSE(kramWriteProblem(twoMacros(), KRAM_CAPACITY_KEYPAD).has_value());
    std::vector<DeviceMacro> tooManySteps = {macro("L", 0, {})};
    // Refused as TooManySteps: 0xFFFF in a header is what the parser reads back as
    // DEVICE_MACRO_NO_STEPS.
    tooManySteps[0].items.resize(0xFFFF, keyStep(4, 1));
    EXPECT_EQ(kramWriteProblem(tooManySteps, KRAM_CAPACITY_MOUSE), KramWriteProblem::TooManySteps);
    // A table with its magic exactly at the capacity fits; one byte more does not.
    std::vector<DeviceMacro> big = {
        macro("big", 0, std::vector<DeviceMacroItem>((512 - 124 - 24 - 4) / 12 + 0, keyStep(4, 1)))};
    // (512 - 124 - 24 - 4) / 12 = 30 steps, so the table is 124 + 24 + 360 = 508 bytes, and with
    // the magic exactly 512.
    const UINT withMagic = kramTableSize(big) + 4;
    EXPECT_FALSE(kramWriteProblem(big, withMagic).has_value());
    // One byte less capacity than table plus magic gives TooLarge, because the four magic bytes
    // count against the capacity.
    EXPECT_EQ(kramWriteProblem(big, withMagic - 1), KramWriteProblem::TooLarge);
}

TEST(KramTable, EraseCoversTheMagicToo) {
    // Even an empty table needs one block erased, the one the magic sits in.
    EXPECT_THAT(kramEraseAddresses(0), ElementsAreArray({KRAM_TABLE_ADDR}));
    // 600 + 4 magic bytes spill into a second 512-byte block at KRAM_TABLE_ADDR + 512.
    EXPECT_THAT(kramEraseAddresses(600), ElementsAreArray({KRAM_TABLE_ADDR, KRAM_TABLE_ADDR + 512}));
    // 508 + 4 = 512 fills the first block exactly, so no second block is erased.
    EXPECT_THAT(kramEraseAddresses(508), ElementsAreArray({KRAM_TABLE_ADDR}));
    // 510 bytes and the magic run past the first 512.
    EXPECT_THAT(kramEraseAddresses(510), ElementsAreArray({KRAM_TABLE_ADDR, KRAM_TABLE_ADDR + 512}));
}

// What stores read from a device look like after writes that ended or were cut: the magic goes
// last, so a cut write leaves a written head without it.
struct CutCase {
    const char* what;
    // Built on demand, so each case gets its own copy of the store.
    std::function<std::vector<BYTE>()> store;
    // true: IsCutKramTable must report a cut write.
    bool cut;
};

// Takes the store by value and returns it with length bytes starting at from set to 0xFF, the
// value erased flash reads as.
std::vector<BYTE> erasedAt(std::vector<BYTE> store, std::size_t from, std::size_t length) {
    std::fill_n(store.begin() + static_cast<std::ptrdiff_t>(from), length, 0xFF);
    return store;
}

TEST(KramTable, AStoreACutWriteLeftIsToldApartFromAnEmptyOrWholeOne) {
    // A correct two-macro store with its magic; the cut cases erase parts of it.
    const std::vector<BYTE> whole = storeOf(twoMacros());
    const std::vector<CutCase> cases = {
        {"whole", [&] { return whole; }, false},
        {"erased", [] { return std::vector<BYTE>(KRAM_READ_HEAD_SIZE, 0xFF); }, false},
        {"magic not yet written", [&] { return erasedAt(whole, 0, KRAM_MAGIC_SIZE); }, true},
        {"only the first body piece written",
         [&] {
             std::vector<BYTE> store = erasedAt(whole, 0, KRAM_MAGIC_SIZE);
             // Besides the magic, every body byte after the first FLASH_PIECE_MAX is erased, as
             // after a write that stopped after its first piece.
             std::fill(store.begin() + KRAM_MAGIC_SIZE + FLASH_PIECE_MAX, store.end(), 0xFF);
             return store;
         },
         true},
        {"other bytes without a magic",
         [] {
             // All-zero bytes have no magic but are not erased either, and they are not taken for
             // a cut.
             std::vector<BYTE> store(KRAM_READ_HEAD_SIZE, 0);
             return store;
         },
         false},
        {"a macro header inside the count erased",
         [&] { return erasedAt(whole, KRAM_FIRST_MACRO_OFFSET, DEVICE_MACRO_HEADER_SIZE); }, true},
        {"an offset inside the count erased", [&] { return erasedAt(whole, 12, 4); }, true},
        {"the end mark erased", [&] { return erasedAt(whole, 16, 4); }, false},
        {"too short to tell", [] { return std::vector<BYTE>(4, 0xFF); }, false},
    };
    // With the magic present, erasing a header or an offset that the count covers still counts as
    // a cut, while erasing the end mark at store offset 16 does not; a fully erased store and one
    // too short to inspect are not cuts.
    for (const CutCase& c : cases)
        EXPECT_EQ(IsCutKramTable(c.store()), c.cut) << c.what;
}

} // namespace
