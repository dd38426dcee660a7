/*
 * Runs each download in a separate helper process and reads its answer back over a pipe; the
 * helper's own entry point and the CCallback deadline rule live here too. downloadToFile and
 * downloadToMemory call runHelper, which spawns the helper with the job as arguments, polls its
 * stdout, feeds the bytes to an Answer, and signals the helper on a cancel or an overrun. In the
 * helper, runDownloadHelper parses those arguments, runs transferToFile or transferToMemory, and
 * writes progress lines, then one result line followed by the error text and contents. The
 * argument order runHelper builds and the lines runDownloadHelper writes must match what the other
 * side reads.
 */
#include "platform/downloader.h"

#include "platform/clock.h"
#include "platform/curl_library.h"
#include "platform/download_helper.h"
#include "platform/download_transfer.h"
#include "platform/safe_file.h"
#include "platform/settings_file.h"
#include "platform/system_error.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

// Handed to posix_spawn so the helper gets this process's environment.
extern char** environ;

namespace platform {
namespace {

// How far each progress notification moves a callback's deadline, in program time.
constexpr auto kLaterDeadline = std::chrono::seconds(60);
// Used both as the helper's file name and as its argv[0].
constexpr const char* kHelperName = "tolvarn-download";
// How often a waiting download looks at its cancel flag.
constexpr int kCancelPollMs = 100;
// How long a cancelled helper has to end its transfer before it is killed.
constexpr auto kCancelGrace = std::chrono::seconds(10);
// An answer's header line; the error text and the contents follow it.
constexpr qsizetype kLongestLine = 128;

// The helper's lines on its output:
//   "progress <bytes so far> <total>\n"                       any number of them, then
//   "result <ok 0|1> <http status> <error bytes> <content bytes>\n" <error UTF-8> <contents>
// The arguments: file|memory <url> <destination or -> <size cap> <real ms to the first deadline>
// <time scale> <time limit in ms of the program's time>

QString helperPath() {
    // An environment setting wins over both file places.
    const QString named = qEnvironmentVariable("TOLVARN_DOWNLOAD_HELPER");
    if (!named.isEmpty())
        return named;
    // The folder of the running executable, with links resolved.
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    // Next to the program in the build, in its libexec folder once installed.
    const QString beside = folder + QLatin1Char('/') + QLatin1String(kHelperName);
    if (QFileInfo(beside).isExecutable())
        return beside;
    // Returned without checking; a helper that is not there shows up as the spawn failure.
    return QDir::cleanPath(folder + QLatin1Char('/') + QStringLiteral(TOLVARN_HELPER_FOLDER_FROM_PROGRAM) +
                           QLatin1Char('/') + QLatin1String(kHelperName));
}

// What the program reads from the helper, as it arrives.
class Answer {
public:
    // False once the output makes no sense.
    bool Take(const char* data, std::size_t size, CCallback& callback,
              const std::function<void(long long, long long)>& progress) {
        // Before the result line the bytes are split into lines; after it they are the error text
        // and contents, kept in m_buffer.
        m_buffer.append(data, static_cast<qsizetype>(size));
        while (!m_haveResult) {
            const qsizetype end = m_buffer.indexOf('\n');
            if (end < 0)
                return m_buffer.size() <= kLongestLine;
            // Words are split on single spaces, so two spaces make an empty word that fails as a
            // number.
            const QList<QByteArray> words = m_buffer.left(end).split(' ');
            m_buffer.remove(0, end + 1);
            bool numbers = true;
            // A missing word, non-numeric text or a negative value clears numbers; words.value
            // gives an empty array past the end.
            const auto number = [&words, &numbers](qsizetype at) {
                bool ok = false;
                const long long value = words.value(at).toLongLong(&ok);
                numbers = numbers && ok && value >= 0;
                return value;
            };
            if (words.size() == 3 && words[0] == "progress") {
                const long long now = number(1);
                const long long total = number(2);
                if (!numbers)
                    return false;
                // The helper holds the deadline; this one follows it for a caller that goes on.
                callback.OnProgress();
                if (progress)
                    progress(now, total);
            } else if (words.size() == 5 && words[0] == "result") {
                // Only exactly 1 means success.
                m_ok = number(1) == 1;
                m_httpStatus = static_cast<long>(number(2));
                m_errorBytes = number(3);
                m_contentBytes = number(4);
                // The error text may be at most 128 * 64 = 8192 bytes, the contents at most
                // kMemoryDownloadLimit.
                if (!numbers || m_errorBytes > kLongestLine * 64 || m_contentBytes > kMemoryDownloadLimit)
                    return false;
                m_haveResult = true;
            } else {
                return false;
            }
        }
        // Bytes beyond what the result line announced are nonsense. Example: error 10 and contents
        // 0 with 12 bytes buffered gives false.
        return m_buffer.size() <= m_errorBytes + m_contentBytes;
    }

