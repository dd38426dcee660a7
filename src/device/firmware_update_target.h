#pragma once

#include "device/hid_protocol.h"

#include <optional>

#include <QString>

// What a page keeps for the firmware-update dialog. The page fills the address and the
// local path from its firmware information and sets bUpdatePending before the dialog opens;
// the dialog writes the versions back only after a completed update.
struct FirmwareUpdateTarget {
    QString strFirmwareUrl;
    QString strFirmwarePath;
    bool bUpdatePending = false; // start the write 5 s after the file is loaded
    DWORD dwCurrentVersion = 0;  // major << 16 | minor << 8 | patch
    DWORD dwAvailableVersion = 0;
    bool bUpdateAvailable = false;
};

// The kind of device a page hands to the dialog.
enum UpdateKind : int {
    UPDKIND_DORLANITE = 1,
    UPDKIND_NUMPAD = 3,
    UPDKIND_MARROWIN = 7,
    UPDKIND_BLE_NUMPAD = 8,
    UPDKIND_ZEPHYK = 9,
    UPDKIND_JOSTREL = 11,
    UPDKIND_HARVEX = 12,
    UPDKIND_HARVEXPRO = 13,
    UPDKIND_HARVEX3389 = 14,
};

// The full-size keyboards and the BLE NumPad are written through the Nano100 boot loader,
// without the family tag comparison; the others through 0x060B:0x2320.
constexpr bool usesNanoBootLoader(int kind) {
    return kind == UPDKIND_MARROWIN || kind == UPDKIND_BLE_NUMPAD || kind == UPDKIND_ZEPHYK;
}

// The page's device for a kind; nullopt for a kind no page uses.
std::optional<DeviceId> deviceIdForUpdateKind(int kind);
// The name the hub gives the kind's device ("Zephyk", "Split Keyboard"); empty for a kind no
// page uses.
QString deviceNameForUpdateKind(int kind);
// The folder on the update server where the kind's firmware files lie ("FW_SW_Download/...").
QString firmwareDownloadFolder(int kind);

// Whether a file name from an update-information line may be used: a bare name, no
// separators, no "..", no control characters, no noncharacters or broken surrogate pairs.
bool isBareFileName(const QString& name);
// base + "/" + folder + the name, percent-encoded; nullopt for a name that is not bare.
std::optional<QString> firmwareDownloadUrl(const QString& base, const QString& folder, const QString& name);
// Where the page keeps the downloaded file: folder + "/" + the name; nullopt for a name that
// is not bare, so that a name from the server never points outside the folder.
std::optional<QString> firmwareDownloadPath(const QString& folder, const QString& name);

// formatVersion for the user interface.
QString formatFirmwareVersion(DWORD version);
