/*
 * Tests drawing helpers on resource images: a holder that loads a PNG by id and type, functions
 * that draw a PNG at its own size or fitted to a rectangle, and CMemCDC, which buffers drawing for
 * an area and puts it onto the target painter when it ends.
 */
#include "controls/gdiplus_bitmap.h"
#include "controls/mem_cdc.h"
#include "platform/resource_images.h"
#include "support/missing_pictures.h"

#include <QPainter>
#include <gmock/gmock.h>

namespace {

constexpr UINT kTile = 302;      // 185 x 291
constexpr UINT kThumb = 440;     // 14 x 15
constexpr UINT kNoImage = 60000; // no resource has this id

TEST(BitmapResource, AMissingIdLeavesAnEmptyObjectThatALaterLoadFills) {
    // Kept as a local so it lasts for the whole test.
    const testsupport::AllowMissingPictures missing;
    CGdiPlusBitmapResource bitmap;
    EXPECT_FALSE(bitmap.Load(kNoImage, QStringLiteral("PNG")));
    EXPECT_FALSE(bitmap.IsLoaded());
    EXPECT_EQ(bitmap.Bitmap(), nullptr);
    EXPECT_TRUE(bitmap.Load(kTile, QStringLiteral("PNG")));
    ASSERT_TRUE(bitmap.IsLoaded());
    // A second load holds only the second image.
    EXPECT_TRUE(bitmap.Load(kThumb, QStringLiteral("PNG")));
    // 14 x 15 is the thumb's size, not the tile's 185 x 291, so the second load replaced the first
    // image.
    EXPECT_EQ(bitmap.Bitmap()->size(), QSize(14, 15));
    // Only PNG resources exist; a failed load empties the object.
    EXPECT_FALSE(bitmap.Load(kTile, QStringLiteral("LDROM")));
    EXPECT_FALSE(bitmap.IsLoaded());
}

QImage canvas(const QColor& colour) {
    // At 300 x 320 the canvas holds the tile drawn at 7, 9, which ends at x 192 and y 300.
    QImage image(300, 320, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST(DrawPng, AMissingIdLeavesTheTargetAndAnExactRectangleDrawsUnscaled) {
    const testsupport::AllowMissingPictures missing;
    QImage target = canvas(Qt::darkCyan);
    // QImage shares its data until it is painted on, so this copy keeps the original pixels.
    const QImage before = target;
    {
        // The painters live in a block so they end before the images are compared.
        QPainter painter(&target);
        DrawPngResource(&painter, 5, 5, kNoImage);
        DrawPngResourceRect(&painter, 5, 5, 20, 20, kNoImage);
    }
    EXPECT_EQ(target, before);

    QImage atOwnSize = canvas(Qt::darkCyan);
    QImage inRect = canvas(Qt::darkCyan);
    {
        QPainter own(&atOwnSize);
        DrawPngResource(&own, 7, 9, kTile);
        QPainter rect(&inRect);
        // 185 x 291 is the tile's own size, so the fitted drawing must match the unscaled one
        // pixel for pixel.
        DrawPngResourceRect(&rect, 7, 9, 185, 291, kTile);
    }
    EXPECT_EQ(atOwnSize, inRect);
    EXPECT_NE(atOwnSize, before);
}

TEST(DrawPng, ARectangleOfAnotherSizeIsFilledExactly) {
    QImage target = canvas(Qt::black);
    {
        QPainter painter(&target);
        DrawPngResourceRect(&painter, 10, 20, 40, 30, kTile);
    }
    QRect drawn;
    // Unites every non-black pixel into one bounding box; the tile must reach each edge of 10, 20,
    // 40, 30 and no further.
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            if (target.pixel(x, y) != qRgb(0, 0, 0))
                drawn |= QRect(x, y, 1, 1);
        }
    }
    EXPECT_EQ(drawn, QRect(10, 20, 40, 30));
}

TEST(MemCdc, AnAreaAwayFromTheOriginLandsWhereItWouldOnTheTarget) {
    QImage direct = canvas(Qt::white);
    QImage buffered = canvas(Qt::white);
    const QRect area(40, 50, 100, 80);
    {
        QPainter painter(&direct);
        painter.fillRect(QRect(60, 60, 30, 30), Qt::red);
    }
    {
        QPainter target(&buffered);
        // The area spans x 40 to 139 and y 50 to 129, so the red square at 60 to 89 lies inside
        // it.
        CMemCDC memory(&target, area);
        EXPECT_EQ(memory.Rect(), area);
        memory.fillRect(QRect(60, 60, 30, 30), Qt::red);
        // Drawing outside the area never reaches the target.
        memory.fillRect(QRect(0, 0, 20, 20), Qt::blue);
    }
    EXPECT_EQ(buffered, direct);
}

TEST(MemCdc, ANullAreaCoversTheClipBoxAndDrawingNothingChangesNothing) {
    QImage target = canvas(Qt::white);
    const QImage before = target;
    {
        QPainter painter(&target);
        painter.setClipRect(QRect(10, 10, 50, 60));
        CMemCDC memory(&painter);
        EXPECT_EQ(memory.Rect(), QRect(10, 10, 50, 60));
    }
    EXPECT_EQ(target, before);
    {
        QPainter painter(&target);
        CMemCDC memory(&painter);
        // Without a clip, the area is the whole 300 x 320 image.
        EXPECT_EQ(memory.Rect(), QRect(0, 0, 300, 320));
    }
}

} // namespace
