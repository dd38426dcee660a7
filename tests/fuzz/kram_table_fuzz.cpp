// The macro store table as read from a device: a record for every macro the table counts,
// in its place, and a table read whole is written back to the same macros.
#include "device/kram_table.h"
#include "fuzz_input.h"
#include "platform/byte_order.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const BYTE> table(data, size);
    std::vector<DeviceMacro> macros(3);
    macros[1].repeat = 7; // a list the refused tables must leave as it is
    const std::vector<DeviceMacro> before = macros;
    const KramParseStatus status = parseKramTable(table, macros);

    if (size < 8 || platform::getU32(table, 0) != KRAM_MAGIC) {
        FUZZ_CHECK(status == KramParseStatus::NoMagic);
        FUZZ_CHECK(macros == before);
        return 0;
    }
    const DWORD count = platform::getU32(table, 4);
    if (count > KRAM_MAX_MACROS) {
        FUZZ_CHECK(status == KramParseStatus::BadCount);
        FUZZ_CHECK(macros == before);
        return 0;
    }
    // Keys and buttons name macros by index: every counted macro keeps its place.
    FUZZ_CHECK(macros.size() == (count == 0 ? KRAM_MAX_MACROS : count));
    for (const DeviceMacro& macro : macros)
        FUZZ_CHECK(macro.itemCount == DEVICE_MACRO_NO_STEPS ? macro.items.empty()
                                                            : macro.items.size() == macro.itemCount);
    if (status != KramParseStatus::Complete || kramWriteProblem(macros, KRAM_BUFFER_SIZE))
        return 0;

    // What a complete table holds is written again as the same macros.
    std::vector<BYTE> written(KRAM_MAGIC_SIZE);
    platform::putU32(written, 0, KRAM_MAGIC);
    const std::vector<BYTE> image = buildKramImage(macros);
    FUZZ_CHECK(image.size() == kramTableSize(macros));
    written.insert(written.end(), image.begin(), image.end());
    std::vector<DeviceMacro> again;
    FUZZ_CHECK(parseKramTable(written, again) == KramParseStatus::Complete);
    FUZZ_CHECK(again == macros);
    return 0;
}
