/*
 * Runs one http or https download through libcurl in the calling process, into a QSaveFile or a
 * QByteArray. transferToFile and transferToMemory each build a Transfer on the stack, point it at
 * the destination and the size cap, and pass it to perform. perform sets up a curl easy handle
 * with that Transfer as the user data of its header, write and progress callbacks. The callbacks
 * record in the Transfer what happened: the status line code, the bytes received, a cancel, a
 * stall, an overrun or a body too large. After curl returns, perform turns the curl code, the
 * response status and those flags into a DownloadResult, so the Transfer must stay alive until
 * easyPerform has returned.
 */
#include "platform/download_transfer.h"

#include "platform/clock.h"
#include "platform/curl_library.h"

#include <string_view>

#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace platform {
namespace {

// Scaled through Clock like every other time here, then given to curl in milliseconds.
constexpr auto kConnectTimeout = std::chrono::seconds(60);
// Past this many redirects curl fails the transfer, and the default branch of perform reports it
// with curl's text.
constexpr long kMaxRedirects = 5;

// What the transfer callbacks share with the download.
struct Transfer {
    // Borrowed from the caller and never owned; progress may hold an empty function and cancel may
    // be null, and onTransferInfo checks both.
    CCallback* callback = nullptr;
    const std::function<void(long long, long long)>* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    // Nothing has arrived yet: a report of nothing is no progress, so the first deadline
    // holds until the server starts to answer.
    curl_off_t lastNow = 0;
    // Compared with the next report to tell whether a tick brings news.
    curl_off_t lastTotal = 0;
    // Set when the callback deadline or the low-speed rule ended the transfer; cancelled is set
    // when the cancel flag was seen. perform reads both after CURLE_ABORTED_BY_CALLBACK to pick
    // its message.
    bool stalled = false;
    bool cancelled = false;
    // However it moves, the transfer ends here.
    std::chrono::milliseconds timeLimit;
    // Fixed once at construction from the scaled time limit and never moved, unlike the callback's
    // deadline.
    std::chrono::steady_clock::time_point endAt;
    bool overTime = false;
    // Since when kLowSpeedBytes have not yet come, and how many had come by then.
    std::chrono::steady_clock::time_point slowSince;
    // The low-speed window restarts only when kLowSpeedBytes more than this have arrived.
    curl_off_t slowSinceBytes = 0;
    // Where the bytes go.
    QSaveFile* file = nullptr;
    // Exactly one of file and memory is set; writeBytes uses memory when it is not null, else
    // file.
    QByteArray* memory = nullptr;
    // The most bytes the body may have.
    qint64 cap = 0;
    // Bytes already accepted; with cap it keeps the body within the cap even when no length was
    // announced.
    qint64 received = 0;
    // Tells a write refused for the cap from a failed file write, since curl reports both as
    // CURLE_WRITE_ERROR.
    bool tooLarge = false;
    // The code in the status line of the last answer, -1 when that line is garbled.
    long statusLineCode = 0;

