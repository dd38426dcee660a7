/*
 * Implements a page's Default button and the merge of one page's edits into the record to be
 * saved. resetSettingsForPage applies the reset group for one page, or all four groups for any
 * other index, while the Update page changes nothing. copySavedFields copies from edited into
 * pending only the fields that page shows, so other pages' unsaved edits stay out of pending. The
 * two predicates tell the caller which pages reset or apply desktop values alongside the record.
 */
#include "mouse/settings_by_page.h"

namespace {

void resetSuperspeed(MouseSettings& record) {
    record.DpiStage = 1;
    record.PollingRateIndex = 2;
    record.DpiStageMask = DPI_STAGE_MASK_ALL;
    // The Default DPI stages end at 4800, while defaultMouseRecord's end at 2000. DpiY gets the
    // same values, so X and Y match.
    record.DpiX = DEFAULT_BUTTON_DPI;
    record.DpiY = DEFAULT_BUTTON_DPI;
    record.XySeparation = 0;
    record.DoubleClickProtection = 1;
}

void resetButtons(MouseSettings& record) {
    // Value-initializes all nine entries, giving the same zeroed entries as a new record.
    record.ButtonMap = {};
}

void resetAdvanced(MouseSettings& record) {
    record.LiftOffCode = 2;
    record.AngleSnap = 0;
    record.WheelAcceleration = 1;
    record.PowerSaveMs = 0;
}

void resetColors(MouseSettings& record) {
    record.WheelLightOn = 1;
    record.SparkLightMode = 2;
    record.SparkColor = 0x00FF00;
    record.LogoColor = 255;
    record.LogoColors = {42, 84, 126, 168, 210, 255};
    record.StageColor = DEFAULT_STAGE_COLORS;
    // LogoMode 4 here differs from the 1 that defaultMouseRecord sets.
    record.LogoMode = 4;
}

} // namespace

// Any index without its own case, the Status page included, falls to default and resets all four
// groups. MOUSE_PAGE_UPDATE returns with the record unchanged.
void resetSettingsForPage(MouseSettings& edited, int pageIndex) {
    switch (pageIndex) {
    case MOUSE_PAGE_SUPERSPEED:
        resetSuperspeed(edited);
        return;
    case MOUSE_PAGE_BUTTON:
        resetButtons(edited);
        return;
    case MOUSE_PAGE_ADVANCED:
        resetAdvanced(edited);
        return;
    case MOUSE_PAGE_COLOR:
        resetColors(edited);
        return;
    case MOUSE_PAGE_UPDATE:
        return;
    default:
        resetSuperspeed(edited);
        resetButtons(edited);
        resetAdvanced(edited);
        resetColors(edited);
        return;
    }
}

// True only for the Jostrel model on the Advanced page; every other model or page gives false.
bool defaultKeepsRecord(MouseModel model, int pageIndex) {
    return model == MouseModel::Jostrel && pageIndex == MOUSE_PAGE_ADVANCED;
}

// True for the Status page, the Advanced page and any index not listed.
bool pageResetsDesktopValues(int pageIndex) {
    switch (pageIndex) {
    case MOUSE_PAGE_SUPERSPEED:
    case MOUSE_PAGE_BUTTON:
    case MOUSE_PAGE_COLOR:
    case MOUSE_PAGE_UPDATE:
        return false;
    default:
        return true;
    }
}

bool pageAppliesDesktopValues(int pageIndex) {
    return pageIndex == MOUSE_PAGE_STATUS || pageIndex == MOUSE_PAGE_ADVANCED;
}

// Status copies the whole record, and an unknown index copies nothing. Each other page copies only
// its own fields; for example, Superspeed leaves ButtonMap and DoubleClickProtection as pending
// had them.
void copySavedFields(MouseSettings& pending, const MouseSettings& edited, int pageIndex) {
    switch (pageIndex) {
    case MOUSE_PAGE_STATUS:
        pending = edited;
        return;
    case MOUSE_PAGE_SUPERSPEED:
        pending.PollingRateIndex = edited.PollingRateIndex;
        pending.DpiStage = edited.DpiStage;
        pending.DpiStageMask = edited.DpiStageMask;
        pending.DpiX = edited.DpiX;
        pending.DpiY = edited.DpiY;
        pending.XySeparation = edited.XySeparation;
        return;
    case MOUSE_PAGE_BUTTON:
        pending.ButtonMap = edited.ButtonMap;
        return;
    case MOUSE_PAGE_ADVANCED:
        pending.LiftOffCode = edited.LiftOffCode;
        pending.AngleSnap = edited.AngleSnap;
        pending.WheelAcceleration = edited.WheelAcceleration;
        pending.PowerSaveMs = edited.PowerSaveMs;
        return;
    case MOUSE_PAGE_COLOR:
        // The logo colour slots stay as the profile held them.
        pending.SparkLightMode = edited.SparkLightMode;
        pending.SparkColor = edited.SparkColor;
        pending.WheelLightOn = edited.WheelLightOn;
        pending.StageColor = edited.StageColor;
        pending.LogoMode = edited.LogoMode;
        pending.LogoColor = edited.LogoColor;
        return;
    default:
        return;
    }
}
