#pragma once

#include "device/hid_protocol.h"
#include "platform/result.h"

#include <QString>

// Boot-loader (LDROM) images. The program ships none: they are device firmware that the
// maker supplies, installed as files named by their image id in one folder. A device whose
// image is not installed keeps its own boot loader.

struct LdromImageChoice {
    UINT imageId = 0;
    DWORD size = 0; // the size the image has
    LdromLayout layout;
};
// By the top four bits of the device's product id.
LdromImageChoice ldromImageForProduct(WORD productId);

// The folder: TOLVARN_LDROM_DIR when set, else the setting "Firmware/LdromFolder", else
// the installed data folder.
QString ldromImageFolder();
// "ldrom_149.bin" and so on.
QString ldromImageFileName(UINT imageId);

enum class LdromImageStatus { Loaded, Missing, Unusable };
// Why there is no image; Missing first, the default a failure carries.
enum class LdromImageFault { Missing, Unusable };
// The value is the image's path. A failure's message says why (for Unusable, why the image
// cannot be used); its context is the image's path.
using LdromImageLoad = Result<QString, LdromImageFault>;
LdromImageStatus ldromImageStatus(const LdromImageLoad& load);
// Reads the image into firmwareLoader().LdromImage; anything but Loaded leaves it empty.
LdromImageLoad LoadLdromResource(const LdromImageChoice& choice);
