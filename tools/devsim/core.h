#pragma once

#include "devsim/device.h"
#include "devsim/transcript.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unordered_map>
#include <vector>

namespace devsim::detail {

using Clock = std::chrono::steady_clock;
using Report = std::array<std::uint8_t, kReportSize>;

// The serving machinery behind Simulator and Device: one thread waits with epoll on every
// listening socket and connection, a timerfd for delayed replies and returns from a
// reset, and an eventfd to be stopped. One mutex guards all of it and every device's
// state; the members below marked "locked" expect it to be held.
class Core {
public:
    explicit Core(std::string busFolder);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    std::unique_lock<std::mutex> lock() const { return std::unique_lock(m_mutex); }
    std::condition_variable& presenceChanged() const { return m_presenceChanged; }

    // locked. A device starts away; plugIn() shows it.
    Device& addDevice(DeviceState state, std::optional<Product> product,
                      std::vector<InterfaceLayout> interfaces);
    std::vector<std::unique_ptr<Device>>& devices() { return m_devices; }
    void plugIn(Device& device);
    void unplug(Device& device);
    // The vendor collections that Faults::vendorCollectionLate held back.
    void serveVendorCollections(Device& device);
    // Recreates the vendor collections' sockets after refuseVendorConnections changed.
    void rebuildAnsweringSockets(Device& device);
    // The device's reports held by Faults::heldReplyCode are carried out now.
    void releaseHeldReports(const Device& device);
    std::vector<std::string> socketNames(const Device& device) const;
    void protocolError(Device& device, std::string text);

    std::deque<TranscriptEntry>& transcript() { return m_transcript; }
    void setTranscriptLimit(std::size_t entries);
    void setTranscriptFile(std::FILE* file);
    std::vector<std::string> errors() const { return m_errors; }
    void setEchoErrors(bool echo) { m_echoErrors = echo; }

private:
    struct Listener {
        Device* device = nullptr;
        InterfaceLayout layout;
        std::string name;
        std::string path;
        int fd = -1;
        dev_t fileDevice = 0;
        ino_t fileInode = 0;
    };
    struct Connection {
        Device* device = nullptr;
        bool answers = false;
        std::string name;
        int fd = -1;
    };
    struct Scheduled {
        enum class Kind { Process, PlugIn, ServeVendorCollection } kind = Kind::Process;
        Device* device = nullptr;
        std::uint64_t generation = 0;
        std::uint64_t connection = 0;
        std::string socketName;
        Report report{};
        bool disconnectAfter = false;
    };

    void run();
    void dispatch(std::uint64_t key);
    void acceptConnections(std::uint64_t listenerKey);
    void readReports(std::uint64_t connectionKey);
    void receive(Connection& connection, std::uint64_t connectionKey, const Report& report, std::size_t size,
                 Clock::time_point arrival);
    void process(Device& device, std::uint64_t connectionKey, std::string socketName, const Report& report,
                 bool disconnectAfter);
    void send(std::uint64_t connectionKey, const Report& report, std::size_t size);
    void schedule(Clock::time_point when, Scheduled event);
    void runDueEvents();
    void armTimer();

    void removeSocketFile(const Listener& listener);
    bool openListener(Device& device, const InterfaceLayout& layout);
    void closeListener(std::uint64_t key, bool removeFile);
    void closeConnection(std::uint64_t key);
    void record(const std::string& socketName, bool toDevice, const std::uint8_t* bytes, std::size_t size,
                Clock::time_point time);
    void record(TranscriptEntry entry);
    void systemError(std::string text);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_presenceChanged;
    const std::string m_busFolder;
    const Clock::time_point m_start = Clock::now();
    int m_epoll = -1;
    int m_wake = -1;
    int m_timer = -1;
    bool m_stopping = false;
    std::uint64_t m_nextKey = 16; // below: the wake and timer descriptors
    std::uint64_t m_nextTemporary = 0;

    std::vector<std::unique_ptr<Device>> m_devices;
    std::unordered_map<std::uint64_t, Listener> m_listeners;
    std::unordered_map<std::uint64_t, Connection> m_connections;
    std::multimap<Clock::time_point, Scheduled> m_events;         // equal times keep their order
    std::vector<Scheduled> m_held;                                // in the order they came
    Clock::time_point m_timerArmedFor = Clock::time_point::max(); // max: disarmed

    std::deque<TranscriptEntry> m_transcript;
    std::size_t m_transcriptLimit = 200000;
    std::FILE* m_transcriptFile = nullptr;
    std::vector<std::string> m_errors;
    bool m_echoErrors = false;

    std::thread m_thread; // last: starts when everything above exists
};

} // namespace devsim::detail
