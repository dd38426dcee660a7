#include "device/firmware_update_target.h"

#include <gtest/gtest.h>

TEST(FirmwareAddress, OnlyBareNamesPercentEncoded) {
    const QString base = QStringLiteral("https://update.example/");
    const QString folder = firmwareDownloadFolder(UPDKIND_ZEPHYK);
    EXPECT_EQ(firmwareDownloadUrl(base, folder, QStringLiteral("Zephyk 1.2A#x.suf")),
              QStringLiteral("https://update.example/FW_SW_Download/Tolvarn/Zephyk/Zephyk%201.2A%23x.suf"));
    for (const char* name :
         {"", ".", "..", "../x.suf", "a/b.suf", "a\\b.suf", "x..suf", "c:x.suf", "a\tb.suf", "a\nb.suf"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isBareFileName(QString::fromLatin1(name)));
        EXPECT_FALSE(firmwareDownloadUrl(base, folder, QString::fromLatin1(name)));
        EXPECT_FALSE(firmwareDownloadPath(QStringLiteral("/data"), QString::fromLatin1(name)));
    }
    EXPECT_EQ(firmwareDownloadPath(QStringLiteral("/data/"), QStringLiteral("Zephyk 1.2A.suf")),
              QStringLiteral("/data/Zephyk 1.2A.suf"));
    EXPECT_FALSE(isBareFileName(QStringLiteral("a\u202Eb.suf"))); // a direction override hides the extension
}

TEST(FirmwareAddress, KindsDevicesAndFolders) {
    EXPECT_EQ(deviceIdForUpdateKind(UPDKIND_DORLANITE), makeDeviceId(HID_VID, PID_DORLANITE));
    EXPECT_EQ(deviceIdForUpdateKind(UPDKIND_HARVEX3389), makeDeviceId(HID_VID, PID_HARVEX3389));
    EXPECT_FALSE(deviceIdForUpdateKind(2));
    EXPECT_TRUE(usesNanoBootLoader(UPDKIND_BLE_NUMPAD));
    EXPECT_FALSE(usesNanoBootLoader(UPDKIND_NUMPAD));
    EXPECT_EQ(firmwareDownloadFolder(UPDKIND_HARVEX3389),
              QStringLiteral("FW_SW_Download/Tolvarn/Harvex_3389/"));
    EXPECT_EQ(formatFirmwareVersion(0x01020A), QStringLiteral("1.2A"));
    EXPECT_EQ(formatFirmwareVersion(0x010209), QStringLiteral("1.29"));
}
