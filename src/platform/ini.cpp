#include "platform/ini.h"

#include <limits>

#include <QFileInfo>
#include <QSettings>

CIni::CIni() = default;
CIni::~CIni() = default;

bool CIni::Begin() {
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
    bool ok = m_settings->status() == QSettings::NoError;
    // QSettings keeps the first problem it met, so after a garbled read a failed write
    // shows no status of its own: the file must at least be writable.
    if (!ok && m_readStatus == QSettings::FormatError && m_settings->status() == QSettings::FormatError) {
        const QFileInfo file(m_settings->fileName());
        ok = file.exists() && file.isWritable();
    }
    m_settings.reset();
    m_readStatus = QSettings::NoError;
    m_readable = false;
    return ok;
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
    if (m_settings)
        m_settings->setValue(name, static_cast<qulonglong>(static_cast<std::uint32_t>(value)));
}

void CIni::ExchangeInt(bool save, const QString& name, std::int32_t* member, std::int32_t defaultValue) {
    if (save)
        WriteDword(name, *member);
    else
        *member = ReadDword(name, defaultValue);
}
