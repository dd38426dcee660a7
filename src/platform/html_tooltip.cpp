#include "platform/html_tooltip.h"

namespace platform {
namespace {

QString escaped(const QString& text) {
    QString result = text.toHtmlEscaped();
    result.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return result;
}

} // namespace

QString formatHtmlToolTip(QStringView htmlTemplate, const QString& text) {
    const QString filling = escaped(text);
    QString result;
    result.reserve(htmlTemplate.size() + filling.size());
    // Copied a run at a time: every key of a keyboard page gets one of these as it is set up.
    qsizetype runStart = 0;
    for (qsizetype percent = htmlTemplate.indexOf(u'%'); percent >= 0 && percent + 1 < htmlTemplate.size();
         percent = htmlTemplate.indexOf(u'%', percent + 1)) {
        const QChar next = htmlTemplate[percent + 1];
        if (next != QLatin1Char('s') && next != QLatin1Char('%'))
            continue;
        result += htmlTemplate.sliced(runStart, percent - runStart);
        if (next == QLatin1Char('s'))
            result += filling;
        else
            result += QLatin1Char('%');
        runStart = percent + 2;
        percent = runStart - 1;
    }
    result += htmlTemplate.sliced(runStart);
    return result;
}

QString plainTextToolTip(const QString& text) {
    // The paragraph tag makes Qt read the tooltip as rich text, so the escapes are undone
    // on screen instead of shown.
    return QLatin1String("<p>") + escaped(text) + QLatin1String("</p>");
}

} // namespace platform
