#pragma once

// A mouse window with its Update page against a simulated mouse, the maker's servers on a
// loopback port and boot-loader images in a folder of the test's own.

#include "device/firmware_update_note.h"
#include "e2e/firmware/firmware_fixture.h"
#include "e2e/firmware/update_server.h"
#include "e2e/mouse/mouse_fixture.h"
#include "mouse/ui/mouse_update_page.h"
#include "mouse/ui/mouse_update_popup.h"

#include <QAbstractButton>
#include <QTemporaryDir>

namespace mousefwtest {

using firmwaretest::ScopedEnvironment;
using mousetest::kPatienceMs;
using mousetest::MouseRow;
using mousetest::vendorOnMi02;

// The pictures are taken of the usual layout only.
inline constexpr devsim::MouseLayout kVendorOnMi01 = devsim::MouseLayout::VendorOnMi01;

inline constexpr MouseRow kHarvex{devsim::Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX,
                                  PAGE_INDEX_HARVEX};
inline constexpr MouseRow kHarvexPro{devsim::Product::HarvexPro, MouseModel::HarvexPro, IDC_HUB_HARVEXPRO,
                                     PAGE_INDEX_HARVEXPRO};
inline constexpr MouseRow kHarvex3389{devsim::Product::Harvex3389, MouseModel::Harvex3389, IDC_HUB_HARVEX3389,
                                      PAGE_INDEX_HARVEX3389};
inline constexpr MouseRow kJostrel{devsim::Product::Jostrel, MouseModel::Jostrel, IDC_HUB_JOSTREL,
                                   PAGE_INDEX_JOSTREL};

class MouseFirmwareTest : public mousetest::MouseTest {
protected:
    MouseFirmwareTest()
        : m_update("TOLVARN_UPDATE_BASE", server.base().toUtf8()),
          m_web("TOLVARN_WEB_BASE", server.base().toUtf8()),
          m_ldrom("TOLVARN_LDROM_DIR", folder.filePath(QStringLiteral("ldrom")).toUtf8()) {}
    // A test that leaves its mouse in the boot loader leaves the note of an update under way
    // in the profile, which the next test's start would tell of.
    ~MouseFirmwareTest() override {
        stopHub();
        clearFirmwareUpdateNote();
    }

    MouseUpdatePage& page() { return *dialog().UpdatePage(); }
    CUpateInfo& popup() { return *page().Popup(); }

    // The mouse waits in its boot loader: its window opens on the Update tab.
    bool openFromBootLoader(devsim::Device& mouse, const MouseRow& row) {
        mouse.setMode(devsim::Mode::BootLoader);
        if (!mouse.waitForMode(devsim::Mode::BootLoader, std::chrono::seconds(5)))
            return false;
        open(row);
        return QTest::qWaitFor(
            [&] {
                hubtest::settle();
                return dialog().PageIndex() == MOUSE_PAGE_UPDATE;
            },
            kPatienceMs);
    }

    void showUpdateTab() {
        click(dialog().Params().commands.tabUpdate);
        ASSERT_TRUE(page().isVisible());
    }

    QString writeSuf(const QString& name, const std::vector<BYTE>& bytes) {
        return firmwaretest::writeFile(folder.filePath(name), bytes);
    }
    std::vector<BYTE> sufFor(const std::vector<BYTE>& body, WORD productId) {
        return firmwaretest::sufFileFor(body, HID_VID, productId);
    }
    void installLdrom(WORD productId) {
        firmwaretest::installLdromImage(folder.filePath(QStringLiteral("ldrom")), productId);
    }

    // OPEN with this file; the update runs to its end, good or bad.
    bool openAndWait(const QString& path) {
        const int before = page().UpdatesEnded();
        prompts->expectFileDialog(path);
        page().Button(MouseUpdatePage::IDC_UPD_OPEN)->click();
        return waitEnded(before);
    }
    // The Harvex waiting in its boot loader is given the file at path, whose write it refuses
    // midway (a piece at every resend); afterwards it takes writes again.
    bool openWithARefusedWrite(devsim::Device& mouse, const QString& path) {
        if (!openFromBootLoader(mouse, kHarvex))
            return false;
        mouse.setFaults({.refuseWritePiece = 20, .refuseWritePieceCount = FLASH_PIECE_ATTEMPTS_MAX});
        const bool ended = openAndWait(path);
        mouse.setFaults({});
        return ended;
    }
    bool waitEnded(int before) {
        return QTest::qWaitFor(
            [&] {
                hubtest::settle();
                return page().UpdatesEnded() > before;
            },
            kPatienceMs);
    }

    QTemporaryDir folder;
    firmwaretest::UpdateServer server;

private:
    ScopedEnvironment m_update;
    ScopedEnvironment m_web;
    ScopedEnvironment m_ldrom;
};

} // namespace mousefwtest
