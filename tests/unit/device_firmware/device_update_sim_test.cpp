/*
 * Drives CDeviceUpdate against simulated HID devices on a test Bench, then checks the simulated
 * flash and the commands the Bench recorded as sent. The macro store tests rewrite and read back
 * the table built from the global theDeviceMacros list, which SetUp fills and TearDown clears, so
 * each test starts from the same two macros. The boot loader tests pick, write and compare LDROM
 * images by product. The hand-over tests load a firmware file, which restarts an application into
 * its boot loader, and the application image tests write the loaded file to APROM piece by piece.
 * Faults set on a simulated device make it disconnect, fall silent, or refuse or cut its replies,
 * and the record of sent commands shows how far each operation got.
 */
#include "device/device_update.h"
#include "device/firmware_loader.h"
#include "device/kram_table.h"
#include "e2e/firmware/firmware_fixture.h"
#include "platform/byte_order.h"
#include "support/counting_hid_backend.h"
#include "support/scripted_prompts.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using firmwaretest::Bench;
using firmwaretest::pattern;
using firmwaretest::sufFileFor;
using ::testing::ElementsAre;

// Upper bound on how long a test waits for a simulated device to change mode.
constexpr auto kPatience = std::chrono::seconds(5);

// Builds a macro of key-report steps whose delays and key bytes grow with the step, so that no two
// steps are alike; with 3 steps the delays are 0, 10 and 20, and the second data bytes are 4, 5
// and 6.
DeviceMacro keyMacro(const char* name, int steps) {
    DeviceMacro macro;
    // The field holds the name's bytes without a terminator when it is full.
    const std::size_t length = std::min(std::strlen(name), macro.name.size());
    std::copy_n(name, length, macro.name.begin());
    for (int i = 0; i < steps; ++i) {
        DeviceMacroItem item;
        item.word = DMW_KEY_REPORT;
        item.delay = static_cast<DWORD>(10 * i);
        item.data = {0, static_cast<BYTE>(4 + i), 0, 0, 0, 0};
        macro.items.push_back(item);
    }
    // The count is kept beside the items so that the table reports as many steps as the vector
    // holds; 5000 steps still fit the WORD.
    macro.itemCount = static_cast<WORD>(steps);
    return macro;
}

// Fixture over one simulated Zephyk. RewriteKramTable writes the global theDeviceMacros list to
// the device, and ReadKramTable fills that list again.
class MacroStore : public ::testing::Test {
protected:
    void SetUp() override {
        m_device.SetTarget(makeDeviceId(HID_VID, PID_ZEPHYK));
        theDeviceMacros = {keyMacro("Alpha", 3), keyMacro("Beta", 1)};
    }
    // The list is global, so it is cleared to keep one test's macros out of the next.
    void TearDown() override { theDeviceMacros.clear(); }

    Bench m_bench;
    // Declared after m_bench because its initializer uses the bench, and members are initialized
    // in declaration order.
    devsim::Device& m_zephyk = m_bench.simulator().addDevice(devsim::Product::Zephyk);
    CDeviceUpdate m_device;
    testsupport::ScopedScriptedPrompts m_prompts;
};

