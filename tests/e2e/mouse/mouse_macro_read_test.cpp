// When the mouse window reads the device macros: at opening and for the Button page, never on
// other tab changes and never for the Jostrel, which has none; and the list reaches
// theDeviceMacros only on the user-interface thread.

#include "device/device_macro.h"
#include "device/kram_table.h"
#include "e2e/mouse/mouse_fixture.h"
#include "mouse/mouse_device_jobs.h"
#include "platform/byte_order.h"

#include <cstring>

namespace mousetest {
namespace {

// Both rows pair a simulated product with its model, its hub command and its page slot, so that
// open() can find and show the window for that mouse.
constexpr MouseRow kHarvex{devsim::Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX};
constexpr MouseRow kJostrel{devsim::Product::Jostrel, MouseModel::Jostrel, IDC_HUB_JOSTREL,
                            PAGE_INDEX_JOSTREL};

// Only the name's characters are copied, with no terminating zero, so the name must fit in
// macro.name; itemCount is kept equal to the two items pushed.
DeviceMacro macroNamed(const char* name) {
    DeviceMacro macro;
    std::memcpy(macro.name.data(), name, std::strlen(name));
    macro.items.push_back({DMW_KEY_REPORT, 10, {0, 0, 4, 0, 0, 0}});
    macro.items.push_back({DMW_KEY_RELEASE, 0, {}});
    macro.itemCount = static_cast<WORD>(macro.items.size());
    return macro;
}

// The table body is written past the magic area first and the magic last, so the table's head
// carries KRAM_MAGIC only once the body is already in flash.
void storeMacros(devsim::Device& mouse, const std::vector<DeviceMacro>& macros) {
    mouse.writeFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR + KRAM_MAGIC_SIZE, buildKramImage(macros));
    std::array<BYTE, KRAM_MAGIC_SIZE> magic{};
    platform::putU32(magic, 0, KRAM_MAGIC);
    mouse.writeFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, magic);
}

class MacroReads : public MouseTest {
protected:
    // theDeviceMacros is shared by every test, so it is emptied here to keep one test's list from
    // reaching the next.
    ~MacroReads() override { theDeviceMacros.clear(); }

    // Reads of the macro store's head since the transcript was last cleared.
    int storeReads() {
        int reads = 0;
        for (const Sent& packet : sent()) {
            // The address is put together little-endian from rest[3] to rest[6], so the bytes 00
            // 10 00 00 give 0x1000; the cast keeps the top byte's shift in unsigned range.
            const DWORD address = packet.rest[3] | packet.rest[4] << 8 | packet.rest[5] << 16 |
                                  static_cast<DWORD>(packet.rest[6]) << 24;
            // Only reads at the table's head are counted, so each whole read of the store counts
            // once however many pieces follow.
            if (packet.code == HIDCMD_READ && address == KRAM_TABLE_ADDR)
                ++reads;
        }
        return reads;
    }
};

TEST_F(MacroReads, TheReadHandsTheListOverAndLeavesTheSharedListAlone) {
    devsim::Device& mouse = plug(devsim::Product::Harvex);
    storeMacros(mouse, {macroNamed("Burst")});
    theDeviceMacros = {macroNamed("Other")};
    CDeviceUpdate device;
    device.SetTarget(mouseModelParams(MouseModel::Harvex).deviceId());

    const Result<MouseRead> read = readMouse(device, {}, true);
    ASSERT_TRUE(read) << read.text().toStdString();
    ASSERT_TRUE(read->macros.has_value());
    EXPECT_EQ(read->macros->macros, std::vector<DeviceMacro>{macroNamed("Burst")});
    EXPECT_EQ(theDeviceMacros, std::vector<DeviceMacro>{macroNamed("Other")});

    // The transcript is cleared so that storeReads counts only what the read without macros sends.
    bus.simulator().clearTranscript();
    const Result<MouseRead> withoutMacros = readMouse(device, {}, false);
    ASSERT_TRUE(withoutMacros);
    EXPECT_FALSE(withoutMacros->macros.has_value());
    EXPECT_EQ(storeReads(), 0);
}

TEST_F(MacroReads, AtOpeningAndForTheButtonPageOnly) {
    devsim::Device& mouse = plug(devsim::Product::Harvex);
    storeMacros(mouse, {macroNamed("Burst"), macroNamed("Hold")});
    MouseModelDlg& window = open(kHarvex);
    // Waiting for idle lets the opening's read finish before it is counted.
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(window.MacroReadsDone(), 1);
    EXPECT_EQ(theDeviceMacros, (std::vector<DeviceMacro>{macroNamed("Burst"), macroNamed("Hold")}));

    const MouseCommandIds& ids = window.Params().commands;
    bus.simulator().clearTranscript();
    // All four tabs other than the Button page, each of which must leave the store unread.
    for (const UINT tab : {ids.tabSuperspeed, ids.tabAdvanced, ids.tabColor, ids.tabStatus})
        showTab(tab);
    EXPECT_EQ(storeReads(), 0);
    EXPECT_EQ(window.MacroReadsDone(), 1);

    // The Button page names the macros: they are read again, fresh, for it.
    storeMacros(mouse, {macroNamed("Fresh")});
    // The store was changed before this tab is shown, so the list can only become "Fresh" if the
    // Button page reads the mouse again instead of reusing the opening's list.
    showTab(ids.tabButton);
    EXPECT_EQ(storeReads(), 1);
    EXPECT_EQ(window.MacroReadsDone(), 2);
    EXPECT_EQ(theDeviceMacros, std::vector<DeviceMacro>{macroNamed("Fresh")});

    bus.simulator().clearTranscript();
    showTab(ids.tabStatus);
    EXPECT_EQ(storeReads(), 0);
}

TEST_F(MacroReads, NeverForTheJostrel) {
    devsim::Device& mouse = plug(devsim::Product::Jostrel);
    storeMacros(mouse, {macroNamed("Burst")});
    // A preset list shows that nothing in the Jostrel's window replaces it.
    theDeviceMacros = {macroNamed("Kept")};
    MouseModelDlg& window = open(kJostrel);
    const MouseCommandIds& ids = window.Params().commands;
    for (const UINT tab : {ids.tabSuperspeed, ids.tabButton, ids.tabStatus})
        showTab(tab);
    // Waiting for idle after the tab changes gives any read they started time to appear in the
    // transcript before it is counted.
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(storeReads(), 0);
    EXPECT_EQ(window.MacroReadsDone(), 0);
    EXPECT_EQ(theDeviceMacros, std::vector<DeviceMacro>{macroNamed("Kept")});
}

} // namespace
} // namespace mousetest
