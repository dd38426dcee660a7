/*
 * Checks each image listed in the skin manifest against what loadPngResource, loadIconResource and
 * iconResourcePath give for its id, and that ids with no image give null results.
 */
#include "platform/resource_images.h"
#include "support/missing_pictures.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Every image of the manifest is in the program, at the size the manifest gives.
TEST(Skins, EveryManifestImageIsThereAtItsSize) {
    QFile manifest(QStringLiteral(TOLVARN_SKIN_MANIFEST));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    int checked = 0;
    // Manifest lines are tab-separated with exactly seven fields; blank and '#' lines are skipped,
    // and only the id, kind, width and height are read here.
    for (const QByteArray& line : manifest.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        ASSERT_EQ(fields.size(), 7) << line.toStdString();
        const UINT id = fields[0].toUInt();
        const QSize size(fields[2].toInt(), fields[3].toInt());
        // A png entry is loaded and sized directly; any other kind is treated as an icon and
        // checked both by loading it and by reading the file at iconResourcePath.
        if (fields[1] == "png") {
            EXPECT_EQ(platform::loadPngResource(id).size(), size) << "png " << id;
        } else {
            EXPECT_FALSE(platform::loadIconResource(id).isNull()) << "icon " << id;
            EXPECT_EQ(QImage(platform::iconResourcePath(id)).size(), size) << "icon " << id;
        }
        ++checked;
    }
    // Keeps an empty or all-comment manifest from passing with nothing checked.
    EXPECT_GT(checked, 0);
}

TEST(Skins, AnIdWithoutImageGivesNothing) {
    const testsupport::AllowMissingPictures missing;
    // Both id 0 and an unlisted id give a null image while AllowMissingPictures is held for this
    // scope.
    EXPECT_TRUE(platform::loadPngResource(0).isNull());
    EXPECT_TRUE(platform::loadPngResource(65001).isNull());
    EXPECT_TRUE(platform::loadIconResource(65001).isNull());
}

} // namespace
