/*
 * Maps each UpdateKind to its device id, display name and server folder, and turns a file name
 * from an update-information line into a download address and a local path. An unknown kind gives
 * nullopt or an empty string from each mapping. The address and the path are built only after
 * isBareFileName accepts the name, so a name with separators, "..", control or format characters,
 * or noncharacters yields nullopt.
 */
#include "device/firmware_update_target.h"

#include <QDir>
#include <QUrl>

std::optional<DeviceId> deviceIdForUpdateKind(int kind) {
    switch (kind) {
    case UPDKIND_DORLANITE:
        return makeDeviceId(HID_VID, PID_DORLANITE);
    case UPDKIND_NUMPAD:
        return makeDeviceId(HID_VID, PID_NUMPAD);
    case UPDKIND_MARROWIN:
        return makeDeviceId(HID_VID, PID_MARROWIN);
    case UPDKIND_BLE_NUMPAD:
        return makeDeviceId(HID_VID, PID_BLE_NUMPAD);
    case UPDKIND_ZEPHYK:
        return makeDeviceId(HID_VID, PID_ZEPHYK);
    case UPDKIND_JOSTREL:
        return makeDeviceId(HID_VID, PID_JOSTREL);
    case UPDKIND_HARVEX:
        return makeDeviceId(HID_VID, PID_HARVEX);
    case UPDKIND_HARVEXPRO:
        return makeDeviceId(HID_VID, PID_HARVEXPRO);
    case UPDKIND_HARVEX3389:
        return makeDeviceId(HID_VID, PID_HARVEX3389);
    default:
        return std::nullopt;
    }
}

QString deviceNameForUpdateKind(int kind) {
    switch (kind) {
    case UPDKIND_DORLANITE:
        return QStringLiteral("Split Keyboard");
    case UPDKIND_NUMPAD:
        return QStringLiteral("NumPad");
    case UPDKIND_MARROWIN:
        return QStringLiteral("Marrowin");
    case UPDKIND_BLE_NUMPAD:
        return QStringLiteral("BLE NumPad");
    case UPDKIND_ZEPHYK:
        return QStringLiteral("Zephyk");
    case UPDKIND_JOSTREL:
        return QStringLiteral("Jostrel");
    case UPDKIND_HARVEX:
        return QStringLiteral("Harvex");
    case UPDKIND_HARVEXPRO:
        return QStringLiteral("HarvexPro");
    case UPDKIND_HARVEX3389:
        return QStringLiteral("Harvex3389");
    default:
        return {};
    }
}

QString firmwareDownloadFolder(int kind) {
    switch (kind) {
    case UPDKIND_DORLANITE:
        return QStringLiteral("FW_SW_Download/FW_SW_Download/SplitKeyboard/");
    case UPDKIND_NUMPAD:
        return QStringLiteral("FW_SW_Download/TolvarnNumpad/");
    case UPDKIND_BLE_NUMPAD:
        return QStringLiteral("FW_SW_Download/Tolvarn/Quillet/");
    case UPDKIND_MARROWIN:
        return QStringLiteral("FW_SW_Download/Tolvarn/Marrowin/");
    case UPDKIND_ZEPHYK:
        return QStringLiteral("FW_SW_Download/Tolvarn/Zephyk/");
    case UPDKIND_JOSTREL:
        return QStringLiteral("FW_SW_Download/Tolvarn/Jostrel/");
    case UPDKIND_HARVEX:
        return QStringLiteral("FW_SW_Download/Tolvarn/Harvex/");
    case UPDKIND_HARVEXPRO:
        return QStringLiteral("FW_SW_Download/Tolvarn/HarvexPro/");
    case UPDKIND_HARVEX3389:
        return QStringLiteral("FW_SW_Download/Tolvarn/Harvex_3389/");
    default:
        return {};
    }
}

bool isBareFileName(const QString& name) {
    // The contains test also refuses names that merely hold two dots inside, such as "fw..bin".
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        // The code-unit tests catch the ASCII controls. The category tests add C1 controls
        // (Other_Control) and invisible format characters such as U+200E (Other_Format).
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            return false;
    }
    // A URL does not carry noncharacters back (QUrl decodes them to U+FFFD): the file asked
    // for would not be the file kept.
    if (!QStringView(name).isValidUtf16())
        return false;
    // isValidUtf16 has already refused unpaired surrogates, so toUcs4 yields whole code points
    // here; a name holding U+FFFE or U+FDD0 is refused.
    for (const char32_t c : name.toUcs4()) {
        if (QChar::isNonCharacter(c))
            return false;
    }
    return true;
}

std::optional<QString> firmwareDownloadUrl(const QString& base, const QString& folder, const QString& name) {
    if (!isBareFileName(name))
        return std::nullopt;
    QString address = base;
    // Trailing slashes are stripped so that exactly one "/" joins base and folder: "base//"
    // becomes "base/". The folder ends in "/" itself, and only the name is percent-encoded, so a
    // space in it becomes %20.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address + QLatin1Char('/') + folder + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

std::optional<QString> firmwareDownloadPath(const QString& folder, const QString& name) {
    if (!isBareFileName(name))
        return std::nullopt;
    // filePath puts one separator between folder and name; the name cannot be absolute, because
    // "/", "\" and ":" were refused.
    return QDir(folder).filePath(name);
}

QString formatFirmwareVersion(DWORD version) {
    return QString::fromStdString(formatVersion(version));
}
