/*
 * Tests the per-page rules applied to a MouseSettings record. They cover which fields the Default
 * button resets on each page and whether it also resets desktop values, which fields saving into a
 * profile copies, and on which pages Apply sends desktop values. They also cover when an Apply is
 * needed and how a finished read is merged with edits made while it ran. Each page's fields are
 * named in a group, and differingFields reports by name where two records differ, so each test
 * compares sets of names.
 */
#include "mouse/change_tracking.h"
#include "mouse/settings_by_page.h"

#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A record in which no field holds a default value.
MouseSettings scrambled() {
    std::array<BYTE, MOUSE_SETTINGS_SIZE> bytes{};
    std::iota(bytes.begin(), bytes.end(), BYTE{7});
    return MouseSettings::decode(bytes);
}

// The names of the fields in which two records differ.
std::set<std::string> differingFields(const MouseSettings& a, const MouseSettings& b) {
    // Arrays are compared whole, so ButtonMap or DpiX counts as one name. The reserved words are
    // included, so a change to them shows even though no page group lists them.
    std::set<std::string> fields;
    auto check = [&](const char* name, bool same) {
        if (!same)
            fields.insert(name);
    };
    check("PollingRateIndex", a.PollingRateIndex == b.PollingRateIndex);
    check("SparkLightMode", a.SparkLightMode == b.SparkLightMode);
    check("SparkColor", a.SparkColor == b.SparkColor);
    check("Reserved12", a.Reserved12 == b.Reserved12);
    check("DpiStage", a.DpiStage == b.DpiStage);
    check("WheelLightOn", a.WheelLightOn == b.WheelLightOn);
    check("LiftOffCode", a.LiftOffCode == b.LiftOffCode);
    check("AngleSnap", a.AngleSnap == b.AngleSnap);
    check("WheelAcceleration", a.WheelAcceleration == b.WheelAcceleration);
    check("DpiStageMask", a.DpiStageMask == b.DpiStageMask);
    check("DpiX", a.DpiX == b.DpiX);
    check("StageColor", a.StageColor == b.StageColor);
    check("LogoMode", a.LogoMode == b.LogoMode);
    check("LogoColor", a.LogoColor == b.LogoColor);
    check("LogoColors", a.LogoColors == b.LogoColors);
    check("PowerSaveMs", a.PowerSaveMs == b.PowerSaveMs);
    check("ButtonMap", a.ButtonMap == b.ButtonMap);
    check("DpiY", a.DpiY == b.DpiY);
    check("XySeparation", a.XySeparation == b.XySeparation);
    check("Reserved224", a.Reserved224 == b.Reserved224);
    check("DoubleClickProtection", a.DoubleClickProtection == b.DoubleClickProtection);
    check("Reserved232", a.Reserved232 == b.Reserved232);
    return fields;
}

// The fields each page owns. Reserved12, Reserved224 and Reserved232 belong to no group, so no
// page's reset touches them.
const std::set<std::string> kSuperspeed{"DpiStage", "PollingRateIndex", "DpiStageMask",         "DpiX",
                                        "DpiY",     "XySeparation",     "DoubleClickProtection"};
const std::set<std::string> kButton{"ButtonMap"};
const std::set<std::string> kAdvanced{"LiftOffCode", "AngleSnap", "WheelAcceleration", "PowerSaveMs"};
const std::set<std::string> kColor{"WheelLightOn", "SparkLightMode", "SparkColor", "LogoColor",
                                   "LogoColors",   "StageColor",     "LogoMode"};

// The union of the four groups, which is what the status page and unknown pages reset.
std::set<std::string> all() {
    std::set<std::string> fields = kSuperspeed;
    for (const auto* group : {&kButton, &kAdvanced, &kColor})
        fields.insert(group->begin(), group->end());
    return fields;
}

struct ResetCase {
    int page;
    std::set<std::string> fields;
    bool desktop;
};

