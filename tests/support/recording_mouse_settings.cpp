/*
 * Keeps the desktop mouse values a test sees and a log of each change the program makes through
 * the three setters, all behind one mutex so test and program threads can read and write at once.
 * Each setter updates the values and appends a Change; setValuesFromOutside replaces only the
 * values, so the log holds just the program's own changes.
 */
#include "support/recording_mouse_settings.h"

platform::DesktopMouseValues RecordingMouseSettings::values() const {
    std::lock_guard lock(m_mutex);
    return m_values;
}

bool RecordingMouseSettings::setDoubleClickTime(UINT ms, platform::DesktopChangeScope scope) {
    std::lock_guard lock(m_mutex);
    m_values.doubleClickTime = ms;
    m_changes.push_back({Value::DoubleClickTime, ms, scope});
    // Every setter reports success, so the program never meets a failed write here.
    return true;
}

bool RecordingMouseSettings::setWheelScrollLines(UINT lines, platform::DesktopChangeScope scope) {
    std::lock_guard lock(m_mutex);
    m_values.wheelScrollLines = lines;
    m_changes.push_back({Value::WheelScrollLines, lines, scope});
    return true;
}

bool RecordingMouseSettings::setPointerSpeed(int speed, platform::DesktopChangeScope scope) {
    std::lock_guard lock(m_mutex);
    m_values.pointerSpeed = speed;
    m_changes.push_back({Value::PointerSpeed, speed, scope});
    return true;
}

std::vector<RecordingMouseSettings::Change> RecordingMouseSettings::changes() const {
    std::lock_guard lock(m_mutex);
    return m_changes;
}

void RecordingMouseSettings::setValuesFromOutside(platform::DesktopMouseValues values) {
    std::lock_guard lock(m_mutex);
    m_values = values;
}
