#pragma once

#include "device/block_transfer.h"
#include "device/device_update.h"
#include "device/kram_table.h"

#include <QString>

// The macro manager's link to the macro store of the device it serves: reading the store
// into theDeviceMacros and writing theDeviceMacros back (APPLY and the device DELETE).
//
// A store that could not be read is not an empty store: until a read has told what the
// store holds (a table, damaged or not, or none), writing is refused, so that a failed read
// never leads to a store erased by mistake. Nor does an empty list replace a store that
// holds macros or is damaged, unless the user deleted them.
//
// Both calls are synchronous, may take seconds, and read or change theDeviceMacros on the
// calling thread; the device is the target of the CDeviceUpdate given (its erase step is the
// store's erase block, which the opener sets). Whole reads and writes are kept at keptPath
// (kept_macro_store.h; empty: nowhere).
class DeviceMacroStore {
public:
    DeviceMacroStore(CDeviceUpdate& device, int deviceKind, QString keptPath = {});

    int DeviceKind() const { return m_deviceKind; }
    UINT Limit() const; // MacroStoreLimit of the kind
    // The kept store of the unit read last, and its serial number (empty: it has none).
    QString KeptPath() const;
    const QString& SerialNumber() const { return m_serialNumber; }

    // Empties theDeviceMacros and reads the store into it, at most Limit() bytes. Read and
    // Partial fill the list; Empty and Damaged leave it empty; Failed leaves it empty and
    // the store unread. The message of Partial, Damaged and Failed is for the user.
    KramRead Read(const BlockOptions& options = {});
    // A read found out what the store holds.
    bool IsRead() const { return m_read; }
    // What the store holds as far as the last read or write tells.
    bool HoldsMacros() const { return m_holdsMacros; }
    bool IsDamaged() const { return m_damaged; }
    // The last write reached the device and did not end: the store may hold it only in part.
    bool WriteCut() const { return m_writeCut; }

    // Writes theDeviceMacros into the store: erases it, writes the table (none for an empty
    // list) and finishes. Refused (BadRequest, nothing sent, with a message) while the store
    // is unread, when the list does not fit, or when the list is empty while the store holds
    // macros or is damaged and userDeleted is not set. Resends of each packet are bounded
    // (BlockOptions::resendLimit); a device that goes away ends it with a message.
    BlockResult SendToDevice(const BlockOptions& options = {}, bool userDeleted = false);

private:
    CDeviceUpdate& m_device;
    int m_deviceKind;
    QString m_keptPath;
    QString m_serialNumber;
    bool m_read = false;
    bool m_holdsMacros = false;
    bool m_damaged = false;
    bool m_writeCut = false;
};
