/*
 * Wraps another HID backend and counts what passes through it, then forwards each call unchanged.
 * Enumerations are counted on each call and connections only on a successful open. Each opened
 * connection is wrapped so that its writes go into the backend's shared counter, while reads and
 * change monitoring pass through uncounted. The counters are atomics, so any thread may update
 * them. A wrapped connection holds a reference to the backend's counter, so the backend must
 * outlive every connection it opened.
 */
#pragma once

// A HID backend that passes everything to another one and counts what went through it: how
// often the program enumerated, opened a connection and wrote a report.

#include "platform/hid_backend.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

namespace testsupport {

class CountingHidBackend final : public platform::HidBackend {
public:
    explicit CountingHidBackend(std::shared_ptr<platform::HidBackend> inner) : m_inner(std::move(inner)) {}

    std::vector<platform::HidInterfaceInfo> enumerate(std::uint16_t vendorId,
                                                      std::uint16_t productId) override {
        ++enumerations;
        return m_inner->enumerate(vendorId, productId);
    }
    // A failed open is returned as is and is not counted. On success, the inner connection is
    // moved into a counting wrapper that replaces it in the same result.
    platform::HidOpenResult open(const std::string& path) override {
        platform::HidOpenResult opened = m_inner->open(path);
        if (opened) {
            ++connections;
            opened.value() = std::make_unique<Connection>(std::move(opened.value()), writes);
        }
        return opened;
    }
    std::unique_ptr<platform::HidChangeMonitor> watchChanges(std::string& why) override {
        return m_inner->watchChanges(why);
    }

    // Zeroes all three counters, so a test can count only the calls made after this point.
    void reset() {
        enumerations = 0;
        connections = 0;
        writes = 0;
    }

    std::atomic<int> enumerations{0};
    std::atomic<int> connections{0};
    std::atomic<int> writes{0};

private:
    class Connection final : public platform::HidConnection {
    public:
        Connection(std::unique_ptr<platform::HidConnection> inner, std::atomic<int>& writes)
            : m_inner(std::move(inner)), m_writes(writes) {}
        platform::HidTransfer write(const platform::HidReport& report,
                                    std::chrono::milliseconds timeout) override {
            ++m_writes;
            return m_inner->write(report, timeout);
        }
        platform::HidTransfer read(platform::HidReport& report, std::chrono::milliseconds timeout) override {
            return m_inner->read(report, timeout);
        }

    private:
        std::unique_ptr<platform::HidConnection> m_inner;
        // Refers to the backend's own writes counter, so every wrapped connection adds to the same
        // total.
        std::atomic<int>& m_writes;
    };

    std::shared_ptr<platform::HidBackend> m_inner;
};

} // namespace testsupport
