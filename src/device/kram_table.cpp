/*
 * Builds, sizes, checks and parses the macro store image at KRAM_TABLE_ADDR. kramTableSize
 * measures the image that buildKramImage fills. kramWriteProblem uses the same size to refuse a
 * list before it is built, and all three cap the list at KRAM_MAX_MACROS through writtenMacros.
 * parseKramTable and IsCutKramTable read the layout back from bytes that start at the magic, so
 * their offsets are 4 larger than buildKramImage's positions. kramReadStatus and kramReadWords
 * turn a read Result into a status and user text, and kramEraseAddresses lists the erases that
 * clear a table.
 */
#include "device/kram_table.h"

#include "device/keymap_block_check.h"
#include "platform/byte_order.h"

#include <algorithm>

namespace {

// The bytes one macro takes in the image: its fixed header plus each step's stored size, which
// macroItemStoredSize picks from the step's word.
std::size_t storedMacroSize(const DeviceMacro& macro) {
    std::size_t size = DEVICE_MACRO_HEADER_SIZE;
    for (const DeviceMacroItem& item : macro.items)
        size += macroItemStoredSize(item.word);
    return size;
}

// Macros past the first KRAM_MAX_MACROS are dropped without notice by every function that sizes,
// checks or writes the image.
std::span<const DeviceMacro> writtenMacros(std::span<const DeviceMacro> macros) {
    return macros.first(std::min(macros.size(), KRAM_MAX_MACROS));
}

// The header's step count must describe the steps that follow it; only a macro without
// steps may keep the erased-flash count.
WORD storedStepCount(const DeviceMacro& macro) {
    // A macro with steps, or a stepless one whose count was anything else, gets its real item
    // count, so parseKramTable reads exactly those steps back.
    if (macro.items.empty() && macro.itemCount == DEVICE_MACRO_NO_STEPS)
        return DEVICE_MACRO_NO_STEPS;
    return static_cast<WORD>(macro.items.size());
}

} // namespace

// An empty list gives 0, so nothing is written. Otherwise the size is the 124-byte head, which
// always has all 30 slots, plus each stored macro; for example, two macros with a 24-byte header
// and one 8-byte step each give 124 + 32 + 32 = 188.
UINT kramTableSize(std::span<const DeviceMacro> macros) {
    if (macros.empty())
        return 0;
    std::size_t size = KRAM_IMAGE_HEAD_SIZE;
    for (const DeviceMacro& macro : writtenMacros(macros))
        size += storedMacroSize(macro);
    // The size is clamped rather than wrapped when the sum exceeds UINT, so kramWriteProblem still
    // sees an oversized table as TooLarge.
    return static_cast<UINT>(std::min<std::size_t>(size, 0xFFFFFFFFu));
}

// Sizes the program-wide list theDeviceMacros.
UINT GetKramTableSize() {
    return kramTableSize(theDeviceMacros);
}

// Step counts are checked before size. A count of DEVICE_MACRO_NO_STEPS or more cannot be stored,
// because that count would read back as "no steps".
std::optional<KramWriteProblem> kramWriteProblem(std::span<const DeviceMacro> macros, UINT capacity) {
    for (const DeviceMacro& macro : writtenMacros(macros)) {
        if (macro.items.size() >= DEVICE_MACRO_NO_STEPS)
            return KramWriteProblem::TooManySteps;
    }
    // The limit is the smaller of the device's capacity and the buffer. The magic's 4 bytes count
    // because capacities are measured from the magic. For example, an image of 0xE7FD bytes plus 4
    // is 0xE801, which is over the keypad's 0xE800.
    const std::size_t withMagic = std::size_t{kramTableSize(macros)} + KRAM_MAGIC_SIZE;
    if (withMagic > std::min(capacity, KRAM_BUFFER_SIZE))
        return KramWriteProblem::TooLarge;
    return std::nullopt;
}

