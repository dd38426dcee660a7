/*
 * Reads and writes the device's macro store for the manager, with theDeviceMacros as the list both
 * calls share. Read records what it found in flags (read, damaged, holds macros) and keeps the
 * unit's serial number. SendToDevice checks those flags to refuse writes that could lose macros,
 * then updates them from the write's result. Read must therefore come first: SendToDevice refuses
 * to write until a read has not failed.
 */
#include "macros/device_macro_store.h"

#include "device/device_macro.h"
#include "device/kept_macro_store.h"
#include "macros/device_macro_list.h"

#include <utility>

DeviceMacroStore::DeviceMacroStore(CDeviceUpdate& device, int deviceKind, QString keptPath)
    : m_device(device), m_deviceKind(deviceKind), m_keptPath(std::move(keptPath)) {}

QString DeviceMacroStore::KeptPath() const {
    return unitFilePath(m_keptPath, m_serialNumber);
}

UINT DeviceMacroStore::Limit() const {
    return MacroStoreLimit(m_deviceKind);
}

KramRead DeviceMacroStore::Read(const BlockOptions& options) {
    // Cleared first, so a failed read leaves the list empty rather than holding the macros of an
    // earlier read.
    theDeviceMacros.clear();
    MacroStoreRead read = ReadMacroStore(m_device, Limit(), m_keptPath, options);
    // KeptPath builds the kept store's path from this serial number.
    m_serialNumber = read.serialNumber;
    const KramReadStatus status = kramReadStatus(read.read);
    // Only Failed leaves the store unread. Damaged still counts as read, so a damaged store can be
    // written over to repair it.
    m_read = status != KramReadStatus::Failed;
    m_damaged = status == KramReadStatus::Damaged;
    m_holdsMacros = !read.macros.empty();
    theDeviceMacros = std::move(read.macros);
    return read.read;
}

BlockResult DeviceMacroStore::SendToDevice(const BlockOptions& options, bool userDeleted) {
    // BadRequest marks a refusal made before anything was sent. The cut-write check below treats
    // it as a write that left the device untouched.
    BlockResult refused;
    refused.fault = BlockFault::BadRequest;
    if (!m_read) {
        refused.message =
            QStringLiteral("The device's macro store could not be read, so it is not written: its "
                           "macros would be lost. Connect the device and open the macro window "
                           "again.");
        return refused;
    }
    // An empty list written over a store that holds macros or is damaged would erase them.
    // userDeleted says the user meant the deletion.
    if (theDeviceMacros.empty() && !userDeleted && (m_holdsMacros || m_damaged)) {
        refused.message =
            m_damaged ? QStringLiteral("The device's macro store is damaged; a write to it may have been cut "
                                       "short. The device list is empty, so nothing was written. Put macros "
                                       "into the device list and apply them to repair the store.")
                      : QStringLiteral("The device list is empty, so nothing was written: that would leave "
                                       "the device without the macros its store holds. To remove them, "
                                       "delete them in the device list.");
        return refused;
    }
    const BlockResult written = WriteMacroStore(m_device, theDeviceMacros, Limit(), m_keptPath, options);
    // A write that completed clears the damage and cut flags, and an empty list now means an empty
    // store.
    if (written) {
        m_holdsMacros = !theDeviceMacros.empty();
        m_damaged = false;
        m_writeCut = false;
    } else if (written.fault != BlockFault::BadRequest && written.fault != BlockFault::NotConnected &&
               written.fault != BlockFault::Cancelled) {
        // The device was touched: its store may hold the write only in part.
        m_damaged = true;
        m_writeCut = true;
    }
    return written;
}
