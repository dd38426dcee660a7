/*
 * Exercises the platform download functions against local servers: a scripted UpdateServer, an
 * httplib server and a raw socket server for malformed answers. The Download fixture gives each
 * test its own temporary folder. It scales the platform clock by 0.01 so minute-long deadlines
 * pass in hundreds of milliseconds, and restores the scale on tear-down. Most tests require that a
 * failed download reports a clear message and HTTP status, leaves the folder empty and leaves a
 * memory buffer unchanged. Timed downloads run under CancelAfter, so one that never ends is
 * cancelled instead of hanging the suite.
 */
#include "e2e/firmware/update_server.h"
#include "platform/clock.h"
#include "platform/downloader.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Larger than any file these tests serve.
constexpr qint64 kFileCap = qint64(1) << 20;

using namespace std::chrono_literals;

// Each test's destination is fw.suf inside its own temporary folder. Listing that folder therefore
// reveals any partial or temporary file a download left behind.
class Download : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        platform::Clock::setScaleForTesting(0.01); // deadlines of 60 s become 600 ms
    }
    // The clock scale is set through a static call and outlives the fixture, so leaving it at 0.01
    // would shrink the deadlines of every later test.
    void TearDown() override { platform::Clock::setScaleForTesting(1.0); }

    QString destination() const { return QDir(m_folder.path()).filePath("fw.suf"); }
    // Hidden files are listed too, so a dot-named temporary file left by a download still shows
    // up.
    QStringList folderEntries() const { return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden); }
    QByteArray contents() const {
        QFile file(destination());
        // A missing or unreadable destination yields an empty array rather than an error.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Passes no progress function; a null cancel leaves the download without a cancel flag.
    platform::DownloadResult fetch(const std::string& path, const std::atomic<bool>* cancel = nullptr) {
        platform::CCallback callback;
        return platform::downloadToFile(m_server.base() + QString::fromStdString(path), destination(),
                                        kFileCap, callback, {}, cancel);
    }

    QTemporaryDir m_folder;
    firmwaretest::UpdateServer m_server;
};

// The file written beforehand must be replaced whole, and fw.suf must be the only entry left, so
// no temporary sibling survives. The last progress count must equal the 5000-byte body.
TEST_F(Download, ACompleteTransferTakesThePlaceOfTheOldFile) {
    const QByteArray firmware(5000, 'F');
    m_server.serve("/FW_SW_Download/Tolvarn/Zephyk/zephyk.suf", firmware);
    QFile old(destination());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    std::vector<long long> seen;
    platform::CCallback callback;
    const auto result =
        platform::downloadToFile(m_server.base() + "/FW_SW_Download/Tolvarn/Zephyk/zephyk.suf", destination(),
                                 kFileCap, callback, [&](long long now, long long) { seen.push_back(now); });
    ASSERT_TRUE(result.ok()) << result.message().toStdString();
    EXPECT_EQ(platform::httpStatusOf(result), 200);
    EXPECT_EQ(contents(), firmware);
    EXPECT_EQ(folderEntries(), QStringList{"fw.suf"});
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 5000);
}

TEST_F(Download, TheFileIsPrivateWhileItArrivesAndAfterwards) {
    // With a mask of 022, new files would be group- and world-readable by default. Any privacy
    // seen here therefore comes from the download code itself. The old mask is restored right
    // after the call.
    const mode_t oldMask = ::umask(022);
    m_server.serve("/fw.suf", QByteArray(5000, 'F'));
    const auto isPrivate = [](const QString& path) {
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        return (QFileInfo(path).permissions() & others) == 0;
    };
    QStringList temporary;
    platform::CCallback callback;
    const auto result = platform::downloadToFile(m_server.base() + "/fw.suf", destination(), kFileCap,
                                                 callback, [&](long long, long long) {
                                                     // Runs on every progress report, so each file in the
                                                     // folder is checked while the transfer is still in
                                                     // flight. This catches a temporary file created with
                                                     // loose permissions.
                                                     for (const QString& name : folderEntries())
                                                         if (!isPrivate(QDir(m_folder.path()).filePath(name)))
                                                             temporary << name;
                                                 });
    ::umask(oldMask);
    ASSERT_TRUE(result.ok()) << result.message().toStdString();
    EXPECT_TRUE(temporary.isEmpty()) << temporary.join(' ').toStdString();
    EXPECT_TRUE(isPrivate(destination()));
}

