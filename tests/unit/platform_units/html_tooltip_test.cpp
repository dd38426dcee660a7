/*
 * Tests the tooltip builders by rendering their HTML through QTextDocument and comparing the plain
 * text that shows. Any text, including markup and percent signs, must show as it stands, and each
 * %s placeholder in a template takes the escaped text once.
 */
#include "platform/html_tooltip.h"

#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// What a rich-text tooltip shows.
QString shown(const QString& html) {
    // The result must be taken for rich text; otherwise a tooltip would show the tags themselves.
    EXPECT_TRUE(Qt::mightBeRichText(html)) << html.toStdString();
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

const QString kKeyTemplate =
    QStringLiteral("<center><h2>Replaced Key</h2><br><hr color=blue></center><br><center><h2><font "
                   "color=white>%s</h2></center>");

struct TextCase {
    QString text;
};

class ToolTipText : public testing::TestWithParam<TextCase> {};

TEST_P(ToolTipText, ShowsAsItStands) {
    const QString& text = GetParam().text;
    // The template ends with its placeholder, so the text shown must end with the inserted text,
    // which proves its markup was escaped and not rendered.
    EXPECT_TRUE(shown(platform::formatHtmlToolTip(kKeyTemplate, text)).endsWith(text));
    EXPECT_EQ(shown(platform::plainTextToolTip(text)), text);
}

INSTANTIATE_TEST_SUITE_P(Table, ToolTipText,
                         testing::Values(TextCase{"Macro 1"}, TextCase{"<b>bold</b>"},
                                         TextCase{"a & b \"c\" 'd'"}, TextCase{"<img src=x onerror=y>"},
                                         TextCase{"100%s %1"}, TextCase{QString::fromUtf8("한글 <")},
                                         TextCase{"line 1\nline 2"}));

// The argument is escaped and put into every %s but is not scanned again, so its own %s stays. %%
// becomes %, other % forms stay, and a newline becomes <br> only when it is in the argument.
TEST(ToolTipTemplate, FillsEachPlaceholderOnce) {
    EXPECT_EQ(platform::formatHtmlToolTip(u"<b>%s</b> %s", "<x>"), "<b>&lt;x&gt;</b> &lt;x&gt;");
    EXPECT_EQ(platform::formatHtmlToolTip(u"[%s]", "%s"), "[%s]");
    EXPECT_EQ(platform::formatHtmlToolTip(u"100%% %d %", "x"), "100% %d %");
    EXPECT_EQ(platform::formatHtmlToolTip(u"a\nb: %s", "1\n2"), "a\nb: 1<br>2");
}

} // namespace
