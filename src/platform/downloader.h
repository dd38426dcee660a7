#pragma once

#include <atomic>
#include <chrono>
#include <functional>

#include <QByteArray>
#include <QString>

namespace platform {

// The deadline rule of every download: the transfer is aborted at the first progress
// notification that comes after the deadline; every other notification moves the
// deadline 60 s on. Times go through platform::Clock.
class CCallback {
public:
    explicit CCallback(std::chrono::milliseconds firstDeadline = std::chrono::seconds(60));
    // Called at every progress notification; false aborts the transfer.
    bool OnProgress();
    // Whether the deadline has passed, without moving it: for the transfer's idle ticks,
    // which are no notification.
    bool Expired() const;

private:
    std::chrono::steady_clock::time_point m_deadline;
};

struct DownloadResult {
    bool ok = false;
    long httpStatus = 0;
    QString error; // a message a user can act on when !ok
};

// Downloads url into destinationPath: the bytes go into a private, unique temporary file
// next to it, which is renamed into place only after a complete transfer; on any failure
// nothing is left at destinationPath (an earlier file there is kept). https addresses are
// verified. progress (may be empty) gets bytes so far and the total (0 when unknown);
// cancel (may be null) aborts when set.
DownloadResult downloadToFile(const QString& url, const QString& destinationPath, CCallback& callback,
                              const std::function<void(long long now, long long total)>& progress = {},
                              const std::atomic<bool>* cancel = nullptr);

// The same into memory, for small information files.
DownloadResult downloadToMemory(const QString& url, QByteArray& contents, CCallback& callback,
                                const std::atomic<bool>* cancel = nullptr);

// Base address (scheme and host) of the maker's update server: the setting, or
// TOLVARN_UPDATE_BASE when set.
QString updateServerBase();

} // namespace platform