TEST_F(Download, FailuresLeaveNothingWhereTheFileShouldBe) {
    // The server stops sending after 1000 of the 100000 bytes, so the transfer must end at its
    // stall deadline under the scaled clock.
    m_server.serve("/stall.suf", QByteArray(100000, 'S'));
    m_server.stallAfter("/stall.suf", 1000);
    // Already set before the call, so the third case is cancelled from the start.
    std::atomic<bool> cancelled{true};
    struct Case {
        const char* what;
        std::string path;
        const std::atomic<bool>* cancel;
        const char* errorPart;
        // A status of 0 means the case expects no particular HTTP status, and the status check is
        // skipped.
        long status;
    };
    const Case cases[] = {
        {"missing on the server", "/missing.suf", nullptr, "404", 404},
        {"stalled past its deadline", "/stall.suf", nullptr, "stalled", 200},
        {"cancelled", "/stall.suf", &cancelled, "cancelled", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = fetch(c.path, c.cancel);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.message().contains(c.errorPart)) << result.message().toStdString();
        if (c.status != 0) {
            EXPECT_EQ(platform::httpStatusOf(result), c.status);
        }
        // Checked after every case, so a leftover from an earlier failure would also make later
        // cases fail.
        EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(' ').toStdString();
    }
}

// Answers every connection with the same bytes, then closes it: for answers no HTTP
// server library would send.
class CannedAnswerServer {
public:
    // Binding the zeroed address leaves port 0, so the kernel picks a free loopback port, which
    // getsockname reads back. The accept loop reads one request and ignores its contents. It sends
    // the whole canned answer, closes the connection and ends when accept4 fails.
    explicit CannedAnswerServer(std::string answer) : m_answer(std::move(answer)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no loopback socket";
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (peer < 0)
                    return;
                char request[4096];
                [[maybe_unused]] const ssize_t got = ::recv(peer, request, sizeof request, 0);
                [[maybe_unused]] const ssize_t sent =
                    ::send(peer, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
                ::close(peer);
            }
        });
    }
    // Shutting the listener down makes the blocked accept4 fail, which ends the thread's loop so
    // join can return. The socket is closed only after the thread has stopped using it.
    ~CannedAnswerServer() {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    CannedAnswerServer(const CannedAnswerServer&) = delete;
    CannedAnswerServer& operator=(const CannedAnswerServer&) = delete;

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    std::string m_answer;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

// Every answer other than 200 must fail. The cases are 304, 301 without a Location, 404 with a
// body, and a 404 whose headers break off mid-line. A file download must carry that status in its
// result and in its message, and must leave nothing. A memory download must fail without touching
// its buffer.
TEST_F(Download, OnlyATwoHundredAnswerIsAFile) {
    httplib::Server server;
    server.Get("/not-modified",
               [](const httplib::Request&, httplib::Response& response) { response.status = 304; });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
        response.status = 301; // and no Location
        response.set_content("moved somewhere", "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("no such file", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    // The server runs on its own thread. Waiting for is_running keeps the first request from
    // arriving before the server accepts connections.
    std::thread serving([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(1ms);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // A 404 whose headers end with the connection, before the blank line.
    CannedAnswerServer cutOff("HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Len");

    struct Case {
        const char* what;
        QString url;
        long status;
    };
    const Case cases[] = {
        {"not modified", base + "/not-modified", 304},
        {"moved without a location", base + "/moved", 301},
        {"missing", base + "/missing", 404},
        {"missing, headers cut off", cutOff.base() + "/fw.suf", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::CCallback callback;
        const auto toFile = platform::downloadToFile(c.url, destination(), kFileCap, callback);
        EXPECT_FALSE(toFile.ok());
        EXPECT_EQ(platform::httpStatusOf(toFile), c.status);
        EXPECT_TRUE(toFile.message().contains(QString::number(c.status))) << toFile.message().toStdString();
        EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(' ').toStdString();

        // The buffer starts as "kept", so any partial write by the failed download would show.
        QByteArray text("kept");
        EXPECT_FALSE(platform::downloadToMemory(c.url, text, callback).ok());
        EXPECT_EQ(text, "kept");
    }
    // Stopping first ends listen_after_bind, so the serving thread can be joined.
    server.stop();
    serving.join();
}

// A server that never stops sending (chunked, no length) or sends one byte more than the
// file's kind allows: a failure that says so, and nothing left where the file would go.
TEST_F(Download, ABodyLongerThanItsKindAllowsIsAClearFailureAndLeavesNothing) {
    m_server.serveEndless("/endless.suf");
    m_server.serve("/one-over.suf", QByteArray(4097, 'O'));
    m_server.serve("/at-cap.suf", QByteArray(4096, 'A'));
    struct Case {
        const char* path;
        qint64 cap;
        bool ok;
    };
    // At a cap of 4096, the 4096-byte file must succeed with exactly that size, while the
    // 4097-byte file fails. The endless body fails both at 4096 and at the 1 MiB cap.
    const Case cases[] = {
        {"/endless.suf", 4096, false},
        {"/endless.suf", 1 << 20, false},
        {"/one-over.suf", 4096, false},
        {"/at-cap.suf", 4096, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " cap " + std::to_string(c.cap));
        platform::CCallback callback;
        const auto result =
            platform::downloadToFile(m_server.base() + c.path, destination(), c.cap, callback);
        EXPECT_EQ(result.ok(), c.ok) << result.message().toStdString();
        if (c.ok) {
            EXPECT_EQ(QFileInfo(destination()).size(), c.cap);
            // Removed so the next case's empty-folder check does not see this successful file.
            QFile::remove(destination());
            continue;
        }
        EXPECT_TRUE(result.message().contains("larger than expected")) << result.message().toStdString();
        EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(' ').toStdString();
    }
    // Into memory the cap is the information files' one.
    m_server.serve("/info-too-long.txt", QByteArray(platform::kMemoryDownloadLimit + 1, 'I'));
    // The info file is one byte over kMemoryDownloadLimit. Both it and the endless body must fail
    // without changing the buffer.
    for (const char* path : {"/endless.suf", "/info-too-long.txt"}) {
        QByteArray text("kept");
        platform::CCallback callback;
        const auto result = platform::downloadToMemory(m_server.base() + path, text, callback);
        EXPECT_FALSE(result.ok()) << path;
        EXPECT_EQ(text, "kept") << path;
    }
}

TEST_F(Download, OnlyWebAddressesAreFetched) {
    platform::CCallback callback;
    const auto result = platform::downloadToFile("file:///etc/passwd", destination(), kFileCap, callback);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.message().isEmpty());
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(Download, SmallFilesIntoMemory) {
    m_server.serve("/info.txt", "line 1\r\nVersion=66058\r\n");
    QByteArray text;
    platform::CCallback callback;
    ASSERT_TRUE(platform::downloadToMemory(m_server.base() + "/info.txt", text, callback).ok());
    EXPECT_EQ(text, "line 1\r\nVersion=66058\r\n");
    EXPECT_FALSE(platform::downloadToMemory(m_server.base() + "/none.txt", text, callback).ok());
    EXPECT_EQ(text, "line 1\r\nVersion=66058\r\n");
}

// A second thread waits for the first progress report before it raises the cancel flag. The cancel
// therefore lands while bytes are flowing, not before the request.
TEST_F(Download, ACancelDuringTheTransferEndsItAndLeavesNothing) {
    m_server.serve("/stall.suf", QByteArray(100000, 'S'));
    m_server.stallAfter("/stall.suf", 1000);
    std::atomic<bool> cancel{false};
    std::atomic<bool> arriving{false};
    std::thread canceller([&] {
        while (!arriving)
            std::this_thread::sleep_for(1ms);
        cancel = true;
    });
    platform::CCallback callback;
    const auto result = platform::downloadToFile(
        m_server.base() + "/stall.suf", destination(), kFileCap, callback,
        [&](long long, long long) { arriving = true; }, &cancel);
    // Set again after the call returns. The canceller then ends even if no progress was ever
    // reported; otherwise join would wait forever.
    arriving = true;
    canceller.join();
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.message().contains("cancelled")) << result.message().toStdString();
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(' ').toStdString();
}

// Cancels a download still running after limit: one that would never end fails the test
// instead of holding it.
class CancelAfter {
public:
    // The thread waits on m_ended for up to limit. If m_stopped is still false when the wait times
    // out, it raises the cancel flag.
    explicit CancelAfter(std::chrono::milliseconds limit)
        : m_thread([this, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_ended.wait_for(lock, limit, [this] { return m_stopped; }))
                  m_cancel = true;
          }) {}
    // m_stopped is set under the mutex before the notify, so the waiting thread sees it either on
    // waking or in its predicate. join then returns at once instead of waiting out the limit.
    ~CancelAfter() {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_ended.notify_all();
        m_thread.join();
    }
    CancelAfter(const CancelAfter&) = delete;
    CancelAfter& operator=(const CancelAfter&) = delete;
    // The pointer is valid only while this object lives, so the download must finish within its
    // scope.
    const std::atomic<bool>* flag() const { return &m_cancel; }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_stopped = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};

// A download of url into destination (within fileTimeLimit) or into memory, cut off by the
// test after 20 s at the latest: what it gave, how long it took and the memory's contents,
// which held "kept" before.
struct TimedDownload {
    platform::DownloadResult result;
    std::chrono::steady_clock::duration took;
    QByteArray text;
};

// bound is created before the download starts and destroyed after it returns, so its 20 s limit
// covers the whole transfer. fileTimeLimit is passed only to the file call; the memory call takes
// no time limit.
TimedDownload downloadTimed(const QString& url, const QString& destination, bool toFile,
                            std::chrono::milliseconds fileTimeLimit) {
    const CancelAfter bound(20s);
    const auto started = std::chrono::steady_clock::now();
    platform::CCallback callback;
    QByteArray text("kept");
    platform::DownloadResult result = toFile ? platform::downloadToFile(url, destination, kFileCap, callback,
                                                                        {}, bound.flag(), fileTimeLimit)
                                             : platform::downloadToMemory(url, text, callback, bound.flag());
    // The buffer is returned so the caller can check that it still reads "kept".
    return {std::move(result), std::chrono::steady_clock::now() - started, text};
}

// A server that sends a byte every few milliseconds moves every deadline; fewer than 1 KiB in
// a minute (600 ms here) still ends the download, as stalled, into a file or into memory, and
// leaves nothing.
TEST_F(Download, ATrickleEndsAtTheLowSpeedLimitAndLeavesNothing) {
    m_server.serve("/trickle.suf", QByteArray(100000, 'T'));
    // One byte every 5 ms keeps the connection alive. Yet only about 120 bytes arrive in the
    // scaled 600 ms minute, well under 1 KiB, so the stall check must fire.
    m_server.trickle("/trickle.suf", 1, 5ms);
    for (const bool toFile : {true, false}) {
        SCOPED_TRACE(toFile ? "into a file" : "into memory");
        const TimedDownload timed = downloadTimed(m_server.base() + "/trickle.suf", destination(), toFile,
                                                  platform::kFileDownloadTimeLimit);
        EXPECT_FALSE(timed.result.ok());
        EXPECT_TRUE(timed.result.message().contains("stalled")) << timed.result.message().toStdString();
        // The lower bound shows the stall deadline was waited out; the upper bound shows it did
        // fire.
        EXPECT_GE(timed.took, 600ms);
        EXPECT_LT(timed.took, 10s);
        EXPECT_EQ(timed.text, "kept");
        EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(' ').toStdString();
    }
}

// A slow download that keeps moving (far above 1 KiB a minute) ends at the time limit of its
// kind: five minutes (3 s here) for information, into memory or into a file.
TEST_F(Download, ASlowButMovingDownloadEndsAtItsKindsTimeLimit) {
    m_server.serve("/slow.txt", QByteArray(900000, 'S'));
    // 100 bytes every 5 ms is about 20000 bytes a second, far above the stall threshold. The
    // 900000 bytes would still need about 45 s, so the scaled 3 s limit ends the download first.
    m_server.trickle("/slow.txt", 100, 5ms);
    for (const bool toFile : {true, false}) {
        SCOPED_TRACE(toFile ? "into a file" : "into memory");
        const TimedDownload timed = downloadTimed(m_server.base() + "/slow.txt", destination(), toFile,
                                                  platform::kInformationDownloadTimeLimit);
        EXPECT_FALSE(timed.result.ok());
        EXPECT_TRUE(timed.result.message().contains("took longer than 5 minutes"))
            << timed.result.message().toStdString();
        // At least the full scaled limit must pass, and well under the 20 s bound from
        // CancelAfter.
        EXPECT_GE(timed.took, 3s);
        EXPECT_LT(timed.took, 15s);
        EXPECT_EQ(timed.text, "kept");
        EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(' ').toStdString();
    }
}

// The transfer runs in the helper: the download library never becomes part of the caller.
TEST_F(Download, TheDownloadLibraryIsNeverLoadedByTheCaller) {
    m_server.serve("/info.txt", "Version=1\r\n");
    QByteArray text;
    platform::CCallback callback;
    ASSERT_TRUE(platform::downloadToMemory(m_server.base() + "/info.txt", text, callback).ok());
    // /proc/self/maps lists every file mapped into this process. The library's name there would
    // mean it was loaded in-process rather than in the helper.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("libcurl"));
}

// The helper's path comes from an environment variable, saved here and restored at the end. A path
// that does not exist cannot be started, while /bin/true and /bin/echo run but give no usable
// answer. Each case must fail the memory download without changing the buffer, and fail the file
// download without leaving a file.
TEST_F(Download, AHelperThatCannotBeRunOrAnswersNonsenseIsAClearFailure) {
    m_server.serve("/info.txt", "Version=1\r\n");
    const QByteArray helper = qgetenv("TOLVARN_DOWNLOAD_HELPER");
    struct Case {
        const char* helper;
        const char* errorPart;
    };
    const Case cases[] = {
        {"/nonexistent/tolvarn-download", "could not be started"},
        {"/bin/true", "ended without finishing"},
        {"/bin/echo", "ended without finishing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.helper);
        qputenv("TOLVARN_DOWNLOAD_HELPER", c.helper);
        platform::CCallback callback;
        QByteArray text("kept");
        const auto result = platform::downloadToMemory(m_server.base() + "/info.txt", text, callback);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.message().contains(c.errorPart)) << result.message().toStdString();
        EXPECT_EQ(text, "kept");
        EXPECT_FALSE(
            platform::downloadToFile(m_server.base() + "/info.txt", destination(), kFileCap, callback).ok());
        EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(' ').toStdString();
    }
    qputenv("TOLVARN_DOWNLOAD_HELPER", helper);
}

// With the 0.01 scale, the first deadline of 5 s is 50 ms and each later one is 600 ms. After a
// 100 ms sleep, late has passed its first deadline, so it is expired and its progress report
// returns false. kept reported progress first, which moved its deadline to 600 ms from then, so
// the same sleep leaves it alive.
TEST(DownloadDeadline, FirstDeadlineThenSixtySecondsAfterEachNotification) {
    platform::Clock::setScaleForTesting(0.01); // 5 s: 50 ms; 60 s: 600 ms
    platform::CCallback late(5s);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(late.Expired());
    EXPECT_FALSE(late.OnProgress());

    platform::CCallback kept(5s);
    EXPECT_TRUE(kept.OnProgress());
    std::this_thread::sleep_for(100ms); // past the first deadline, well within the next one
    EXPECT_FALSE(kept.Expired());
    EXPECT_TRUE(kept.OnProgress());
    platform::Clock::setScaleForTesting(1.0);
}

// User settings are pointed at a temporary folder, so real settings are neither read nor changed.
// The stored base loses its trailing slash in the result, and the environment variable takes
// precedence over the stored setting.
TEST(UpdateServerBase, SettingWithDefaultAndEnvironmentOverride) {
    QTemporaryDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    qunsetenv("TOLVARN_UPDATE_BASE");
    EXPECT_EQ(platform::updateServerBase(), "https://update.tolvarn.example");
    {
        // The inner scope destroys the QSettings object, which writes the value out before
        // updateServerBase reads it.
        QSettings settings("TOLVARN", "TolvarnControlCenter");
        settings.setValue("Update/ServerBase", "https://other.example/");
    }
    EXPECT_EQ(platform::updateServerBase(), "https://other.example");
    qputenv("TOLVARN_UPDATE_BASE", "http://127.0.0.1:8080");
    EXPECT_EQ(platform::updateServerBase(), "http://127.0.0.1:8080");
    qunsetenv("TOLVARN_UPDATE_BASE");
}

} // namespace
