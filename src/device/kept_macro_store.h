#pragma once

#include "device/block_transfer.h"
#include "device/device_macro.h"
#include "device/device_update.h"
#include "device/kram_table.h"
#include "platform/prompts.h"

#include <optional>
#include <span>
#include <vector>

#include <QString>

// A device's macro store as the program last read it whole or wrote it whole, kept in the
// data folder (kept_copy.h) in the store's own form, so that a store that a cut write left
// can be written back, also after a restart. Every read and write of a store that a window
// makes goes through ReadMacroStore and WriteMacroStore, which keep it.

// "<folder>/MacroStore_1C6C_xxxx.bin": the model's path; a unit with a serial number keeps
// its own store beside it (unitFilePath), which ReadMacroStore and WriteMacroStore choose.
QString keptMacroStorePath(const QString& dataFolder, DeviceId device);

// The kept macros (an empty list for a store kept empty); nothing when there is no kept
// store or it is not whole.
std::optional<std::vector<DeviceMacro>> loadKeptMacroStore(const QString& path);
bool keepMacroStore(const QString& path, std::span<const DeviceMacro> macros);

struct MacroStoreRead {
    KramRead read = KramRead::failed({});
    // What the store holds; empty when it holds no table, is damaged or could not be read.
    std::vector<DeviceMacro> macros;
    // Of the unit read (empty: it has none, or the read did not reach it).
    QString serialNumber;

    bool damaged() const { return kramReadStatus(read) == KramReadStatus::Damaged; }
};

// Reads the store of the device's target, at most limit bytes. A whole table is kept at
// the unit's path of keptPath (empty: nowhere); any other answer leaves the kept store as it
// was.
MacroStoreRead ReadMacroStore(CDeviceUpdate& device, UINT limit, const QString& keptPath,
                              const BlockOptions& options = {});

// Rewrites the store of the device's target with macros (CDeviceUpdate::RewriteKramTable,
// with the device's erase step); once they are written whole they are kept at the unit's
// path of keptPath.
BlockResult WriteMacroStore(CDeviceUpdate& device, std::span<const DeviceMacro> macros, UINT capacity,
                            const QString& keptPath, const BlockOptions& options = {});

// What the user is asked about a damaged store when a whole one of count macros is kept:
// the read's words and the offer to write it back. For a unit without a serial number the
// kept store may be another device's of the model: the question says so, and is asked with
// No as its default (MacroStoreRestoreButtons).
QString MacroStoreRestoreQuestion(const KramRead& read, std::size_t count, const QString& serialNumber);
platform::PromptButtons MacroStoreRestoreButtons(const QString& serialNumber);