TEST(DefaultButton, ResetsTheFieldsOfTheShownTab) {
    // Unknown pages such as 7 and −1 act like the status page, desktop reset included. The update
    // page resets nothing.
    const ResetCase cases[] = {
        {MOUSE_PAGE_STATUS, all(), true},
        {MOUSE_PAGE_SUPERSPEED, kSuperspeed, false},
        {MOUSE_PAGE_BUTTON, kButton, false},
        {MOUSE_PAGE_ADVANCED, kAdvanced, true},
        {MOUSE_PAGE_COLOR, kColor, false},
        {MOUSE_PAGE_UPDATE, {}, false},
        {7, all(), true},
        {-1, all(), true},
    };
    for (const ResetCase& c : cases) {
        MouseSettings record = scrambled();
        resetSettingsForPage(record, c.page);
        EXPECT_EQ(differingFields(record, scrambled()), c.fields) << "page " << c.page;
        EXPECT_EQ(pageResetsDesktopValues(c.page), c.desktop) << "page " << c.page;
    }
}

TEST(DefaultButton, ValuesOfTheStatusTab) {
    MouseSettings record = scrambled();
    resetSettingsForPage(record, MOUSE_PAGE_STATUS);
    // These reset values are not defaultMouseRecord's: the DPI steps end at 4800, LogoMode is 4,
    // LogoColor is 255 and LogoColors is a rising ramp.
    EXPECT_EQ(record.DpiX, (DpiValues{800, 1000, 1600, 2400, 4800}));
    EXPECT_EQ(record.DpiY, record.DpiX);
    EXPECT_EQ(record.DpiStage, 1u);
    EXPECT_EQ(record.PollingRateIndex, 2u);
    EXPECT_EQ(record.DpiStageMask, 31u);
    EXPECT_EQ(record.LiftOffCode, 2u);
    EXPECT_EQ(record.WheelAcceleration, 1u);
    EXPECT_EQ(record.LogoMode, 4u);
    EXPECT_EQ(record.LogoColor, 255u);
    EXPECT_EQ(record.LogoColors, (LogoColorSlots{42, 84, 126, 168, 210, 255}));
    EXPECT_EQ(record.ButtonMap, ButtonMapEntries{});
    EXPECT_EQ(record.DoubleClickProtection, 1u);
}

struct SaveCase {
    int page;
    std::set<std::string> fields;
};

TEST(SaveIntoProfile, CopiesOnlyTheShownTabsFields) {
    const MouseSettings profile = defaultMouseRecord({});
    const MouseSettings edited = scrambled();
    // Saving copies less than resetting. Superspeed leaves out DoubleClickProtection, colour
    // leaves out LogoColors, and the unknown page 9 copies nothing, whereas its reset covers every
    // field.
    const SaveCase cases[] = {
        {MOUSE_PAGE_SUPERSPEED,
         {"PollingRateIndex", "DpiStage", "DpiStageMask", "DpiX", "DpiY", "XySeparation"}},
        {MOUSE_PAGE_BUTTON, {"ButtonMap"}},
        {MOUSE_PAGE_ADVANCED, kAdvanced},
        // The logo colour slots stay as the profile held them.
        {MOUSE_PAGE_COLOR,
         {"SparkLightMode", "SparkColor", "WheelLightOn", "StageColor", "LogoMode", "LogoColor"}},
        {MOUSE_PAGE_UPDATE, {}},
        {9, {}},
    };
    for (const SaveCase& c : cases) {
        MouseSettings pending = profile;
        copySavedFields(pending, edited, c.page);
        EXPECT_EQ(differingFields(pending, profile), c.fields) << "page " << c.page;
        // Any field still differing from the edited record must not be in the list, so each listed
        // field is copied in full, not partly.
        for (const std::string& field : differingFields(pending, edited))
            EXPECT_FALSE(c.fields.contains(field)) << "page " << c.page << ": " << field << " not copied";
    }

    MouseSettings pending = profile;
    // The status page copies the whole record, reserved words included, even though they belong to
    // no group.
    copySavedFields(pending, edited, MOUSE_PAGE_STATUS);
    EXPECT_EQ(pending, edited);
}

