/*
 * Calls the helpers that turn an update kind and a firmware file name into a download address, a
 * local path, a device id, a folder and a version text. It also checks the start-up text shown for
 * a device left in its boot loader. Each test calls the helpers directly with fixed inputs and
 * uses no device.
 */
#include "device/firmware_update_note.h"
#include "device/firmware_update_target.h"

#include <gtest/gtest.h>

TEST(FirmwareAddress, OnlyBareNamesPercentEncoded) {
    const QString base = QStringLiteral("https://update.example/");
    const QString folder = firmwareDownloadFolder(UPDKIND_ZEPHYK);
    // Spaces and '#' in a bare name are percent-encoded, so that the name can neither break the
    // path nor start a URL fragment.
    EXPECT_EQ(firmwareDownloadUrl(base, folder, QStringLiteral("Zephyk 1.2A#x.suf")),
              QStringLiteral("https://update.example/FW_SW_Download/Tolvarn/Zephyk/Zephyk%201.2A%23x.suf"));
    // The following are not bare names: empty and dot names, any name with a slash, backslash or
    // drive colon, a double dot inside, and tabs or newlines. Both the address helper and the path
    // helper refuse them.
    for (const char* name :
         {"", ".", "..", "../x.suf", "a/b.suf", "a\\b.suf", "x..suf", "c:x.suf", "a\tb.suf", "a\nb.suf"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isBareFileName(QString::fromLatin1(name)));
        EXPECT_FALSE(firmwareDownloadUrl(base, folder, QString::fromLatin1(name)));
        EXPECT_FALSE(firmwareDownloadPath(QStringLiteral("/data"), QString::fromLatin1(name)));
    }
    // A folder given with a trailing slash gets no second one.
    EXPECT_EQ(firmwareDownloadPath(QStringLiteral("/data/"), QStringLiteral("Zephyk 1.2A.suf")),
              QStringLiteral("/data/Zephyk 1.2A.suf"));
    EXPECT_FALSE(isBareFileName(QStringLiteral("a\u202Eb.suf"))); // a direction override hides the extension
}

TEST(FirmwareAddress, KindsDevicesAndFolders) {
    EXPECT_EQ(deviceIdForUpdateKind(UPDKIND_DORLANITE), makeDeviceId(HID_VID, PID_DORLANITE));
    EXPECT_EQ(deviceIdForUpdateKind(UPDKIND_HARVEX3389), makeDeviceId(HID_VID, PID_HARVEX3389));
    // Kind 2 has no device, and at 546 it has no name either.
    EXPECT_FALSE(deviceIdForUpdateKind(2));
    EXPECT_TRUE(usesNanoBootLoader(UPDKIND_BLE_NUMPAD));
    EXPECT_FALSE(usesNanoBootLoader(UPDKIND_NUMPAD));
    EXPECT_EQ(firmwareDownloadFolder(UPDKIND_HARVEX3389),
              QStringLiteral("FW_SW_Download/Tolvarn/Harvex_3389/"));
    // 0x01020A splits into 01, 02 and 0A and reads 1.2A, while 0x010209 reads 1.29.
    EXPECT_EQ(formatFirmwareVersion(0x01020A), QStringLiteral("1.2A"));
    EXPECT_EQ(formatFirmwareVersion(0x010209), QStringLiteral("1.29"));
}

// The start's word on a device left in a boot loader: only for the device of an update that
// did not end, and only while its boot loader is there.
TEST(BootLoaderWaiting, NamesTheDeviceOfTheUpdateThatDidNotEnd) {
    const auto node = [](WORD vendorId, WORD productId) {
        DeviceNode made;
        made.path = "/dev/hidraw0";
        made.vendorId = vendorId;
        made.productId = productId;
        return made;
    };
    const DeviceNode nano = node(BOOT_VID, BOOT_PID_NANO);
    const DeviceNode main = node(BOOT_VID, BOOT_PID);
    struct Case {
        const char* name;
        std::vector<DeviceNode> present;
        std::optional<int> noted;
        QString text;
    };
    // Text appears only when a noted kind has a device and that device's boot loader is present.
    // In these cases the Zephyk's text needs the nano loader, and the split keyboard's needs the
    // main one.
    const Case cases[] = {
        {"nothing noted", {nano, main}, std::nullopt, QString()},
        {"a kind no page uses", {nano, main}, 2, QString()},
        {"the device runs its application", {node(HID_VID, PID_ZEPHYK)}, UPDKIND_ZEPHYK, QString()},
        {"another boot loader waits", {main}, UPDKIND_ZEPHYK, QString()},
        {"one no writer uses", {node(BOOT_VID_ALT, BOOT_PID)}, UPDKIND_HARVEX, QString()},
        {"the Zephyk",
         {main, nano},
         UPDKIND_ZEPHYK,
         QStringLiteral(
             "The firmware update of the Zephyk did not finish: the Zephyk waits in its boot loader "
             "(0x060B:0xE000). Open the Zephyk page to finish the update.")},
        {"the split keyboard",
         {main},
         UPDKIND_DORLANITE,
         QStringLiteral(
             "The firmware update of the Split Keyboard did not finish: the Split Keyboard waits in its "
             "boot loader (0x060B:0x2320). Open the Split Keyboard page to finish the update.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bootLoaderWaitingText(c.present, c.noted), c.text);
    }
    EXPECT_TRUE(deviceNameForUpdateKind(2).isEmpty());
}