TEST_F(MacroStore, RewriteWritesTheMagicLastAndReadsBack) {
    // A copy is taken before the rewrite so that the read-back at the end can be compared with
    // what was written.
    const auto written = theDeviceMacros;
    ASSERT_TRUE(m_device.RewriteKramTable(KRAM_CAPACITY_KEYBOARD));

    // The flash expected at the table address is the four magic bytes followed by the image of the
    // list, 224 bytes in all.
    std::vector<BYTE> expected = {'K', 'R', 'A', 'M'};
    const auto image = buildKramImage(written);
    expected.insert(expected.end(), image.begin(), image.end());
    EXPECT_EQ(m_zephyk.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, 224), expected);

    // Exactly one erase precedes the writes, and its first twelve bytes are pinned as sent.
    const auto erases = m_bench.sent(HIDCMD_ERASE);
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_THAT(std::vector<BYTE>(erases[0].begin(), erases[0].begin() + 12),
                ElementsAre(0xF1, 3, 0, 0, 0x00, 0x02, 0, 0, 0x00, 0x00, 0x01, 0x00));
    const auto pieces = m_bench.sent(HIDCMD_WRITE);
    // There are five pieces, and their second bytes add up to the 224 bytes of the table (56 + 56
    // + 56 + 52 + 4). The last piece is 4 bytes at KRAM_TABLE_ADDR itself and carries the magic,
    // so a table cut short never starts with it.
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_THAT((std::vector<BYTE>{pieces[0][1], pieces[1][1], pieces[2][1], pieces[3][1], pieces[4][1]}),
                ElementsAre(56, 56, 56, 52, 4));
    EXPECT_EQ(platform::getU32(pieces[4], 4), KRAM_TABLE_ADDR);
    EXPECT_EQ(m_zephyk.finishCount(), 1u);

    // The list is cleared first, so that the read, and not leftovers, is what fills it back.
    theDeviceMacros.clear();
    EXPECT_EQ(kramReadStatus(m_device.ReadKramTable(KRAM_CAPACITY_KEYBOARD)), KramReadStatus::Read);
    EXPECT_EQ(theDeviceMacros, written);
}

// The device drops off after three reports, so the rewrite fails before the magic is written: the
// table does not start with the magic, and no apply is ever sent.
TEST_F(MacroStore, ADeviceThatGoesAwayGetsNoMagicAndTheLoopEnds) {
    devsim::Faults faults;
    faults.disconnectAfterReports = 3; // the erase and two pieces
    m_zephyk.setFaults(faults);
    EXPECT_FALSE(m_device.RewriteKramTable(KRAM_CAPACITY_KEYBOARD));
    EXPECT_NE(m_zephyk.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, 4),
              (std::vector<BYTE>{'K', 'R', 'A', 'M'}));
    EXPECT_TRUE(m_bench.sent(HIDCMD_APPLY).empty());
}

// A rewrite first puts a valid table on the device; the read of it is then made to stall partway.
TEST_F(MacroStore, AFailedReadIsToldApartFromAnEmptyStoreAndChangesNothing) {
    ASSERT_TRUE(m_device.RewriteKramTable(KRAM_CAPACITY_KEYBOARD));
    const std::vector<DeviceMacro> before = {keyMacro("Kept", 2)};
    theDeviceMacros = before;
    devsim::Faults faults;
    faults.silentAfterReports = 4; // the head and one piece of the rest
    m_zephyk.setFaults(faults);
    BlockOptions options;
    // With resendLimit at 0, the unanswered piece fails at once instead of being sent again.
    options.resendLimit = 0;
    const KramRead failed = m_device.ReadKramTable(KRAM_CAPACITY_KEYBOARD, options);
    EXPECT_EQ(kramReadStatus(failed), KramReadStatus::Failed);
    EXPECT_THAT(failed.message().toStdString(), ::testing::HasSubstr("piece 2/2 (address 0x100B4)"));
    // A failed read leaves the list as it was; the status Failed, not Empty, is what tells it
    // apart from an erased store.
    EXPECT_EQ(theDeviceMacros, before);
}

// Reading only 0xC0 bytes cuts the table short inside the second macro's header.
TEST_F(MacroStore, AMacroPastTheBytesReadStaysInItsPlaceEmpty) {
    const auto written = theDeviceMacros;
    ASSERT_TRUE(m_device.RewriteKramTable(KRAM_CAPACITY_KEYBOARD));
    theDeviceMacros.clear();
    // The second macro's header starts at 0xBC and ends past 0xC0.
    const KramRead read = m_device.ReadKramTable(0xC0);
    // The read counts as Partial and carries a note. The second macro keeps its slot in the list
    // but as a default macro, so indices still match the device's table.
    EXPECT_EQ(kramReadStatus(read), KramReadStatus::Partial);
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read->note.isEmpty());
    ASSERT_EQ(theDeviceMacros.size(), 2u);
    EXPECT_EQ(theDeviceMacros[0], written[0]);
    EXPECT_EQ(theDeviceMacros[1], DeviceMacro{});
}

