/*
 * Turns the tab-separated string files bundled as Qt resources into id-to-text maps and caches one
 * map per language for the life of the process. Lookups walk the search order from the most
 * specific language to English and take the first table that has the id.
 */
#include "platform/string_table.h"

#include "platform/language.h"

#include <algorithm>
#include <mutex>

#include <QFile>
#include <QStringList>
#include <QtDebug>

namespace platform {
namespace {

// Returns the text with its escapes turned into characters. Any other backslash pair, or a lone
// backslash at the end, sets ok to false and returns an empty string, so the whole line is
// dropped. Example: a, backslash, t, b becomes a, tab, b.
QString unescape(QStringView text, bool* ok) {
    QString result;
    result.reserve(text.size());
    *ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\')) {
            result.append(c);
            continue;
        }
        if (++i == text.size()) {
            *ok = false;
            return {};
        }
        switch (text[i].unicode()) {
        case 'n':
            result.append(QLatin1Char('\n'));
            break;
        case 't':
            result.append(QLatin1Char('\t'));
            break;
        case '\\':
            result.append(QLatin1Char('\\'));
            break;
        default:
            *ok = false;
            return {};
        }
    }
    return result;
}

// Each language's table is loaded at most once, under the mutex. A missing resource still caches
// an empty table, so later lookups do not try to open the file again. The returned references stay
// valid because std::map never moves its nodes on insert.
const StringTable& tableFor(LANGID language) {
    static std::mutex mutex;
    static std::map<LANGID, StringTable> tables;
    std::lock_guard lock(mutex);
    const auto found = tables.find(language);
    if (found != tables.end())
        return found->second;
    StringTable table;
    QFile file(QStringLiteral(":/strings/%1.tsv").arg(language));
    if (file.open(QIODevice::ReadOnly)) {
        QStringList problems;
        table = parseStringTable(file.readAll(), &problems);
        for (const QString& problem : problems)
            qWarning().noquote() << file.fileName() << problem;
    }
    return tables.emplace(language, std::move(table)).first->second;
}

} // namespace

StringTable parseStringTable(const QByteArray& content, QStringList* problems) {
    StringTable table;
    const QString text = QString::fromUtf8(content);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype number = 0; number < lines.size(); ++number) {
        QStringView line = lines[number];
        // Strips the carriage return left by files saved with CRLF line endings.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        bool idOk = false;
        // tab > 0 requires an id before the first tab. A line with no tab (indexOf gives -1), or
        // one that starts with a tab, is malformed. Only the first tab splits the line, so later
        // tabs belong to the text.
        const UINT id = tab > 0 ? line.left(tab).toUInt(&idOk) : 0;
        bool textOk = false;
        const QString value = idOk ? unescape(line.mid(tab + 1), &textOk) : QString();
        // Ids above 0xFFFF are refused like malformed lines. A later line with an id already seen
        // replaces the earlier text.
        if (!idOk || !textOk || id > 0xFFFF) {
            if (problems != nullptr)
                problems->append(QStringLiteral("line %1: not an id, a tab and a text").arg(number + 1));
            continue;
        }
        table[id] = value;
    }
    return table;
}

// add skips ids already in the list and keeps the order. When the language already equals one of
// its sublanguage forms, it is searched only once.
std::vector<LANGID> stringTableSearchOrder(LANGID language) {
    std::vector<LANGID> order;
    const auto add = [&order](LANGID id) {
        if (std::find(order.begin(), order.end(), id) == order.end())
            order.push_back(id);
    };
    add(language);
    add(MAKELANGID(PRIMARYLANGID(language), 0));
    add(MAKELANGID(PRIMARYLANGID(language), 1));
    add(LANGID_ENGLISH_US);
    return order;
}

QString loadString(UINT id, LANGID language) {
    // The first table that has the id wins, even when its text is empty.
    for (const LANGID candidate : stringTableSearchOrder(language)) {
        const StringTable& table = tableFor(candidate);
        const auto found = table.find(id);
        if (found != table.end())
            return found->second;
    }
    return {};
}

QString loadUiString(UINT id) {
    return loadString(id, GetUiLangId());
}

} // namespace platform
