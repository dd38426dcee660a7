#include "devicepage/device_jobs.h"

#include <array>

DWORD ReadFirmwareVersion(CDeviceUpdate& device, DeviceId target) {
    device.SetTarget(target);
    std::array<BYTE, 3> version{};
    if (!device.GetVersion(commandPacket(HIDCMD_GET_VERSION), version))
        return 0;
    return versionFromBytes(version[0], version[1], version[2]);
}

BootLoaderIdentity CheckBootLoaderOwner(CDeviceUpdate& device, const BootLoaderOwnerCheck& check,
                                        DeviceId owner, const BlockOptions& options) {
    if (check.idPairToo)
        return device.IdentifyBootLoaderDevice(deviceVendorId(owner), deviceProductId(owner));
    std::vector<BYTE> block(check.source.size, 0);
    if (!ReadIdBlockFrom(check.source, block, options))
        return BootLoaderIdentity::Unreadable;
    return idBlockNames(block, owner) ? BootLoaderIdentity::Matches : BootLoaderIdentity::OtherDevice;
}

DeviceMacroListRead ReadDeviceMacroList(CDeviceUpdate& device, DeviceId target, UINT limit,
                                        const BlockOptions& options) {
    DeviceMacroListRead result;
    device.SetTarget(target);
    result.read = device.ReadKramTable(limit, result.macros, options);
    if (result.read.status != KramReadStatus::Read && result.read.status != KramReadStatus::Partial)
        result.macros.clear();
    return result;
}
