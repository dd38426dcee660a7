#include "platform/settings_read_ahead.h"

#include "platform/safe_file.h"

#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

struct Ahead {
    bool done = false;
    QByteArray bytes;
    std::optional<DecodedSettings> decoded;
};

std::mutex g_mutex;
std::condition_variable g_done;
std::map<QString, Ahead> g_ahead;
// Read aheads that have not yet named their files: a read waits for their names.
int g_naming = 0;

void decodeAhead(const std::vector<std::pair<QString, QString>>& files) {
    std::vector<QString> paths;
    {
        const std::lock_guard lock(g_mutex);
        for (const auto& [organization, application] : files) {
            paths.push_back(settingsFilePath(organization, application));
            g_ahead[paths.back()] = Ahead{};
        }
        --g_naming;
    }
    g_done.notify_all();
    for (const QString& path : paths) {
        // Anything other than a file read whole is left to the read itself, which tells it.
        Ahead ahead;
        const FileRead file = readRegularFile(path, kSettingsFileCap);
        if (file.ok()) {
            QString why;
            ahead.decoded = decodeSettingsText(file.bytes, why);
            if (ahead.decoded)
                ahead.bytes = file.bytes;
        }
        ahead.done = true;
        {
            const std::lock_guard lock(g_mutex);
            g_ahead[path] = std::move(ahead);
        }
        g_done.notify_all();
    }
}

} // namespace

SettingsReadAhead::SettingsReadAhead(std::vector<std::pair<QString, QString>> files) {
    {
        const std::lock_guard lock(g_mutex);
        ++g_naming;
    }
    m_thread = std::thread([files = std::move(files)] { decodeAhead(files); });
}

SettingsReadAhead::~SettingsReadAhead() {
    m_thread.join();
    const std::lock_guard lock(g_mutex);
    g_ahead.clear();
}

std::optional<DecodedSettings> settingsReadAhead(const QString& path, const QByteArray& bytes) {
    std::unique_lock lock(g_mutex);
    g_done.wait(lock, [&path] {
        if (g_naming > 0)
            return false;
        const auto found = g_ahead.find(path);
        return found == g_ahead.end() || found->second.done;
    });
    const auto found = g_ahead.find(path);
    // Changed since (a save of the same start, another program): decoded again.
    if (found == g_ahead.end() || !found->second.decoded || found->second.bytes != bytes)
        return std::nullopt;
    return found->second.decoded;
}

} // namespace platform
