// A keypad the user may not open: its page, which has no message of its own for a failed read,
// names the node and the udev rule once for the node in a run; an APPLY after that says in one
// sentence why nothing was written.
#include "e2e/keypads/keypad_fixture.h"
#include "support/user_without_access.h"

namespace keypadtest {
namespace {

class KeypadOpenRefusedTest : public KeypadPageTest {
protected:
    // A NumPad the user may not open, its page opened and the box about it told.
    KeypadPage& openRefusedNumPad() {
        plug(KeypadKind::NumPad);
        m_refused = std::make_unique<testsupport::DeviceWithoutAccess>(0x1C6C, 0xC001);
        EXPECT_FALSE(m_refused->vendorNode().empty());
        DeviceWatcher::Instance().Poll();
        node = QString::fromStdString(m_refused->vendorNode());
        prompts->expectMessage(node);
        KeypadPage& keypad = open(KeypadKind::NumPad, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompts->scriptDone(); }, kPatienceMs));
        return keypad;
    }

    std::unique_ptr<testsupport::DeviceWithoutAccess> m_refused;
    QString node;
};

TEST_F(KeypadOpenRefusedTest, AKeypadTheUserMayNotOpenIsToldOnceWithTheNodeAndTheRule) {
    openRefusedNumPad();
    const QString told = prompts->texts().last();
    EXPECT_TRUE(told.contains(QLatin1String("sudo udevadm control --reload && sudo udevadm trigger")))
        << told.toStdString();

    // Opened again, the page tries the keypad again and tells nothing more: an unexpected
    // message would fail the test.
    closePage();
    const int before = m_refused->refusedOpens();
    open(KeypadKind::NumPad, false);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m_refused->refusedOpens() > before && !page().IsBusy(); }, kPatienceMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts->texts().size(), 1);
    closePage();
}

TEST_F(KeypadOpenRefusedTest, ARefusedApplyAfterTheBoxSaysOneSentence) {
    KeypadPage& keypad = openRefusedNumPad();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keypad.IsBusy(); }, kPatienceMs));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        prompts->expectMessage(QStringLiteral("%1 cannot be opened, as told before.").arg(node));
        platform::SendCommand(&keypad, KeypadPage::IDC_APPLY);
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompts->scriptDone(); }, kPatienceMs));
        const QString said = prompts->texts().last();
        EXPECT_FALSE(said.contains(QLatin1String("udevadm"))) << said.toStdString();
        EXPECT_TRUE(said.startsWith(QLatin1String("Nothing was written to the keypad")))
            << said.toStdString();
        QString words = said;
        words.remove(node);
        EXPECT_EQ(words.count(QLatin1Char('.')), 1) << said.toStdString();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts->texts().size(), 3);
    closePage();
}

} // namespace
} // namespace keypadtest
