#include "platform/memory_release.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Text drawn by a paint handler with a font it keeps, as the pages draw their captions.
class Caption : public QWidget {
public:
    explicit Caption(QWidget* parent) : QWidget(parent) {
        m_font.setPixelSize(15);
        m_font.setBold(true);
        setMinimumSize(220, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("FW Ver 1.29 \uD55C\uAE00"));
    }

private:
    QFont m_font;
};

QImage shot(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Fonts, glyphs and pictures given back on going to the tray come again: texts drawn by
// labels, edits and paint handlers look as they did, shown or hidden in between.
TEST(MemoryRelease, TextsLookAsBeforeOnceTheCachesAreGivenBack) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Macro 1 \u2192 Enter"), &window);
    QFont small = label->font();
    small.setPixelSize(11);
    label->setFont(small);
    auto* edit = new QLineEdit(QStringLiteral("12345"), &window);
    // No text cursor, so that the shots differ by the texts only.
    edit->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(new Caption(&window));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage before = shot(window);

    platform::releaseCachedMemory();
    EXPECT_EQ(shot(window), before);

    window.hide();
    platform::releaseCachedMemory();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(shot(window), before);

    // A text laid out anew after the release is drawn with the fonts loaded again.
    edit->setText(QStringLiteral("54321"));
    platform::releaseCachedMemory();
    edit->setText(QStringLiteral("12345"));
    EXPECT_EQ(shot(window), before);
}

} // namespace
