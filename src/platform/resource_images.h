#pragma once

#include "platform/win_types.h"

#include <QIcon>
#include <QImage>
#include <QString>

namespace platform {

// PNG skins and icons are Qt resources named by their integer ids.
QString pngResourcePath(UINT id);
QString iconResourcePath(UINT id);

// RGB32 for an opaque image, else premultiplied ARGB32; a null image when the id names no PNG
// resource or it cannot be decoded.
QImage loadPngResource(UINT id);
// A null icon when the id names no icon.
QIcon loadIconResource(UINT id);

} // namespace platform
