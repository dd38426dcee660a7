#pragma once

#include "device/device_watcher.h"

#include <optional>
#include <vector>

#include <QString>

// Which device's firmware update is under way, kept in the profile from the moment the
// dialog starts until the device runs its new firmware. A write cut by the program's end
// leaves it standing, so that the next start can name the device that waits in its boot
// loader. User-interface thread only.
void noteFirmwareUpdate(int updateKind);
void clearFirmwareUpdateNote();
// The UpdateKind of an update that did not end; nullopt when none is noted.
std::optional<int> notedFirmwareUpdate();

// What to tell at start when a device waits in one of the boot loaders the program writes:
// which device (the noted one when it uses that boot loader, else the models that do) and
// that its page finishes the update. Empty when none waits.
QString bootLoaderWaitingText(const std::vector<DeviceNode>& present, std::optional<int> notedKind);
