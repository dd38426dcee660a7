/*
 * Tests a popup owned by a shown widget: it starts hidden with default text at a fixed size,
 * SetMessage changes the text and the OK button without showing it, ShowCentered shows it over the
 * owner, and OK hides it while keeping the text.
 */
#include "controls/ui/gdip_button.h"
#include "mouse/ui/mouse_update_popup.h"

#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class UpdatePopup : public testing::Test {
protected:
    UpdatePopup() {
        owner.setGeometry(100, 50, 800, 700);
        owner.show();
    }
    QWidget owner;
    // Declared after owner, so it is destroyed first and leaves the owner's children; in the other
    // order it would be deleted twice.
    CUpateInfo popup{&owner};
};

TEST_F(UpdatePopup, StartsHiddenWithItsDefaultText) {
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.Message().isEmpty());
    EXPECT_EQ(popup.size(), QSize(CUpateInfo::kWidth, CUpateInfo::kHeight));
}

// The text and the button change; whether the popup shows is the page's to say.
TEST_F(UpdatePopup, SetMessageLeavesAHiddenPopupHidden) {
    popup.SetMessage(QStringLiteral("Wait a minute!"), false);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.IsOkShown());
    popup.ShowCentered(true);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.Message(), QStringLiteral("Wait a minute!"));
    // Compared in steps of 4 pixels: the owner's centre x is (100 + 899) / 2 = 499, step 124, so
    // the popup's centre x must fall in 496 to 499.
    EXPECT_EQ(popup.geometry().center().x() / 4, owner.geometry().center().x() / 4);
    EXPECT_EQ(popup.geometry().center().y() / 4, owner.geometry().center().y() / 4);
}

// OK hides the popup; showing it again shows the same text.
TEST_F(UpdatePopup, OkHidesItAndTheTextStays) {
    popup.SetMessage(QStringLiteral("Firmware update completed."), true);
    popup.ShowCentered(true);
    ASSERT_TRUE(popup.IsOkShown());
    popup.OkButton()->click();
    EXPECT_FALSE(popup.isVisible());
    popup.ShowCentered(true);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.Message(), QStringLiteral("Firmware update completed."));
}

} // namespace
