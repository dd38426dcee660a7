#include "platform/ini.h"

#include "platform/settings_file.h"

#include <limits>

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcSettings, "tolvarn.settings")

} // namespace

CIni::CIni() = default;
CIni::~CIni() = default;

QString CIni::key(const QString& name) {
    return QLatin1String(kGroup) + QLatin1Char('/') + name;
}

bool CIni::Begin() {
    m_written.clear();
    m_settings =
        std::make_unique<platform::SettingsFile>(QString::fromLatin1(platform::kSettingsOrganization),
                                                 QString::fromLatin1(platform::kSettingsApplication));
    // A garbled line spoils only itself: the values around it were read and are kept, so
    // that the next save does not put defaults in their place.
    if (!m_settings->readWhole())
        qCWarning(lcSettings).noquote() << "Some settings were passed over:" << m_settings->problem();
    return m_settings->usable() && m_settings->readWhole();
}

bool CIni::End() {
    if (!m_settings)
        return false;
    const bool usable = m_settings->usable();
    m_settings.reset();
    std::map<QString, std::int32_t> written;
    written.swap(m_written);
    // Left alone when it could not be read: the walk read the defaults.
    if (!usable)
        return false;
    if (written.empty())
        return true;
    std::map<QString, QVariant> changes;
    for (const auto& [name, value] : written)
        changes[key(name)] = static_cast<qulonglong>(static_cast<std::uint32_t>(value));
    return platform::changeSettings(QString::fromLatin1(platform::kSettingsOrganization),
                                    QString::fromLatin1(platform::kSettingsApplication), changes);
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
    if (!m_settings)
        return defaultValue;
    const std::optional<QString> stored = m_settings->text(key(name));
    std::int32_t value = 0;
    if (!stored || !ParseDword(*stored, value))
        return defaultValue;
    return value;
}

void CIni::WriteDword(const QString& name, std::int32_t value) {
    if (!m_settings)
        return;
    m_written[name] = value;
}

void CIni::ExchangeInt(bool save, const QString& name, std::int32_t* member, std::int32_t defaultValue) {
    if (save)
        WriteDword(name, *member);
    else
        *member = ReadDword(name, defaultValue);
}
