#include "devicepage/device_jobs.h"

DWORD ReadFirmwareVersion(CDeviceUpdate& device, DeviceId target, const std::function<bool()>& cancelled) {
    device.SetTarget(target);
    const auto version = device.ReadFirmwareVersion(cancelled);
    return version ? version.value() : 0;
}

BootLoaderOwnerAnswer AskBootLoaderOwner(CDeviceUpdate& device, const BootLoaderOwnerCheck& check,
                                         DeviceId owner, const BlockOptions& options) {
    if (check.idPairToo)
        return device.IdentifyBootLoaderDevice(deviceVendorId(owner), deviceProductId(owner));
    return CheckBootLoaderOwner(check.source, BootLoaderOwner{owner}, options);
}

std::vector<DeviceMacro> ReadDeviceMacroList(CDeviceUpdate& device, DeviceId target, UINT limit,
                                             const BlockOptions& options) {
    std::vector<DeviceMacro> macros;
    device.SetTarget(target);
    const KramRead read = device.ReadKramTable(limit, macros, options);
    if (!read || read->table == KramTableFound::None)
        macros.clear();
    return macros;
}
