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
// For an update that ended, good or bad: the note goes unless the kind's boot loader is on
// the bus, where the device still waits for its firmware.
void endFirmwareUpdateNote(int updateKind);
// The UpdateKind of an update that did not end; nullopt when none is noted.
std::optional<int> notedFirmwareUpdate();

// What to tell at start when the device of an update that did not end waits in its boot
// loader: which device, and that its page finishes the update. Empty otherwise: a boot
// loader without a cut update behind it is the pages' to take up.
QString bootLoaderWaitingText(const std::vector<DeviceNode>& present, std::optional<int> notedKind);
