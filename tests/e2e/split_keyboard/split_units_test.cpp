// Two split keyboards, A's layer write cut short and B plugged in its place: B's layer is read
// as it is, and A is still repaired afterwards.
#include "platform/data_folder.h"
#include "split_fixture.h"
#include "support/units_cases.h"

namespace splittest {
namespace {

using testsupport::kUnitsCases;
using testsupport::UnitsCase;

SplitReprogramBlock recordsSending(std::size_t first, std::size_t last, std::size_t target) {
    std::vector<LayerRecord> records;
    for (std::size_t key = first; key < last; ++key)
        records.push_back({key, false, {target}});
    return layerBlock(records);
}

// A keyboard whose prepare erases nothing: a cut leaves the old head over new records, whole
// by its bytes.
devsim::Faults inPlace() {
    devsim::Faults faults;
    faults.layoutWrittenInPlace = true;
    return faults;
}

class SplitUnitsTest : public SplitPageTest, public testing::WithParamInterface<UnitsCase> {
protected:
    devsim::Device& unit(const std::string& serial, const SplitReprogramBlock& layer) {
        devsim::Device& device = bus.simulator().addUnpluggedDevice(devsim::Product::Split);
        device.setSerialNumber(GetParam().serialNumbers ? serial : std::string());
        auto info = device.infoBlock();
        info[0] = 104;
        device.setInfoBlock(info);
        device.setFaults(inPlace());
        writeLayer(device, 0, layer);
        return device;
    }
    // The keyboard comes in and its first layer is read, by the open page or, after a
    // restart, by a new one.
    CDorlaniteDlg& plugInAndRead(devsim::Device& device) {
        if (GetParam().restart)
            stopHub();
        const int reads =
            GetParam().restart ? 0 : pageSlotAs<CDorlaniteDlg>(PAGE_INDEX_DORLANITE)->ReadsDone();
        device.plugIn();
        DeviceWatcher::Instance().Poll();
        if (GetParam().restart)
            return openPage();
        // The page left with nothing to apply, so it reads the keyboard that arrives.
        auto* page = pageSlotAs<CDorlaniteDlg>(PAGE_INDEX_DORLANITE);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return page->IsConnected() && page->ReadsDone() > reads; }, kPatienceMs));
        return *page;
    }
    void unplug(devsim::Device& device) {
        device.unplug();
        DeviceWatcher::Instance().Poll();
    }
    qsizetype toldWith(const QString& part) { return prompts->texts().filter(part).size(); }
};

TEST_P(SplitUnitsTest, TheLayerOfAnotherKeyboardIsLeftAsItIsAndTheCutOneIsStillRepaired) {
    const SplitReprogramBlock layerA = recordsSending(10, 90, 50);
    const SplitReprogramBlock layerB = recordsSending(20, 50, 69);
    devsim::Device& a = unit("A1", layerA);
    devsim::Device& b = unit("B2", layerB);
    a.plugIn();
    DeviceWatcher::Instance().Poll();
    CDorlaniteDlg& first = openPage();
    ASSERT_EQ(first.RecordCount(), 80);

    // A RESET of the layer, cut by an unplug at piece 40.
    devsim::Faults faults = inPlace();
    faults.disconnectAfterReports = 40;
    a.setFaults(faults);
    prompts->allowMessages();
    click(first, CDorlaniteDlg::IDC_RESET);
    ASSERT_TRUE(waitForWrites(first, 1));
    ASSERT_FALSE(first.LastKeyMapWriteOk());
    ASSERT_FALSE(a.present());
    const SplitReprogramBlock left = flashLayer(a, 0);
    ASSERT_EQ(left.Count, 80);
    ASSERT_NE(left, layerA) << "the old head over new records";
    a.setFaults(inPlace());
    const int cutsBeforeB = first.CutKeyMapsFound();

    CDorlaniteDlg& second = plugInAndRead(b);
    EXPECT_EQ(second.CutKeyMapsFound(), GetParam().restart ? 0 : cutsBeforeB);
    EXPECT_EQ(second.RecordCount(), 30);
    EXPECT_EQ(flashLayer(b, 0), layerB);
    EXPECT_EQ(b.finishCount(), 0u);
    EXPECT_EQ(toldWith(QStringLiteral("damaged")), 0) << prompts->texts().join('|').toStdString();

    // A comes back, is found damaged and gets what the cut write was writing, or after a
    // restart its last whole layer; never B's.
    unplug(b);
    prompts->answerWhenever(QStringLiteral("damaged"), platform::PromptAnswer::Yes);
    CDorlaniteDlg& third = plugInAndRead(a);
    SplitReprogramBlock reset;
    SetReprogramMagic(reset);
    const SplitReprogramBlock repaired = GetParam().restart ? layerA : reset;
    ASSERT_TRUE(QTest::qWaitFor([&] { return flashLayer(a, 0) == repaired; }, kPatienceMs));
    EXPECT_TRUE(waitForWrites(third, GetParam().restart ? 1 : 2));
    EXPECT_EQ(toldWith(QStringLiteral("damaged")), 1);
    EXPECT_EQ(flashLayer(b, 0), layerB);
    EXPECT_EQ(b.finishCount(), 0u);
}

