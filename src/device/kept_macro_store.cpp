/*
 * Keeps a device's macro store as a file in the store's own form (KRAM_MAGIC followed by the image
 * from buildKramImage) and loads it back into macros. ReadMacroStore and WriteMacroStore call the
 * device first. They keep the macros at the unit's path only after a whole table was read or a
 * rewrite succeeded. keepUnitStore keeps nothing when there is no path, or when the unit has no
 * serial number and a cut write of the table is waiting for repair.
 */
#include "device/kept_macro_store.h"

#include "device/kept_copy.h"
#include "platform/byte_order.h"

namespace {

std::vector<BYTE> storeBytes(std::span<const DeviceMacro> macros) {
    // An empty list is kept as an empty file without the magic; loadKeptMacroStore reads an empty
    // file back as an empty list.
    if (macros.empty())
        return {};
    // The first KRAM_MAGIC_SIZE bytes start as zeros, and putU32 then writes KRAM_MAGIC at offset
    // 0; the image is appended after them.
    std::vector<BYTE> bytes(KRAM_MAGIC_SIZE, 0);
    platform::putU32(bytes, 0, KRAM_MAGIC);
    const std::vector<BYTE> image = buildKramImage(macros);
    bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

// The unit's kept store; the model's stays the last whole store of a unit whose cut write
// waits for its repair (CutWriteAwaitsRepair).
void keepUnitStore(DeviceId device, const QString& keptPath, const QString& serialNumber,
                   std::span<const DeviceMacro> macros) {
    if (keptPath.isEmpty() || (serialNumber.isEmpty() && CutWriteAwaitsRepair(device, KRAM_TABLE_PLACE)))
        return;
    keepMacroStore(unitFilePath(keptPath, serialNumber), macros);
}

} // namespace

QString keptMacroStorePath(const QString& dataFolder, DeviceId device) {
    return keptCopyPath(dataFolder, QStringLiteral("MacroStore"), deviceVendorId(device),
                        deviceProductId(device));
}

std::optional<std::vector<DeviceMacro>> loadKeptMacroStore(const QString& path) {
    // At most KRAM_BUFFER_SIZE bytes are read; a larger file, or one that is not a regular file,
    // gives nothing.
    const std::optional<QByteArray> kept = readKeptCopy(path, KRAM_BUFFER_SIZE);
    if (!kept)
        return std::nullopt;
    std::vector<DeviceMacro> macros;
    if (kept->isEmpty())
        return macros;
    const std::span<const BYTE> table(reinterpret_cast<const BYTE*>(kept->constData()),
                                      static_cast<std::size_t>(kept->size()));
    // A table that IsCutKramTable finds cut, or one that does not parse as Complete, gives nothing
    // rather than a partial list.
    if (IsCutKramTable(table) || parseKramTable(table, macros) != KramParseStatus::Complete)
        return std::nullopt;
    return macros;
}

bool keepMacroStore(const QString& path, std::span<const DeviceMacro> macros) {
    return keepCopy(path, storeBytes(macros));
}

MacroStoreRead ReadMacroStore(CDeviceUpdate& device, UINT limit, const QString& keptPath,
                              const BlockOptions& options) {
    MacroStoreRead result;
    result.read = device.ReadKramTable(limit, result.macros, options, &result.serialNumber);
    // A failed read, or one that found no table, clears any macros the read filled and keeps
    // nothing.
    if (!result.read || result.read->table == KramTableFound::None) {
        result.macros.clear();
        return result;
    }
    // Only a Whole table is kept. A damaged one is returned with its macros but leaves the kept
    // file as it was, so the earlier whole store can still be offered for restore.
    if (result.read->table == KramTableFound::Whole)
        keepUnitStore(device.Target(), keptPath, result.serialNumber, result.macros);
    return result;
}

BlockResult WriteMacroStore(CDeviceUpdate& device, std::span<const DeviceMacro> macros, UINT capacity,
                            const QString& keptPath, const BlockOptions& options) {
    const BlockResult written = device.RewriteKramTable(macros, capacity, options);
    // Keeping happens only after a successful rewrite, under the serial number that the write
    // reported.
    if (written)
        keepUnitStore(device.Target(), keptPath, written.serialNumber, macros);
    return written;
}

QString MacroStoreRestoreQuestion(const KramRead& read, std::size_t count, const QString& serialNumber) {
    const QString macros =
        count == 1 ? QStringLiteral("the macro") : QStringLiteral("the %1 macros").arg(count);
    // Without a serial number, the question warns that the kept store may be another device's.
    if (serialNumber.isEmpty())
        return QStringLiteral("%1\n\nWrite back %2 this program last read or wrote whole on a device of this "
                              "model? That may have been another device.")
            .arg(kramReadWords(read), macros);
    return QStringLiteral("%1\n\nWrite back %2 it held when this program last read or wrote it whole?")
        .arg(kramReadWords(read), macros);
}

platform::PromptButtons MacroStoreRestoreButtons(const QString& serialNumber) {
    return serialNumber.isEmpty() ? platform::PromptButtons::YesNoDefaultNo : platform::PromptButtons::YesNo;
}
