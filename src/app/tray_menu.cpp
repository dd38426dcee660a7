/*
 * Builds the tray menu afresh as a TrayMenuModel, probing each device through the caller's probe,
 * then turns it into a CMenuXP. The count of present devices decides which device items are
 * listed. The Marrowin's battery is read only when its item is listed.
 */
#include "app/tray_menu.h"

#include "controls/ui/menu_xp.h"
#include "platform/command_ids.h"
#include "platform/resource_images.h"

#include <array>
#include <map>

namespace {

// The devices that count, in the order they are probed; the Zephyk keyboard does not.
constexpr std::array<WORD, 7> kCountedProducts = {PID_NUMPAD, PID_BLE_NUMPAD, PID_MARROWIN,  PID_JOSTREL,
                                                  PID_HARVEX, PID_HARVEXPRO,  PID_HARVEX3389};

struct DeviceItem {
    WORD productId;
    UINT command;
    const char* text;
    UINT icon;
    // Listed whenever the device is there, whatever the count: the wireless keypad, the split
    // keyboard and the Zephyk have no other way to their pages once a page has replaced the
    // hub.
    bool always = false;
};

// The wireless keypad's item opens its page through the hub's own tile command.
constexpr DeviceItem kDeviceItems[] = {
    {PID_NUMPAD, ID_TRAY_NUMPAD, "&Numpad", IDI_TRAY_KEYBOARD},
    {PID_BLE_NUMPAD, IDC_HUB_BLE_NUMPAD, "&BLE NumPad", IDI_TRAY_KEYBOARD, true},
    {PID_DORLANITE, ID_TRAY_SPLITKEYBOARD, "&Split Keyboard", IDI_TRAY_KEYBOARD, true},
    {PID_MARROWIN, ID_TRAY_MARROWIN, "&Marrowin", IDI_TRAY_KEYBOARD},
    {PID_ZEPHYK, ID_TRAY_ZEPHYK, "&Zephyk", IDI_TRAY_KEYBOARD, true},
    {PID_JOSTREL, ID_TRAY_JOSTREL, "&Jostrel", IDI_TRAY_MOUSE},
    {PID_HARVEX, ID_TRAY_HARVEX, "&Harvex", IDI_TRAY_MOUSE},
    {PID_HARVEXPRO, ID_TRAY_HARVEXPRO, "&Harvex_3360", IDI_TRAY_MOUSE},
    {PID_HARVEX3389, ID_TRAY_HARVEX3389, "&Harvex_3389", IDI_TRAY_MOUSE},
};

} // namespace

// Opens the Marrowin, sends one request and reads one reply, whose first byte is the level. Every
// failure leaves the level at 0, and the device is closed on every path after a successful open.
BYTE QueryMarrowinBattery() {
    CHidCmd command;
    if (!command.m_Io.Open(HID_VID, PID_MARROWIN) || !command.m_Io.IsOpen())
        return 0;
    std::array<BYTE, HID_CMD_PACKET_SIZE> request{};
    request[0] = HIDCMD_BATTERY;
    DWORD sent = 0;
    BYTE level = 0;
    if (command.WriteReport(request, sent)) {
        std::array<BYTE, HID_REPLY_PACKET_SIZE> reply{};
        DWORD got = 0;
        if (command.ReadReport(reply, got))
            level = reply[0];
    }
    command.m_Io.Close();
    return level;
}

// With 57, the text is "&Marrowin [ Battery : 57% ]"; int{} makes arg print the number instead of
// a character.
QString MarrowinItemText(BYTE batteryLevel) {
    if (batteryLevel == 0)
        return QStringLiteral("&Marrowin");
    return QStringLiteral("&Marrowin [ Battery : %1% ]").arg(int{batteryLevel});
}

TrayMenuModel BuildTrayMenuModel(const ProgramUpdateState& update, bool autorun, const DeviceProbe& probe,
                                 const BatteryQuery& battery) {
    // Each device is probed once per menu: a probe enumerates the bus.
    std::map<WORD, bool> present;
    // try_emplace reports whether the product is new, so each product is probed at most once, even
    // though counting and listing both ask about it.
    const auto isPresent = [&](WORD productId) {
        const auto [entry, added] = present.try_emplace(productId, false);
        if (added)
            entry->second = probe(makeDeviceId(HID_VID, productId));
        return entry->second;
    };

    TrayMenuModel model;
    // The split keyboard and the Zephyk are not among the counted products, so with only these two
    // present the count stays 0.
    for (const WORD productId : kCountedProducts)
        model.deviceCount += isPresent(productId) ? 1 : 0;

    if (update.m_bNewSwVersion)
        model.items.push_back({ID_TRAY_SWUPDATE, UpdateItemText(update.m_nSwVersion, update.m_nNewSwVersion),
                               IDI_TRAY_PROGRAM, false});

    for (const DeviceItem& device : kDeviceItems) {
        // With the count at 0, only the present items marked always are listed. For example, a
        // lone split keyboard gives Split Keyboard, Autorun and Exit, while a Numpad and a Harvex
        // give a count of 2 and both items.
        if ((model.deviceCount == 0 && !device.always) || !isPresent(device.productId))
            continue;
        QString text = QString::fromLatin1(device.text);
        if (device.productId == PID_MARROWIN) {
            // Only here, once the Marrowin is listed, is the battery queried, and a failed query
            // leaves the plain name.
            model.batteryLevel = battery();
            text = MarrowinItemText(model.batteryLevel);
        }
        model.items.push_back({device.command, text, device.icon, false});
    }

    model.autorun = autorun;
    model.items.push_back({ID_TRAY_AUTORUN, QStringLiteral("&Autorun"), 0, autorun});
    model.items.push_back({ID_TRAY_EXIT, QStringLiteral("&Exit..."), IDI_TRAY_EXIT, false});
    return model;
}

CMenuXP* CreateTrayFileMenu(const TrayMenuModel& model, QWidget* parent) {
    auto* menu = new CMenuXP(parent);
    menu->setTitle(QStringLiteral("&FILE"));
    for (const TrayMenuItem& item : model.items) {
        // An icon id of 0 gives an empty icon; only the Autorun item carries a check mark.
        const QIcon icon = item.iconId != 0 ? platform::loadIconResource(item.iconId) : QIcon();
        menu->AppendItem(new CMenuXPText(item.id, item.text, icon));
        if (item.id == ID_TRAY_AUTORUN)
            menu->CheckMenuItem(item.id, item.checked);
    }
    return menu;
}
