#pragma once

#include "device/hid_protocol.h"
#include "platform/result.h"
#include "platform/win_types.h"

#include <QString>

// The outcome of one step of a firmware update: on success an optional note for the status
// line (the value, often empty); on failure a message a user can act on.
using FirmwareStep = Result<QString>;

// A device's ids as messages show them: "0x1C6C:0xA002".
inline QString deviceIdsText(WORD vendorId, WORD productId) {
    return QString::asprintf("0x%04X:0x%04X", vendorId, productId);
}

// Failures that more than one step reports.
inline QString bootLoaderUnreadableText() {
    return QStringLiteral(
        "The device's identity cannot be read through its boot loader. Unplug the device, plug it in "
        "again and retry the update.");
}
inline QString deviceNotConnectedText(WORD vendorId, WORD productId) {
    return QStringLiteral("The device %1 is not connected. Plug it in and try again.")
        .arg(deviceIdsText(vendorId, productId));
}

// A device waits in the boot loader 0x0483:0x2320, which no writer of the program speaks to.
inline QString unwrittenBootLoaderText() {
    return QStringLiteral(
               "The device waits in a boot loader this program does not write (%1). Nothing was sent to it.")
        .arg(deviceIdsText(BOOT_VID_ALT, BOOT_PID));
}

enum class LdromUpdateResult { Matches, Rewritten, ImageMissing, ImageUnusable, Failed };
// What a boot loader that needs no more work holds: the image, found there or written.
enum class LdromUpdated { Matches, Rewritten };
// Why it was not brought to the image; Failed first, the default a failure carries.
enum class LdromUpdateFault { Failed, ImageMissing, ImageUnusable };
// A failure's message says why (for ImageUnusable, why the image cannot be used); its context
// is the image's path.
using LdromUpdate = Result<LdromUpdated, LdromUpdateFault>;
// The update's result, for the callers that tell each apart.
LdromUpdateResult ldromUpdateResult(const LdromUpdate& update);
