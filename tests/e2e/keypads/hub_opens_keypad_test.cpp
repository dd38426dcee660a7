/*
 * Starts the hub with one simulated keypad already plugged in and checks the page the hub opens
 * for it, once for each product in the suite. While each test runs, the update base environment
 * variable points at the fixture's update server.
 */
#include "e2e/firmware/firmware_fixture.h"
#include "e2e/firmware/update_server.h"
#include "e2e/hub/hub_fixture.h"
#include "keypads/ui/keypad_page.h"

#include <QDir>
#include <QTest>

namespace {

struct KeypadAtStart {
    const char* name;
    devsim::Product product;
    int pageIndex;
    DWORD address;
};

class HubOpensKeypad : public hubtest::HubTest, public testing::WithParamInterface<KeypadAtStart> {
protected:
    // Members are built in declaration order, and server comes before m_updateBase, so
    // server.base() is ready when the environment value is set.
    HubOpensKeypad() : m_updateBase("TOLVARN_UPDATE_BASE", server.base().toUtf8()) {}

    firmwaretest::UpdateServer server;

private:
    firmwaretest::ScopedEnvironment m_updateBase;
};

// With one keypad present at start the hub opens its page, which reads the keypad's version
// and key map, mends the empty map of a new keypad and shows it.
TEST_P(HubOpensKeypad, PageReadsItsKeypad) {
    devsim::Device& device = plug(GetParam().product);
    startHub();
    auto* page = pageSlotAs<KeypadPage>(GetParam().pageIndex);
    ASSERT_NE(page, nullptr);
    // Waits up to 10 seconds for one load, one write (the mended empty map) and an idle page.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page->LoadCount() >= 1 && page->WriteCount() >= 1 && !page->IsBusy(); }, 10000));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->StatusText(), "FW Ver 1.00");
    // Reads one block at the case's address straight from the simulated data flash, without going
    // through the page.
    const std::vector<BYTE> written =
        device.state().region(REGION_DATAFLASH)->read(GetParam().address, KEYPAD_BLOCK_SIZE);
    const KeypadBlockImage empty = emptyKeypadBlock(page->Kind()).encode();
    EXPECT_EQ(written, std::vector<BYTE>(empty.begin(), empty.end()));
    page->grab().save(
        QDir(QStringLiteral(TOLVARN_SCREENSHOT_DIR))
            .filePath(QStringLiteral("hub_keypad_%1.png").arg(QString::fromLatin1(GetParam().name))));
}

// Each product has its own page slot and first-layer address: the NumPad uses 0x1E800, and the BLE
// NumPad uses the Quillet slot at 0xC000.
INSTANTIATE_TEST_SUITE_P(
    Keypads, HubOpensKeypad,
    testing::Values(KeypadAtStart{"NumPad", devsim::Product::NumPad, PAGE_INDEX_NUMPAD, 0x1E800},
                    KeypadAtStart{"BleNumPad", devsim::Product::BleNumPad, PAGE_INDEX_QUILLET, 0xC000}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