    // Null when the helper ended before it told the whole answer.
    std::optional<DownloadResult> Result(QByteArray* contents) const {
        // The answer is whole only when exactly the announced bytes arrived: the error text first,
        // then the contents.
        if (!m_haveResult || m_buffer.size() != m_errorBytes + m_contentBytes)
            return std::nullopt;
        if (!m_ok)
            return downloadFailed(QString::fromUtf8(m_buffer.left(m_errorBytes)), m_httpStatus);
        // In file mode the pointer is null and the helper sends no contents.
        if (contents != nullptr)
            *contents = m_buffer.mid(m_errorBytes);
        return DownloadResult(m_httpStatus);
    }

private:
    QByteArray m_buffer;
    bool m_haveResult = false;
    bool m_ok = false;
    long m_httpStatus = 0;
    qsizetype m_errorBytes = 0;
    qsizetype m_contentBytes = 0;
};

// The argument order below must match argv[1] to argv[7] as runDownloadHelper reads them.
DownloadResult runHelper(const char* mode, const QString& url, const QString& destination, qint64 sizeCap,
                         CCallback& callback, const std::function<void(long long, long long)>& progress,
                         const std::atomic<bool>* cancel, std::chrono::milliseconds timeLimit,
                         QByteArray* contents) {
    const QString helper = helperPath();
    const QByteArray program = QFile::encodeName(helper);
    // The real time left on the callback and the clock scale, written with 17 significant digits
    // so the double comes back unchanged, let the helper keep the same deadline.
    QByteArray arguments[] = {QByteArray(kHelperName),
                              QByteArray(mode),
                              url.toUtf8(),
                              destination.isEmpty() ? QByteArray("-") : QFile::encodeName(destination),
                              QByteArray::number(sizeCap),
                              QByteArray::number(static_cast<qlonglong>(callback.RealTimeLeft().count())),
                              QByteArray::number(Clock::scale(), 'g', 17),
                              QByteArray::number(static_cast<qlonglong>(timeLimit.count()))};
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    // posix_spawn needs the list to end with a null pointer.
    argv.push_back(nullptr);

    int output[2];
    // Both ends close on exec; the helper's stdout, made by dup2, stays open, so the helper holds
    // only that end and the read end stays here.
    if (pipe2(output, O_CLOEXEC) != 0)
        return downloadFailed(
            QStringLiteral("The download could not be started: %1").arg(systemErrorText(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The helper reads nothing, so its stdin is /dev/null.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    // posix_spawn returns its error number instead of setting errno.
    if (spawned != 0) {
        ::close(output[0]);
        return downloadFailed(QStringLiteral("Downloads need %1, which could not be started: %2")
                                  .arg(helper, systemErrorText(spawned)));
    }

    Answer answer;
    bool sane = true;
    bool signalled = false;
    std::chrono::steady_clock::time_point killAt;
    // The helper keeps the time limit itself; this is for one stuck where it cannot look
    // (a name lookup), and it is left a moment to say so first.
    const auto overdueAt = std::chrono::steady_clock::now() + Clock::scaled(timeLimit) + kCancelGrace;
    bool overdue = false;
    // Each pass checks the cancel flag and the time, signals if needed, then waits at most
    // kCancelPollMs for output, so a cancel is seen within about 100 ms. The loop ends at end of
    // file or on a read or poll error.
    for (;;) {
        const bool cancelled = cancel != nullptr && cancel->load();
        // Not set once cancelled or signalled, so a cancel by the caller is never reported as
        // taking too long.
        if (!signalled && !cancelled && std::chrono::steady_clock::now() > overdueAt)
            overdue = true;
        // SIGTERM first lets the helper abort its transfer and write its result; SIGKILL follows
        // kCancelGrace later.
        if ((cancelled || overdue) && !signalled) {
            ::kill(pid, SIGTERM);
            signalled = true;
            killAt = std::chrono::steady_clock::now() + kCancelGrace;
        }
        // Sent on every pass after killAt until the pipe closes.
        if (signalled && std::chrono::steady_clock::now() > killAt)
            ::kill(pid, SIGKILL);
        pollfd reader{output[0], POLLIN, 0};
        const int ready = ::poll(&reader, 1, kCancelPollMs);
        // A poll interrupted by a signal goes round again.
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char buffer[16384];
        const ssize_t got = ::read(output[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // After nonsense the helper is killed and the rest of its output is read and dropped until
        // end of file.
        if (sane && !answer.Take(buffer, static_cast<std::size_t>(got), callback, progress)) {
            sane = false;
            ::kill(pid, SIGKILL);
        }
    }
    ::close(output[0]);
    int status = 0;
    // Reaps the helper, retrying when interrupted.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // After nonsense nothing from the answer is used.
    const std::optional<DownloadResult> result = sane ? answer.Result(contents) : std::nullopt;
    // Ended for its time: it says "cancelled", which is not why.
    if (result && overdue && !result->ok())
        return downloadFailed(tooLongText(QUrl(url).host(), timeLimit), httpStatusOf(*result));
    if (result)
        return *result;
    // Overdue and killed before it could answer.
    if (overdue)
        return downloadFailed(tooLongText(QUrl(url).host(), timeLimit));
    // Checked after the answer, so a helper that finished its answer before a cancel still returns
    // its result.
    if (cancel != nullptr && cancel->load())
        return downloadFailed(QStringLiteral("The download was cancelled."));
    return downloadFailed(
        QStringLiteral("The download helper %1 ended without finishing the download.").arg(helper));
}

// The helper's side.
std::atomic<bool> g_cancelled{false};
// A lock-free atomic may be written from a signal handler. The flag is set by that handler and by
// a failed progress write, and the transfer reads it as its cancel flag.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void onCancelSignal(int) {
    g_cancelled = true;
}

// False when writeAll reports a failure; the error code is dropped.
bool tell(const QByteArray& bytes) {
    int error = 0;
    return writeAll(STDOUT_FILENO, bytes.constData(), static_cast<std::size_t>(bytes.size()), error);
}

} // namespace

// The first deadline is scaled like every later one.
CCallback::CCallback(std::chrono::milliseconds firstDeadline)
    : m_deadline(std::chrono::steady_clock::now() + Clock::scaled(firstDeadline)) {}

// Not scaled, because left was measured in real time by RealTimeLeft.
CCallback CCallback::WithRealTimeLeft(std::chrono::milliseconds left) {
    return CCallback(std::chrono::steady_clock::now() + left);
}

// A call after the deadline returns false and leaves the deadline; any earlier call moves it to
// now plus the scaled 60 s.
bool CCallback::OnProgress() {
    const auto now = std::chrono::steady_clock::now();
    if (now > m_deadline)
        return false;
    m_deadline = now + Clock::scaled(std::chrono::milliseconds(kLaterDeadline));
    return true;
}

bool CCallback::Expired() const {
    return std::chrono::steady_clock::now() > m_deadline;
}

// Clamped to zero; the helper accepts 0, and its first check then finds the deadline passed.
std::chrono::milliseconds CCallback::RealTimeLeft() const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

// An empty destination is refused here, since runHelper would send it as "-".
DownloadResult downloadToFile(const QString& url, const QString& destinationPath, qint64 sizeCap,
                              CCallback& callback,
                              const std::function<void(long long now, long long total)>& progress,
                              const std::atomic<bool>* cancel, std::chrono::milliseconds timeLimit) {
    if (destinationPath.isEmpty())
        return downloadFailed(QStringLiteral("The download has no file to go to."));
    return runHelper("file", url, destinationPath, sizeCap, callback, progress, cancel, timeLimit, nullptr);
}

// No progress reports, and the limit is always kInformationDownloadTimeLimit.
DownloadResult downloadToMemory(const QString& url, QByteArray& contents, CCallback& callback,
                                const std::atomic<bool>* cancel) {
    return runHelper("memory", url, {}, kMemoryDownloadLimit, callback, {}, cancel,
                     kInformationDownloadTimeLimit, &contents);
}

// Exits 2 on wrong arguments, 1 when the result could not be written and 0 otherwise, even for a
// failed download, whose failure travels in the result line.
int runDownloadHelper(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "%s is run by the program for its downloads.\n", kHelperName);
        return 2;
    }
    // The program that waits for the answer going away cancels the transfer.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // SIGTERM and SIGINT only set g_cancelled, so the transfer aborts through onTransferInfo and
    // the helper still writes its result; with SIGPIPE ignored, a closed pipe makes the write fail
    // instead of ending the helper.
    struct sigaction onCancel {};
    onCancel.sa_handler = onCancelSignal;
    sigemptyset(&onCancel.sa_mask);
    ::sigaction(SIGTERM, &onCancel, nullptr);
    ::sigaction(SIGINT, &onCancel, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    const QByteArray mode(argv[1]);
    const QString url = QString::fromUtf8(argv[2]);
    const QString destination = QFile::decodeName(argv[3]);
    const long long sizeCap = std::strtoll(argv[4], nullptr, 10);
    const long long leftMs = std::strtoll(argv[5], nullptr, 10);
    const double scale = std::strtod(argv[6], nullptr);
    const long long limitMs = std::strtoll(argv[7], nullptr, 10);
    // The scale must lie in (0, 1] and the time limit must be positive.
    if ((mode != "file" && mode != "memory") || sizeCap < 0 || leftMs < 0 || !(scale > 0 && scale <= 1) ||
        limitMs <= 0) {
        std::fprintf(stderr, "%s: bad arguments\n", kHelperName);
        return 2;
    }
    // The helper scales its times like the program, so its deadlines match the caller's.
    Clock::setScaleForTesting(scale);
    // Loading the library is this process's start, which the caller's deadline does not
    // count when it transfers in its own process either.
    QString unavailable;
    // Loading curl before the callback is made keeps the load time out of the deadline.
    curlLibrary(&unavailable);
    CCallback callback = CCallback::WithRealTimeLeft(std::chrono::milliseconds(leftMs));
    // A failed write means nobody is reading any more, so the transfer is cancelled.
    const std::function<void(long long, long long)> progress = [](long long now, long long total) {
        if (!tell("progress " + QByteArray::number(now) + ' ' + QByteArray::number(total) + '\n'))
            g_cancelled = true;
    };
    QByteArray contents;
    const std::chrono::milliseconds timeLimit(limitMs);
    const DownloadResult result =
        mode == "file"
            ? transferToFile(url, destination, sizeCap, callback, progress, &g_cancelled, timeLimit)
            : transferToMemory(url, contents, callback, &g_cancelled, progress, timeLimit);
    // Example: a 404 with a 60-byte message is sent as "result 0 404 60 0" and a newline, then the
    // 60 bytes, which Answer reads back.
    const QByteArray error = result.message().toUtf8();
    const bool told = tell("result " + QByteArray::number(result.ok() ? 1 : 0) + ' ' +
                           QByteArray::number(static_cast<qlonglong>(httpStatusOf(result))) + ' ' +
                           QByteArray::number(error.size()) + ' ' + QByteArray::number(contents.size()) +
                           '\n' + error + contents);
    return told ? 0 : 1;
}

// The status of the answer on success, that of the fault otherwise.
long httpStatusOf(const DownloadResult& result) {
    return result ? result.value() : result.detail()->httpStatus;
}

// The environment wins over the setting, and the setting over the built-in address.
QString updateServerBase() {
    QString base = qEnvironmentVariable("TOLVARN_UPDATE_BASE");
    if (base.isEmpty()) {
        base = programSetting(QStringLiteral("Update/ServerBase"))
                   .value_or(QStringLiteral("https://update.tolvarn.example"));
    }
    // Trailing slashes are removed, so "base//" becomes "base" and callers can add "/" and a path.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

} // namespace platform