TEST_F(MacroStore, ATableTooLargeForTheDeviceIsRefusedBeforeTheErase) {
    // 5000 steps make a table larger than the keypad's capacity. The refusal comes before anything
    // is sent, so the transcript stays empty.
    theDeviceMacros = {keyMacro("Huge", 5000)};
    EXPECT_FALSE(m_device.RewriteKramTable(KRAM_CAPACITY_KEYPAD));
    EXPECT_TRUE(m_bench.simulator().transcript().empty());
}

// With no rewrite beforehand, the simulated store holds no table; the read answers None with
// status Empty, and the list is kept.
TEST_F(MacroStore, AnErasedStoreReadsAsNoTableAndLeavesTheList) {
    const auto before = theDeviceMacros;
    const KramRead read = m_device.ReadKramTable(KRAM_CAPACITY_KEYBOARD);
    ASSERT_TRUE(read.ok()); // an erased store is an answer, not a failure
    EXPECT_EQ(read->table, KramTableFound::None);
    EXPECT_EQ(kramReadStatus(read), KramReadStatus::Empty);
    EXPECT_EQ(theDeviceMacros, before);
}

// Each case of the table test builds its own Bench, so that flash and faults from one case cannot
// reach the next; m_bench serves the single-device tests.
class BootLoaderImage : public ::testing::Test {
protected:
    Bench m_bench;
    CDeviceUpdate m_device;
    testsupport::ScopedScriptedPrompts m_prompts;
};

