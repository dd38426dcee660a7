#include "app/program_objects.h"

#include "app/hub_log.h"
#include "device/device_macro.h"
#include "keytables/key_label_tables.h"
#include "platform/app_ini.h"
#include "platform/settings_file.h"
#include "platform/ui/after_first_paint.h"

#include <QCoreApplication>

namespace {

// When nothing has been painted by then (a start in the tray), the messages come anyway.
constexpr std::chrono::milliseconds kSettingsMessagesLatest{1000};

// Constant-initialised: set only while an owner lives.
ProgramObjects* g_programObjects = nullptr;

} // namespace

void ProgramObjects::HoldSettingsMessagesUntilFirstPaint() {
    // What the settings files say (a file that cannot be used, a failed save) is told once the
    // first window is on screen: the start does not wait for the answer.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        platform::holdSettingsMessages();
        platform::runAfterFirstPaint(
            application, [] { platform::releaseSettingsMessages(); }, kSettingsMessagesLatest);
    }
}

ProgramObjects::SettingsSession::SettingsSession(const Tracer& tracer) : m_tracer(tracer) {
    HoldSettingsMessagesUntilFirstPaint();
    if (!g_AppIni.Exchange(false))
        qCWarning(lcHub) << "the settings could not be read; the defaults are used";
    m_tracer(QStringLiteral("settings loaded"));
}

ProgramObjects::SettingsSession::~SettingsSession() {
    Save();
    platform::logHeldSettingsMessages();
}

bool ProgramObjects::SettingsSession::Save() {
    if (!g_AppIni.Exchange(true)) {
        qCWarning(lcHub) << "the settings could not be written";
        m_tracer(QStringLiteral("settings not saved"));
        return false;
    }
    m_tracer(QStringLiteral("settings saved"));
    return true;
}

ProgramObjects::DeviceMacroList::~DeviceMacroList() {
    std::vector<DeviceMacro>().swap(theDeviceMacros);
}

// The order of the modules as the program has always put them together; the settings store
// comes first so that it is saved after everything else has gone.
ProgramObjects::ProgramObjects(Trace trace)
    : m_tracer(std::move(trace)), m_settings(m_tracer),
      m_zephyk(m_tracer, "Zephyk page keys", KeyLabelsUs111), m_mice(m_tracer, "mouse command layers"),
      m_deviceMacros(m_tracer, "device macros"), m_timerPeriod(m_tracer, "timer period holder"),
      m_keyPicker(m_tracer, "key picker keys", KeyLabelsUs108),
      m_keyboardAdd(m_tracer, "single-key dialog keys", KeyLabelsUs105),
      m_ambrel(m_tracer, "Marrowin page keys", KeyLabelsUs111),
      m_quillet(m_tracer, "BLE NumPad page keys", KeyLabelsKeypad22),
      m_numPad(m_tracer, "NumPad page keys", KeyLabelsKeypad22),
      m_splitPicker(m_tracer, "split key picker keys", SplitKeyLabelsUs),
      m_dorlanite(m_tracer, "split keyboard page keys", SplitKeyLabelsUs) {
    g_programObjects = this;
}

ProgramObjects::~ProgramObjects() {
    if (g_programObjects == this)
        g_programObjects = nullptr;
}

ProgramObjects* ProgramObjects::Current() {
    return g_programObjects;
}