std::vector<BYTE> buildKramImage(std::span<const DeviceMacro> macros) {
    const auto written = writtenMacros(macros);
    // The image is zero-filled to the exact size, so offset slots after the end marker stay 0.
    std::vector<BYTE> image(kramTableSize(macros), 0);
    if (image.empty())
        return image;
    // The count goes at image offset 0 (store offset 4), and the macros' offset slots follow from
    // image offset 4.
    platform::putU32(image, 0, static_cast<DWORD>(written.size()));
    std::size_t position = KRAM_IMAGE_HEAD_SIZE;
    for (std::size_t i = 0; i < written.size(); ++i) {
        // The offsets count from the magic at 0x10000, four bytes before the image.
        platform::putU32(image, 4 + 4 * i, static_cast<DWORD>(position + KRAM_MAGIC_SIZE));
        const DeviceMacro& macro = written[i];
        DeviceMacro header = macro;
        // The macro is copied only to change its stored count; the caller's macro is left
        // unchanged.
        header.itemCount = storedStepCount(macro);
        const auto headerBytes = header.encodeHeader();
        std::copy(headerBytes.begin(), headerBytes.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(position));
        position += DEVICE_MACRO_HEADER_SIZE;
        for (const DeviceMacroItem& item : macro.items) {
            const auto itemBytes = item.encode();
            // Only the stored size of the encoded step is copied, so each step takes its own short
            // or long length in the image.
            const std::size_t size = macroItemStoredSize(item.word);
            std::copy_n(itemBytes.begin(), size, image.begin() + static_cast<std::ptrdiff_t>(position));
            position += size;
        }
    }
    // The entry after the last macro marks where the table ends.
    if (written.size() < KRAM_MAX_MACROS)
        platform::putU32(image, 4 + 4 * written.size(), static_cast<DWORD>(position + KRAM_MAGIC_SIZE));
    return image;
}

KramParseStatus parseKramTable(std::span<const BYTE> table, std::vector<DeviceMacro>& macros) {
    // Bytes past the buffer size are ignored.
    table = table.first(std::min<std::size_t>(table.size(), KRAM_BUFFER_SIZE));
    // The magic and count need 8 bytes. Failing here returns before macros is touched.
    if (table.size() < 8 || platform::getU32(table, 0) != KRAM_MAGIC)
        return KramParseStatus::NoMagic;
    DWORD count = platform::getU32(table, 4);
    if (count > KRAM_MAX_MACROS)
        return KramParseStatus::BadCount;
    if (count == 0) // an old store keeps 0 for a full table
        count = KRAM_MAX_MACROS;

    // A macro that cannot be read whole stays in its place as an empty record: the keys
    // and buttons name macros by their index, so dropping it would move the later ones.
    std::vector<DeviceMacro> result(count);
    // complete turns false for each slot left empty, which makes the result Partial instead of
    // Complete.
    bool complete = true;
    for (DWORD i = 0; i < count; ++i) {
        const std::size_t offsetAt = 8 + 4 * std::size_t{i};
        // An offset slot beyond the bytes read leaves its record empty; for example, a 20-byte
        // read holds only the offsets of macros 0 to 2.
        if (offsetAt + 4 > table.size()) {
            complete = false;
            continue;
        }
        std::size_t position = platform::getU32(table, offsetAt);
        // Offsets are measured from the magic, so anything below 0x80 points into the head. The
        // subtraction form avoids overflow in position plus header size.
        if (position < KRAM_FIRST_MACRO_OFFSET || position > table.size() ||
            table.size() - position < DEVICE_MACRO_HEADER_SIZE) {
            complete = false;
            continue;
        }
        DeviceMacro macro = DeviceMacro::decodeHeader(table.subspan(position, DEVICE_MACRO_HEADER_SIZE));
        position += DEVICE_MACRO_HEADER_SIZE;
        bool fits = true;
        if (macro.itemCount != DEVICE_MACRO_NO_STEPS) {
            macro.items.reserve(
                std::min<std::size_t>(macro.itemCount, table.size() / DEVICE_MACRO_ITEM_SHORT_SIZE));
            for (WORD j = 0; j < macro.itemCount && fits; ++j) {
                // Two bytes are needed to read the step's word, and that word decides the step's
                // stored size.
                if (table.size() - position < 2) {
                    fits = false;
                    break;
                }
                const std::size_t size = macroItemStoredSize(platform::getU16(table, position));
                if (table.size() - position < size) {
                    fits = false;
                    break;
                }
                macro.items.push_back(DeviceMacroItem::decode(table.subspan(position, size)));
                position += size;
            }
        }
        // A macro whose steps run past the bytes is left empty as a whole; it is never kept with
        // only some of its steps.
        if (!fits) {
            complete = false;
            continue;
        }
        result[i] = std::move(macro);
    }
    // This is the only assignment, so the caller's list is replaced on Partial as well as
    // Complete.
    macros = std::move(result);
    return complete ? KramParseStatus::Complete : KramParseStatus::Partial;
}

