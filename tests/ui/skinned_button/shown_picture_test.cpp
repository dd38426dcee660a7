#include "controls/skin_faces.h"
#include "controls/ui/shown_picture.h"
#include "support/missing_pictures.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr UINT kPicture = 305; // the hub's picture, 800 x 681
constexpr UINT kOther = 302;   // a hub tile, 185 x 291

// A window's picture is decoded when asked for, goes when the window (or the widget itself)
// is hidden, and is decoded again when asked for after that.
TEST(ShownPicture, IsHeldWhileItsWidgetIsShown) {
    QWidget window;
    auto* page = new QWidget(&window);
    ShownPicture picture(page, kPicture);
    EXPECT_EQ(picture.Size(), QSize(800, 681));
    EXPECT_FALSE(isSkinFaceHeld(kPicture));
    window.show();
    const QImage first = picture.Image();
    EXPECT_TRUE(isSkinFaceHeld(kPicture));

    for (QWidget* hidden : {&window, page}) {
        hidden->hide();
        EXPECT_FALSE(picture.IsHeld());
        EXPECT_EQ(picture.Size(), QSize(800, 681));
        hidden->show();
        EXPECT_EQ(picture.Image(), first);
    }
    picture.SetId(kOther);
    EXPECT_FALSE(isSkinFaceHeld(kPicture));
    EXPECT_EQ(picture.Image().size(), QSize(185, 291));
}

TEST(ShownPicture, AnIdOfNoPictureGivesANullImage) {
    const testsupport::AllowMissingPictures missing;
    QWidget window;
    ShownPicture picture(&window, 0);
    EXPECT_TRUE(picture.Image().isNull());
    EXPECT_TRUE(picture.Size().isEmpty());
    picture.SetId(999999);
    EXPECT_TRUE(picture.Image().isNull());
    EXPECT_FALSE(picture.IsHeld());
}

} // namespace