TEST(ApplyOnTab, DesktopValuesOnlyFromStatusAndAdvanced) {
    // Unlike pageResetsDesktopValues, unknown pages give false, so only these two pages send
    // desktop values.
    for (int page = -1; page <= 6; ++page)
        EXPECT_EQ(pageAppliesDesktopValues(page), page == MOUSE_PAGE_STATUS || page == MOUSE_PAGE_ADVANCED)
            << page;
}

TEST(ChangeTracking, TheRecordOrADesktopValueMakesAnApply) {
    const MouseSettings device = scrambled();
    MouseSettings lastWord = device;
    lastWord.Reserved232 ^= 1;
    // Judging by the case names, the three values are the double-click time, the wheel lines and
    // the pointer speed.
    const platform::DesktopMouseValues desktop{500, 3, 10};
    struct Case {
        const char* name;
        MouseSettings pending;
        platform::DesktopMouseValues wanted;
        bool apply;
    };
    const Case cases[] = {
        {"nothing", device, desktop, false},
        {"the last reserved word", lastWord, desktop, true},
        {"double-click time", device, {550, 3, 10}, true},
        {"wheel lines", device, {500, 0xFFFFFFFF, 10}, true},
        {"pointer speed", device, {500, 3, 11}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasChangesToApply(device, c.pending, desktop, c.wanted), c.apply) << c.name;
}

// A read that ends after the pages changed the record keeps their changes: field by field,
// never a field the pages left alone.
TEST(KeepEditsOver, FieldsChangedWhileTheReadRanKeepThePagesValues) {
    const MouseSettings before = scrambled();
    MouseSettings read = before;
    read.DpiStage = before.DpiStage + 1;
    read.LogoColor = 0x00ABCDEF;
    read.ButtonMap[2].parameter[0] ^= 0x40;

    struct Case {
        const char* name;
        std::function<void(MouseSettings&)> edit;
        std::function<void(MouseSettings&)> expectedOverRead;
    };
    const auto wheelOn = [](MouseSettings& settings) { settings.WheelLightOn ^= 1; };
    const auto stageColour = [](MouseSettings& settings) { settings.StageColor[4] = 0x123456; };
    const std::vector<Case> cases{
        {"nothing changed", [](MouseSettings&) {}, [](MouseSettings&) {}},
        {"one word", wheelOn, wheelOn},
        {"the last word of an array", stageColour, stageColour},
        {"a field the read changed too", [](MouseSettings& s) { s.LogoColor = 7; },
         [](MouseSettings& s) { s.LogoColor = 7; }},
        {"a byte of a button entry takes the whole entry",
         [](MouseSettings& s) { s.ButtonMap[2].parameter[5] ^= 0x01; },
         [&](MouseSettings& s) {
             // The result is the whole entry as the pages had it, so the read's flip of
             // parameter[0] is lost along with the rest of the read's entry.
             s.ButtonMap[2] = before.ButtonMap[2];
             s.ButtonMap[2].parameter[5] ^= 0x01;
         }},
        {"the last reserved word", [](MouseSettings& s) { s.Reserved232 = 0xFEEDFACE; },
         [](MouseSettings& s) { s.Reserved232 = 0xFEEDFACE; }},
    };
    for (const Case& c : cases) {
        MouseSettings edited = before;
        c.edit(edited);
        MouseSettings expected = read;
        c.expectedOverRead(expected);
        // The merge starts from the read and takes the pages' value only for fields where the
        // edited record differs from before. Other fields keep the read's values, such as DpiStage
        // + 1 and LogoColor 0x00ABCDEF.
        EXPECT_EQ(keepEditsOver(read, before, edited), expected) << c.name;
    }
}

} // namespace