// A table shorter than 8 bytes cannot be judged and is not cut.
bool IsCutKramTable(std::span<const BYTE> table) {
    if (table.size() < 8)
        return false;
    // Without the magic, the table is cut only if the magic's 4 bytes are erased while the rest of
    // the head (up to 124 bytes) is not. A wholly erased store, or a head of other bytes, is not
    // cut.
    if (platform::getU32(table, 0) != KRAM_MAGIC) {
        const auto head = table.first(std::min(table.size(), KRAM_READ_HEAD_SIZE));
        return IsErasedFlash(head.first(KRAM_MAGIC_SIZE)) && !IsErasedFlash(head.subspan(KRAM_MAGIC_SIZE));
    }
    // Zero means 30 here, as in parseKramTable, but a count over 30 is clamped instead of refused.
    std::size_t count = platform::getU32(table, 4);
    if (count == 0)
        count = KRAM_MAX_MACROS;
    count = std::min(count, KRAM_MAX_MACROS);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t offsetAt = 8 + 4 * i;
        if (offsetAt + 4 > table.size())
            break;
        // An erased offset slot inside the count means the write stopped before filling it.
        if (IsErasedFlash(table.subspan(offsetAt, 4)))
            return true;
        const std::size_t position = platform::getU32(table, offsetAt);
        // A usable offset whose 24-byte header is all erased flash also counts as cut. Unusable
        // offsets are left for parseKramTable to report.
        if (position >= KRAM_FIRST_MACRO_OFFSET && position <= table.size() &&
            table.size() - position >= DEVICE_MACRO_HEADER_SIZE &&
            IsErasedFlash(table.subspan(position, DEVICE_MACRO_HEADER_SIZE)))
            return true;
    }
    return false;
}

// A Damaged fault maps to Damaged and any other fault to Failed. A read that got an answer maps by
// how much of the table was found.
KramReadStatus kramReadStatus(const KramRead& read) {
    if (!read)
        return *read.detail() == KramReadFault::Damaged ? KramReadStatus::Damaged : KramReadStatus::Failed;
    switch (read->table) {
    case KramTableFound::None:
        return KramReadStatus::Empty;
    case KramTableFound::Partial:
        return KramReadStatus::Partial;
    case KramTableFound::Whole:
        break;
    }
    return KramReadStatus::Read;
}

// A successful read gives its note, which may be empty; a failure gives its message.
QString kramReadWords(const KramRead& read) {
    return read ? read->note : read.message();
}

// A zero step falls back to 512. Erases start at the magic and repeat each step until the table
// and magic are covered; for example, L=1020 covers 1024 bytes with erases at +0 and +512, while
// L=1021 needs a third erase at +1024.
std::vector<DWORD> kramEraseAddresses(UINT tableSize, UINT eraseStep) {
    std::vector<DWORD> addresses;
    if (eraseStep == 0)
        eraseStep = KRAM_ERASE_STEP;
    const std::size_t covered = std::size_t{tableSize} + KRAM_MAGIC_SIZE;
    for (std::size_t offset = 0; offset < covered; offset += eraseStep)
        addresses.push_back(static_cast<DWORD>(KRAM_TABLE_ADDR + offset));
    return addresses;
}
