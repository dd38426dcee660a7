/*
 * Gives every keyboard page test a simulated device bench, a loopback update server, scripted
 * prompts and a hub window that only records the command ids it is sent. KeyboardPageTest points
 * the update base environment variable at the server, fixes the locale, and owns the single page a
 * test opens: openPage makes it as a child of the hub, and closePage destroys it. The free helpers
 * build remap records and whole blocks and read the key map block back out of simulated flash, so
 * tests can compare what reached the keyboard with what the page holds. pickFor and chooseInPopup
 * drive the key picker and the popup from a timer while a tile click is still being handled.
 */
#pragma once

// A keyboard page against the simulator and a loopback update server, with the hub as a
// window that records what it is sent.

#include "controls/ui/gdip_button.h"
#include "controls/ui/menu_xp.h"
#include "device/device_watcher.h"
#include "e2e/firmware/firmware_fixture.h"
#include "e2e/firmware/update_server.h"
#include "keyboards/ui/ambrel_full.h"
#include "keyboards/ui/zephyk_dlg.h"
#include "keyentry/remap_target.h"
#include "keyentry/ui/key_picker.h"
#include "keytables/ui/key_button_array.h"
#include "platform/raw_input_targets.h"
#include "support/scripted_prompts.h"

#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace kbtest {

// Upper bound, in milliseconds, on every wait for the page or the device.
inline constexpr int kPatienceMs = 20000;

// Parent of every page a test opens; what the page asks of it is kept, nothing is acted on.
class RecordingHub : public platform::CommandDialog {
public:
    // Each id is appended in arrival order, duplicates included, and every id is answered with
    // true.
    bool OnCommand(UINT id) override {
        received.push_back(id);
        return true;
    }
    // How many times id arrived, e.g. two minimise clicks that each reach the tray give 2.
    int count(UINT id) const { return static_cast<int>(std::count(received.begin(), received.end(), id)); }
    std::vector<UINT> received;
};

// Reads exactly one key map block from data flash at the key map address and returns it as an
// image, for comparison with an encoded block.
inline FullReprogramImage flashBlock(devsim::Device& device) {
    const std::vector<std::uint8_t> bytes =
        device.readFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, FULL_REPROGRAM_BLOCK_SIZE);
    // Value-initialised, so any bytes the read does not cover stay zero.
    FullReprogramImage image{};
    std::copy(bytes.begin(), bytes.end(), image.begin());
    return image;
}

// Builds one remap record for a key tile index on the normal or Fn layer; each pair names a Target
// byte and a mask ORed into it, so two pairs on the same byte combine their bits.
inline FullRemapRecord record(int keyIndex, bool fnLayer,
                              std::initializer_list<std::pair<int, BYTE>> target) {
    FullRemapRecord result;
    result.SourceKeys = SourceKeysOf(keyIndex, fnLayer);
    for (const auto& [byte, mask] : target)
        result.Target[static_cast<std::size_t>(byte)] |= mask;
    return result;
}

// Starts from an empty block and places the records in the given order at Count, raising Count for
// each one.
inline FullReprogramBlock blockOf(std::initializer_list<FullRemapRecord> records) {
    FullReprogramBlock block = EmptyReprogramBlock();
    for (const FullRemapRecord& one : records)
        block.Records[block.Count++] = one;
    return block;
}

// The picker's key of a control id.
inline std::size_t pickerKey(UINT controlId) {
    // Linear search of the picker's key table for the entry with this control id.
    for (std::size_t i = 0; i < RemapTargetKeys.size(); ++i) {
        if (RemapTargetKeys[i].controlId == controlId)
            return i;
    }
    // An id not in the table gives the table's size, one past the last valid key.
    return RemapTargetKeys.size();
}