// A's write cut and A gone, B plugged: the page holds nothing to apply to B, which it never
// read before; close and minimise ask nothing and write nothing.
TEST_P(SplitUnitsTest, AKeyboardThatArrivesIsNotWrittenWithTheMapHeldForTheOneThatLeft) {
    if (GetParam().restart)
        GTEST_SKIP() << "one page throughout";
    const SplitReprogramBlock layerA = recordsSending(10, 90, 50);
    const SplitReprogramBlock layerB = recordsSending(20, 50, 69);
    devsim::Device& a = unit("A1", layerA);
    devsim::Device& b = unit("B2", layerB);
    a.plugIn();
    DeviceWatcher::Instance().Poll();
    CDorlaniteDlg& page = openPage();
    devsim::Faults faults = inPlace();
    faults.disconnectAfterReports = 40;
    a.setFaults(faults);
    prompts->allowMessages();
    prompts->answerWhenever(QStringLiteral("Your data has changed"), platform::PromptAnswer::Yes);
    click(page, CDorlaniteDlg::IDC_RESET);
    ASSERT_TRUE(waitForWrites(page, 1));
    ASSERT_FALSE(page.LastKeyMapWriteOk());
    ASSERT_FALSE(a.present());
    DeviceWatcher::Instance().Poll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.IsConnected(); }, kPatienceMs));
    EXPECT_FALSE(page.HasChanges());

    const int reads = page.ReadsDone();
    b.plugIn();
    DeviceWatcher::Instance().Poll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.IsConnected() && page.ReadsDone() > reads; }, kPatienceMs));
    EXPECT_EQ(page.RecordCount(), 30);
    EXPECT_FALSE(page.HasChanges());
    click(page, CDorlaniteDlg::IDC_MIN);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.IsApplying(); }, kPatienceMs));
    click(page, IDOK);
    EXPECT_TRUE(hub().IsEnded());
    EXPECT_EQ(toldWith(QStringLiteral("Your data has changed")), 0)
        << prompts->texts().join('|').toStdString();
    EXPECT_EQ(b.finishCount(), 0u);
    EXPECT_EQ(flashLayer(b, 0), layerB);
    // A's record stays out of the tests after this one.
    QDir data(platform::documentsDataFolder());
    for (const QString& name : data.entryList({QStringLiteral("BlockWrite_*.rec")}, QDir::Files))
        data.remove(name);
}

INSTANTIATE_TEST_SUITE_P(Split, SplitUnitsTest, testing::ValuesIn(kUnitsCases),
                         [](const testing::TestParamInfo<UnitsCase>& each) { return each.param.name; });

} // namespace
} // namespace splittest
