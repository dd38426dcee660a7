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
    for (qsizetype i = 0; i < htmlTemplate.size(); ++i) {
        const QChar character = htmlTemplate[i];
        if (character == QLatin1Char('%') && i + 1 < htmlTemplate.size()) {
            const QChar next = htmlTemplate[i + 1];
            if (next == QLatin1Char('s')) {
                result += filling;
                ++i;
                continue;
            }
            if (next == QLatin1Char('%')) {
                result += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        result += character;
    }
    return result;
}

QString plainTextToolTip(const QString& text) {
    // The paragraph tag makes Qt read the tooltip as rich text, so the escapes are undone
    // on screen instead of shown.
    return QLatin1String("<p>") + escaped(text) + QLatin1String("</p>");
}

} // namespace platform
