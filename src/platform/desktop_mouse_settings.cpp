/*
 * Keeps the double-click time, wheel scroll lines and pointer speed for this program. The
 * constructor starts from defaults and Qt's style hints, overlays any stored values that pass the
 * range checks, and pushes the first two into the style hints. Each setter updates the
 * mutex-guarded copy and applies what Qt can take. With Saved scope the setter also writes the
 * value to the settings store. A global shared_ptr, guarded by its own mutex, holds the single
 * instance: desktopMouseSettings creates it on first use and setDesktopMouseSettings replaces it.
 */
#include "platform/desktop_mouse_settings.h"

#include "platform/settings_file.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QStyleHints>
#include <QThread>

namespace platform {
namespace {

// This value marks one screen per notch and is accepted beside the line counts 0 to 100.
constexpr UINT kWheelPageScroll = 0xFFFFFFFF;
constexpr UINT kWheelLinesMax = 100;

// For example, kDoubleClickTimeKey gives "DesktopMouse/DoubleClickTime".
QString storeKey(const char* name) {
    return QtDesktopMouseSettings::storeGroup() + QLatin1Char('/') + QLatin1String(name);
}
const char kDoubleClickTimeKey[] = "DoubleClickTime";
const char kWheelScrollLinesKey[] = "WheelScrollLines";
const char kPointerSpeedKey[] = "PointerSpeed";

SettingsFile openStore() {
    return SettingsFile(QString::fromLatin1(kSettingsOrganization),
                        QString::fromLatin1(kSettingsApplication));
}

std::optional<qulonglong> storedNumber(const SettingsFile& store, const char* name) {
    const std::optional<QString> value = store.text(storeKey(name));
    if (!value)
        return std::nullopt;
    bool ok = false;
    // Parsing is in base 10 only, so negative, empty or non-numeric text fails and the stored
    // value is skipped.
    const qulonglong number = value->trimmed().toULongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

bool saveNumber(const char* name, qulonglong value) {
    return changeSettings(QString::fromLatin1(kSettingsOrganization),
                          QString::fromLatin1(kSettingsApplication), {{storeKey(name), value}});
}

QGuiApplication* guiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

bool isDoubleClickTime(qulonglong ms) {
    return ms >= 1 && ms <= QtDesktopMouseSettings::kDoubleClickTimeMax;
}

bool isWheelScrollLines(qulonglong lines) {
    // For example, 100 and the page-scroll value pass, while 101 is refused.
    return lines <= kWheelLinesMax || lines == kWheelPageScroll;
}

bool isPointerSpeed(qulonglong speed) {
    return speed >= static_cast<qulonglong>(QtDesktopMouseSettings::kPointerSpeedMin) &&
           speed <= static_cast<qulonglong>(QtDesktopMouseSettings::kPointerSpeedMax);
}

// The style hints belong to the user-interface thread; a change from a worker is carried
// out there. Without a GUI application there is nothing to apply to.
void applyToProgram(std::optional<int> doubleClickTime, std::optional<int> wheelScrollLines) {
    QGuiApplication* application = guiApplication();
    if (!application)
        return;
    // AutoConnection runs the lambda at once on the application's thread and queues it from any
    // other thread. The lambda captures copies of both optionals, so it outlives the caller's
    // values.
    QMetaObject::invokeMethod(
        application,
        [doubleClickTime, wheelScrollLines] {
            QStyleHints* hints = QGuiApplication::styleHints();
            if (doubleClickTime)
                hints->setMouseDoubleClickInterval(*doubleClickTime);
            if (wheelScrollLines)
                hints->setWheelScrollLines(*wheelScrollLines);
        },
        Qt::AutoConnection);
}

// A screen per notch is no line count Qt knows.
std::optional<int> programWheelLines(UINT lines) {
    // The earlier checks leave only the page-scroll value above 100, so that value alone maps to
    // nothing here.
    if (lines > kWheelLinesMax)
        return std::nullopt;
    return static_cast<int>(lines);
}

DesktopMouseValues programDefaults() {
    DesktopMouseValues values;
    values.doubleClickTime = QtDesktopMouseSettings::kDefaultDoubleClickTime;
    values.pointerSpeed = QtDesktopMouseSettings::kDefaultPointerSpeed;
    // The style hints are read on the user-interface thread only.
    const QGuiApplication* application = guiApplication();
    // Off the user-interface thread the fixed defaults stay, including the struct's default of 3
    // wheel lines.
    if (application && QThread::currentThread() == application->thread()) {
        const QStyleHints* hints = QGuiApplication::styleHints();
        const int interval = hints->mouseDoubleClickInterval();
        // The check interval > 0 keeps a negative interval from wrapping when it is cast to
        // unsigned.
        if (interval > 0 && isDoubleClickTime(static_cast<qulonglong>(interval)))
            values.doubleClickTime = static_cast<UINT>(interval);
        const int lines = hints->wheelScrollLines();
        if (lines >= 0 && isWheelScrollLines(static_cast<qulonglong>(lines)))
            values.wheelScrollLines = static_cast<UINT>(lines);
    }
    return values;
}

std::mutex g_instanceMutex;
std::shared_ptr<DesktopMouseSettings> g_instance;

} // namespace

struct QtDesktopMouseSettings::State {
    mutable std::mutex mutex;
    DesktopMouseValues values;
};

QtDesktopMouseSettings::QtDesktopMouseSettings() : m_state(std::make_unique<State>()) {
    DesktopMouseValues values = programDefaults();
    // For example, a stored "9000" fails isDoubleClickTime against the maximum of 5000, so the
    // default or the style-hint value remains.
    const SettingsFile store = openStore();
    // A value the store holds in a form no desktop uses is left out, not guessed at.
    if (const auto ms = storedNumber(store, kDoubleClickTimeKey); ms && isDoubleClickTime(*ms))
        values.doubleClickTime = static_cast<UINT>(*ms);
    if (const auto lines = storedNumber(store, kWheelScrollLinesKey); lines && isWheelScrollLines(*lines))
        values.wheelScrollLines = static_cast<UINT>(*lines);
    if (const auto speed = storedNumber(store, kPointerSpeedKey); speed && isPointerSpeed(*speed))
        values.pointerSpeed = static_cast<int>(*speed);
    m_state->values = values;
    // The double-click time is always applied, while the wheel lines are applied only when they
    // are a line count.
    applyToProgram(static_cast<int>(values.doubleClickTime), programWheelLines(values.wheelScrollLines));
}

QtDesktopMouseSettings::~QtDesktopMouseSettings() = default;

DesktopMouseValues QtDesktopMouseSettings::values() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->values;
}

bool QtDesktopMouseSettings::setDoubleClickTime(UINT ms, DesktopChangeScope scope) {
    // As the desktops do: 0 asks for the default, a longer time is cut to the longest.
    if (ms == 0)
        ms = kDefaultDoubleClickTime;
    // This setter never refuses a value: 0 becomes 500 and, for example, 8000 is cut to 5000.
    ms = std::min(ms, kDoubleClickTimeMax);
    {
        std::lock_guard lock(m_state->mutex);
        m_state->values.doubleClickTime = ms;
    }
    applyToProgram(static_cast<int>(ms), std::nullopt);
    // The in-memory value and the style hints change before the save, so a failed save returns
    // false while the change still holds for this session.
    return scope == DesktopChangeScope::Session || saveNumber(kDoubleClickTimeKey, ms);
}

bool QtDesktopMouseSettings::setWheelScrollLines(UINT lines, DesktopChangeScope scope) {
    if (!isWheelScrollLines(lines))
        return false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->values.wheelScrollLines = lines;
    }
    applyToProgram(std::nullopt, programWheelLines(lines));
    return scope == DesktopChangeScope::Session || saveNumber(kWheelScrollLinesKey, lines);
}

bool QtDesktopMouseSettings::setPointerSpeed(int speed, DesktopChangeScope scope) {
    if (speed < kPointerSpeedMin || speed > kPointerSpeedMax)
        return false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->values.pointerSpeed = speed;
    }
    // The desktop's own pointer speed is not the program's to change.
    return scope == DesktopChangeScope::Session ||
           saveNumber(kPointerSpeedKey, static_cast<qulonglong>(speed));
}

DesktopMouseSettings& desktopMouseSettings() {
    // The instance is created lazily under the mutex, so concurrent first calls create only one.
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_shared<QtDesktopMouseSettings>();
    return *g_instance;
}

void setDesktopMouseSettings(std::shared_ptr<DesktopMouseSettings> implementation) {
    std::lock_guard lock(g_instanceMutex);
    // Passing null is allowed: the next call of desktopMouseSettings then creates a fresh
    // QtDesktopMouseSettings.
    g_instance = std::move(implementation);
}

} // namespace platform
