#pragma once

// The split keyboard's page, opened through the hub's command, against a simulated keyboard
// and a loopback update server.

#include "device/device_watcher.h"
#include "e2e/firmware/firmware_fixture.h"
#include "e2e/firmware/update_server.h"
#include "e2e/hub/hub_fixture.h"
#include "keyboards/split_key_table.h"
#include "keyboards/ui/dorlanite_dlg.h"
#include "keyboards/ui/split_keyboard.h"

#include <functional>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace splittest {

inline constexpr int kPatienceMs = 20000;
inline constexpr char kInfoPath[] = "/FW_SW_Download/SplitKeyboard/SplitKeyboardUpdateInfo.txt";

// A layer image with these records (source key, Fn layer, target key indexes).
struct LayerRecord {
    std::size_t key;
    bool fn;
    std::vector<std::size_t> targets;
};
inline SplitReprogramBlock layerBlock(const std::vector<LayerRecord>& records, int layoutCode = 104) {
    SplitReprogramBlock block;
    SetReprogramMagic(block);
    for (const LayerRecord& row : records) {
        SplitRemapRecord& record = block.Records[block.Count++];
        SetKeyBit(record.SourceKeys, SplitKeyBitOf(row.key, layoutCode), true);
        if (row.fn)
            SetKeyBit(record.SourceKeys, SPLIT_FN_BIT, true);
        for (const std::size_t target : row.targets)
            SetKeyBit(record.Target, SplitKeyBitOf(target, layoutCode), true);
    }
    return block;
}

class SplitPageTest : public hubtest::HubTest {
protected:
    SplitPageTest() : m_updateBase("TOLVARN_UPDATE_BASE", server.base().toUtf8()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        DeviceWatcher::Instance().Poll();
    }

    devsim::Device& plugSplit(devsim::Mode mode = devsim::Mode::Application, int layoutCode = 104) {
        devsim::Device& device = bus.simulator().addDevice(devsim::Product::Split, mode);
        auto info = device.infoBlock();
        info[0] = static_cast<std::uint8_t>(layoutCode);
        device.setInfoBlock(info);
        DeviceWatcher::Instance().Poll();
        return device;
    }

    static void writeLayer(devsim::Device& device, int layer, const SplitReprogramBlock& block) {
        const SplitReprogramImage image = block.encode();
        device.writeFlash(REGION_SPLIT_LAYOUT, splitLayerAddress(layer), image);
    }
    static SplitReprogramBlock flashLayer(const devsim::Device& device, int layer) {
        const std::vector<std::uint8_t> bytes =
            device.readFlash(REGION_SPLIT_LAYOUT, splitLayerAddress(layer), SPLIT_REPROGRAM_BLOCK_SIZE);
        return *SplitReprogramBlock::tryDecode(bytes);
    }

    // Opens the page through the hub's split-keyboard command; with a keyboard in
    // application mode, waits until its first layer has been read.
    CDorlaniteDlg& openPage(bool waitForRead = true) {
        startHub();
        post(IDC_HUB_SPLITKEYBOARD);
        auto* page = pageSlotAs<CDorlaniteDlg>(PAGE_INDEX_DORLANITE);
        EXPECT_NE(page, nullptr);
        if (waitForRead) {
            EXPECT_TRUE(waitForReads(*page, 1));
        }
        return *page;
    }
    static bool waitForReads(const CDorlaniteDlg& page, int count) {
        return QTest::qWaitFor([&] { return page.ReadsDone() >= count; }, kPatienceMs);
    }
    static void click(CDorlaniteDlg& page, UINT id) {
        platform::SendCommand(&page, id);
        hubtest::settle();
    }
    // Waits until no write of the page runs or waits, and every write asked for so far ended.
    static bool waitForWrites(const CDorlaniteDlg& page, int count) {
        return QTest::qWaitFor([&] { return page.KeyMapWritesEnded() >= count && !page.IsApplying(); },
                               kPatienceMs);
    }
    // APPLY as its command runs it; true when the layer was written.
    static bool apply(CDorlaniteDlg& page) {
        const int before = page.KeyMapWritesEnded();
        click(page, CDorlaniteDlg::IDC_APPLY);
        return waitForWrites(page, before + 1) && page.LastKeyMapWriteOk();
    }
    // A click that starts a write (a close or minimise answered Yes), then waits for it.
    static void clickAndWaitForWrite(CDorlaniteDlg& page, UINT id) {
        const int before = page.KeyMapWritesEnded();
        click(page, id);
        EXPECT_TRUE(waitForWrites(page, before + 1));
        hubtest::settle();
    }
    bool selectLayer(CDorlaniteDlg& page, UINT layerButton) {
        const int before = page.ReadsDone();
        click(page, layerButton);
        return waitForReads(page, before + 1);
    }

    // Clicks a key of the page; the picker that opens gets pick, then OK.
    static void editKey(CDorlaniteDlg& page, std::size_t keyIndex,
                        const std::function<void(CSplitKeyboard&)>& pick, bool confirm = true) {
        QTimer::singleShot(0, &page, [&page, pick, confirm] {
            auto* picker = page.findChild<CSplitKeyboard*>();
            ASSERT_NE(picker, nullptr);
            pick(*picker);
            hubtest::settle();
            platform::SendCommand(picker, confirm ? IDOK : IDCANCEL);
        });
        platform::SendCommand(&page, SplitKeyControlId(keyIndex));
        hubtest::settle();
    }
    static void clickPickerKey(CSplitKeyboard& picker, std::size_t keyIndex) {
        QTest::mouseClick(picker.KeyControl(keyIndex), Qt::LeftButton);
        hubtest::settle();
    }

    void serveInfo(const QByteArray& contents) { server.serve(kInfoPath, contents); }

    firmwaretest::UpdateServer server;

private:
    QTemporaryDir m_config;
    firmwaretest::ScopedEnvironment m_updateBase;
};

} // namespace splittest
