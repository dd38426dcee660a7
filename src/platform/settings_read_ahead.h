#pragma once

#include "platform/settings_file.h"

#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

// Decoding a settings file costs a private copy and QSettings' parse, about a millisecond on
// the way to the first window. A start decodes the files it is about to read on a thread of
// its own while Qt connects to the window system, and the reads take what it decoded: each
// of them, as the hub and the first window read the same file several times.
namespace platform {

class SettingsReadAhead {
public:
    // The user's settings files of these organizations and applications, as
    // settingsFilePath names them.
    explicit SettingsReadAhead(std::vector<std::pair<QString, QString>> files);
    // Joined; what was decoded is forgotten.
    ~SettingsReadAhead();
    SettingsReadAhead(const SettingsReadAhead&) = delete;
    SettingsReadAhead& operator=(const SettingsReadAhead&) = delete;

private:
    std::thread m_thread;
};

// What a read ahead decoded of the file at path, when it decoded these very bytes. Waits for a
// read ahead of that file still under way.
std::optional<DecodedSettings> settingsReadAhead(const QString& path, const QByteArray& bytes);

} // namespace platform
