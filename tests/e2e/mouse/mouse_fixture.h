#pragma once

// A mouse window opened by the hub against a simulated mouse, with the desktop's mouse
// values recorded instead of set.

#include "controls/ui/gdip_button.h"
#include "device/device_macro.h"
#include "e2e/hub/hub_fixture.h"
#include "macros/macro_list.h"
#include "mouse/profile_table.h"
#include "mouse/ui/mouse_model_dlg.h"
#include "platform/data_folder.h"
#include "support/recording_mouse_settings.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include <QDir>
#include <QTest>

namespace mousetest {

inline constexpr int kPatienceMs = 20000;

// One packet towards the device: its command code and the rest of its 64 bytes.
struct Sent {
    BYTE code = 0;
    std::array<BYTE, 63> rest{};
};

struct MouseRow {
    devsim::Product product;
    MouseModel model;
    UINT tile;
    int pageIndex;
    devsim::MouseLayout layout = devsim::MouseLayout::VendorOnMi01;
};

// The same model with its vendor collection beside the consumer control on MI_02 and a
// keyboard collection on MI_01.
constexpr MouseRow vendorOnMi02(MouseRow row) {
    row.layout = devsim::MouseLayout::VendorOnMi02;
    return row;
}

inline void PrintTo(const MouseRow& row, std::ostream* os) {
    *os << devsim::productName(row.product)
        << (row.layout == devsim::MouseLayout::VendorOnMi02 ? " vendor on MI_02" : "");
}

inline const MouseCommandIds& ids(const MouseRow& row) {
    return mouseModelParams(row.model).commands;
}

// Flash that refuses a write over bytes not erased, as the mice's does.
inline devsim::Faults strictFlash() {
    devsim::Faults faults;
    faults.refuseUnerasedWrites = true;
    return faults;
}

// Profiles that differ from each other and from the working slot, so that a slot taken
// from the wrong place shows.
inline ProfileTable distinctProfiles(ProfileTable table) {
    for (std::size_t slot = 1; slot < PROFILE_SLOT_COUNT; ++slot) {
        table.slotRecords[slot].settings.DpiX[2] = static_cast<DWORD>(2000 + 100 * slot);
        table.slotRecords[slot].settings.PollingRateIndex = static_cast<DWORD>(slot + 4);
        table.slotRecords[slot].tail[7] = static_cast<BYTE>(0xA0 + slot);
    }
    return table;
}

// The profile slots of a table, all but the working one (slot 0), are those of another.
inline void expectProfileSlotsOf(const ProfileTable& table, const ProfileTable& own) {
    for (std::size_t slot = 1; slot < PROFILE_SLOT_COUNT; ++slot)
        EXPECT_EQ(table.slotRecords[slot], own.slotRecords[slot]) << slot;
}

// Another window of the program's takes the focus from the mouse window.
inline bool activateAnotherWindow(QWidget& other) {
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    return QTest::qWaitForWindowActive(&other);
}

class MouseTest : public hubtest::HubTest {
protected:
    MouseTest()
        : desktop(std::make_shared<RecordingMouseSettings>(platform::DesktopMouseValues{500, 3, 10})) {
        platform::setDesktopMouseSettings(desktop);
        // The program's macro lists start empty in a new process; a missing macro file keeps
        // whatever an earlier test left in them.
        theMacros.clear();
        theDeviceMacros.clear();
        // Each test starts without the profile tables and macro stores that an earlier one kept.
        QDir data(platform::documentsDataFolder());
        for (const QString& name :
             data.entryList({QStringLiteral("MouseProfileTable_*.bin"), QStringLiteral("MacroStore_*.bin")},
                            QDir::Files | QDir::System))
            data.remove(name);
    }
    ~MouseTest() override { platform::setDesktopMouseSettings(nullptr); }

    // A mouse runs in the DPI stage its working slot stores, until a test or its button
    // changes it: the refreshes that read the stage find what the table holds.
    devsim::Device& plug(devsim::Product product,
                         devsim::MouseLayout layout = devsim::MouseLayout::VendorOnMi01) {
        devsim::Device& device = bus.simulator().addDevice(product, devsim::Mode::Application, layout);
        if (product == devsim::Product::Harvex || product == devsim::Product::HarvexPro ||
            product == devsim::Product::Harvex3389 || product == devsim::Product::Jostrel)
            device.setRegister(MOUSEREG_DPI_STAGE, tableOf(device).slotRecords[0].settings.DpiStage);
        return device;
    }
    devsim::Device& plug(const MouseRow& row) { return plug(row.product, row.layout); }

