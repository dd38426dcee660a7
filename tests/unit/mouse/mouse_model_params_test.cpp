/*
 * Checks the per-model parameter table for the four mouse families and the lookups around it. Each
 * row of the table below holds what one model's MouseModelParams entry must contain. The first
 * test also ties the device id, the update kind and the product-id lookup back to that same entry.
 * The second test checks that one family's command ids never collide with each other or with the
 * two shared ids.
 */
#include "device/firmware_update_target.h"
#include "mouse/mouse_model_params.h"

#include <set>

#include <gtest/gtest.h>

namespace {

// One model's expected values, in the order the first test compares them.
struct Expected {
    MouseModel model;
    WORD productId;
    UINT mainTemplate;
    UINT superspeedConstructed;
    UINT superspeedCreatedFrom;
    DWORD dpiMaximum;
    int ownerKind;
    int updateKind;
    const char* updateFolder;
    const char* helpFolder;
    UINT tabStatus;
    UINT profile1;
};

// Harvex3389 is the only row whose superspeed constructed and created-from ids differ, and its
// created-from id 844 equals HarvexPro's.
const Expected kExpected[] = {
    {MouseModel::Harvex3389, 0xC806, 855, 850, 844, 16000, 6, UPDKIND_HARVEX3389, "Harvex_3389",
     "CHarvex3389", 1227, 1240},
    {MouseModel::Harvex, 0xC804, 838, 833, 833, 7200, 3, UPDKIND_HARVEX, "Harvex", "CHarvex", 1167, 1178},
    {MouseModel::HarvexPro, 0xC805, 839, 844, 844, 12000, 5, UPDKIND_HARVEXPRO, "HarvexPro", "CHarvexPro",
     1189, 1200},
    {MouseModel::Jostrel, 0xC802, 822, 817, 817, 7200, 2, UPDKIND_JOSTREL, "Jostrel", "CJostrel", 1123, 1162},
};

TEST(MouseModelParams, TheFourFamilies) {
    for (const Expected& e : kExpected) {
        const MouseModelParams& params = mouseModelParams(e.model);
        EXPECT_EQ(params.model, e.model);
        EXPECT_EQ(params.productId, e.productId);
        EXPECT_EQ(params.deviceId(), makeDeviceId(HID_VID, e.productId));
        EXPECT_EQ(params.mainTemplate, e.mainTemplate);
        EXPECT_EQ(params.superspeedPage.constructedId, e.superspeedConstructed);
        EXPECT_EQ(params.superspeedPage.createdFrom, e.superspeedCreatedFrom);
        EXPECT_EQ(params.dpiMaximum, e.dpiMaximum);
        EXPECT_EQ(params.keyPickerOwnerKind, e.ownerKind);
        EXPECT_EQ(params.updateKind, e.updateKind);
        // The update kind must map back to this model's own device id, so no two models may share
        // an update kind.
        EXPECT_EQ(deviceIdForUpdateKind(params.updateKind), params.deviceId());
        EXPECT_STREQ(params.updateFolder, e.updateFolder);
        EXPECT_STREQ(params.helpFolder, e.helpFolder);
        EXPECT_EQ(params.commands.tabStatus, e.tabStatus);
        EXPECT_EQ(params.commands.profile1, e.profile1);
        // The lookup by product id must return the address of the same table entry, not an equal
        // copy.
        EXPECT_EQ(mouseModelParamsForProduct(e.productId), &params);
    }
    // A known product id that has no mouse-model entry gives nullptr rather than some fallback
    // entry.
    EXPECT_EQ(mouseModelParamsForProduct(PID_ZEPHYK), nullptr);
}

TEST(MouseModelParams, CommandIdsOfAFamilyAreDistinct) {
    for (const MouseModelParams& params : allMouseModelParams()) {
        const MouseCommandIds& c = params.commands;
        // Twenty struct fields, plus profile1 + 1 and profile1 + 2, plus the two shared IDC ids,
        // make 24 values. The profile ids are taken as consecutive from profile1.
        const std::set<UINT> ids{c.tabStatus,
                                 c.tabSuperspeed,
                                 c.tabAdvanced,
                                 c.tabColor,
                                 c.tabButton,
                                 c.tabUpdate,
                                 c.firmwareUpdate,
                                 c.minimize,
                                 c.exit,
                                 c.defaults,
                                 c.updateData,
                                 c.readData,
                                 c.apply,
                                 c.profile1,
                                 c.profile1 + 1,
                                 c.profile1 + 2,
                                 c.load,
                                 c.save,
                                 c.help,
                                 c.homePage,
                                 c.banner,
                                 c.listBox,
                                 IDC_MOUSE_SAVEALL,
                                 IDC_MOUSE_APPLYSTATE};
        // A set drops duplicates, so any shared id lowers the size below 24. The dialog class
        // names the failing family.
        EXPECT_EQ(ids.size(), 24u) << params.dialogClass;
    }
}

} // namespace
