/*
 * Keeps one profile entry naming the UpdateKind of a firmware update that has started but not been
 * closed, so that a later start can name the device left in its boot loader. noteFirmwareUpdate
 * writes the kind. endFirmwareUpdateNote clears it only when that kind's boot loader is absent
 * from the bus. notedFirmwareUpdate reads the entry back and accepts only kinds that
 * deviceIdForUpdateKind knows.
 */
#include "device/firmware_update_note.h"

#include "device/firmware_step.h"
#include "device/firmware_update_target.h"
#include "device/hid_transport.h"
#include "platform/profile_settings.h"

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("Firmware");
const QString kEntry = QStringLiteral("UpdateUnderWay");

// Marrowin, BLE NumPad and Zephyk give 0x060B:0xE000; every other kind gives 0x060B:0x2320.
DeviceId bootLoaderOf(int kind) {
    return usesNanoBootLoader(kind) ? makeDeviceId(BOOT_VID, BOOT_PID_NANO)
                                    : makeDeviceId(BOOT_VID, BOOT_PID);
}

} // namespace

void noteFirmwareUpdate(int updateKind) {
    platform::WriteProfileString(kSection, kEntry, QString::number(updateKind));
}

void clearFirmwareUpdateNote() {
    if (notedFirmwareUpdate())
        platform::WriteProfileString(kSection, kEntry, QString());
}

void endFirmwareUpdateNote(int updateKind) {
    if (!FindHidDevice(bootLoaderOf(updateKind)))
        clearFirmwareUpdateNote();
}

std::optional<int> notedFirmwareUpdate() {
    bool number = false;
    // An empty or non-numeric entry makes toInt report failure, so a cleared note reads as
    // nullopt.
    const int kind = platform::GetProfileString(kSection, kEntry).toInt(&number);
    if (!number || !deviceIdForUpdateKind(kind))
        return std::nullopt;
    return kind;
}

QString bootLoaderWaitingText(const std::vector<DeviceNode>& present, std::optional<int> notedKind) {
    if (!notedKind || !deviceIdForUpdateKind(*notedKind))
        return {};
    const DeviceId bootLoader = bootLoaderOf(*notedKind);
    const bool waits = std::any_of(present.begin(), present.end(),
                                   [bootLoader](const DeviceNode& node) { return node.Id() == bootLoader; });
    if (!waits)
        return {};
    return QStringLiteral(
               "The firmware update of the %1 did not finish: the %1 waits in its boot loader (%2). "
               "Open the %1 page to finish the update.")
        .arg(deviceNameForUpdateKind(*notedKind),
             deviceIdsText(deviceVendorId(bootLoader), deviceProductId(bootLoader)));
}
