/*
 * Shows the firmware update popup with each of several messages over a shown owner window.
 * TextFitCheck must find no fault in any of them, and a screenshot is saved for each case.
 */
#include "mouse/mouse_firmware_update.h"
#include "mouse/ui/mouse_update_popup.h"
#include "support/text_fit/text_fit.h"

#include <QWidget>
#include <gmock/gmock.h>

namespace {

using testing::IsEmpty;

// The popup's messages, short and long, with and without OK, are shown whole: a long one
// wraps inside the popup instead of running off its right edge.
TEST(UpdatePopupFit, EveryMessageShowsWhole) {
    struct Case {
        const char* picture;
        QString message;
        bool ok;
    };
    // Each case's picture name tags its failures and names its screenshot.
    const Case cases[] = {
        {"fit_update_popup_wait", QStringLiteral("Wait a minute!"), false},
        {"fit_update_popup_refused", mouseFileRefusalText(MouseModel::Harvex3389, MouseFileCheck::TooLarge),
         true},
        {"fit_update_popup_boot_loader",
         QStringLiteral("The mouse's boot loader could not be updated. The mouse keeps running its firmware; "
                        "do not unplug it, and try the update again."),
         true},
        {"fit_update_popup_image_missing",
         QStringLiteral("Boot-loader image ldrom_1c6cc806.bin is not installed: the mouse keeps its own boot "
                        "loader."),
         false},
        {"fit_update_popup_completed", QStringLiteral("Firmware update completed."), true},
    };
    QWidget owner;
    owner.setGeometry(100, 50, 800, 700);
    // The owner is placed and shown before any popup is centered.
    owner.show();
    for (const Case& c : cases) {
        // A fresh popup for each case, destroyed at the end of its iteration, so one message's
        // size cannot carry into the next.
        CUpateInfo popup(&owner);
        popup.SetMessage(c.message, c.ok);
        popup.ShowCentered(true);
        testsupport::TextFitCheck check;
        EXPECT_THAT(check.faults(popup), IsEmpty()) << c.picture;
        EXPECT_TRUE(testsupport::TextFitCheck::saveScreenshot(popup, QString::fromLatin1(c.picture)));
    }
}

} // namespace
