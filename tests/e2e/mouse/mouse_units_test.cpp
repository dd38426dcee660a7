// Two mice of one model, A's Apply cut short by an unplug and B plugged in its place: B's table
// is read as it is, and A is still repaired afterwards; without serial numbers a repair from
// the kept table asks first, and after its No nothing is written until the user's next change.
#include "e2e/mouse/mouse_fixture.h"
#include "mouse/advanced_values.h"
#include "mouse/ui/mouse_advanced_page.h"
#include "mouse/ui/mouse_superspeed_page.h"

namespace mousetest {
namespace {

using devsim::Product;

constexpr MouseRow kHarvex{Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX};
constexpr MouseRow kJostrel{Product::Jostrel, MouseModel::Jostrel, IDC_HUB_JOSTREL, PAGE_INDEX_JOSTREL};
const QString kMayBeAnother = QStringLiteral("may be another mouse's");

// Profiles of their own for each mouse, so that a table taken from the other one shows.
ProfileTable profilesOf(ProfileTable table, DWORD dpiBase) {
    for (std::size_t slot = 1; slot < PROFILE_SLOT_COUNT; ++slot) {
        table.slotRecords[slot].settings.DpiX[2] = static_cast<DWORD>(dpiBase + 100 * slot);
        table.slotRecords[slot].tail[7] = static_cast<BYTE>(dpiBase / 100 + slot);
    }
    return table;
}

class TwoMice : public MouseTest {
protected:
    devsim::Device& unit(const std::string& serial, DWORD dpiBase) {
        devsim::Device& mouse = bus.simulator().addUnpluggedDevice(Product::Harvex);
        mouse.setSerialNumber(serial);
        setTable(mouse, profilesOf(tableOf(mouse), dpiBase));
        return mouse;
    }
    void plugIn(devsim::Device& mouse) {
        mouse.plugIn();
        DeviceWatcher::Instance().Poll();
    }
    // Opens the window on A and cuts an Apply of a lift-off change by A's unplug: the table
    // read and about 20 pieces of the write arrive.
    MouseModelDlg& openAndCutAnApply(devsim::Device& a) {
        plugIn(a);
        MouseModelDlg& window = open(kHarvex);
        showTab(mouseModelParams(kHarvex.model).commands.tabAdvanced);
        devsim::Faults cut;
        cut.disconnectAfterReports = 60;
        a.setFaults(cut);
        prompts->expectMessage(QStringLiteral("not written completely"));
        window.AdvancedPage()->OnLiftOffCommand(LIFT_OFF_COMMANDS[1]);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !a.present(); }, kPatienceMs));
        EXPECT_TRUE(waitToldAndIdle());
        EXPECT_EQ(tableOf(a).ownerId(), PROFILE_TABLE_ERASED_WORD);
        a.setFaults({});
        return window;
    }
    // Plugs the mouse in and waits for the read it sets off and what the read had to tell.
    void plugInAndWaitForItsRead(MouseModelDlg& window, devsim::Device& mouse) {
        const int reads = window.ReadsDone();
        plugIn(mouse);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                hubtest::settle();
                return window.ReadsDone() > reads && !window.IsBusy() && prompts->scriptDone();
            },
            kPatienceMs));
    }
    // The Status tab's refresh looks for changes, and its poll runs a few times.
    void letTheStatusTabRun(MouseModelDlg& window) {
        showTab(mouseModelParams(kHarvex.model).commands.tabStatus);
        const int ticks = window.StatusPollTicks();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.StatusPollTicks() >= ticks + 3; }, kPatienceMs));
        ASSERT_TRUE(waitIdle());
    }
    bool nothingWrittenSinceCleared() {
        const std::vector<BYTE> codes = sentCodes();
        return count(codes, HIDCMD_ERASE) == 0 && count(codes, HIDCMD_WRITE) == 0 &&
               count(codes, HIDCMD_MOUSE_COMMIT) == 0;
    }
    // The buttons of the first message that said text.
    std::optional<platform::PromptButtons> buttonsOf(const QString& text) {
        const QStringList texts = prompts->texts();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (texts[i].contains(text))
                return prompts->buttons().at(static_cast<std::size_t>(i));
        }
        return std::nullopt;
    }
};

class MouseUnitsTest : public TwoMice, public testing::WithParamInterface<bool> {
protected:
    devsim::Device& unit(const std::string& serial, DWORD dpiBase) {
        return TwoMice::unit(GetParam() ? serial : std::string(), dpiBase);
    }
};

TEST_P(MouseUnitsTest, AnotherMouseOfTheModelIsLeftAsItIsAndTheCutOneIsStillRepaired) {
    devsim::Device& a = unit("A1", 2000);
    devsim::Device& b = unit("B2", 3000);
    const ProfileTable tableA = tableOf(a);
    const ProfileTable tableB = tableOf(b);
    MouseModelDlg& window = openAndCutAnApply(a);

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
    // Without a serial number A may be B for all the window knows: it asks, and Yes repairs.
    if (GetParam())
        prompts->expectMessage(QStringLiteral("written again now"));
    else
        prompts->expectMessage(kMayBeAnother, platform::PromptAnswer::Yes);
    const int writes = window.WritesDone();
    plugIn(a);
    ASSERT_TRUE(waitForWriteBack(writes));
    EXPECT_EQ(window.DamagedReads(), 1);
    expectProfilesOf(tableOf(a), tableA);
    expectProfilesOf(tableOf(b), tableB);
    if (!GetParam()) {
        EXPECT_EQ(buttonsOf(kMayBeAnother), platform::PromptButtons::YesNoDefaultNo);
    }
}

