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

DeviceMacroListRead ReadDeviceMacroList(CDeviceUpdate& device, DeviceId target, UINT limit,
                                        const BlockOptions& options) {
    DeviceMacroListRead result;
    device.SetTarget(target);
    result.read = device.ReadKramTable(limit, result.macros, options);
    if (!result.read || !result.read->table)
        result.macros.clear();
    return result;
}
