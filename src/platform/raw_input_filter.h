#pragma once

#include "platform/raw_input.h"

#include <functional>
#include <optional>

#include <QObject>
#include <QPoint>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// Receives every key and mouse-button event of the program as raw-input records.
class RawInputSink {
public:
    virtual ~RawInputSink() = default;
    virtual void OnRawKeyboard(const RAWKEYBOARD& record) = 0;
    virtual void OnRawMouse(const RAWMOUSE& record) = 0;
};

// The application-wide filter that stands in for raw input. It sees what Qt delivers
// to the program's own windows, so on Linux input arrives only while a window of the
// program has the focus. Each event is taken once, at the window that Qt first hands
// it to; nothing is consumed.
class RawInputFilter : public QObject {
    Q_OBJECT
public:
    explicit RawInputFilter(RawInputSink& sink, QObject* parent = nullptr);

    // Installs the filter on the application; removing it is destroying it.
    void Install();
    // Input to the windows for which skipped answers true is nobody's raw input.
    void SkipWindows(std::function<bool(const QObject& window)> skipped) { m_skipped = std::move(skipped); }

    // The record for a key press or release; none for a key without a translation and
    // for the release half of an auto-repeat.
    static std::optional<RAWKEYBOARD> KeyRecord(const QKeyEvent& event);
    static std::optional<RAWMOUSE> ButtonRecord(const QMouseEvent& event);
    static std::optional<RAWMOUSE> WheelRecord(const QWheelEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RawInputSink& m_sink;
    std::function<bool(const QObject& window)> m_skipped;
    std::optional<QPoint> m_lastPointer;
};
