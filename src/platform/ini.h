#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QSettings>
#include <QString>

// Numeric values under one group of the program's settings store (QSettings: the
// registry on Windows, an INI file under the XDG config folder on Linux).
class CIni {
public:
    static constexpr const char* kOrganization = "TOLVARN";
    static constexpr const char* kApplication = "TolvarnControlCenter";
    static constexpr const char* kGroup = "Initialization";

    CIni();
    virtual ~CIni();
    CIni(const CIni&) = delete;
    CIni& operator=(const CIni&) = delete;

    // Opens the store for one walk over the values. False when it cannot be read, or
    // only in part (a garbled file: what could be read is still used).
    bool Begin();
    // Writes what was set and closes the store. False when writing failed.
    bool End();

    // The stored value, or defaultValue when it is missing or is not a 32-bit number.
    std::int32_t ReadDword(const QString& name, std::int32_t defaultValue) const;
    void WriteDword(const QString& name, std::int32_t value);
    void ExchangeInt(bool save, const QString& name, std::int32_t* member, std::int32_t defaultValue);

    // Text of a stored value as a 32-bit number (decimal, either sign, or unsigned up to
    // 0xFFFFFFFF); anything else is no number.
    static bool ParseDword(const QString& text, std::int32_t& value);

private:
    // Whether the file holds these values in the group.
    static bool isStored(const QString& fileName, const std::map<QString, std::int32_t>& values);

    std::unique_ptr<QSettings> m_settings;
    QSettings::Status m_readStatus = QSettings::NoError;
    bool m_readable = false;
    // What this walk has set, to be found in the file after a write.
    std::map<QString, std::int32_t> m_written;
};
