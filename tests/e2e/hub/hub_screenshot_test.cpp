#include "app/hub_tables.h"
#include "controls/skin_faces.h"
#include "hub_fixture.h"
#include "platform/resource_images.h"

#include <cstdlib>

#include <QDir>
#include <QImage>
#include <QPainter>

namespace hubtest {
namespace {

int channelDistance(QRgb a, QRgb b) {
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// What the hub should look like: its background with each shown tile's face over it.
QImage expectedHub() {
    QImage expected = platform::loadPngResource(kHubBackgroundPng).convertToFormat(QImage::Format_RGB32);
    QPainter painter(&expected);
    for (const TileLayout& layout : kTileLayout) {
        if (layout.shown)
            painter.drawImage(QPoint(layout.x, layout.y), platform::loadPngResource(layout.pngId));
    }
    return expected;
}

int differentPixels(const QImage& shot, const QImage& expected) {
    int different = 0;
    for (int y = 0; y < shot.height(); y += 3) {
        for (int x = 0; x < shot.width(); x += 3) {
            if (channelDistance(shot.pixel(x, y), expected.pixel(x, y)) > 2)
                ++different;
        }
    }
    return different;
}

QImage shotOf(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The hub with its tiles as a person sees it, saved as hub.png in the build folder.
TEST_F(HubTest, ScreenshotShowsTheBackgroundWithEightTiles) {
    startHub();
    const QImage shot = shotOf(hub());
    ASSERT_EQ(shot.size(), QSize(800, 681));
    const QString path = QDir(QStringLiteral(TOLVARN_SCREENSHOT_DIR)).filePath(QStringLiteral("hub.png"));
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    EXPECT_EQ(differentPixels(shot, expectedHub()), 0);

    // The tiles differ from each other: each shows its own model.
    const QRect firstTile(6, 76, 185, 291);
    EXPECT_NE(shot.copy(firstTile), shot.copy(firstTile.translated(202, 0)));
    EXPECT_NE(shot.copy(firstTile), shot.copy(firstTile.translated(0, 303)));
}

// In the tray the hub keeps no picture; shown again it looks as it did.
TEST_F(HubTest, FromTheTrayTheHubComesBackAsItWas) {
    startHub();
    const QImage first = shotOf(hub());
    post(IDC_HUB_TO_TRAY);
    ASSERT_FALSE(hub().isVisible());
    for (const TileLayout& layout : kTileLayout) {
        SCOPED_TRACE(layout.pngId);
        const std::weak_ptr<const SkinFace> face = sharedSkinFace(layout.pngId);
        EXPECT_TRUE(face.expired());
    }

    hub().show();
    settle();
    EXPECT_EQ(differentPixels(shotOf(hub()), first), 0);
}

} // namespace
} // namespace hubtest
