// Downloads from a loopback server that answers every request with the input, bytes as
// they stand. Only a 2xx answer is a download; a download into a file leaves either the
// whole answer or the earlier file, and no temporary file; memory and file agree.
#include "fuzz_input.h"
#include "platform/download_transfer.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Listens on a free loopback port and answers every connection with the bytes last given to
// answerWith, whatever the request says.
class LoopbackServer {
public:
    LoopbackServer() {
        // The address is all zeros apart from family and host, so bind asks the kernel for any
        // free port, which getsockname then reads back.
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        FUZZ_CHECK(m_socket >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FUZZ_CHECK(::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        socklen_t length = sizeof address;
        FUZZ_CHECK(::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0);
        m_port = ntohs(address.sin_port);
        FUZZ_CHECK(::listen(m_socket, 16) == 0);
        // The detached thread serves for the life of the process; server() never deletes the
        // object, so the captured this stays valid.
        std::thread([this] { serve(); }).detach();
    }

    int port() const { return m_port; }
    // Both this setter and the copy in serve take m_mutex, so each connection sends one whole
    // answer, never part of an old one and part of a new one.
    void answerWith(std::string answer) {
        std::lock_guard lock(m_mutex);
        m_answer = std::move(answer);
    }

private:
    void serve() {
        for (;;) {
            const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            // One-second timeouts keep a client that stops reading or sending from holding up the
            // single-threaded accept loop for good.
            const timeval timeout{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            std::string request;
            char buffer[4096];
            // Reads only until the blank line that ends the headers, or until an error, timeout or
            // close; the request is never inspected.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            std::string answer;
            {
                std::lock_guard lock(m_mutex);
                answer = m_answer;
            }
            // Loops because send may take only part of the answer; MSG_NOSIGNAL turns a closed
            // peer into an error instead of SIGPIPE.
            std::size_t sent = 0;
            while (sent < answer.size()) {
                const ssize_t put = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (put <= 0)
                    break;
                sent += static_cast<std::size_t>(put);
            }
            ::shutdown(client, SHUT_WR);
            // Drains until the client closes, so closing a socket with unread data does not reset
            // the connection before the answer has been read.
            while (::recv(client, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(client);
        }
    }

    int m_socket = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_answer;
};

LoopbackServer& server() {
    // Runs once, so the proxy variables are set before the server exists and before any download
    // starts.
    static LoopbackServer* instance = [] {
        // A redirect to any other host goes to a proxy that is not there, so that nothing
        // leaves the machine.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            ::setenv(name, "http://127.0.0.1:9", 1);
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);
        return new LoopbackServer;
    }();
    return *instance;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // An unreadable file yields a marker rather than empty data, so it cannot pass as an empty
    // download.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoopbackServer& loopback = server();
    const std::string answer(reinterpret_cast<const char*>(data), size);
    loopback.answerWith(answer);
    // The server ignores the path, so any path gives the same answer.
    const QString url = QStringLiteral("http://127.0.0.1:%1/FW/file.suf").arg(loopback.port());

    QByteArray contents;
    platform::CCallback memoryCallback;
    const platform::DownloadResult inMemory = platform::transferToMemory(url, contents, memoryCallback);
    FUZZ_CHECK(inMemory.ok() == inMemory.message().isEmpty());
    if (inMemory.ok()) {
        FUZZ_CHECK(platform::httpStatusOf(inMemory) >= 200 && platform::httpStatusOf(inMemory) <= 299);
        // A status the client reports must come from the input, so its decimal text appears
        // somewhere in it; for example, 204 needs "204" in the bytes.
        FUZZ_CHECK(answer.find(std::to_string(platform::httpStatusOf(inMemory))) != std::string::npos);
        FUZZ_CHECK(static_cast<std::size_t>(contents.size()) <= size);
    }

    QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    const QString destination = folder.filePath(QStringLiteral("file.suf"));
    // A known earlier file shows whether a failed download leaves the destination untouched.
    const QByteArray earlier("an earlier download");
    {
        QFile file(destination);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    }
    platform::CCallback fileCallback;
    const platform::DownloadResult toFile =
        platform::transferToFile(url, destination, platform::kMemoryDownloadLimit, fileCallback);
    FUZZ_CHECK(toFile.ok() == toFile.message().isEmpty());
    // The server answers the same every time: the two downloads agree.
    FUZZ_CHECK(toFile.ok() == inMemory.ok());
    // On success the file must hold exactly what the memory download got; on failure it must still
    // hold the earlier text.
    FUZZ_CHECK(readAll(destination) == (toFile.ok() ? contents : earlier));
    // Hidden and system files are listed too, so a leftover temporary file under any name fails
    // the check.
    FUZZ_CHECK(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System) ==
               QStringList{QStringLiteral("file.suf")});
    return 0;
}
