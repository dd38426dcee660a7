// A split keyboard the user may not open: the page names the node and the udev rule once, and a
// layer read or an APPLY asked for after that says in one sentence why nothing was done.
#include "e2e/split_keyboard/split_fixture.h"
#include "support/user_without_access.h"

namespace splittest {
namespace {

TEST_F(SplitPageTest, ASplitTheUserMayNotOpenIsToldOnceThenInOneSentence) {
    plugSplit();
    const testsupport::DeviceWithoutAccess refused(0x1C6C, 0xA002);
    ASSERT_FALSE(refused.vendorNode().empty());
    DeviceWatcher::Instance().Poll();
    const QString node = QString::fromStdString(refused.vendorNode());
    // The box, alone: the layer read that follows the first read is not tried.
    prompts->expectMessage(QStringLiteral("sudo udevadm control --reload"));
    CDorlaniteDlg& page = openPage(false);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return prompts->scriptDone() && !page.AnyWorkerRunning(); }, kPatienceMs));
    hubtest::settle();
    ASSERT_EQ(prompts->texts().size(), 1);

    const UINT asked[] = {CDorlaniteDlg::IDC_LAYER2, CDorlaniteDlg::IDC_APPLY};
    for (const UINT id : asked) {
        SCOPED_TRACE(id);
        prompts->expectMessage(QStringLiteral("%1 cannot be opened, as told before.").arg(node));
        click(page, id);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return prompts->scriptDone() && !page.AnyWorkerRunning(); }, kPatienceMs));
        const QString said = prompts->texts().last();
        EXPECT_FALSE(said.contains(QLatin1String("udevadm"))) << said.toStdString();
        QString words = said;
        words.remove(node);
        EXPECT_EQ(words.count(QLatin1Char('.')), 1) << said.toStdString();
    }
    hubtest::settle();
    EXPECT_EQ(prompts->texts().size(), 3);
}

} // namespace
} // namespace splittest