TEST_F(BootLoaderImage, ChosenByProductWrittenAndComparedAsTheLayoutSays) {
    // A pass is one erase followed by its pieces, so the writes expected are pieces times erases.
    struct Case {
        const char* what;
        WORD productId;
        bool installed;
        bool alreadyThere;
        bool refusesWrites;
        LdromUpdateResult expected;
        std::size_t erases;
        std::size_t pieces; // per pass
        DWORD eraseLength;
        DWORD eraseAddress;
    };
    // Three products get their image rewritten with the erase length and address their layout
    // gives. In one case the LDROM is already equal, so nothing is erased, and in another no image
    // is installed. In the last, the LDROM discards writes, so the compare keeps failing through
    // six passes and the result is Failed.
    const Case cases[] = {
        {"mouse, image 212", PID_HARVEX, true, false, false, LdromUpdateResult::Rewritten, 1, 70, 4096, 0},
        {"split keyboard, image 149", PID_DORLANITE, true, false, false, LdromUpdateResult::Rewritten, 1, 58,
         4096, 0},
        {"8 KB part, image 329", 0xD123, true, false, false, LdromUpdateResult::Rewritten, 1, 139, 8192,
         LDROM_8K_BASE},
        {"already equal", PID_ZEPHYK, true, true, false, LdromUpdateResult::Matches, 0, 0, 0, 0},
        {"image not installed", PID_NUMPAD, false, false, false, LdromUpdateResult::ImageMissing, 0, 0, 0, 0},
        {"never accepted", PID_HARVEX, true, false, true, LdromUpdateResult::Failed, 6, 70, 4096, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench;
        // A custom device with the product id under test and the Zephyk's application interfaces,
        // so that any product id, 0xD123 included, can be driven the same way.
        devsim::Device& device = bench.simulator().addCustomDevice(
            HID_VID, c.productId, devsim::applicationInterfaces(devsim::Product::Zephyk));
        const std::vector<BYTE> image = firmwaretest::ldromImageFor(c.productId);
        const LdromImageChoice choice = ldromImageForProduct(c.productId);
        if (c.installed)
            bench.installLdromImage(c.productId);
        // Putting the image at the layout's base beforehand makes the first compare succeed, so no
        // erase is sent.
        if (c.alreadyThere)
            device.writeFlash(REGION_LDROM, choice.layout.base, image);
        if (c.refusesWrites) {
            devsim::Faults faults;
            // Writes to LDROM are discarded, so every compare after a write fails.
            faults.discardWritesToRegion = REGION_LDROM;
            device.setFaults(faults);
        }
        m_device.SetTarget(makeDeviceId(HID_VID, c.productId));
        EXPECT_EQ(ldromUpdateResult(m_device.UpdateLdrom()), c.expected);

        const auto erases = bench.sent(HIDCMD_ERASE);
        ASSERT_EQ(erases.size(), c.erases);
        for (const auto& erase : erases) {
            EXPECT_EQ(erase[1], REGION_LDROM);
            EXPECT_EQ(platform::getU32(erase, 4), c.eraseLength);
            EXPECT_EQ(platform::getU32(erase, 8), c.eraseAddress);
        }
        EXPECT_EQ(bench.sent(HIDCMD_WRITE).size(), c.pieces * c.erases);
        // With no image installed, nothing at all reaches the device.
        if (!c.installed) {
            EXPECT_TRUE(bench.simulator().transcript().empty());
        }
        if (c.expected == LdromUpdateResult::Rewritten || c.expected == LdromUpdateResult::Matches) {
            EXPECT_EQ(device.readFlash(REGION_LDROM, choice.layout.base, choice.size), image);
        }
        // The update runs from the application without a reset, and the device is still in
        // application mode afterwards.
        EXPECT_TRUE(bench.sent(HIDCMD_RESET).empty());
        EXPECT_EQ(device.mode(), devsim::Mode::Application);
    }
}

// A 4096-byte file under the image's name has the wrong size for the layout. It is refused before
// anything is sent, and the result carries a message.
TEST_F(BootLoaderImage, AnImageOfAnotherSizeIsNeverWritten) {
    devsim::Device& harvex = m_bench.simulator().addDevice(devsim::Product::Harvex);
    QDir().mkpath(m_bench.ldromFolder());
    firmwaretest::writeFile(QDir(m_bench.ldromFolder()).filePath("ldrom_212.bin"), pattern(4096, 1));
    m_device.SetTarget(makeDeviceId(HID_VID, PID_HARVEX));
    const LdromUpdate update = m_device.UpdateLdrom();
    EXPECT_EQ(ldromUpdateResult(update), LdromUpdateResult::ImageUnusable);
    EXPECT_FALSE(update.message().isEmpty());
    EXPECT_TRUE(m_bench.simulator().transcript().empty());
    EXPECT_EQ(harvex.mode(), devsim::Mode::Application);
}

TEST_F(BootLoaderImage, AnUnreadablePieceIsAMismatch) {
    devsim::Device& harvex = m_bench.simulator().addDevice(devsim::Product::Harvex);
    m_bench.installLdromImage(PID_HARVEX);
    const auto image = firmwaretest::ldromImageFor(PID_HARVEX);
    harvex.writeFlash(REGION_LDROM, LDROM_4K_BASE, image);
    m_device.SetTarget(makeDeviceId(HID_VID, PID_HARVEX));
    // Loading the resource is asserted first, so that the later failure can only come from reading
    // the device.
    ASSERT_EQ(ldromImageStatus(LoadLdromResource(ldromImageForProduct(PID_HARVEX))),
              LdromImageStatus::Loaded);
    // The image matches, so the first verify passes. Once read replies echo the wrong command, the
    // same verify fails: a piece that cannot be read counts as a mismatch.
    EXPECT_TRUE(m_device.VerifyLdrom4K());
    devsim::Faults faults;
    faults.wrongEcho = true;
    faults.wrongEchoCode = HIDCMD_READ;
    harvex.setFaults(faults);
    EXPECT_FALSE(m_device.VerifyLdrom4K());
}

class HandOver : public ::testing::Test {
protected:
    // Writes a SUF file holding a 1000-byte pattern for the given product into the bench's folder
    // and returns its path.
    QString file(WORD pid) {
        return firmwaretest::writeFile(m_bench.path("fw.suf"), sufFileFor(pattern(1000, 3), HID_VID, pid));
    }

    Bench m_bench;
    CDeviceUpdate m_device;
    testsupport::ScopedScriptedPrompts m_prompts;
};

TEST_F(HandOver, AnApplicationRestartsIntoItsBootLoaderWithOrWithoutAnImage) {
    // Runs once with the LDROM image installed and once without; either way, the load must restart
    // the Harvex into its boot loader.
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "image installed" : "image missing");
        Bench bench;
        devsim::Device& harvex = bench.simulator().addDevice(devsim::Product::Harvex);
        if (installed)
            bench.installLdromImage(PID_HARVEX);
        const QString path =
            firmwaretest::writeFile(bench.path("fw.suf"), sufFileFor(pattern(1000, 3), HID_VID, PID_HARVEX));
        const FirmwareStep step = m_device.LoadFirmwareFile(path);
        ASSERT_TRUE(step.ok()) << step.message().toStdString();
        // The step's text names the missing image file only when the image was not installed.
        EXPECT_EQ(step.value().contains("ldrom_212.bin"), !installed);
        EXPECT_TRUE(harvex.waitForMode(devsim::Mode::BootLoader, kPatience));
        // The LDROM equals the image only when the image was installed and so written during the
        // hand-over.
        const auto ldrom = harvex.readFlash(REGION_LDROM, LDROM_4K_BASE, 3920);
        EXPECT_EQ(ldrom == firmwaretest::ldromImageFor(PID_HARVEX), installed);
        EXPECT_EQ(m_device.Target(), makeDeviceId(HID_VID, PID_HARVEX));
        // The loaded APROM size here is 512 more than the pattern, as at 450: 1000 gives 1512, and
        // 300 gives 812.
        EXPECT_EQ(firmwareLoader().APRomSize(), 1512u);
    }
}

