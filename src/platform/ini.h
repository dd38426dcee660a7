#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QString>

namespace platform {
class SettingsFile;
}

// Numeric values under one group of the program's settings file (an INI file under the XDG
// config folder).
class CIni {
public:
    static constexpr const char* kGroup = "Initialization";

    CIni();
    virtual ~CIni();
    CIni(const CIni&) = delete;
    CIni& operator=(const CIni&) = delete;

    // Opens the store for one walk over the values. False when it cannot be read, or
    // only in part (a garbled file: what could be read is still used).
    bool Begin();
    // Writes what was set into the file as it is now and closes the store. False when writing
    // failed: the earlier file stays.
    bool End();

    // The stored value, or defaultValue when it is missing or is not a 32-bit number.
    std::int32_t ReadDword(const QString& name, std::int32_t defaultValue) const;
    void WriteDword(const QString& name, std::int32_t value);
    void ExchangeInt(bool save, const QString& name, std::int32_t* member, std::int32_t defaultValue);

    // Text of a stored value as a 32-bit number (decimal, either sign, or unsigned up to
    // 0xFFFFFFFF); anything else is no number.
    static bool ParseDword(const QString& text, std::int32_t& value);

private:
    static QString key(const QString& name);

    std::unique_ptr<platform::SettingsFile> m_settings;
    // What this walk has set, to be found in the file after a write.
    std::map<QString, std::int32_t> m_written;
};