// B without a serial number holds A's table from before A's cut Apply, as two fresh mice of a
// model do: a whole table, read as it is without a question, and nothing of A's goes to B.
TEST_F(TwoMice, ATwinHoldingTheTableFromBeforeTheCutApplyIsReadAsItIs) {
    devsim::Device& a = unit({}, 2000);
    devsim::Device& b = unit({}, 2000);
    const ProfileTable table = tableOf(b);
    ASSERT_EQ(tableOf(a), table);
    MouseModelDlg& window = openAndCutAnApply(a);

    bus.simulator().clearTranscript();
    plugInAndWaitForItsRead(window, b);
    letTheStatusTabRun(window);
    EXPECT_EQ(window.DamagedReads(), 0);
    EXPECT_EQ(tableOf(b), table);
    EXPECT_EQ(b.finishCount(), 0u);
    EXPECT_TRUE(nothingWrittenSinceCleared());
    EXPECT_EQ(window.DeviceSettings(), table.slotRecords[0].settings);
    EXPECT_EQ(window.EditedSettings().LiftOffCode, table.slotRecords[0].settings.LiftOffCode);
}

// A without a serial number comes back with its cut table: the repair from the kept table
// asks, No is its default, and No writes nothing; the user's next change goes over the table
// as the mouse holds it, not over the kept one.
TEST_F(TwoMice, NoToARepairThatMayBeAnotherMousesWritesNothing) {
    devsim::Device& a = unit({}, 2000);
    MouseModelDlg& window = openAndCutAnApply(a);
    const ProfileTable cut = tableOf(a);

    bus.simulator().clearTranscript();
    const int writes = window.WritesDone();
    const std::size_t finishes = a.finishCount();
    prompts->expectMessage(kMayBeAnother, platform::PromptAnswer::No);
    plugInAndWaitForItsRead(window, a);
    EXPECT_EQ(buttonsOf(kMayBeAnother), platform::PromptButtons::YesNoDefaultNo);
    letTheStatusTabRun(window);
    EXPECT_EQ(tableOf(a), cut);
    EXPECT_EQ(a.finishCount(), finishes);
    EXPECT_EQ(window.WritesDone(), writes);
    EXPECT_TRUE(nothingWrittenSinceCleared());
    EXPECT_EQ(window.DeviceSettings(), cut.slotRecords[0].settings);
    // Asked once for the connection: the tab's read above did not ask again.
    EXPECT_EQ(prompts->texts().filter(kMayBeAnother).size(), 1);

    window.AdvancedPage()->OnLiftOffCommand(LIFT_OFF_COMMANDS[3]);
    ASSERT_TRUE(waitForWrites(writes + 1));
    const ProfileTable after = tableOf(a);
    EXPECT_EQ(after.slotRecords[0].settings.LiftOffCode, LIFT_OFF_CODES[3]);
    expectProfileSlotsOf(after, cut);
    EXPECT_EQ(after.ownerId(), cut.ownerId());
}

// The same No while the Superspeed tab shows a mouse running in another stage than its table
// stores: the stage poll shows the mouse's stage and writes nothing; the user's next change
// writes the table as the mouse holds it, with that stage.
TEST_F(TwoMice, AfterNoOnTheSuperspeedTabTheStagePollWritesNothingUntilAChange) {
    devsim::Device& a = plug(Product::Jostrel);
    MouseModelDlg& window = open(kJostrel);
    showTab(ids(kJostrel).tabSuperspeed);
    MouseSuperspeedPage& page = *window.SuperspeedPage();
    refuseTableWritesMidway(a);
    page.XySeparationButton()->click();
    ASSERT_TRUE(waitToldAndIdle());
    const ProfileTable cut = tableOf(a);
    ASSERT_EQ(cut.ownerId(), PROFILE_TABLE_ERASED_WORD);
    a.unplug();
    DeviceWatcher::Instance().Poll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.IsConnected(); }, kPatienceMs));
    a.setFaults({});
    const DWORD live = (cut.slotRecords[0].settings.DpiStage + 2) % DPI_STAGE_COUNT;
    a.setRegister(MOUSEREG_DPI_STAGE, live);

    bus.simulator().clearTranscript();
    const int writes = window.WritesDone();
    const std::size_t finishes = a.finishCount();
    prompts->expectMessage(kMayBeAnother, platform::PromptAnswer::No);
    plugInAndWaitForItsRead(window, a);
    ASSERT_EQ(window.PageIndex(), MOUSE_PAGE_SUPERSPEED);
    // The poll's first tick after the refresh and two more, each of which asked the mouse.
    const int ticks = window.DpiStateTicks();
    const int stageReads = stageRegisterReads();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return window.DpiStateTicks() >= ticks + 3 && stageRegisterReads() >= stageReads + 3;
        },
        kPatienceMs));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(page.ShownStage(), live);
    EXPECT_EQ(window.LoadedSettings().DpiStage, live);
    EXPECT_TRUE(nothingWrittenSinceCleared());
    EXPECT_EQ(tableOf(a), cut);
    EXPECT_EQ(a.finishCount(), finishes);
    EXPECT_EQ(window.WritesDone(), writes);

    const DWORD separation = window.EditedSettings().XySeparation;
    page.XySeparationButton()->click();
    ASSERT_TRUE(waitForWrites(writes + 1));
    const ProfileTable after = tableOf(a);
    EXPECT_EQ(after.slotRecords[0].settings.DpiStage, live);
    EXPECT_EQ(after.slotRecords[0].settings.XySeparation, separation == 0 ? 1u : 0u);
    expectProfileSlotsOf(after, cut);
}

INSTANTIATE_TEST_SUITE_P(Harvex, MouseUnitsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& each) {
                             return each.param ? "SerialNumbers" : "NoSerialNumbers";
                         });

} // namespace
} // namespace mousetest