TEST_F(HandOver, ABootLoaderIsTakenOnlyWhenItsRecordsNameTheFilesDevice) {
    devsim::Device& harvex = m_bench.simulator().addDevice(devsim::Product::Harvex, devsim::Mode::BootLoader);
    // The boot loader's id records name a different product from the file's.
    harvex.setIdRecords({HID_VID, PID_JOSTREL});
    m_device.SetTarget(makeDeviceId(HID_VID, PID_HARVEX));
    const FirmwareStep refused = m_device.LoadFirmwareFile(file(PID_HARVEX));
    EXPECT_FALSE(refused.ok());
    // The refusal message names the ids involved.
    EXPECT_TRUE(refused.message().contains("0x1C6C:0xC804"));
    // The file itself was fine, but it is not left loaded for a later write to pick up.
    EXPECT_EQ(firmwareLoader().APRomSize(), 0u);
    EXPECT_TRUE(m_bench.sent(HIDCMD_WRITE).empty());
    EXPECT_TRUE(m_bench.sent(HIDCMD_ERASE).empty());

    // The second copy of the ids, at 2044, is enough.
    std::vector<BYTE> copy(4);
    platform::putU16(copy, 0, PID_HARVEX);
    platform::putU16(copy, 2, HID_VID);
    harvex.writeFlash(REGION_DATAFLASH, ID_BLOCK_ADDR + 2044, copy);
    // With the target cleared, the load takes its target from the file once the records match.
    m_device.SetTarget(0);
    EXPECT_TRUE(m_device.LoadFirmwareFile(file(PID_HARVEX)));
    EXPECT_EQ(m_device.Target(), makeDeviceId(HID_VID, PID_HARVEX));
}

class ApplicationImage : public ::testing::Test {
protected:
    // Writes a pattern image of the given size into a SUF file with the given tag, reads it into
    // the loader, targets the product and records each progress percent the write reports.
    void load(std::size_t size, WORD pid, const SufTag& tag = SufFamilyTags[SUF_COMPARED_TAG]) {
        m_image = pattern(size, 9);
        const QString path =
            firmwaretest::writeFile(m_bench.path("fw.suf"), sufFileFor(m_image, HID_VID, pid, tag));
        ASSERT_TRUE(m_device.ReadFirmwareFile(path, false));
        m_device.SetTarget(makeDeviceId(HID_VID, pid));
        m_device.m_pProgressWnd = [this](int percent) { m_progress.push_back(percent); };
    }

    Bench m_bench;
    CDeviceUpdate m_device;
    testsupport::ScopedScriptedPrompts m_prompts;
    std::vector<BYTE> m_image;
    std::vector<int> m_progress;
};

