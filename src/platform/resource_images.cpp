#include "platform/resource_images.h"

#include <mutex>
#include <set>
#include <utility>

#include <QFile>
#include <QtDebug>

namespace platform {
namespace {

struct MissingPictures {
    std::mutex mutex;
    std::set<std::pair<PictureKind, UINT>> reported;
    MissingPictureHandler handler;
};

MissingPictures& missingPictures() {
    static MissingPictures missing;
    return missing;
}

} // namespace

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
    if (!image.load(pngResourcePath(id), "PNG")) {
        reportMissingPicture(PictureKind::Png, id);
        return {};
    }
    // Opaque images are drawn as they are; only those with transparency need premultiplying.
    if (image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QPixmap loadPngPixmap(UINT id) {
    if (id == 0)
        return {};
    QPixmap pixmap;
    if (!pixmap.load(pngResourcePath(id), "PNG"))
        reportMissingPicture(PictureKind::Png, id);
    return pixmap;
}

QIcon loadIconResource(UINT id) {
    const QString path = iconResourcePath(id);
    if (id == 0)
        return {};
    if (!QFile::exists(path)) {
        reportMissingPicture(PictureKind::Icon, id);
        return {};
    }
    return QIcon(path);
}

void reportMissingPicture(PictureKind kind, UINT id) {
    MissingPictures& missing = missingPictures();
    MissingPictureHandler handler;
    {
        const std::lock_guard<std::mutex> lock(missing.mutex);
        if (!missing.reported.insert({kind, id}).second && !missing.handler)
            return;
        handler = missing.handler;
    }
    qWarning().nospace() << "The program has no " << (kind == PictureKind::Png ? "PNG " : "icon ") << id
                         << ": nothing is drawn in its place.";
    if (handler)
        handler(kind, id);
}

void setMissingPictureHandler(MissingPictureHandler handler) {
    MissingPictures& missing = missingPictures();
    const std::lock_guard<std::mutex> lock(missing.mutex);
    missing.handler = std::move(handler);
}

} // namespace platform
