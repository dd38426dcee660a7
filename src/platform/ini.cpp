#include "platform/ini.h"

#include "platform/safe_file.h"

#include <limits>

#include <QFile>
#include <QLoggingCategory>
#include <QSettings>

namespace {

Q_LOGGING_CATEGORY(lcSettings, "tolvarn.settings")

} // namespace

CIni::CIni() = default;
CIni::~CIni() = default;

bool CIni::Begin() {
    m_settings.reset();
    m_readable = false;
    // Left alone: the walk reads the defaults and writes nothing.
    if (const QString problem = platform::settingsStoreProblem(QString::fromLatin1(kOrganization),
                                                               QString::fromLatin1(kApplication));
        !problem.isEmpty()) {
        qCWarning(lcSettings).noquote() << "The program starts on its default settings:" << problem;
        return false;
    }
    m_settings =
        std::make_unique<QSettings>(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication));
    m_settings->beginGroup(QString::fromLatin1(kGroup));
    // QSettings reads lazily; asking for the keys makes it read the file now.
    m_settings->childKeys();
    m_readStatus = m_settings->status();
    // A garbled line spoils only itself: the values around it were read and are kept, so
    // that the next save does not put defaults in their place.
    m_readable = m_readStatus != QSettings::AccessError;
    return m_readStatus == QSettings::NoError;
}

bool CIni::End() {
    if (!m_settings)
        return false;
    m_settings->endGroup();
    m_settings->sync();
    const QSettings::Status status = m_settings->status();
    const QString fileName = m_settings->fileName();
    m_settings.reset();
    m_readStatus = QSettings::NoError;
    m_readable = false;
    std::map<QString, std::int32_t> written;
    written.swap(m_written);
    if (status == QSettings::NoError)
        return true;
    // QSettings keeps only the first problem it meets, and it reads the whole file again to
    // write it: a garbled line anywhere in it hides whether the write worked. The file
    // tells.
    return status == QSettings::FormatError && !written.empty() && isStored(fileName, written);
}

bool CIni::isStored(const QString& fileName, const std::map<QString, std::int32_t>& values) {
    // Read here rather than through QSettings, which would answer from its cache of the
    // file, unsaved values included.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString ourGroup = QLatin1Char('[') + QLatin1String(kGroup) + QLatin1Char(']');
    std::map<QString, std::int32_t> stored;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == ourGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        std::int32_t value = 0;
        if (inGroup && equals > 0 && ParseDword(line.mid(equals + 1), value))
            stored[line.left(equals).trimmed()] = value;
    }
    for (const auto& [name, value] : values) {
        const auto found = stored.find(name);
        if (found == stored.end() || found->second != value)
            return false;
    }
    return true;
}

bool CIni::ParseDword(const QString& text, std::int32_t& value) {
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok, 10);
    if (!ok || number < std::numeric_limits<std::int32_t>::min() ||
        number > static_cast<qlonglong>(std::numeric_limits<std::uint32_t>::max()))
        return false;
    // A DWORD above 0x7FFFFFFF reads as the negative number with the same bits.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    return true;
}

std::int32_t CIni::ReadDword(const QString& name, std::int32_t defaultValue) const {
    if (!m_settings || !m_readable)
        return defaultValue;
    const QVariant stored = m_settings->value(name);
    if (!stored.isValid())
        return defaultValue;
    std::int32_t value = 0;
    if (!ParseDword(stored.toString(), value))
        return defaultValue;
    return value;
}

void CIni::WriteDword(const QString& name, std::int32_t value) {
    if (!m_settings)
        return;
    m_settings->setValue(name, static_cast<qulonglong>(static_cast<std::uint32_t>(value)));
    m_written[name] = value;
}

void CIni::ExchangeInt(bool save, const QString& name, std::int32_t* member, std::int32_t defaultValue) {
    if (save)
        WriteDword(name, *member);
    else
        *member = ReadDword(name, defaultValue);
}
