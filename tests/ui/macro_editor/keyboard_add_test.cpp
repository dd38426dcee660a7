/*
 * Tests the single-key picker CKeyboardAdd: clicking a key control, releasing a key, and OK or
 * Cancel each end the modal dialog. A picked key leaves its usage in m_nUsage. Each interactive
 * test queues its step with whenModal, then runs DoModal and checks the result code. Static
 * helpers map a release's virtual key and key data to a key and its usage, with no dialog
 * involved.
 */
#include "controls/ui/gdip_button.h"
#include "keyentry/remap_target.h"
#include "keyentry/ui/keyboard_add.h"
#include "macro_test_support.h"
#include "platform/virtual_keys.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace macrotest;

namespace {

// The step has to be queued before DoModal, because DoModal returns only once the dialog has
// ended.
int runPicker(CKeyboardAdd& picker, std::function<void()> step) {
    whenModal(std::move(step));
    return picker.DoModal();
}

TEST(KeyboardAddTest, AClickedKeyReturnsItsUsage) {
    struct Case {
        UINT control;
        int usage;
    };
    // Pairs of control id and the usage that clicking that control returns.
    const Case cases[] = {{1057, 0x64}, {1083, 0x65}, {1019, 0xE7}, {1041, 0x04}, {1079, 0xE2}};
    for (const Case& c : cases) {
        CKeyboardAdd picker(nullptr);
        picker.m_nUsage = 0;
        const int result = runPicker(picker, [&] {
            // The control id is turned into the picker's key index first; an id with no key fails
            // the case.
            const auto index = KeyIndexOfControl(c.control);
            ASSERT_TRUE(index.has_value());
            picker.KeyControl(*index)->click();
        });
        EXPECT_EQ(result, static_cast<int>(IDOK));
        EXPECT_EQ(picker.m_nUsage, c.usage) << c.control;
    }
}

TEST(KeyboardAddTest, AReleasedKeyReturnsItsUsage) {
    CKeyboardAdd picker(nullptr);
    const int result = runPicker(picker, [&] {
        picker.setFocus();
        // Escape going down closes nothing; its release picks the Esc key.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&picker, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&picker, &release);
    });
    EXPECT_EQ(result, static_cast<int>(IDOK));
    EXPECT_EQ(picker.m_nUsage, 0x29);
}

TEST(KeyboardAddTest, ReleasesPickTheirSide) {
    struct Case {
        UINT vk;
        std::uint32_t keyData;
        int usage; // 0: nothing picked
    };
    // The two VK_RETURN cases differ only in bit 24 of keyData, which chooses 0x58 over 0x28. The
    // two 0x10 cases differ by make code. The last two virtual keys give no key, and so report 0.
    const Case cases[] = {{VK_RETURN, 0xC11C0001, 0x58},
                          {VK_RETURN, 0xC01C0001, 0x28},
                          {0x10, 0xC02A0001, 0xE1},
                          {0x10, 0xC0360001, 0xE5},
                          {0x11, 0xC11D0001, 0xE0},
                          {0x15, 0, 0xE6},
                          {0x19, 0, 0xE4},
                          {0x5C, 0, 0},
                          {0xE2, 0, 0}};
    for (const Case& c : cases) {
        const auto key = CKeyboardAdd::KeyOfRelease(c.vk, c.keyData);
        EXPECT_EQ(key ? CKeyboardAdd::UsageOfKey(*key) : 0, c.usage) << c.vk;
    }
}

// OK with nothing picked keeps m_nUsage at 0. Cancel ends with IDCANCEL.
TEST(KeyboardAddTest, OkKeepsTheUsageAndCancelEndsWithCancel) {
    CKeyboardAdd ok(nullptr);
    EXPECT_EQ(runPicker(ok, [&] { ok.OkButton().click(); }), static_cast<int>(IDOK));
    EXPECT_EQ(ok.m_nUsage, 0);
    CKeyboardAdd cancel(nullptr);
    EXPECT_EQ(runPicker(cancel, [&] { cancel.CancelButton().click(); }), static_cast<int>(IDCANCEL));
}

// The picture is taken inside the modal step after pending events are processed; then EndDialog
// lets DoModal return.
TEST(KeyboardAddTest, Screenshot) {
    CKeyboardAdd picker(nullptr);
    QImage picture;
    runPicker(picker, [&] {
        QApplication::processEvents();
        picture = picker.grab().toImage();
        picker.EndDialog(static_cast<int>(IDCANCEL));
    });
    EXPECT_EQ(picture.width(), 1277);
    EXPECT_TRUE(saveScreenshot(picture, "single_key_picker"));
}

} // namespace
