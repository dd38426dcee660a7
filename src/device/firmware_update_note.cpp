#include "device/firmware_update_note.h"

#include "device/firmware_step.h"
#include "device/firmware_update_target.h"
#include "platform/profile_settings.h"

#include <algorithm>
#include <array>

#include <QStringList>

namespace {

const QString kSection = QStringLiteral("Firmware");
const QString kEntry = QStringLiteral("UpdateUnderWay");

constexpr std::array<int, 9> kKinds{UPDKIND_DORLANITE,  UPDKIND_NUMPAD,    UPDKIND_MARROWIN,
                                    UPDKIND_BLE_NUMPAD, UPDKIND_ZEPHYK,    UPDKIND_JOSTREL,
                                    UPDKIND_HARVEX,     UPDKIND_HARVEXPRO, UPDKIND_HARVEX3389};

DeviceId bootLoaderOf(int kind) {
    return usesNanoBootLoader(kind) ? makeDeviceId(BOOT_VID, BOOT_PID_NANO)
                                    : makeDeviceId(BOOT_VID, BOOT_PID);
}

// "A, B or C".
QString oneOf(const QStringList& names) {
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + names.last();
}

} // namespace

void noteFirmwareUpdate(int updateKind) {
    platform::WriteProfileString(kSection, kEntry, QString::number(updateKind));
}

void clearFirmwareUpdateNote() {
    if (notedFirmwareUpdate())
        platform::WriteProfileString(kSection, kEntry, QString());
}

std::optional<int> notedFirmwareUpdate() {
    bool number = false;
    const int kind = platform::GetProfileString(kSection, kEntry).toInt(&number);
    if (!number || !deviceIdForUpdateKind(kind))
        return std::nullopt;
    return kind;
}

QString bootLoaderWaitingText(const std::vector<DeviceNode>& present, std::optional<int> notedKind) {
    const auto waits = [&present](DeviceId bootLoader) {
        return std::any_of(present.begin(), present.end(),
                           [bootLoader](const DeviceNode& node) { return node.Id() == bootLoader; });
    };
    QStringList texts;
    for (const DeviceId bootLoader :
         {makeDeviceId(BOOT_VID, BOOT_PID), makeDeviceId(BOOT_VID, BOOT_PID_NANO)}) {
        if (!waits(bootLoader))
            continue;
        if (notedKind && bootLoaderOf(*notedKind) == bootLoader) {
            const QString name = deviceNameForUpdateKind(*notedKind);
            texts << QStringLiteral("The firmware update of the %1 did not finish: the %1 waits in its boot "
                                    "loader. Open the %1 page to finish the update.")
                         .arg(name);
            continue;
        }
        QStringList names;
        for (const int kind : kKinds) {
            if (bootLoaderOf(kind) == bootLoader)
                names << deviceNameForUpdateKind(kind);
        }
        texts << QStringLiteral("A device waits in its boot loader (%1): its firmware update did not finish. "
                                "Open its page (%2) to finish the update.")
                     .arg(deviceIdsText(deviceVendorId(bootLoader), deviceProductId(bootLoader)),
                          oneOf(names));
    }
    return texts.join(QLatin1Char('\n'));
}