TEST_F(ApplicationImage, WrittenPieceByPieceWithProgressAndTheFileIsConsumed) {
    devsim::Device& harvex = m_bench.simulator().addDevice(devsim::Product::Harvex, devsim::Mode::BootLoader);
    load(100, PID_HARVEX);
    ASSERT_TRUE(m_device.WriteAprom());
    EXPECT_EQ(harvex.readFlash(REGION_APROM, 0, 100), m_image);
    // Progress reads 56 and then 100: the first piece carries 56 of the 100 bytes, matching the
    // 56-byte pieces in the macro store test.
    EXPECT_THAT(m_progress, ElementsAre(56, 100));
    const auto erases = m_bench.sent(HIDCMD_ERASE);
    ASSERT_EQ(erases.size(), 1u);
    // APROM is erased by the fixed APROM_ERASE_LENGTH, not by the image's size.
    EXPECT_EQ(platform::getU32(erases[0], 4), APROM_ERASE_LENGTH);
    // A successful write leaves no file loaded.
    EXPECT_EQ(firmwareLoader().APRomSize(), 0u);
    EXPECT_TRUE(m_bench.sent(HIDCMD_RESET).empty());
}

// Each piece is sent again as a block's are; one that stays refused stops the write.
TEST_F(ApplicationImage, TheTenthPieceRefusedStopsTheWrite) {
    devsim::Device& harvex = m_bench.simulator().addDevice(devsim::Product::Harvex, devsim::Mode::BootLoader);
    devsim::Faults faults;
    // Piece 10 is refused on every attempt it gets.
    faults.refuseWritePiece = 10;
    faults.refuseWritePieceCount = FLASH_PIECE_ATTEMPTS_MAX;
    harvex.setFaults(faults);
    load(1000, PID_HARVEX);
    // The texts come back to the caller; the device layer shows no message itself.
    EXPECT_EQ(imageWriteTexts(m_device.WriteAprom()),
              QStringList({"Write Verifyed Failed!", "Error Update(504/1000)!"}));
    // The writes are the nine accepted pieces plus every attempt at the tenth. The 504/1000 in the
    // text is those nine pieces, 9 × 56 bytes.
    EXPECT_EQ(m_bench.sent(HIDCMD_WRITE).size(), 9u + FLASH_PIECE_ATTEMPTS_MAX);
    EXPECT_EQ(firmwareLoader().APRomSize(), 0u);
    // The device stays in its boot loader after the failure.
    EXPECT_EQ(harvex.mode(), devsim::Mode::BootLoader);
}

// Routes HID traffic through a counting backend over the simulator's bus for the fixture's
// lifetime, so that tests can count the connections opened; the destructor removes the backend
// again.
class ImageOnOneConnection : public ApplicationImage {
protected:
    ImageOnOneConnection() { platform::setHidBackendForTesting(m_counting); }
    ~ImageOnOneConnection() override { platform::setHidBackendForTesting(nullptr); }

    std::shared_ptr<testsupport::CountingHidBackend> m_counting =
        std::make_shared<testsupport::CountingHidBackend>(
            std::make_shared<platform::VirtualHidBus>(m_bench.simulator().busFolder()));
};

