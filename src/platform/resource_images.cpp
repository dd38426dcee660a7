#include "platform/resource_images.h"

#include <mutex>
#include <set>
#include <utility>

#include <QImageReader>
#include <QPixmapCache>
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

// The program's pictures are PNG files of its own, for Qt's built-in reader alone: a reader
// that may guess the format first loads every image plugin installed (GIF, ICO, JPEG and the
// libraries under them), which at start delays the hub's first paint.
void readAsPngOnly(QImageReader& reader) {
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
}

QImage readPng(const QString& path) {
    QImageReader reader(path);
    readAsPngOnly(reader);
    return reader.read();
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
    QImage image = readPng(pngResourcePath(id));
    if (image.isNull()) {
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
    // Kept in Qt's pixmap cache, as QPixmap::load keeps what it reads.
    const QString key = QStringLiteral("tolvarn-png-%1").arg(id);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    const QImage image = readPng(pngResourcePath(id));
    if (image.isNull()) {
        reportMissingPicture(PictureKind::Png, id);
        return {};
    }
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon loadIconResource(UINT id) {
    if (id == 0)
        return {};
    const QImage image = readPng(iconResourcePath(id));
    if (image.isNull()) {
        reportMissingPicture(PictureKind::Icon, id);
        return {};
    }
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

QSize pngResourceSize(UINT id) {
    QImageReader reader(pngResourcePath(id));
    readAsPngOnly(reader);
    return reader.size();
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