    // endAt and slowSince both start now, so the time spent connecting counts against the time
    // limit and the first low-speed window.
    Transfer(CCallback& watch, const std::function<void(long long, long long)>& onProgress,
             const std::atomic<bool>* cancelFlag, std::chrono::milliseconds limit)
        : callback(&watch), progress(&onProgress), cancel(cancelFlag), timeLimit(limit),
          endAt(std::chrono::steady_clock::now() + Clock::scaled(limit)),
          slowSince(std::chrono::steady_clock::now()) {}
};

// Example: "HTTP/1.1 404 Not Found" has the digit at 5, the dot at 6, a space at 8 and the digits
// 404 followed by a space, giving 404. "HTTP/2 200\r\n" skips the dot and gives 200. Any other
// shape gives -1.
long statusLineCode(std::string_view line) {
    const auto digit = [&line](std::size_t at) {
        return at < line.size() && line[at] >= '0' && line[at] <= '9';
    };
    // readHeader passes only lines that start with "HTTP/", so the version digit is at index 5.
    std::size_t at = 5; // after "HTTP/"
    if (!digit(at))
        return -1;
    ++at;
    if (at < line.size() && line[at] == '.') {
        if (!digit(at + 1))
            return -1;
        at += 2;
    }
    if (at >= line.size() || line[at] != ' ' || !digit(at + 1) || !digit(at + 2) || !digit(at + 3))
        return -1;
    // A fourth digit, as in "2000", makes the line garbled instead of being read as 200.
    if (at + 4 < line.size() && line[at + 4] != ' ' && line[at + 4] != '\r' && line[at + 4] != '\n')
        return -1;
    return (line[at + 1] - '0') * 100 + (line[at + 2] - '0') * 10 + (line[at + 3] - '0');
}

// curl takes a garbled status line ("HTTP/x ...") for a 200: the code counts only when the
// line itself carries it.
size_t readHeader(char* data, size_t size, size_t count, void* user) {
    // curl calls this for every header line, including the status line of each answer in a
    // redirect chain, so statusLineCode ends as the last answer's.
    auto* transfer = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/"))
        transfer->statusLineCode = statusLineCode(line);
    // Taking the whole line keeps curl going; any other count would make it abort.
    return size * count;
}

// Returning fewer bytes than given makes curl stop with CURLE_WRITE_ERROR.
size_t writeBytes(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // Compares with the room left instead of adding, so the sum cannot overflow. Example: cap 100,
    // received 90, a chunk of 20 is more than the 10 left, so tooLarge is set and nothing is kept.
    if (static_cast<qint64>(bytes) > transfer->cap - transfer->received) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->received += static_cast<qint64>(bytes);
    if (transfer->memory != nullptr) {
        transfer->memory->append(data, static_cast<qsizetype>(bytes));
        return bytes;
    }
    // A short file write returns 0 without tooLarge, and perform then reports the file's
    // errorString.
    if (transfer->file->write(data, static_cast<qint64>(bytes)) != static_cast<qint64>(bytes))
        return 0;
    return bytes;
}

// curl calls this about once a second even when nothing arrives. Only a call that brings
// news counts as a notification and moves the deadline; the others just look at it.
int onTransferInfo(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    // A non-zero return aborts with CURLE_ABORTED_BY_CALLBACK. The cancel flag is checked first,
    // so a cancel wins over a stall or an overrun in the message.
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->cancel != nullptr && transfer->cancel->load()) {
        transfer->cancelled = true;
        return 1;
    }
    // Both start at 0, so the reports of nothing that come before the first byte are no news.
    const bool news = now != transfer->lastNow || total != transfer->lastTotal;
    transfer->lastNow = now;
    transfer->lastTotal = total;
    // A tick without news only checks the deadline; only news moves it.
    const bool alive = news ? transfer->callback->OnProgress() : !transfer->callback->Expired();
    if (!alive) {
        transfer->stalled = true;
        return 1;
    }
    // A byte now and then moves the deadline for ever: the amount that came counts too.
    const auto moment = std::chrono::steady_clock::now();
    // Example: the window opens at 0 bytes; if only 1000 bytes arrive in the next scaled
    // kLowSpeedTime, 1000 < 1024 and the transfer stalls. At 1024 bytes the window restarts with
    // slowSinceBytes 1024.
    if (now - transfer->slowSinceBytes >= kLowSpeedBytes) {
        transfer->slowSince = moment;
        transfer->slowSinceBytes = now;
    } else if (moment - transfer->slowSince > Clock::scaled(kLowSpeedTime)) {
        transfer->stalled = true;
        return 1;
    }
    // The overall limit holds however fast the bytes come.
    if (moment > transfer->endAt) {
        transfer->overTime = true;
        return 1;
    }
    // The caller hears only of news, and only when a function was given.
    if (news && transfer->progress != nullptr && *transfer->progress)
        (*transfer->progress)(static_cast<long long>(now), static_cast<long long>(total));
    return 0;
}

// For messages only: the host of the address, or the whole text when it has no host.
QString hostOf(const QString& url) {
    const QString host = QUrl(url).host();
    return host.isEmpty() ? url : host;
}

