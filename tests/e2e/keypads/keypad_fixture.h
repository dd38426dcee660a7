#pragma once

// A keypad page against the simulator and a loopback update server, with the hub as a
// window that records what it is sent.

#include "controls/ui/gdip_button.h"
#include "device/device_macro.h"
#include "device/device_watcher.h"
#include "e2e/devicepage/page_fixture.h"
#include "keyentry/ui/key_picker.h"
#include "keypads/keypad_reprogram_block.h"
#include "keypads/ui/num_pad.h"
#include "keypads/ui/quillet.h"
#include "macros/macro_list.h"

#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <gmock/gmock.h>

namespace keypadtest {

using pagetest::kPatienceMs;

struct KeypadCase {
    const char* name;
    KeypadKind kind;
};

inline const KeypadCase kBothKeypads[] = {{"BleNumPad", KeypadKind::BleNumPad},
                                          {"NumPad", KeypadKind::NumPad}};

inline std::ostream& operator<<(std::ostream& out, const KeypadCase& keypad) {
    return out << keypad.name;
}

// Where the keypad waits for a firmware update.
inline devsim::Mode bootLoaderOf(KeypadKind kind) {
    return kind == KeypadKind::NumPad ? devsim::Mode::BootLoader : devsim::Mode::NanoBootLoader;
}

inline devsim::Product productOf(KeypadKind kind) {
    return kind == KeypadKind::NumPad ? devsim::Product::NumPad : devsim::Product::BleNumPad;
}

// A key map with the records given, in order, as the keypad keeps it.
inline KeypadBlockImage keyMap(KeypadKind kind,
                               std::initializer_list<std::pair<std::size_t, KeypadTarget>> records,
                               BYTE layout = 0) {
    KeypadReprogramBlock block = emptyKeypadBlock(kind);
    block.Layout = layout;
    for (const auto& [key, target] : records)
        AddOrReplaceRecord(block, block.Count, makeKeypadRecord(key, target, kind).Entry(),
                           keypadRecordLayout(kind));
    return block.encode();
}

class KeypadPageTest : public ::testing::Test {
protected:
    KeypadPageTest() : m_updateBase("TOLVARN_UPDATE_BASE", server.base().toUtf8()) {
        // The program's macro lists start empty in a new process; a missing macro file keeps
        // whatever an earlier test left in them.
        theMacros.clear();
        theDeviceMacros.clear();
        DeviceWatcher::Instance().Poll();
    }
    ~KeypadPageTest() override { closePage(); }

    devsim::Device& plug(KeypadKind kind, devsim::Mode mode = devsim::Mode::Application) {
        devsim::Device& device = bench.simulator().addDevice(productOf(kind), mode);
        DeviceWatcher::Instance().Poll();
        return device;
    }

    // Opens the page and waits until it has read its keypad and written what it had to.
    KeypadPage& open(KeypadKind kind, bool waitForLoad = true) {
        if (kind == KeypadKind::NumPad)
            m_page = std::make_unique<CNumPad>(&hub);
        else
            m_page = std::make_unique<CQuillet>(&hub);
        m_page->Create(kind == KeypadKind::NumPad ? CNumPad::IDD : CQuillet::IDD, &hub);
        m_page->show();
        if (waitForLoad) {
            EXPECT_TRUE(waitForLoads(1));
        }
        return *m_page;
    }
    KeypadPage& page() { return *m_page; }
    void closePage() {
        if (!m_page)
            return;
        m_page->DestroyWindow();
        m_page.reset();
    }

    bool settled() const {
        return !m_page->IsBusy() && !m_page->Timers().IsRunning(KeypadPage::IDT_POST_UPDATE);
    }
    bool waitForLoads(int count) {
        return QTest::qWaitFor([&] { return m_page->LoadCount() >= count && settled(); }, kPatienceMs);
    }
    bool waitForWrites(int count) {
        return QTest::qWaitFor([&] { return m_page->WriteCount() >= count && settled(); }, kPatienceMs);
    }

    // The menu command on the key, as a click on the key and on the menu item does.
    void chooseFromMenu(std::size_t key, UINT command) {
        m_page->OnKeyButton(key);
        CMenuXP* menu = m_page->FunctionMenu();
        ASSERT_NE(menu, nullptr);
        QAction* action = findAction(*menu, command);
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
        menu->close();
        QCoreApplication::processEvents();
    }
    static QAction* findAction(CMenuXP& menu, UINT command) {
        if (QAction* action = menu.FindAction(command))
            return action;
        for (CMenuXP* popup : menu.findChildren<CMenuXP*>()) {
            if (QAction* action = popup->FindAction(command))
                return action;
        }
        return nullptr;
    }

    // The key picker that the next edit opens picks these keys (byte, mask) and is confirmed.
    void pickKeysNext(std::vector<std::pair<std::size_t, BYTE>> keys) {
        auto* watch = new QTimer(&hub);
        watch->setInterval(10);
        QObject::connect(watch, &QTimer::timeout, watch, [watch, keys] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* picker = qobject_cast<CKeyboard*>(widget);
                if (picker == nullptr || !picker->isVisible())
                    continue;
                for (const auto& [byte, mask] : keys)
                    picker->m_KeyBitmap[byte] |= mask;
                picker->m_nKeyCount = static_cast<BYTE>(keys.size());
                picker->EndDialog(static_cast<int>(IDOK));
                watch->deleteLater();
                watch->stop();
                return;
            }
        });
        watch->start();
    }

    static std::vector<BYTE> flash(const devsim::Device& device, DWORD address,
                                   DWORD length = KEYPAD_BLOCK_SIZE) {
        return device.state().region(REGION_DATAFLASH)->read(address, length);
    }
    static std::vector<BYTE> bytes(const KeypadBlockImage& image) { return {image.begin(), image.end()}; }

    void screenshot(const QString& name) {
        m_page->grab().save(QDir(QStringLiteral(TOLVARN_SCREENSHOT_DIR)).filePath(name));
    }

    firmwaretest::Bench bench;
    firmwaretest::UpdateServer server;
    testsupport::ScopedScriptedPrompts prompts;
    pagetest::RecordingHub hub;

private:
    firmwaretest::ScopedEnvironment m_updateBase;
    std::unique_ptr<KeypadPage> m_page;
};

} // namespace keypadtest