    // Opens the model's window from the hub and waits for its first whole read.
    MouseModelDlg& open(const MouseRow& row) {
        startHub();
        post(row.tile);
        auto* dialog = pageSlotAs<MouseModelDlg>(row.pageIndex);
        EXPECT_NE(dialog, nullptr);
        m_dialog = dialog;
        if (dialog != nullptr && dialog->IsConnected()) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return dialog->ReadsDone() >= 1 && !dialog->IsBusy(); }, kPatienceMs));
        }
        return *dialog;
    }
    MouseModelDlg& dialog() { return *m_dialog; }

    void click(UINT id) {
        CGdipButton* button = dialog().CommandButton(id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
        hubtest::settle();
    }
    // Shows a tab and waits for the read it sets off.
    void showTab(UINT id) {
        const int before = dialog().ReadsDone();
        click(id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog().ReadsDone() > before && !dialog().IsBusy(); },
                                    kPatienceMs));
    }
    // Reads of the DPI-stage register since the transcript was cleared.
    int stageRegisterReads() {
        int reads = 0;
        for (const devsim::TranscriptEntry& entry : bus.simulator().transcript()) {
            if (entry.toDevice && !entry.isNote() && entry.size >= 3 && entry.report[1] == HIDCMD_GET_REG &&
                entry.report[2] == MOUSEREG_DPI_STAGE)
                ++reads;
        }
        return reads;
    }
    bool waitForWrites(int count) {
        return QTest::qWaitFor([&] { return dialog().WritesDone() >= count && !dialog().IsBusy(); },
                               kPatienceMs);
    }
    // Waits for the write that a mouse's return sets off, once it has been told.
    bool waitForWriteBack(int writesBefore) {
        return QTest::qWaitFor(
            [&] {
                hubtest::settle();
                return dialog().WritesDone() > writesBefore && !dialog().IsBusy() && prompts->scriptDone();
            },
            kPatienceMs);
    }
    bool waitIdle() {
        hubtest::settle();
        return QTest::qWaitFor([&] { return !dialog().IsBusy(); }, kPatienceMs);
    }

    // Waits until every scripted prompt came and the mouse's worker is free.
    bool waitToldAndIdle() {
        return QTest::qWaitFor(
            [&] {
                hubtest::settle();
                return prompts->scriptDone() && !dialog().IsBusy();
            },
            kPatienceMs);
    }
    // Every piece of a table write from the 20th on is refused: the next write stops midway,
    // which one message tells. The transcript starts here.
    void refuseTableWritesMidway(devsim::Device& mouse) {
        devsim::Faults faults;
        faults.refuseWritePiece = 20;
        faults.refuseWritePieceCount = 0;
        mouse.setFaults(faults);
        bus.simulator().clearTranscript();
        prompts->expectMessage(QStringLiteral("not written completely"));
    }

    static ProfileTable tableOf(const devsim::Device& mouse) {
        const std::vector<std::uint8_t> bytes =
            mouse.readFlash(REGION_DATAFLASH, PROFILE_TABLE_ADDR, PROFILE_TABLE_SIZE);
        return ProfileTable::decode(
            std::span<const BYTE, PROFILE_TABLE_SIZE>(bytes.data(), PROFILE_TABLE_SIZE));
    }
    static void setTable(devsim::Device& mouse, const ProfileTable& table) {
        const ProfileTableImage image = table.encode();
        mouse.writeFlash(REGION_DATAFLASH, PROFILE_TABLE_ADDR, image);
    }

    // The packets sent to the device's vendor collection since the last clear, without the
    // pages' polls of the current DPI stage, which run on their own clock.
    std::vector<Sent> sent() {
        std::vector<Sent> packets;
        for (const devsim::TranscriptEntry& entry : bus.simulator().transcript()) {
            if (!entry.toDevice || entry.isNote() || entry.size < 2)
                continue;
            Sent packet;
            packet.code = entry.report[1];
            std::copy(entry.report.begin() + 2, entry.report.end(), packet.rest.begin());
            if (packet.code == HIDCMD_GET_REG && packet.rest[0] == MOUSEREG_DPI_STAGE)
                continue;
            packets.push_back(packet);
        }
        return packets;
    }
    std::vector<BYTE> sentCodes() {
        std::vector<BYTE> codes;
        for (const Sent& packet : sent())
            codes.push_back(packet.code);
        return codes;
    }
    static int count(const std::vector<BYTE>& codes, BYTE code) {
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }

    std::shared_ptr<RecordingMouseSettings> desktop;

private:
    MouseModelDlg* m_dialog = nullptr;
};

} // namespace mousetest
