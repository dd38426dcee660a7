// Two mice of one model, A's Apply cut short by an unplug and B plugged in its place: B's table
// is read as it is, and A is still repaired afterwards.
#include "e2e/mouse/mouse_fixture.h"
#include "mouse/advanced_values.h"
#include "mouse/ui/mouse_advanced_page.h"

namespace mousetest {
namespace {

using devsim::Product;

constexpr MouseRow kHarvex{Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX};

// Profiles of their own for each mouse, so that a table taken from the other one shows.
ProfileTable profilesOf(ProfileTable table, DWORD dpiBase) {
    for (std::size_t slot = 1; slot < PROFILE_SLOT_COUNT; ++slot) {
        table.slotRecords[slot].settings.DpiX[2] = static_cast<DWORD>(dpiBase + 100 * slot);
        table.slotRecords[slot].tail[7] = static_cast<BYTE>(dpiBase / 100 + slot);
    }
    return table;
}

class MouseUnitsTest : public MouseTest, public testing::WithParamInterface<bool> {
protected:
    devsim::Device& unit(const std::string& serial, DWORD dpiBase) {
        devsim::Device& mouse = bus.simulator().addUnpluggedDevice(Product::Harvex);
        mouse.setSerialNumber(GetParam() ? serial : std::string());
        setTable(mouse, profilesOf(tableOf(mouse), dpiBase));
        return mouse;
    }
    void plugIn(devsim::Device& mouse) {
        mouse.plugIn();
        DeviceWatcher::Instance().Poll();
    }
};

TEST_P(MouseUnitsTest, AnotherMouseOfTheModelIsLeftAsItIsAndTheCutOneIsStillRepaired) {
    devsim::Device& a = unit("A1", 2000);
    devsim::Device& b = unit("B2", 3000);
    const ProfileTable tableA = tableOf(a);
    const ProfileTable tableB = tableOf(b);
    plugIn(a);
    MouseModelDlg& window = open(kHarvex);
    showTab(mouseModelParams(kHarvex.model).commands.tabAdvanced);

    // The table read and about 20 pieces of the write arrive; A goes away.
    devsim::Faults cut;
    cut.disconnectAfterReports = 60;
    a.setFaults(cut);
    prompts->expectMessage(QStringLiteral("not written completely"));
    window.AdvancedPage()->OnLiftOffCommand(LIFT_OFF_COMMANDS[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.present(); }, kPatienceMs));
    ASSERT_TRUE(waitToldAndIdle());
    ASSERT_EQ(tableOf(a).ownerId(), PROFILE_TABLE_ERASED_WORD);
    a.setFaults({});

    // B, whole, is read as it is: not damaged, and never given A's profiles or owner.
    const int reads = window.ReadsDone();
    plugIn(b);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return window.ReadsDone() > reads && !window.IsBusy();
        },
        kPatienceMs));
    EXPECT_EQ(window.DamagedReads(), 0);
    // The lift-off change waiting for A is A's: B is shown and kept as it is.
    hubtest::settle();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(tableOf(b), tableB);
    EXPECT_EQ(b.finishCount(), 0u);
    const auto expectProfilesOf = [](const ProfileTable& table, const ProfileTable& own) {
        EXPECT_EQ(table.ownerId(), own.ownerId());
        expectProfileSlotsOf(table, own);
    };
    expectProfilesOf(tableOf(b), tableB);

    // A comes back and gets its profiles and owner back.
    b.unplug();
    DeviceWatcher::Instance().Poll();
    prompts->expectMessage(QStringLiteral("written again now"));
    const int writes = window.WritesDone();
    plugIn(a);
    ASSERT_TRUE(waitForWriteBack(writes));
    EXPECT_EQ(window.DamagedReads(), 1);
    expectProfilesOf(tableOf(a), tableA);
    expectProfilesOf(tableOf(b), tableB);
}

INSTANTIATE_TEST_SUITE_P(Harvex, MouseUnitsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& each) {
                             return each.param ? "SerialNumbers" : "NoSerialNumbers";
                         });

} // namespace
} // namespace mousetest
