#pragma once

#include "keytables/ui/key_window_arrays.h"
#include "macros/mm_timer.h"
#include "mouse/mouse_family.h"

#include <functional>
#include <utility>

#include <QString>

// The one owner of the program's long-lived objects that are no window: built after the
// application object and before the hub, in a fixed order, and destroyed in the reverse
// order after the hub has ended. The settings store is loaded first and saved last, so
// every change made while the program ran is written, and written after the hub is gone.
//
// Nothing here is built by static initialisation: the caption tables are constant data and
// the other objects are members, so no object depends on the order in which the modules'
// statics come to life.
class ProgramObjects {
public:
    // Told "built <name>" after each object is built, "destroying <name>" before each is
    // destroyed, "settings loaded", and "settings saved" or, when the store could not be
    // written, "settings not saved".
    using Trace = std::function<void(const QString&)>;

    explicit ProgramObjects(Trace trace = {});
    ~ProgramObjects();
    ProgramObjects(const ProgramObjects&) = delete;
    ProgramObjects& operator=(const ProgramObjects&) = delete;

    // The live owner, or nullptr outside its life.
    static ProgramObjects* Current();

    // Messages about the settings files wait until the first window has been painted (or a
    // second has passed without one). Building the owner does this too; a start that reads
    // or saves settings before it calls this first.
    static void HoldSettingsMessagesUntilFirstPaint();

    // Saves the settings store now, as its end will again: for an end of the session that
    // may not wait for the program's own. False when the store could not be written.
    bool SaveSettings() { return m_settings.Save(); }

    // The command-layer object of each mouse family.
    MouseFamily& Mouse(MouseFamilyIndex family) { return (*m_mice)[family]; }

private:
    class Tracer {
    public:
        explicit Tracer(Trace trace) : m_trace(std::move(trace)) {}
        void operator()(const QString& text) const {
            if (m_trace)
                m_trace(text);
        }

    private:
        Trace m_trace;
    };

    // One object of the order, telling the trace when it is built and when it goes.
    template <class T>
    class Step {
    public:
        template <class... Args>
        Step(const Tracer& tracer, const char* name, Args&&... args)
            : m_tracer(tracer), m_name(name), m_object(std::forward<Args>(args)...) {
            m_tracer(QStringLiteral("built ") + m_name);
        }
        ~Step() { m_tracer(QStringLiteral("destroying ") + m_name); }
        T& operator*() { return m_object; }
        T* operator->() { return &m_object; }

    private:
        const Tracer& m_tracer;
        QString m_name;
        T m_object;
    };

    // Loads the settings store when built and saves it when destroyed.
    class SettingsSession {
    public:
        explicit SettingsSession(const Tracer& tracer);
        ~SettingsSession();
        bool Save();

    private:
        const Tracer& m_tracer;
    };

    // The device macros the command layer reads and writes; emptied at the end.
    struct DeviceMacroList {
        ~DeviceMacroList();
    };

    Tracer m_tracer;
    SettingsSession m_settings;
    Step<ZephykKeyArrays> m_zephyk;
    Step<MouseFamilies> m_mice;
    Step<DeviceMacroList> m_deviceMacros;
    // The recorder's time stamps want the finest timer period for the whole run.
    Step<CMmTimer> m_timerPeriod;
    Step<KeyboardKeyArrays> m_keyPicker;
    Step<KeyboardAddKeyArrays> m_keyboardAdd;
    Step<AmbrelKeyArrays> m_ambrel;
    Step<QuilletKeyArrays> m_quillet;
    Step<NumPadKeyArrays> m_numPad;
    Step<SplitPickerKeyArrays> m_splitPicker;
    Step<DorlaniteKeyArrays> m_dorlanite;
};
