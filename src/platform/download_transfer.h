#pragma once

#include "platform/downloader.h"

// The transfer itself, over libcurl in the calling process. Only the download helper
// (tolvarn-download) and tests of the transfer call these; the program downloads through
// downloadToFile and downloadToMemory, which run them in the helper.

namespace platform {

// As downloadToFile and downloadToMemory, in this process.
DownloadResult transferToFile(const QString& url, const QString& destinationPath, qint64 sizeCap,
                              CCallback& callback,
                              const std::function<void(long long now, long long total)>& progress = {},
                              const std::atomic<bool>* cancel = nullptr,
                              std::chrono::milliseconds timeLimit = kFileDownloadTimeLimit);
DownloadResult transferToMemory(const QString& url, QByteArray& contents, CCallback& callback,
                                const std::atomic<bool>* cancel = nullptr,
                                const std::function<void(long long now, long long total)>& progress = {},
                                std::chrono::milliseconds timeLimit = kInformationDownloadTimeLimit);

// The failure of a download from host that took longer than timeLimit.
QString tooLongText(const QString& host, std::chrono::milliseconds timeLimit);

// A failed download with its message and the HTTP status of the answer, 0 when none came.
DownloadResult downloadFailed(const QString& message, long httpStatus = 0);

} // namespace platform
