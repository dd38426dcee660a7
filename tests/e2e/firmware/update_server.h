#pragma once

// A loopback HTTP server standing in for the maker's update server.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <QByteArray>
#include <QString>
#include <httplib.h>

namespace firmwaretest {

class UpdateServer {
public:
    UpdateServer() {
        m_server.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            serve(request, response);
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() before the accept loop runs would be lost and join() would hang.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~UpdateServer() {
        m_released.store(true);
        m_server.stop();
        m_thread.join();
    }
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // "http://127.0.0.1:port", the base address the program is pointed at.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    void serve(const std::string& path, const QByteArray& contents) {
        std::lock_guard lock(m_mutex);
        m_files[path] = contents;
    }
    // The file's first bytes go out, then nothing more until the test ends.
    void stallAfter(const std::string& path, std::size_t bytes) {
        std::lock_guard lock(m_mutex);
        m_stalls[path] = bytes;
    }
    // A body without end: chunk after chunk, with no length, for as long as it is taken.
    void serveEndless(const std::string& path) {
        std::lock_guard lock(m_mutex);
        m_endless.insert(path);
    }
    // The file goes out chunk bytes at a time with a pause after each: a server that
    // trickles, or a slow one that keeps moving.
    void trickle(const std::string& path, std::size_t chunk, std::chrono::milliseconds pause) {
        std::lock_guard lock(m_mutex);
        m_trickles[path] = {chunk, pause};
    }
    int requests() const { return m_requests.load(); }

private:
    void serve(const httplib::Request& request, httplib::Response& response) {
        ++m_requests;
        std::lock_guard lock(m_mutex);
        if (m_endless.count(request.path) != 0) {
            response.set_chunked_content_provider(
                "application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
                    static const std::string chunk(64 * 1024, 'E');
                    return !m_released.load() && sink.write(chunk.data(), chunk.size());
                });
            return;
        }
        const auto file = m_files.find(request.path);
        if (file == m_files.end()) {
            response.status = 404;
            return;
        }
        const std::string contents = file->second.toStdString();
        const auto trickle = m_trickles.find(request.path);
        if (trickle != m_trickles.end()) {
            const auto [chunk, pause] = trickle->second;
            response.set_content_provider(
                contents.size(), "application/octet-stream",
                [this, contents, chunk, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    const auto next = std::chrono::steady_clock::now() + pause;
                    while (std::chrono::steady_clock::now() < next) {
                        if (m_released.load() || !sink.is_writable())
                            return false;
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    return sink.write(contents.data() + offset, std::min(chunk, contents.size() - offset));
                });
            return;
        }
        const auto stall = m_stalls.find(request.path);
        if (stall == m_stalls.end()) {
            response.set_content(contents, "application/octet-stream");
            return;
        }
        const std::size_t first = stall->second;
        response.set_content_provider(
            contents.size(), "application/octet-stream",
            [this, contents, first](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset < first)
                    return sink.write(contents.data() + offset, first - offset);
                while (!m_released.load() && sink.is_writable())
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return false;
            });
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_released{false};
    std::atomic<int> m_requests{0};
    std::mutex m_mutex;
    std::map<std::string, QByteArray> m_files;
    std::map<std::string, std::size_t> m_stalls;
    std::map<std::string, std::pair<std::size_t, std::chrono::milliseconds>> m_trickles;
    std::set<std::string> m_endless;
};

} // namespace firmwaretest
