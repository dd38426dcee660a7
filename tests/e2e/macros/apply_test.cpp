// APPLY from a device's page: the store of a keyboard, a keypad and a mouse, each with its
// own capacity; a device that goes away during the write is reported and the next APPLY
// goes through.

#include "controls/ui/text_progress_ctrl.h"
#include "devsim/faults.h"
#include "macro_page.h"

namespace {

using namespace macrotest;

// Parameterised over device kinds; the page is a fixture member so it outlives the RunMacroManager
// call.
class ApplyFromAPage : public ManagerTest, public testing::WithParamInterface<Device> {
protected:
    MacroPage page;
};

TEST_P(ApplyFromAPage, AnUnplugIsReportedAndTheNextApplyIsHeldByteForByte) {
    const Device& kind = GetParam();
    devsim::Device& device = plug(kind);
    page.Create(0, nullptr);
    theMacros.clear();
    std::vector<DeviceMacro> applied;
    const int result = page.RunMacroManager(kind, [&](CMacroDlg& manager) {
        // The gauge's range equals the kind's store limit, so each kind shows its own capacity.
        EXPECT_EQ(manager.Gauge().GetRange(false), static_cast<int>(MacroStoreLimit(kind.deviceKind)));
        theMacros[1] = typing(QStringLiteral("Beta"), 40);
        // Sends both PC macros to the device list, row 0 then row 1, so two macros are applied.
        for (int row : {0, 1}) {
            manager.MacroList().setCurrentRow(row);
            manager.Button(CMacroDlg::IDC_MACRO_TO_DEVICE)->click();
        }
        applied = theDeviceMacros;
        ASSERT_EQ(applied.size(), 2u);

        devsim::Faults unplug;
        // The device drops off after three reports, partway through the APPLY write.
        unplug.disconnectAfterReports = 3;
        device.setFaults(unplug);
        // The failed write must raise one message prompt; scriptDone below checks that it came.
        m_prompts->expectMessage(QString());
        manager.Button(IDOK)->click();
        // After the failure the manager stays open and the device has not reached its finish step.
        EXPECT_FALSE(manager.IsEnded());
        EXPECT_EQ(device.finishCount(), 0u);

        device.setFaults({});
        device.plugIn();
        manager.Button(IDOK)->click();
    });
    EXPECT_EQ(result, static_cast<int>(IDOK));
    EXPECT_TRUE(m_prompts->scriptDone());
    const std::vector<BYTE> expected = storeImage(applied);
    EXPECT_EQ(
        device.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, static_cast<std::uint32_t>(expected.size())),
        expected);
    // Only the second APPLY reached its finish step.
    EXPECT_EQ(device.finishCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ApplyFromAPage,
    testing::Values(kZephyk, Device{devsim::Product::NumPad, MACRO_DEVICE_KEYPAD, MACRO_ERASE_BLOCK_KEYPAD},
                    Device{devsim::Product::Jostrel, MACRO_DEVICE_MOUSE, MACRO_ERASE_BLOCK_MOUSE}));

} // namespace
