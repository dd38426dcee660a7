/*
 * Reads the standing firmware-update note, then tells the user, in the log and in a prompt, which
 * device waits in its boot loader.
 */
#include "app/boot_loader_notice.h"

#include "app/hub_log.h"
#include "device/device_watcher.h"
#include "device/firmware_update_note.h"
#include "platform/prompts.h"

void tellDeviceWaitingInBootLoader() {
    const std::optional<int> noted = notedFirmwareUpdate();
    if (!noted)
        return;
    DeviceWatcher& watcher = DeviceWatcher::Instance();
    if (watcher.Present().empty())
        watcher.Poll();
    const QString text = bootLoaderWaitingText(watcher.Present(), noted);
    // An empty text means nothing to tell: no log line and no prompt.
    if (text.isEmpty())
        return;
    qCInfo(lcHub).noquote() << text;
    platform::prompts().message(text, platform::PromptButtons::Ok, platform::PromptIcon::Information);
}
