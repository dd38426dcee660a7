#pragma once

#include "platform/result.h"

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
    // The same rule with the deadline that far away in real time: for the process that
    // carries on a transfer begun with another callback.
    static CCallback WithRealTimeLeft(std::chrono::milliseconds left);
    // Called at every progress notification; false aborts the transfer.
    bool OnProgress();
    // Whether the deadline has passed, without moving it: for the transfer's idle ticks,
    // which are no notification.
    bool Expired() const;
    // Real time until the deadline, zero once it has passed.
    std::chrono::milliseconds RealTimeLeft() const;

private:
    explicit CCallback(std::chrono::steady_clock::time_point deadline) : m_deadline(deadline) {}

    std::chrono::steady_clock::time_point m_deadline;
};

// However it moves, a download ends once it has taken this long in all: far above a slow
// but moving download of its kind, so that a server that keeps sending next to nothing
// cannot hold the program.
inline constexpr std::chrono::milliseconds kInformationDownloadTimeLimit = std::chrono::minutes(5);
inline constexpr std::chrono::milliseconds kFileDownloadTimeLimit = std::chrono::minutes(60);
// A download that brings fewer bytes than this in kLowSpeedTime is too slow and ends.
inline constexpr long long kLowSpeedBytes = 1024;
inline constexpr std::chrono::milliseconds kLowSpeedTime = std::chrono::seconds(60);

// What a failed download knew of the server's answer: its HTTP status, 0 when none came.
struct DownloadFault {
    long httpStatus = 0;
};
// The HTTP status of the answer that carried the file, or a message a user can act on.
using DownloadResult = Result<long, DownloadFault>;
// The HTTP status whether the download succeeded or not; 0 when no answer came.
long httpStatusOf(const DownloadResult& result);

// The transfer runs in the download helper, a process of its own (tolvarn-download, next to
// the program or named by TOLVARN_DOWNLOAD_HELPER), so that the download library and the
// libraries under it never take up room in the program, which mostly waits in the tray.
// Progress and the deadline rule work as if it ran here; a cancel ends the helper's transfer.
//
// Downloads url into destinationPath: the bytes go into a private, unique temporary file
// next to it, which is renamed into place only after a complete transfer; on any failure
// nothing is left at destinationPath (an earlier file there is kept). A body longer than
// sizeCap (the largest file of its kind) is a failure, so an endless one ends; so is one
// slower than kLowSpeedBytes in kLowSpeedTime, or one that takes longer than timeLimit
// (kInformationDownloadTimeLimit for an information file). https addresses are verified.
// progress (may be empty) gets bytes so far and the total (0 when unknown); cancel (may be
// null) aborts when set.
DownloadResult downloadToFile(const QString& url, const QString& destinationPath, qint64 sizeCap,
                              CCallback& callback,
                              const std::function<void(long long now, long long total)>& progress = {},
                              const std::atomic<bool>* cancel = nullptr,
                              std::chrono::milliseconds timeLimit = kFileDownloadTimeLimit);

// The same into memory, for small information files (kMemoryDownloadLimit at most, within
// kInformationDownloadTimeLimit).
DownloadResult downloadToMemory(const QString& url, QByteArray& contents, CCallback& callback,
                                const std::atomic<bool>* cancel = nullptr);

// Information files are small; anything larger is not one.
inline constexpr qsizetype kMemoryDownloadLimit = 1 << 20;

// Base address (scheme and host) of the maker's update server: the setting, or
// TOLVARN_UPDATE_BASE when set.
QString updateServerBase();

} // namespace platform
