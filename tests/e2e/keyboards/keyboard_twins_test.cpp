// Two Zephyks without serial numbers set up alike, A's write cut short and B plugged in its
// place: B's whole map is B's; a B whose map mixes A's old and new bytes is asked about, and a
// No leaves it B's own.
#include "e2e/keyboards/keyboard_page_fixture.h"
#include "platform/data_folder.h"

namespace kbtest {
namespace {

constexpr int kA = 64;
constexpr int kB = 65;
constexpr UINT kPickerC = 1049;

FullReprogramBlock thirtyRecords() {
    FullReprogramBlock block = EmptyReprogramBlock();
    for (int key = 0; key < 30; ++key)
        block.Records[block.Count++] = record(key, false, {{5, 0x02}});
    return block;
}

bool holdsRecordOf(const FullReprogramBlock& block, int keyIndex) {
    for (WORD i = 0; i < block.Count && i < FULL_REMAP_RECORD_COUNT; ++i) {
        if (block.Records[i].SourceKeys == SourceKeysOf(keyIndex, false))
            return true;
    }
    return false;
}

class KeyboardTwinsTest : public KeyboardPageTest {
protected:
    ~KeyboardTwinsTest() override { forgetRecordsAndCopies(); }
    // What this test's cut writes left in the data folder stays out of the tests after it.
    static void forgetRecordsAndCopies() {
        QDir data(platform::documentsDataFolder());
        for (const QString& name : data.entryList(
                 {QStringLiteral("BlockWrite_*.rec"), QStringLiteral("KeptBlock_*.bin")}, QDir::Files))
            data.remove(name);
    }
    devsim::Device& twin() {
        devsim::Device& device = bench.simulator().addUnpluggedDevice(devsim::Product::Zephyk);
        device.setSerialNumber({});
        device.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, thirtyRecords().encode());
        return device;
    }
    void plugInAndRead(devsim::Device& device) {
        device.plugIn();
        DeviceWatcher::Instance().Poll();
        ASSERT_TRUE(waitLoaded());
    }
    void unplug(devsim::Device& device) {
        device.unplug();
        DeviceWatcher::Instance().Poll();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page().IsLoaded(); }, kPatienceMs));
    }
    qsizetype toldWith(const QString& part) { return prompts->texts().filter(part).size(); }
};

TEST_F(KeyboardTwinsTest, AWholeMapIsReadAsItIsAndAMixedOneDeclinedStaysTheUnitsOwn) {
    const FullReprogramBlock before = thirtyRecords();
    devsim::Device& a = twin();
    devsim::Device& b = twin();
    a.plugIn();
    DeviceWatcher::Instance().Poll();
    openPage();
    ASSERT_TRUE(waitLoaded());

    // A's new record for key 64 is cut after the erase and 39 pieces.
    devsim::Faults faults;
    faults.disconnectAfterReports = 40;
    a.setFaults(faults);
    pickFor(kA, {kPickerC});
    FullReprogramBlock writing = page().WorkBlock();
    SetReprogramMagic(writing);
    ASSERT_TRUE(holdsRecordOf(writing, kA));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.present(); }, kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page().IsLoaded() && !page().IsApplying(); }, kPatienceMs));
    ASSERT_TRUE(IsCutKeyMapBlock(flashBlock(a), FULL_KEYMAP_LAYOUT));
    const qsizetype toldBeforeB = prompts->texts().size();

    // B holds what A held before the write: it is read as it is, asked about and written never.
    plugInAndRead(b);
    EXPECT_FALSE(page().FoundCutKeyMap());
    EXPECT_EQ(page().DeviceBlock(), before);
    EXPECT_EQ(page().WorkBlock(), before);
    EXPECT_EQ(prompts->texts().size(), toldBeforeB) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(flashBlock(b), before.encode());
    EXPECT_EQ(b.finishCount(), 0u);

    // B again, its whole map now A's old head over A's new records: the cut is asked about,
    // with No as the default.
    unplug(b);
    FullReprogramImage mixed = writing.encode();
    const FullReprogramImage old = before.encode();
    std::copy_n(old.begin(), FULL_KEYMAP_LAYOUT.recordsOffset, mixed.begin());
    ASSERT_NE(mixed, old);
    ASSERT_NE(mixed, writing.encode());
    b.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, mixed);
    prompts->answerWhenever(QStringLiteral("may be another keyboard"), platform::PromptAnswer::No);
    plugInAndRead(b);
    ASSERT_EQ(toldWith(QStringLiteral("may be another keyboard")), 1)
        << prompts->texts().join('|').toStdString();
    const QStringList texts = prompts->texts();
    const auto asked = static_cast<std::size_t>(
        texts.indexOf(texts.filter(QStringLiteral("may be another keyboard")).front()));
    EXPECT_EQ(prompts->buttons().at(asked), platform::PromptButtons::YesNoDefaultNo);
    // What is offered is A's write of this session, and the question says so.
    EXPECT_TRUE(
        texts.at(static_cast<qsizetype>(asked))
            .endsWith(QStringLiteral("It is the one this program was writing, in this session, to a "
                                     "keyboard of this model, which may be another keyboard; that write "
                                     "did not finish.")))
        << texts.at(static_cast<qsizetype>(asked)).toStdString();

    // No: nothing is written, and the page shows B's map as read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(page().IsApplying());
    EXPECT_EQ(b.finishCount(), 0u);
    EXPECT_EQ(flashBlock(b), mixed);
    EXPECT_EQ(page().WorkBlock().encode(), mixed);
    EXPECT_EQ(page().DeviceBlock(), page().WorkBlock());

    // The next edit writes B's own map with that edit only: nothing of A's key 64.
    pickFor(kB, {kPickerC});
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.finishCount() == 1 && !page().IsApplying(); }, kPatienceMs));
    const FullReprogramBlock now = FullReprogramBlock::decode(flashBlock(b));
    EXPECT_EQ(now.Count, before.Count + 1);
    EXPECT_TRUE(holdsRecordOf(now, kB));
    EXPECT_FALSE(holdsRecordOf(now, kA));
    for (WORD i = 0; i < before.Count; ++i)
        EXPECT_EQ(now.Records[i], before.Records[i]) << i;
}

} // namespace
} // namespace kbtest