// Members are built in declaration order, so the bench, server, prompts and hub exist before the
// constructor body runs, and the update base is set from an already running server.
class KeyboardPageTest : public ::testing::Test {
protected:
    // Pages opened in the test take their update base from TOLVARN_UPDATE_BASE, which this scoped
    // variable sets to the loopback server for the fixture's life.
    KeyboardPageTest() : m_updateBase("TOLVARN_UPDATE_BASE", server.base().toUtf8()) {
        // Captions and layouts depend on the locale, so each test starts in US English; the
        // destructor sets it back too, since one test switches to Swedish.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        prompts->allowMessages();
        DeviceWatcher::Instance().Poll();
    }
    // The page goes before the members, so the hub it was made under is still there when it is
    // destroyed.
    ~KeyboardPageTest() override {
        closePage();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Page defaults to the Zephyk dialog; the Marrowin page is asked for by type.
    template <class Page = CZephykDlg>
    Page& openPage() {
        // The page is built with the hub as its parent and held by the fixture before Create runs,
        // so page() reaches it as soon as it exists.
        auto page = std::make_unique<Page>(&hub);
        Page& made = *page;
        m_page = std::move(page);
        made.Create(Page::IDD, &hub);
        made.show();
        // Handles the events show queued, so the page has been laid out and shown when a test
        // first looks at it.
        QCoreApplication::processEvents();
        return made;
    }
    FullKeyboardPage& page() { return *m_page; }
    // Does nothing when no page is open, so tests may close early and the destructors close again.
    void closePage() {
        if (!m_page)
            return;
        m_page->DestroyWindow();
        m_page.reset();
    }
    // The server offers a Zephyk firmware 1.2.10.
    void offerZephykFirmware() {
        // The firmware file is made from a pattern of 300 bytes for the Zephyk's vendor and
        // product ids, and the info file names it next to the offered version.
        const std::vector<BYTE> file =
            firmwaretest::sufFileFor(firmwaretest::pattern(300, 3), HID_VID, PID_ZEPHYK);
        server.serve("/FW_SW_Download/Tolvarn/Zephyk/ZephykUpdateInfo.txt",
                     QByteArray("Zephyk\t1C6CE002\t1.2.10\tZephyk_fw.suf\r\n"));
        server.serve(
            "/FW_SW_Download/Tolvarn/Zephyk/Zephyk_fw.suf",
            QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size())));
    }
    // True once the page reports it has loaded, false after kPatienceMs.
    bool waitLoaded() {
        return QTest::qWaitFor([this] { return m_page->IsLoaded(); }, kPatienceMs);
    }
    // Waits until the flash block equals block.
    bool waitFlash(devsim::Device& device, const FullReprogramBlock& block) {
        // Encodes block and compares it with a fresh read of the flash on each poll, so it waits
        // through the erase and all write pieces.
        return QTest::qWaitFor([&] { return flashBlock(device) == block.encode(); }, kPatienceMs);
    }

    // The keyboard holds block, and so does the page, as what it wrote and what it shows.
    void expectWrittenAndShown(devsim::Device& device, const FullReprogramBlock& block) {
        // The flash is checked first; only then is the page's device block awaited, and its work
        // block must already match.
        ASSERT_TRUE(waitFlash(device, block));
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_page->DeviceBlock() == block; }, kPatienceMs));
        EXPECT_EQ(m_page->WorkBlock(), block);
    }

    // Clicks a key tile and, in the key picker it opens, the given keys and OK. meanwhile runs
    // once the picker is open, before the clicks and without handling events in between.
    void pickFor(int keyIndex, std::vector<UINT> pickerControls, const QString& screenshot = {},
                 const std::function<void()>& meanwhile = {}) {
        // The tile click below does not return until the picker has closed, so the timer is what
        // works the picker; it is checked every 10 ms.
        QTimer timer;
        bool done = false;
        // The picker is sought through the raw input targets, and nothing is done until it exists
        // and is visible.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* picker = dynamic_cast<CKeyboard*>(rawinput::openKeyPicker());
            if (picker == nullptr || done || !picker->isVisible())
                return;
            // Set before any click, so a timer tick during the clicks or after OK cannot work the
            // picker a second time.
            done = true;
            if (meanwhile)
                meanwhile();
            for (UINT control : pickerControls)
                QTest::mouseClick(picker->KeyControl(pickerKey(control)), Qt::LeftButton);
            if (!screenshot.isEmpty())
                saveScreenshot(*picker, screenshot);
            QTest::mouseClick(&picker->OkButton(), Qt::LeftButton);
        });
        // The timer is stopped and destroyed when this method returns, so it never outlives the
        // click.
        timer.start(10);
        QTest::mouseClick(page().KeyTile(static_cast<std::size_t>(keyIndex)), Qt::LeftButton);
        // False means the picker never became visible while the click was handled, so no key was
        // picked.
        EXPECT_TRUE(done);
    }

    // Clicks an X key and chooses the command in its popup.
    void chooseInPopup(int keyIndex, UINT command) {
        // Same timer scheme as pickFor, but for the page's popup menu.
        QTimer timer;
        bool done = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            CMenuXP* menu = page().PopupMenu();
            if (menu == nullptr || done || !menu->isVisible())
                return;
            done = true;
            QAction* action = menu->FindAction(command);
            // The command is sought in the top menu first, then in each submenu, keeping the first
            // match.
            for (CMenuXP* sub : menu->findChildren<CMenuXP*>()) {
                if (action == nullptr)
                    action = sub->FindAction(command);
            }
            // A failed ASSERT only leaves the lambda, so the test fails but the click still
            // returns.
            ASSERT_NE(action, nullptr) << command;
            action->trigger();
            menu->close();
        });
        timer.start(10);
        QTest::mouseClick(page().KeyTile(static_cast<std::size_t>(keyIndex)), Qt::LeftButton);
        EXPECT_TRUE(done);
        // Lets the page handle what the chosen action posted before the test checks it.
        QCoreApplication::processEvents();
    }

    // Copies what the tile for keyIndex shows, its texts, colours, overlay, image and tooltip,
    // into one value that can be compared.
    static KeyButtonState stateOf(const FullKeyboardPage& shown, int keyIndex) {
        KeyButtonState state;
        KeyButtonArray::Capture(*shown.KeyTile(static_cast<std::size_t>(keyIndex)), state);
        return state;
    }

    void saveScreenshot(QWidget& widget, const QString& name) {
        // Makes the screenshot folder if it is not there, then saves the widget as rendered under
        // the given file name.
        QDir().mkpath(QStringLiteral(TOLVARN_SCREENSHOT_DIR));
        widget.grab().save(QDir(QStringLiteral(TOLVARN_SCREENSHOT_DIR)).filePath(name));
    }

    // Packets with this code that reached the device, in order.
    std::vector<std::vector<BYTE>> sent(BYTE code) const { return bench.sent(code); }

    // The simulated devices, their packet log and a working folder for files the tests write.
    firmwaretest::Bench bench;
    firmwaretest::UpdateServer server;
    testsupport::ScopedScriptedPrompts prompts;
    RecordingHub hub;

private:
    // Restores TOLVARN_UPDATE_BASE when the fixture is destroyed.
    firmwaretest::ScopedEnvironment m_updateBase;
    // At most one page at a time; openPage replaces it and closePage destroys it.
    std::unique_ptr<FullKeyboardPage> m_page;
};

} // namespace kbtest