// The scheme is checked before curl is loaded, so an address that is not http or https never
// reaches the library.
DownloadResult perform(const QString& url, Transfer& transfer) {
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return downloadFailed(QStringLiteral("%1 is not a web address.").arg(url));
    }
    QString unavailable;
    // On failure curlLibrary leaves its reason in unavailable, which becomes the message.
    const CurlLibrary* library = curlLibrary(&unavailable);
    if (library == nullptr)
        return downloadFailed(unavailable);
    CURL* curl = library->easyInit();
    if (curl == nullptr) {
        return downloadFailed(QStringLiteral("The download could not be started."));
    }
    // curl writes its detailed error text here during easyPerform; the verification and default
    // branches read it after cleanup, since the buffer is local to perform.
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray address = parsed.toEncoded();
    // An https download never continues over plain http.
    const char* protocols = scheme == QLatin1String("https") ? "https" : "http,https";
    library->easySetopt(curl, CURLOPT_URL, address.constData());
    library->easySetopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    library->easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    library->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    library->easySetopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // The peer's certificate and its host name are both checked.
    library->easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    library->easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // curl ends the transfer on an HTTP error answer, but the status checks below still run before
    // the curl code is looked at.
    library->easySetopt(curl, CURLOPT_FAILONERROR, 1L);
    // curl then uses no signals for its timeouts.
    library->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    library->easySetopt(curl, CURLOPT_ERRORBUFFER, errorText);
    library->easySetopt(curl, CURLOPT_USERAGENT, "TolvarnControlCenter");
    library->easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                        static_cast<long>(Clock::scaled(std::chrono::milliseconds(kConnectTimeout)).count()));
    library->easySetopt(curl, CURLOPT_WRITEFUNCTION, writeBytes);
    library->easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    library->easySetopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    library->easySetopt(curl, CURLOPT_HEADERDATA, &transfer);
    // A body announced as longer than the cap is refused before it starts.
    library->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.cap));
    // Without this curl never calls onTransferInfo, and neither the deadline, the cancel flag nor
    // the low-speed rule would work.
    library->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    library->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onTransferInfo);
    library->easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = library->easyPerform(curl);
    long status = 0;
    // Stays 0 when no answer came.
    library->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    library->easyCleanup(curl);

    const QString host = hostOf(url);
    // Only a 2xx answer carries the file. curl reports success for a 304, a redirect
    // without a location or an error answer cut off in its headers, so the status decides.
    const bool answered = status != 0;
    // The file counts as sent only when the status line agrees with curl's code. Example: "HTTP/x
    // 200" gives statusLineCode -1 and status 200, which is reported as an answer that is not
    // HTTP.
    const bool fileSent = status >= 200 && status <= 299 && transfer.statusLineCode == status;
    // When one of the transfer's own checks ended it, that reason is reported instead of the
    // status.
    const bool stopped = transfer.cancelled || transfer.stalled || transfer.overTime;
    if (answered && transfer.statusLineCode != status && !stopped) {
        return downloadFailed(
            QStringLiteral("The update server %1 sent an answer that is not HTTP.").arg(host), status);
    }
    // Example: a 304 is answered but not 2xx, and gives "did not send the file (answer 304)".
    if (answered && !fileSent && !stopped) {
        if (status == 404)
            return downloadFailed(
                QStringLiteral("The update server %1 does not have the file (error 404).").arg(host), status);
        if (status >= 400)
            return downloadFailed(
                QStringLiteral("The update server %1 answered with error %2.").arg(host).arg(status), status);
        return downloadFailed(
            QStringLiteral("The update server %1 did not send the file (answer %2).").arg(host).arg(status),
            status);
    }
    // A 2xx with a matching status line and CURLE_OK is the only success.
    switch (code) {
    case CURLE_OK:
        if (fileSent)
            return status;
        // Reached when no answer was received at all.
        return downloadFailed(QStringLiteral("The update server %1 did not answer.").arg(host), status);
    // Which flag is set decides the message: cancel first, then the time limit, else a stall.
    case CURLE_ABORTED_BY_CALLBACK:
        if (transfer.cancelled)
            return downloadFailed(QStringLiteral("The download was cancelled."), status);
        if (transfer.overTime)
            return downloadFailed(tooLongText(host, transfer.timeLimit), status);
        return downloadFailed(QStringLiteral("The download from %1 stalled and was stopped.").arg(host),
                              status);
    case CURLE_FILESIZE_EXCEEDED:
        return downloadFailed(QStringLiteral("The file from %1 is larger than expected.").arg(host), status);
    // In memory mode there is no file, so a write error without tooLarge has an empty reason.
    case CURLE_WRITE_ERROR:
        return downloadFailed(
            transfer.tooLarge ? QStringLiteral("The file from %1 is larger than expected.").arg(host)
                              : QStringLiteral("The downloaded file could not be written: %1")
                                    .arg(transfer.file != nullptr ? transfer.file->errorString() : QString()),
            status);
    case CURLE_COULDNT_RESOLVE_HOST:
        return downloadFailed(
            QStringLiteral("The update server %1 could not be found. Check the network connection.")
                .arg(host),
            status);
    case CURLE_COULDNT_CONNECT:
    // curl's own connect timeout ends with CURLE_OPERATION_TIMEDOUT and reads as unreachable.
    case CURLE_OPERATION_TIMEDOUT:
        return downloadFailed(
            QStringLiteral("The update server %1 could not be reached. Check the network connection.")
                .arg(host),
            status);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
        return downloadFailed(QStringLiteral("The identity of the update server %1 could not be verified: %2")
                                  .arg(host, QString::fromUtf8(errorText)),
                              status);
    // curl's detailed text when it wrote one, else its general text for the code.
    default:
        return downloadFailed(
            QStringLiteral("The download from %1 failed: %2")
                .arg(host, QString::fromUtf8(errorText[0] != '\0' ? errorText : library->easyStrerror(code))),
            status);
    }
}

} // namespace

