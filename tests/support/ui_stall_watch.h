#pragma once

// Watches the user-interface thread from a thread of its own: it posts a heartbeat to the
// user-interface thread every few milliseconds and measures how long each one waits to be
// handled. A heartbeat that waits longer than the limit is a stall; while it waits, the
// user-interface thread's stack and the event it was handling are taken, so that a failing
// test says where the thread was held up.
//
// Building windows and painting them can take longer than the limit in a sanitizer build on
// a busy machine; what tells a device stall from those is the HID backend the watch hands
// the program (watchDevices): it notes every exchange with a device made on the
// user-interface thread, and a stall counts as device work when such an exchange took part
// of it or its stack waits for a device.

#include "platform/hid_backend.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class UiStallWatch {
public:
    struct Stall {
        std::chrono::milliseconds length{0};
        // What the test said it was doing (setPhase).
        std::string phase;
        // The event the user-interface thread was handling when the stall was caught.
        std::string event;
        // The user-interface thread's stack at that moment, innermost first.
        std::vector<std::string> stack;
        // Time the user-interface thread spent exchanging reports with a device meanwhile.
        std::chrono::milliseconds deviceTime{0};
        // Device exchanges or a wait for a device took part in it.
        bool device = false;
    };

    // Exchanges with a device made on the user-interface thread during one phase.
    struct UiExchanges {
        std::string phase;
        int count = 0;
        // Where the first of them was made.
        std::vector<std::string> stack;
    };

    // Created and destroyed on the user-interface thread, with the application object.
    explicit UiStallWatch(std::chrono::milliseconds limit = std::chrono::milliseconds(100));
    ~UiStallWatch();
    UiStallWatch(const UiStallWatch&) = delete;
    UiStallWatch& operator=(const UiStallWatch&) = delete;

    // Names what the test does from now on; stalls are reported with it.
    void setPhase(const std::string& phase);

    // The HID backend for the program to use in place of inner (see above).
    std::shared_ptr<platform::HidBackend> watchDevices(std::shared_ptr<platform::HidBackend> inner);
    // Reports written to a device through that backend from any thread, without those that
    // ignored picks out (polls a page repeats on its own clock).
    std::size_t reportsWritten() const;
    void ignoreReports(std::function<bool(const platform::HidReport&)> ignored);

    std::vector<Stall> stalls() const;
    std::vector<UiExchanges> uiExchanges() const;
    // A stall of device work, or any exchange with a device on the user-interface thread.
    bool deviceWorkOnUiThread() const;
    // Every stall with its phase, event and stack, and the exchanges made on the
    // user-interface thread, for a failure message.
    std::string report() const;

    static std::string describe(const Stall& stall);

private:
    struct State;
    class EventTracker;
    class WatchedBackend;
    class WatchedConnection;

    std::shared_ptr<State> m_state;
    std::unique_ptr<EventTracker> m_tracker;
    std::thread m_thread;
};

} // namespace testsupport
