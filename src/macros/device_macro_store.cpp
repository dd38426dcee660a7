#include "macros/device_macro_store.h"

#include "device/device_macro.h"
#include "macros/device_macro_list.h"

DeviceMacroStore::DeviceMacroStore(CDeviceUpdate& device, int deviceKind)
    : m_device(device), m_deviceKind(deviceKind) {}

UINT DeviceMacroStore::Limit() const {
    return MacroStoreLimit(m_deviceKind);
}

KramRead DeviceMacroStore::Read(const BlockOptions& options) {
    theDeviceMacros.clear();
    const KramRead read = m_device.ReadKramTable(Limit(), options);
    m_read = kramReadStatus(read) != KramReadStatus::Failed;
    return read;
}

BlockResult DeviceMacroStore::SendToDevice(const BlockOptions& options) {
    if (!m_read) {
        BlockResult refused;
        refused.fault = BlockFault::BadRequest;
        refused.message =
            QStringLiteral("The device's macro store could not be read, so it is not written: its "
                           "macros would be lost. Connect the device and open the macro window "
                           "again.");
        return refused;
    }
    return m_device.RewriteKramTable(Limit(), options);
}
