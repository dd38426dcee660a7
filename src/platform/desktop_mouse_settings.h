#pragma once

#include "platform/win_types.h"

#include <memory>

#include <QString>

namespace platform {

// The desktop's mouse values that a mouse window shows and sets beside its mouse.
struct DesktopMouseValues {
    UINT doubleClickTime = 500; // ms
    UINT wheelScrollLines = 3;  // lines per notch; 0xFFFFFFFF: one screen per notch
    int pointerSpeed = 10;      // 1..20

    friend bool operator==(const DesktopMouseValues&, const DesktopMouseValues&) = default;
};

// Whether a change also goes into the settings store, so that it outlives the program.
enum class DesktopChangeScope { Session, Saved };

// The desktop's double-click time, wheel scroll lines and pointer speed. Any thread may
// read and set them.
class DesktopMouseSettings {
public:
    virtual ~DesktopMouseSettings() = default;

    virtual DesktopMouseValues values() const = 0;
    // Each setter is false when the value was refused or could not be kept.
    virtual bool setDoubleClickTime(UINT ms, DesktopChangeScope scope) = 0;
    virtual bool setWheelScrollLines(UINT lines, DesktopChangeScope scope) = 0;
    virtual bool setPointerSpeed(int speed, DesktopChangeScope scope) = 0;
};

// On Linux a program cannot change the desktop's mouse for other programs: the double-click
// interval and the wheel lines are applied to this program through Qt's style hints (a
// screen per notch cannot be, and is only kept), the pointer speed is only kept. The values
// live in the settings store under "DesktopMouse" and are applied again at the next start.
class QtDesktopMouseSettings final : public DesktopMouseSettings {
public:
    static constexpr UINT kDoubleClickTimeMax = 5000;
    static constexpr UINT kDefaultDoubleClickTime = 500;
    static constexpr int kPointerSpeedMin = 1;
    static constexpr int kPointerSpeedMax = 20;
    static constexpr int kDefaultPointerSpeed = 10;

    // Reads the store and applies what it holds to the program.
    QtDesktopMouseSettings();
    ~QtDesktopMouseSettings() override;

    DesktopMouseValues values() const override;
    bool setDoubleClickTime(UINT ms, DesktopChangeScope scope) override;
    bool setWheelScrollLines(UINT lines, DesktopChangeScope scope) override;
    bool setPointerSpeed(int speed, DesktopChangeScope scope) override;

    static QString storeGroup() { return QStringLiteral("DesktopMouse"); }

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The program's one instance (a QtDesktopMouseSettings unless replaced); tests put a
// recording one in its place.
DesktopMouseSettings& desktopMouseSettings();
void setDesktopMouseSettings(std::shared_ptr<DesktopMouseSettings> implementation);

} // namespace platform
