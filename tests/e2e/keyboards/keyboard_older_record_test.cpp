// A write record of the older naming (one per model's block, without unit fields) in the data
// folder and no kept copy: such a record is not read, so a Zephyk holding a whole key map and a
// whole macro store, with a serial number or without, is read as it is; every box answered
// with its default writes nothing, and the store's macros are listed.
#include "device/block_write_record.h"
#include "e2e/keyboards/keyboard_page_fixture.h"
#include "macros/device_macro_list.h"
#include "macros/macro_list.h"
#include "manager_fixture.h"
#include "platform/data_folder.h"
#include "platform/safe_file.h"

namespace kbtest {
namespace {

using macrotest::storeImage;
using macrotest::typing;

// One parameter row: the name appended to the test's name, the block the older-named write record
// is made for, and the serial number the simulated Zephyk reports, where an empty string gives a
// device without one.
struct OlderRecordCase {
    const char* name;
    BlockPlace place; // the block the record names
    const char* serialNumber;
};

// Both blocks crossed with both serial cases give four rows, so the test runs four times.
const OlderRecordCase kOlderRecordCases[] = {
    {"KeyMap_Serial", blockPlaceOf(FULL_REPROGRAM_SEQUENCE), "Z1"},
    {"KeyMap_NoSerial", blockPlaceOf(FULL_REPROGRAM_SEQUENCE), ""},
    {"MacroStore_Serial", KRAM_TABLE_PLACE, "Z1"},
    {"MacroStore_NoSerial", KRAM_TABLE_PLACE, ""},
};

class KeyboardOlderRecordTest : public KeyboardPageTest, public testing::WithParamInterface<OlderRecordCase> {
protected:
    // Record, kept-copy and macro store files from earlier tests, and the shared device macro
    // list, are cleared, so the only record in the folder is the one the test writes.
    KeyboardOlderRecordTest() {
        forgetRecordsAndCopies();
        theDeviceMacros.clear();
    }
    // The page is closed first, then the same cleanup runs, so the next test starts with an empty
    // folder and an empty macro list.
    ~KeyboardOlderRecordTest() override {
        closePage();
        forgetRecordsAndCopies();
        theDeviceMacros.clear();
    }
    // Only plain files matching one of the three patterns are removed; any other file in the data
    // folder stays.
    static void forgetRecordsAndCopies() {
        QDir data(platform::documentsDataFolder());
        for (const QString& name :
             data.entryList({QStringLiteral("BlockWrite_*.rec"), QStringLiteral("KeptBlock_*.bin"),
                             QStringLiteral("MacroStore_*.bin")},
                            QDir::Files))
            data.remove(name);
    }
};

// The whole map and the whole store are put straight into the device's flash before it is plugged
// in, so the page's first read finds them.
TEST_P(KeyboardOlderRecordTest, TheWholeMapAndStoreAreReadAsTheyAreAndNothingIsWritten) {
    const FullReprogramBlock map = blockOf({record(10, false, {{5, 0x02}}), record(11, true, {{6, 0x04}})});
    const std::vector<DeviceMacro> macros{ConvertToDeviceMacro(typing(QStringLiteral("Alpha"), 12), {}),
                                          ConvertToDeviceMacro(typing(QStringLiteral("Beta"), 5), {})};
    const std::vector<BYTE> store = storeImage(macros);
    // The record's file name comes from blockFileKey on the Zephyk's vendor and product ids and
    // the row's block, and its whole content is one newline; the assertion takes an empty result
    // from saveFileWhole as success.
    ASSERT_TRUE(
        platform::saveFileWhole(QStringLiteral("%1/BlockWrite_%2.rec")
                                    .arg(platform::documentsDataFolder(),
                                         blockFileKey(makeDeviceId(HID_VID, PID_ZEPHYK), GetParam().place)),
                                QByteArrayLiteral("\n"))
            .isEmpty());
    // The device is added unplugged so its serial and flash are set before the bus sees it; plugIn
    // followed by Poll makes the watcher notice it.
    devsim::Device& zephyk = bench.simulator().addUnpluggedDevice(devsim::Product::Zephyk);
    zephyk.setSerialNumber(GetParam().serialNumber);
    zephyk.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, map.encode());
    zephyk.writeFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, store);
    zephyk.plugIn();
    DeviceWatcher::Instance().Poll();

    // Any prompt gets its default answer, so a question about the record cannot stall the test;
    // the texts check further down then requires that none was shown at all.
    prompts->answerWithDefaults();
    openPage();
    ASSERT_TRUE(waitLoaded());
    // A loaded page is not enough: the info and macro store workers and any apply must also have
    // ended, or a write started late could be missed by the flash and packet checks.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            return !page().IsWorkerRunning(FullKeyboardPage::kInfoWorker) &&
                   !page().IsWorkerRunning(DevicePage::kMacroStoreWorker) && !page().IsApplying();
        },
        kPatienceMs));

    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();
    EXPECT_FALSE(page().FoundCutKeyMap());
    EXPECT_EQ(page().DeviceBlock(), map);
    EXPECT_EQ(page().WorkBlock(), map);
    EXPECT_EQ(theDeviceMacros, macros);
    // No finish, erase or write reached the keyboard, and both flash regions still hold byte for
    // byte what was put there.
    EXPECT_EQ(zephyk.finishCount(), 0u);
    EXPECT_TRUE(sent(HIDCMD_ERASE).empty());
    EXPECT_TRUE(sent(HIDCMD_WRITE).empty());
    EXPECT_EQ(flashBlock(zephyk), map.encode());
    EXPECT_EQ(zephyk.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, static_cast<std::uint32_t>(store.size())),
              store);
}

// Each instance is named by its row, e.g.
// Zephyk/KeyboardOlderRecordTest.TheWholeMapAndStoreAreReadAsTheyAreAndNothingIsWritten/KeyMap_Serial.
INSTANTIATE_TEST_SUITE_P(Zephyk, KeyboardOlderRecordTest, testing::ValuesIn(kOlderRecordCases),
                         [](const testing::TestParamInfo<OlderRecordCase>& each) { return each.param.name; });

} // namespace
} // namespace kbtest
