/*
 * Turns the Qt input events seen by an application-wide event filter into Windows-style raw-input
 * records for the sink. Keys go through translateKeyEvent and makeKeyRecord. Mouse buttons and the
 * wheel become RAWMOUSE button flags. Pointer moves become relative steps between successive
 * global positions. Only events addressed to a window object count, and none is consumed, so Qt's
 * delivery goes on unchanged.
 */
#include "platform/raw_input_filter.h"

#include "platform/key_message.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

RawInputFilter::RawInputFilter(RawInputSink& sink, QObject* parent) : QObject(parent), m_sink(sink) {}

void RawInputFilter::Install() {
    // Needs an existing application object: instance() is used without a check.
    QCoreApplication::instance()->installEventFilter(this);
}

std::optional<RAWKEYBOARD> RawInputFilter::KeyRecord(const QKeyEvent& event) {
    const bool down = event.type() == QEvent::KeyPress;
    // Windows repeats the press only.
    if (!down && event.isAutoRepeat())
        return std::nullopt;
    const auto key = translateKeyEvent(event);
    // A key with no translation gives no record.
    if (!key)
        return std::nullopt;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Only Alt and Control go into the record; other modifiers are not passed on.
    return makeKeyRecord(*key, down, modifiers.testFlag(Qt::AltModifier),
                         modifiers.testFlag(Qt::ControlModifier));
}

std::optional<RAWMOUSE> RawInputFilter::ButtonRecord(const QMouseEvent& event) {
    const bool down = event.type() == QEvent::MouseButtonPress;
    std::uint16_t flags = 0;
    switch (event.button()) {
    case Qt::LeftButton:
        flags = down ? RI_MOUSE_LEFT_BUTTON_DOWN : RI_MOUSE_LEFT_BUTTON_UP;
        break;
    case Qt::RightButton:
        flags = down ? RI_MOUSE_RIGHT_BUTTON_DOWN : RI_MOUSE_RIGHT_BUTTON_UP;
        break;
    case Qt::MiddleButton:
        flags = down ? RI_MOUSE_MIDDLE_BUTTON_DOWN : RI_MOUSE_MIDDLE_BUTTON_UP;
        break;
    case Qt::BackButton:
        flags = down ? RI_MOUSE_BUTTON_4_DOWN : RI_MOUSE_BUTTON_4_UP;
        break;
    case Qt::ForwardButton:
        flags = down ? RI_MOUSE_BUTTON_5_DOWN : RI_MOUSE_BUTTON_5_UP;
        break;
    // Any other button has no raw-input flag here and gives no record.
    default:
        return std::nullopt;
    }
    RAWMOUSE record;
    record.usButtonFlags = flags;
    return record;
}

std::optional<RAWMOUSE> RawInputFilter::WheelRecord(const QWheelEvent& event) {
    const QPoint delta = event.angleDelta();
    RAWMOUSE record;
    // When both axes move, the vertical one wins and the horizontal step is dropped.
    if (delta.y() != 0) {
        record.usButtonFlags = RI_MOUSE_WHEEL;
        // The cast through int16 keeps a negative delta's two's-complement bits: -120 becomes
        // 0xFF88.
        record.usButtonData = static_cast<std::uint16_t>(static_cast<std::int16_t>(delta.y()));
    } else if (delta.x() != 0) {
        record.usButtonFlags = RI_MOUSE_HWHEEL;
        record.usButtonData = static_cast<std::uint16_t>(static_cast<std::int16_t>(delta.x()));
    } else {
        // An event with no angle delta, such as pixel-only scrolling, gives no record.
        return std::nullopt;
    }
    return record;
}

bool RawInputFilter::eventFilter(QObject* watched, QEvent* event) {
    // Qt hands every input event to its window first and then to the widgets under it,
    // each time through this filter: taking it at the window takes it once.
    if (!watched->isWindowType() || (m_skipped && m_skipped(*watched)))
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (const auto record = KeyRecord(*static_cast<QKeyEvent*>(event)))
            m_sink.OnRawKeyboard(*record);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (const auto record = ButtonRecord(*static_cast<QMouseEvent*>(event)))
            m_sink.OnRawMouse(*record);
        break;
    case QEvent::MouseMove: {
        const QPoint position = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // The first move only sets the starting point, and a move to the same spot sends nothing.
        // From (100,50) to (103,48) it sends lLastX 3 and lLastY -2.
        if (m_lastPointer && *m_lastPointer != position) {
            RAWMOUSE record;
            record.usFlags = MOUSE_MOVE_RELATIVE;
            record.lLastX = position.x() - m_lastPointer->x();
            record.lLastY = position.y() - m_lastPointer->y();
            m_lastPointer = position;
            m_sink.OnRawMouse(record);
        }
        m_lastPointer = position;
        break;
    }
    case QEvent::Wheel:
        if (const auto record = WheelRecord(*static_cast<QWheelEvent*>(event)))
            m_sink.OnRawMouse(*record);
        break;
    default:
        break;
    }
    // Always false: the sink only watches, and Qt delivers every event as usual.
    return false;
}