// The erase and every piece go over the connection opened for the image. A refused piece is
// sent again on it; one that got no reply on a fresh connection, so that a late reply is
// never taken for the next piece.
TEST_F(ImageOnOneConnection, APieceIsSentAgainAsABlocksPieceIs) {
    struct Row {
        const char* name;
        devsim::Faults faults;
        int connections;
    };
    // In the refused row, piece 3 is turned down and sent again on the same connection. In the
    // unanswered row, the device goes silent after the erase and three pieces, so the fourth piece
    // gets no reply.
    devsim::Faults refused;
    refused.refuseWritePiece = 3;
    devsim::Faults silent;
    silent.silentAfterReports = 4; // the erase and three pieces
    const Row rows[] = {{"refused", refused, 1}, {"unanswered", silent, 2}};
    // Long enough a wait for the fault to be lifted meanwhile on a loaded machine.
    platform::Clock::setScaleForTesting(0.5);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts a fresh transcript, so the counts of sent writes are per row.
        m_bench.simulator().clearTranscript();
        devsim::Device& harvex =
            m_bench.simulator().addDevice(devsim::Product::Harvex, devsim::Mode::BootLoader);
        load(1000, PID_HARVEX);
        harvex.setFaults(row.faults);
        // Connection counting restarts after the load, so only the write's connections are
        // counted.
        m_counting->reset();
        std::atomic<bool> ended{false};
        // The lifter acts only in the unanswered row: it clears the faults once four writes have
        // gone out, so that the resend on a fresh connection is answered. The ended flag stops it
        // if the write returns first.
        std::thread lifter([&] {
            // A device that hangs answers again once its faults are set anew.
            while (!ended.load() && row.faults.silentAfterReports != 0) {
                if (m_bench.sent(HIDCMD_WRITE).size() >= 4) {
                    harvex.setFaults({});
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const bool written = m_device.WriteAprom().ok();
        ended.store(true);
        // The thread is joined before the ASSERT below, which returns from the test; a std::thread
        // still joinable when destroyed ends the program.
        lifter.join();
        ASSERT_TRUE(written);
        EXPECT_EQ(harvex.readFlash(REGION_APROM, 0, 1000), m_image);
        // Every piece goes once, plus the one sent twice.
        EXPECT_EQ(m_bench.sent(HIDCMD_WRITE).size(), flashPieceCount(1000) + 1) << "one piece twice";
        EXPECT_EQ(m_counting->connections.load(), row.connections);
        // The device is unplugged so that it does not stay on the bus into the next row.
        harvex.unplug();
    }
    // Restores the bench's usual time scale for later tests.
    platform::Clock::setScaleForTesting(firmwaretest::kTimeScale);
}

TEST_F(ImageOnOneConnection, APieceNeverConfirmedStopsTheWriteAfterItsResends) {
    devsim::Device& harvex = m_bench.simulator().addDevice(devsim::Product::Harvex, devsim::Mode::BootLoader);
    load(1000, PID_HARVEX);
    devsim::Faults faults;
    faults.truncatedReplySize = 8; // the echo of the piece is cut short
    faults.truncatedReplyCode = HIDCMD_WRITE;
    harvex.setFaults(faults);
    m_counting->reset();
    // A cut echo never confirms the first piece, so it is tried FLASH_PIECE_ATTEMPTS_MAX times,
    // all on one connection because each attempt got a reply. None of the 1000 bytes count as
    // written.
    EXPECT_EQ(imageWriteTexts(m_device.WriteAprom()),
              QStringList({"Write Verifyed Failed!", "Error Update(0/1000)!"}));
    EXPECT_EQ(m_bench.sent(HIDCMD_WRITE).size(), static_cast<std::size_t>(FLASH_PIECE_ATTEMPTS_MAX));
    EXPECT_EQ(m_counting->connections.load(), 1);
}

TEST_F(ApplicationImage, TheTagIsComparedOnlyOnTheMainBootLoader) {
    m_bench.simulator().addDevice(devsim::Product::Harvex, devsim::Mode::BootLoader);
    // Family tag 0 is used instead of the compared tag. The main boot loader's write refuses the
    // file before sending anything and leaves the file loaded.
    load(300, PID_HARVEX, SufFamilyTags[0]);
    EXPECT_EQ(m_device.WriteAprom().message(), "ret DecFirmware Update File Error(0x1C6C,0xC804)");
    EXPECT_TRUE(m_bench.simulator().transcript().empty());
    EXPECT_EQ(firmwareLoader().APRomSize(), 812u); // still loaded

    // The nano boot loader accepts the same tag, and its erase covers only the image's 300 bytes
    // instead of a fixed length.
    devsim::Device& zephyk =
        m_bench.simulator().addDevice(devsim::Product::Zephyk, devsim::Mode::NanoBootLoader);
    load(300, PID_ZEPHYK, SufFamilyTags[0]);
    ASSERT_TRUE(m_device.WriteApromNano());
    EXPECT_EQ(zephyk.readFlash(REGION_APROM, 0, 300), m_image);
    const auto erases = m_bench.sent(HIDCMD_ERASE);
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_EQ(platform::getU32(erases[0], 4), 300u);
}

// With nothing loaded, the write stops with a message before any command is sent.
TEST_F(ApplicationImage, NothingLoadedNothingErased) {
    m_bench.simulator().addDevice(devsim::Product::Harvex, devsim::Mode::BootLoader);
    firmwareLoader().Unload();
    EXPECT_EQ(m_device.WriteAprom().message(), "No firmware file is loaded.");
    EXPECT_TRUE(m_bench.simulator().transcript().empty());
}

} // namespace
