#include "platform/resource_images.h"

#include <QFile>

namespace platform {

QString pngResourcePath(UINT id) {
    return QStringLiteral(":/png/%1.png").arg(id);
}

QString iconResourcePath(UINT id) {
    return QStringLiteral(":/icon/%1.png").arg(id);
}

QImage loadPngResource(UINT id) {
    if (id == 0)
        return {};
    QImage image;
    if (!image.load(pngResourcePath(id), "PNG"))
        return {};
    // Opaque images are drawn as they are; only those with transparency need premultiplying.
    if (image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QIcon loadIconResource(UINT id) {
    const QString path = iconResourcePath(id);
    if (id == 0 || !QFile::exists(path))
        return {};
    return QIcon(path);
}

} // namespace platform
