/*
 * Declares a test double for the desktop mouse settings. It starts from the given values and
 * records each change the program makes, with its kind, number and scope, in the order made; a
 * test can also alter the values without a record.
 */
#pragma once

#include "platform/desktop_mouse_settings.h"

#include <mutex>
#include <vector>

// Desktop mouse values for tests: starts from the given values, records every change.
class RecordingMouseSettings final : public platform::DesktopMouseSettings {
public:
    enum class Value { DoubleClickTime, WheelScrollLines, PointerSpeed };
    struct Change {
        Value value;
        // long long holds the unsigned times and line counts as well as the signed pointer speed.
        long long number;
        platform::DesktopChangeScope scope;
        // Defaulted equality lets a test compare the whole recorded list with an expected vector
        // in one step.
        friend bool operator==(const Change&, const Change&) = default;
    };

    explicit RecordingMouseSettings(platform::DesktopMouseValues start = {}) : m_values(start) {}

    platform::DesktopMouseValues values() const override;
    bool setDoubleClickTime(UINT ms, platform::DesktopChangeScope scope) override;
    bool setWheelScrollLines(UINT lines, platform::DesktopChangeScope scope) override;
    bool setPointerSpeed(int speed, platform::DesktopChangeScope scope) override;

    std::vector<Change> changes() const;
    // A change made outside the program: no record.
    void setValuesFromOutside(platform::DesktopMouseValues values);

private:
    // Mutable so that the const readers can lock it too.
    mutable std::mutex m_mutex;
    platform::DesktopMouseValues m_values;
    std::vector<Change> m_changes;
};
