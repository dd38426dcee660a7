#pragma once

#include "platform/win_types.h"

#include <memory>

#include <QImage>
#include <QString>

class QPainter;

// A decoded image that lives as long as the object.
class CGdiPlusBitmap {
public:
    CGdiPlusBitmap() = default;
    virtual ~CGdiPlusBitmap() = default;
    CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
    CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;

    bool IsLoaded() const { return m_pBitmap != nullptr; }
    // Null when nothing is loaded.
    const QImage* Bitmap() const { return m_pBitmap.get(); }

protected:
    std::unique_ptr<QImage> m_pBitmap;
};

// An image decoded from the program's PNG resources.
class CGdiPlusBitmapResource : public CGdiPlusBitmap {
public:
    // Loads resource id of the type (only "PNG" exists); on false the object is empty.
    // A loaded object lets go of its image first.
    bool Load(UINT id, const QString& type = QStringLiteral("PNG"));
};

// Draws PNG resource id at its own size with its top-left corner at (x, y). An id that
// names no image draws nothing.
void DrawPngResource(QPainter* graphics, int x, int y, UINT id);

// Draws PNG resource id scaled into the rectangle.
void DrawPngResourceRect(QPainter* graphics, int x, int y, int width, int height, UINT id);
