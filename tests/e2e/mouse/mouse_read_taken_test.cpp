// A read is taken into the pages whole before anything acts on it: a notice shown while the
// window starts leaves the mouse as it is, and the stage the Superspeed tab reads is the one it
// writes.
#include "device/block_write_record.h"
#include "e2e/mouse/mouse_fixture.h"
#include "mouse/ui/mouse_superspeed_page.h"
#include "platform/safe_file.h"

#include <functional>

#include <QThread>

namespace mousetest {
namespace {

constexpr MouseRow kJostrel{devsim::Product::Jostrel, MouseModel::Jostrel, IDC_HUB_JOSTREL,
                            PAGE_INDEX_JOSTREL};
const QString kNotice = QStringLiteral("without their safety copy");

// The scripted prompts, with the safety-copy notice held on screen as a person reading it
// does: the window's events run under it until heldUntil says so.
class ReadingPrompts final : public platform::Prompts {
public:
    ReadingPrompts(testsupport::ScriptedPrompts& script, std::function<bool()> heldUntil)
        : m_script(script), m_heldUntil(std::move(heldUntil)) {}

    platform::PromptAnswer message(const QString& text, platform::PromptButtons buttons,
                                   platform::PromptIcon icon) override {
        if (text.contains(kNotice) && QThread::currentThread() == qApp->thread()) {
            EXPECT_TRUE(QTest::qWaitFor(m_heldUntil, kPatienceMs));
        }
        return m_script.message(text, buttons, icon);
    }
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override {
        return m_script.openFileName(title, folder, filter);
    }
    QString saveFileName(const QString& title, const QString& suggestedPath, const QString& filter) override {
        return m_script.saveFileName(title, suggestedPath, filter);
    }
    bool openUrl(const QString& url) override { return m_script.openUrl(url); }

private:
    testsupport::ScriptedPrompts& m_script;
    std::function<bool()> m_heldUntil;
};

class ReadTaken : public MouseTest {
protected:
    ReadTaken() {
        // The data folder is a file: nothing can be kept, and the user is told.
        const QString folder = platform::documentsDataFolder();
        EXPECT_TRUE(QDir(folder).removeRecursively());
        EXPECT_TRUE(platform::saveFileWhole(folder, QByteArrayLiteral("a file in the data folder's place"))
                        .isEmpty());
        ResetUnsavedSafetyNetNoticeForTesting();
    }
    ~ReadTaken() override {
        QFile::remove(platform::documentsDataFolder());
        ResetUnsavedSafetyNetNoticeForTesting();
    }
};

// The Jostrel's stored stage is 1 and it runs in stage 3. On the Status tab nothing is written
// while the notice is up nor for ten seconds after it; the Superspeed tab's read takes stage 3
// into what the page shows, so the next change there writes it.
TEST_F(ReadTaken, TheStatusTabWritesNothingAndTheSuperspeedTabWritesTheMousesStage) {
    devsim::Device& mouse = plug(kJostrel.product);
    ProfileTable table = tableOf(mouse);
    table.slotRecords[0].settings.DpiStage = 1;
    setTable(mouse, table);
    mouse.setRegister(MOUSEREG_DPI_STAGE, 3);
    bus.simulator().clearTranscript();

    // Held for three ticks of the Status tab's poll.
    std::optional<int> ticksAtNotice;
    const auto statusTicks = [] {
        auto* window = pageSlotAs<MouseModelDlg>(kJostrel.pageIndex);
        return window != nullptr ? window->StatusPollTicks() : 0;
    };
    platform::setPrompts(std::make_shared<ReadingPrompts>(*prompts, [&] {
        if (!ticksAtNotice)
            ticksAtNotice = statusTicks();
        return statusTicks() >= *ticksAtNotice + 3;
    }));
    prompts->expectMessage(kNotice);
    MouseModelDlg& window = open(kJostrel);
    const int ticks = window.StatusPollTicks();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return window.StatusPollTicks() >= ticks + 10;
        },
        kPatienceMs));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(ticksAtNotice.has_value());
    EXPECT_TRUE(prompts->scriptDone());
    const std::vector<BYTE> codes = sentCodes();
    EXPECT_EQ(count(codes, HIDCMD_ERASE), 0);
    EXPECT_EQ(count(codes, HIDCMD_WRITE), 0);
    EXPECT_EQ(mouse.finishCount(), 0u);
    EXPECT_EQ(tableOf(mouse), table);
    EXPECT_EQ(window.WritesDone(), 0);

    showTab(window.Params().commands.tabSuperspeed);
    EXPECT_EQ(window.EditedSettings().DpiStage, 3u);
    const DWORD separation = table.slotRecords[0].settings.XySeparation;
    window.SuperspeedPage()->XySeparationButton()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return tableOf(mouse).slotRecords[0].settings.XySeparation != separation && !window.IsBusy();
        },
        kPatienceMs));
    EXPECT_EQ(tableOf(mouse).slotRecords[0].settings.DpiStage, 3u);
    EXPECT_EQ(prompts->texts().filter(kNotice).size(), 1);
}

} // namespace
} // namespace mousetest
