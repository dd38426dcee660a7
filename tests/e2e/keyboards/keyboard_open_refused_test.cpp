// A keyboard on the bus that the user may not open: the page names the node and the two
// steps that install the udev rule, once for the node in a run, and never promises a read.
#include "e2e/keyboards/keyboard_page_fixture.h"
#include "platform/commands.h"
#include "platform/ui/qt_prompts.h"
#include "support/user_without_access.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace kbtest {
namespace {

using devsim::Product;

// Run from its build folder, the program gives the rule's text to save there.
const QString kSaveRule =
    QStringLiteral("save these lines as /etc/udev/rules.d/70-tolvarn-control-center.rules");
const QString kReload = QStringLiteral("sudo udevadm control --reload && sudo udevadm trigger");

class KeyboardOpenRefusedTest : public KeyboardPageTest {
protected:
    // Every interface of the ids is refused; returns the vendor collection's node.
    std::string refuseAccess(WORD vendorId, WORD productId) {
        m_refused = std::make_unique<testsupport::DeviceWithoutAccess>(vendorId, productId);
        DeviceWatcher::Instance().Poll();
        return m_refused->vendorNode();
    }

    // The texts told so far that name node.
    QStringList toldAbout(const std::string& node) {
        QStringList told;
        for (const QString& text : prompts->texts()) {
            if (text.contains(QString::fromStdString(node)))
                told << text;
        }
        return told;
    }

    // Waits until the page has tried the device again (count more refused opens) and its
    // results are in.
    bool waitForRefusedOpens(FullKeyboardPage& shown, int count) {
        const int target = m_refused->refusedOpens() + count;
        return QTest::qWaitFor(
            [&] { return m_refused->refusedOpens() >= target && !shown.AnyWorkerRunning(); }, kPatienceMs);
    }

    ~KeyboardOpenRefusedTest() override { closePage(); }

    std::unique_ptr<testsupport::DeviceWithoutAccess> m_refused;
};

TEST_F(KeyboardOpenRefusedTest, ThePageNamesTheNodeAndTheRuleOnceAndPromisesNoRead) {
    bench.simulator().addDevice(Product::Zephyk);
    const std::string node = refuseAccess(0x1C6C, 0xE002);
    ASSERT_FALSE(node.empty());

    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toldAbout(node).isEmpty(); }, kPatienceMs));
    const QString told = toldAbout(node).at(0);
    EXPECT_TRUE(told.contains(kSaveRule)) << told.toStdString();
    EXPECT_TRUE(told.contains(kReload)) << told.toStdString();
    for (const QString& text : prompts->texts())
        EXPECT_FALSE(text.contains(QLatin1String("Send read command error"))) << text.toStdString();

    // Tried again, and by another page of the same device: told once in the run.
    ASSERT_TRUE(waitForRefusedOpens(shown, 2));
    EXPECT_EQ(toldAbout(node).size(), 1);
    closePage();
    FullKeyboardPage& again = openPage();
    ASSERT_TRUE(waitForRefusedOpens(again, 2));
    EXPECT_EQ(toldAbout(node).size(), 1);
    EXPECT_FALSE(again.IsLoaded());

    // APPLY says why nothing can be written, not that a read will come.
    const qsizetype before = prompts->texts().size();
    platform::SendCommand(&again, again.Settings().idApply);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts->texts().size() > before; }, kPatienceMs));
    const QString applied = prompts->texts().last();
    EXPECT_TRUE(applied.contains(QString::fromStdString(node))) << applied.toStdString();
    EXPECT_FALSE(applied.contains(QLatin1String("read again"))) << applied.toStdString();
    for (const QString& text : prompts->texts())
        EXPECT_FALSE(text.contains(QLatin1String("Send read command error"))) << text.toStdString();

    // The box the user sees, for a person to look at.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        // The rule's lines to copy make the box a dialog of its own, with standard buttons.
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        auto* buttons = box->findChild<QDialogButtonBox*>();
        if (buttons == nullptr || buttons->button(QDialogButtonBox::Ok) == nullptr)
            return;
        look.stop();
        saveScreenshot(*box, QStringLiteral("keyboard_open_refused.png"));
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    look.start(20);
    platform::QtPrompts().message(told, platform::PromptButtons::Ok, platform::PromptIcon::Warning);
    EXPECT_FALSE(look.isActive());
}

// After the box, every refused APPLY says in one sentence why nothing was written, with the
// node but without the rule again.
TEST_F(KeyboardOpenRefusedTest, ALaterRefusedWriteSaysOneSentenceNotTheWholeBox) {
    bench.simulator().addDevice(Product::Zephyk);
    const std::string node = refuseAccess(0x1C6C, 0xE002);
    ASSERT_FALSE(node.empty());
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toldAbout(node).isEmpty(); }, kPatienceMs));
    ASSERT_TRUE(waitForRefusedOpens(shown, 1));

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const qsizetype before = prompts->texts().size();
        platform::SendCommand(&shown, shown.Settings().idApply);
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompts->texts().size() > before; }, kPatienceMs));
        QCoreApplication::processEvents();
        ASSERT_EQ(prompts->texts().size(), before + 1);
        const QString said = prompts->texts().last();
        EXPECT_FALSE(said.contains(kSaveRule)) << said.toStdString();
        EXPECT_FALSE(said.contains(kReload)) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String("Nothing was written to the keyboard")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("%1 cannot be opened").arg(QString::fromStdString(node))))
            << said.toStdString();
        // One sentence: its only full stop ends it (the node's name aside).
        QString words = said;
        words.remove(QString::fromStdString(node));
        EXPECT_EQ(words.count(QLatin1Char('.')), 1) << said.toStdString();
        EXPECT_TRUE(words.endsWith(QLatin1Char('.'))) << said.toStdString();
    }
    // The box with the rule came once.
    int boxes = 0;
    for (const QString& text : prompts->texts())
        boxes += text.contains(kSaveRule) ? 1 : 0;
    EXPECT_EQ(boxes, 1);
}

} // namespace
} // namespace kbtest
