#pragma once

#include "platform/win_types.h"

#include <functional>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace platform {

// PNG skins and icons are Qt resources named by their integer ids.
QString pngResourcePath(UINT id);
QString iconResourcePath(UINT id);

// RGB32 for an opaque image, else premultiplied ARGB32; a null image when the id names no PNG
// resource or it cannot be decoded.
QImage loadPngResource(UINT id);
// The same for painting straight onto a window.
QPixmap loadPngPixmap(UINT id);
// A null icon when the id names no icon.
QIcon loadIconResource(UINT id);
// A PNG resource's size from its header; invalid when the id names no PNG.
QSize pngResourceSize(UINT id);

// A picture the code asks for and the program lacks is logged with its id, once per id,
// instead of drawing nothing in silence. The handler hears of each as well: tests make it a
// failure. Any thread; the handler must be set while no picture is being loaded.
enum class PictureKind { Png, Icon };
void reportMissingPicture(PictureKind kind, UINT id);
using MissingPictureHandler = std::function<void(PictureKind kind, UINT id)>;
void setMissingPictureHandler(MissingPictureHandler handler);

} // namespace platform