// QSaveFile keeps the old file at destinationPath until commit, and cancelWriting drops the
// temporary file, so a failure leaves the destination as it was.
DownloadResult transferToFile(const QString& url, const QString& destinationPath, qint64 sizeCap,
                              CCallback& callback,
                              const std::function<void(long long now, long long total)>& progress,
                              const std::atomic<bool>* cancel, std::chrono::milliseconds timeLimit) {
    // The bytes go into a private temporary file next to the destination, which takes
    // its place only once the transfer is complete.
    QSaveFile file(destinationPath);
    // Reads errorString when called, so it reports whichever step failed last.
    const auto cannotWrite = [&] {
        return QStringLiteral("%1 cannot be written: %2")
            .arg(QFileInfo(destinationPath).absoluteFilePath(), file.errorString());
    };
    if (!file.open(QIODevice::WriteOnly))
        return downloadFailed(cannotWrite());
    // Private: whatever the umask, nobody else reads or swaps what is about to be flashed.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // The file is dropped before any byte is written when it cannot be made private.
        file.cancelWriting();
        return downloadFailed(cannotWrite());
    }
    Transfer transfer(callback, progress, cancel, timeLimit);
    transfer.file = &file;
    transfer.cap = sizeCap;
    // perform writes through transfer.file, so the file must stay open until it returns.
    DownloadResult result = perform(url, transfer);
    if (!result) {
        file.cancelWriting();
        return result;
    }
    // The temporary file replaces the destination only here; a failed commit keeps the HTTP status
    // of the answer.
    if (!file.commit())
        return downloadFailed(cannotWrite(), result.value());
    return result;
}

// Note the order of cancel and progress differs from transferToFile. contents is touched only on
// success, so a failure leaves it as it was.
DownloadResult transferToMemory(const QString& url, QByteArray& contents, CCallback& callback,
                                const std::atomic<bool>* cancel,
                                const std::function<void(long long now, long long total)>& progress,
                                std::chrono::milliseconds timeLimit) {
    QByteArray received;
    Transfer transfer(callback, progress, cancel, timeLimit);
    transfer.memory = &received;
    // The cap is always kMemoryDownloadLimit, whatever the caller expects.
    transfer.cap = kMemoryDownloadLimit;
    DownloadResult result = perform(url, transfer);
    if (result)
        contents = std::move(received);
    return result;
}

// Whole minutes, rounded down by duration_cast: a 90-second limit reads as 1 minute.
QString tooLongText(const QString& host, std::chrono::milliseconds timeLimit) {
    return QStringLiteral("The download from %1 took longer than %2 minutes and was stopped.")
        .arg(host)
        .arg(std::chrono::duration_cast<std::chrono::minutes>(timeLimit).count());
}

// Every failure here carries the status as its DownloadFault, 0 unless one is passed.
DownloadResult downloadFailed(const QString& message, long httpStatus) {
    return DownloadResult::failed(message, {}, DownloadFault{httpStatus});
}

} // namespace platform
