/*
 * Point the shared command layer at the target device before each read and reduce the answers to
 * what a page needs. AskBootLoaderOwner picks between an id-pair query and an id-block check, and
 * leaves the target as it is.
 */
#include "devicepage/device_jobs.h"

DWORD ReadFirmwareVersion(CDeviceUpdate& device, DeviceId target, const std::function<bool()>& cancelled) {
    device.SetTarget(target);
    const auto version = device.ReadFirmwareVersion(cancelled);
    // A read that brought no version gives 0, which callers take as no answer.
    return version ? version.value() : 0;
}

BootLoaderOwnerAnswer AskBootLoaderOwner(CDeviceUpdate& device, const BootLoaderOwnerCheck& check,
                                         DeviceId owner, const BlockOptions& options) {
    if (check.idPairToo)
        return device.IdentifyBootLoaderDevice(deviceVendorId(owner), deviceProductId(owner));
    return CheckBootLoaderOwner(check.source, BootLoaderOwner{owner}, options);
}

MacroStoreRead ReadDeviceMacroList(CDeviceUpdate& device, DeviceId target, UINT limit,
                                   const QString& keptPath, const BlockOptions& options) {
    device.SetTarget(target);
    return ReadMacroStore(device, limit, keptPath, options);
}
