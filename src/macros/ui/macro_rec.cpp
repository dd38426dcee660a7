/*
 * Records key and mouse input into a macro's event list while the recorder window is hidden. Input
 * arrives through PostRecKey and PostRecMouse, which queue a call that stores a RecInput in member
 * fields and then runs OnRecKey or OnRecMouse. Those turn it into key, mouse and delay events,
 * filtered by the option bits in g_AppIni.RecOptions. SetRecording switches between the visible
 * editor and the hidden recording state with its status window, and a timer appends the new events
 * to the list. OnInitDialog must run first, since it supplies the macro and clears the held-key
 * list the key handling shares.
 */
#include "macros/ui/macro_rec.h"

#include "controls/draw_text.h"
#include "controls/ui/gdip_button.h"
#include "keytables/key_names.h"
#include "macros/macro_event_editing.h"
#include "macros/macro_event_text.h"
#include "macros/macro_list.h"
#include "macros/macro_strings.h"
#include "macros/ui/macro_edit_look.h"
#include "macros/ui/macro_routing.h"
#include "macros/ui/rec_status.h"
#include "platform/app_ini.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/string_table.h"
#include "platform/ui/page_slots.h"

#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

// The live recorder. The constructor sets it, and the destructor clears it only if it still points
// to that instance.
CMacroRec* g_pMacroRec = nullptr;
// Exists only while recording: created by SetRecording(true), then released on stop or by the
// destructor.
CRecStatus* g_pRecStatus = nullptr;
// The window hidden along with the number pad while recording and shown again when it stops; when
// it is null, neither is touched.
QPointer<QWidget> g_pMacroRecOwner;
// Codes pressed during recording and not yet released. AddKeyEvent pushes one per press and erases
// one per matching release.
std::vector<std::uint32_t> g_RecHeldKeys;

namespace {

// Pause after the absolute move to 0,0 that starts relative mouse recording.
constexpr std::int32_t kOriginDelayMs = 50;
// Gap between the press and release written for a key released without a recorded press.
constexpr std::int32_t kUnseenPressDelayMs = 20;

// One option check box: its control id, the RecOptions bit it toggles, its place and its object
// name.
struct OptionBox {
    UINT id;
    std::int32_t bit;
    QPoint at;
    const char* name;
};
// Position and absolute sit at x 44 rather than 24, indented under the buttons option whose mouse
// events they refine.
constexpr OptionBox kOptionBoxes[] = {
    {CMacroRec::IDC_OPT_KEYS, RECOPT_KEYS, {24, 357}, "optKeys"},
    {CMacroRec::IDC_OPT_BUTTONS, RECOPT_BUTTONS, {24, 377}, "optButtons"},
    {CMacroRec::IDC_OPT_POSITION, RECOPT_POSITION, {44, 397}, "optPosition"},
    {CMacroRec::IDC_OPT_ABSOLUTE, RECOPT_ABSOLUTE, {44, 417}, "optAbsolute"},
    {CMacroRec::IDC_OPT_WHEEL, RECOPT_WHEEL, {24, 463}, "optWheel"},
    {CMacroRec::IDC_OPT_DELAYS, RECOPT_DELAYS, {24, 483}, "optDelays"},
};

// Empty unless SetTimeSource installs a function. While empty, Now reads the steady clock.
std::function<DWORD()>& timeSource() {
    static std::function<DWORD()> source;
    return source;
}

// Mouse flags of a button code: press and release.
bool buttonFlags(BYTE code, std::uint32_t& press, std::uint32_t& release) {
    switch (code) {
    case MACRO_BUTTON_LEFT:
        press = MOUSE_LEFTDOWN;
        release = MOUSE_LEFTUP;
        return true;
    case MACRO_BUTTON_RIGHT:
        press = MOUSE_RIGHTDOWN;
        release = MOUSE_RIGHTUP;
        return true;
    case MACRO_BUTTON_MIDDLE:
        press = MOUSE_MIDDLEDOWN;
        release = MOUSE_MIDDLEUP;
        return true;
    case MACRO_BUTTON_X1:
        press = MOUSE_XBUTTON_BACK << 16 | MOUSE_XDOWN;
        release = MOUSE_XBUTTON_BACK << 16 | MOUSE_XUP;
        return true;
    case MACRO_BUTTON_X2:
        press = MOUSE_XBUTTON_FORWARD << 16 | MOUSE_XDOWN;
        release = MOUSE_XBUTTON_FORWARD << 16 | MOUSE_XUP;
        return true;
    default:
        return false;
    }
}

} // namespace

// Takes steady-clock milliseconds divided by the program's clock scale, then truncates to DWORD.
// With a scale of 0.5, 1000 real ms read as 2000. A wrap of the DWORD still gives the right gap,
// because AddElapsedDelay subtracts unsigned values.
DWORD CMacroRec::Now() {
    if (timeSource())
        return timeSource()();
    using namespace std::chrono;
    const auto real = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Program time: under the test time scale a real millisecond stands for more.
    return static_cast<DWORD>(static_cast<long long>(static_cast<double>(real) / platform::Clock::scale()));
}

// Passing an empty function returns Now to the steady clock.
void CMacroRec::SetTimeSource(std::function<DWORD()> source) {
    timeSource() = std::move(source);
}

// Registers itself as the global recorder, then builds every edit and button at fixed places.
// Button(id) later depends on every control id used here landing in m_buttons. The distance edit
// stays hidden but is still read by SetRecording.
CMacroRec::CMacroRec(QWidget* parent) : CommandDialog(parent) {
    g_pMacroRec = this;
    setObjectName(QStringLiteral("MacroRec"));
    setWindowTitle(QStringLiteral("MACRO REC"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    SetDragMoves(true);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setGeometry(150, 60, 187, 22);
    m_count = new QLineEdit(this);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setGeometry(48, 300, 68, 22);
    m_interval = new QLineEdit(this);
    m_interval->setObjectName(QStringLiteral("interval"));
    m_interval->setGeometry(48, 510, 68, 22);
    m_distance = new QLineEdit(this);
    m_distance->setObjectName(QStringLiteral("distance"));
    m_distance->hide();
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("events"));
    m_list->setGeometry(227, 129, 346, 553);

    // The three radios go in first; the six option boxes then all route to OnOptionClicked with
    // their own id.
    MakeRepeatRadios(this, m_buttons);
    for (const OptionBox& option : kOptionBoxes) {
        CGdipButton* box = MakeMacroButton(this, option.id, PNG_OPTION, PNG_OPTION_ON,
                                           QRect(option.at, QSize(16, 16)), QLatin1String(option.name));
        m_buttons.push_back(box);
        m_commands.on(option.id, [this](UINT id) { OnOptionClicked(id); });
    }
    m_buttons.push_back(MakeMacroButton(this, IDOK, PNG_BUTTON, 0, {340, 685, 87, 26}, QStringLiteral("ok")));
    m_buttons.push_back(
        MakeMacroButton(this, IDCANCEL, PNG_CLOSE, 0, {556, 10, 12, 12}, QStringLiteral("close")));
    CGdipButton* startStop =
        MakeMacroButton(this, IDC_START_STOP, PNG_BUTTON, 0, {340, 60, 87, 26}, QStringLiteral("startStop"));
    // As a check box, its check state flips on each click before OnStartStop reads it.
    startStop->SetCheckBoxStyle(true);
    m_buttons.push_back(startStop);

    m_commands.on(IDC_REPEAT_INFINITE, [this](UINT) { SetRepeatMode(MacroRepeatMode::UntilStopped); });
    m_commands.on(IDC_REPEAT_WHILE_PRESSED, [this](UINT) { SetRepeatMode(MacroRepeatMode::WhileHeld); });
    m_commands.on(IDC_REPEAT_COUNT, [this](UINT) { SetRepeatMode(MacroRepeatMode::Fixed); });
    m_commands.on(IDC_START_STOP, [this](UINT) { OnStartStop(); });
    m_commands.on(IDOK, [this](UINT) { OnOK(); });
    m_commands.on(IDCANCEL, [this](UINT) { OnCancel(); });
    m_commands.on(IDC_REC_KEY, [this](UINT) { OnRecKey(); });
    m_commands.on(IDC_REC_MOUSE, [this](UINT) { OnRecMouse(); });
    connect(m_name, &QLineEdit::textEdited, this, [this] { OnNameChange(); });
}

// Deletes the status window outright, since a recording may still be running when the recorder
// goes away.
CMacroRec::~CMacroRec() {
    if (g_pRecStatus != nullptr) {
        delete g_pRecStatus;
        g_pRecStatus = nullptr;
    }
    if (g_pMacroRec == this)
        g_pMacroRec = nullptr;
}

// Null when no button has id; the callers in this file pass only ids the constructor created.
CGdipButton* CMacroRec::Button(UINT id) const {
    return FindMacroButton(m_buttons, id);
}

// The background is loaded once and fixes the window size. The movement bit is cleared on every
// open, so it never carries over into a new session.
bool CMacroRec::OnInitDialog() {
    if (m_background.isNull())
        m_background = LoadMacroBackground(PNG_BACKGROUND, QSize(kWidth, kHeight));
    setFixedSize(m_background.size());
    move(CentredOnWorkArea(m_background.size()).topLeft());
    m_name->setMaxLength(MACRO_NAME_EDIT_CHARS);
    g_AppIni.Exchange(false);
    g_AppIni.RecOptions &= ~RECOPT_MOVEMENT;
    // A key held when an earlier recording ended must not turn a later release into nothing.
    g_RecHeldKeys.clear();

    SetMacroButtonCaption(*Button(IDOK), QStringLiteral("OK"));
    SetMacroButtonCaption(*Button(IDC_START_STOP), QStringLiteral("START"));

    // Lives for the whole program and is reset to an empty macro whenever the dialog opens without
    // one.
    static CMacro s_scratch;
    if (macro == nullptr) {
        s_scratch = CMacro{};
        macro = &s_scratch;
    }
    // Only a nameless macro gets the defaults: a free name with the recorded prefix, the new-macro
    // options and repeat, a lone start event and the count mode. A named macro keeps repeatMode
    // from earlier use.
    if (macro->name.isEmpty()) {
        macro->name = FirstFreeMacroName(theMacros, kRecordedMacroNamePrefix);
        macro->options = NEW_MACRO_OPTIONS;
        macro->repeat = NEW_MACRO_REPEAT;
        macro->events.assign(1, MacroEvent::start());
        SetRepeatMode(MacroRepeatMode::Fixed);
    }
    nameText = macro->name;
    m_name->setText(macro->name);

    // Cleared first because RefreshList only appends rows past the current count, so stale rows
    // from an earlier macro would otherwise stay.
    m_list->clear();
    RefreshList();
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    UpdateStatusText();

    recording = false;
    lastEventTime = 0;
    // The edits must be filled before SetRecording(false), which reads distance and interval back
    // into g_AppIni.
    m_distance->setText(QString::number(g_AppIni.RecMouseDistance));
    m_interval->setText(QString::number(g_AppIni.RecEventTimeInterval));
    m_count->setText(QString::number(macroRepeatCount(macro->repeat)));
    SetRecording(false);
    m_list->setFocus(Qt::OtherFocusReason);
    RefreshOptionFaces();
    Button(IDC_OPT_ABSOLUTE)->setEnabled((g_AppIni.RecOptions & RECOPT_POSITION) != 0);
    // This timer drives RefreshList, so events added during recording appear in the list.
    SetTimer(IDT_REC_REFRESH, kRefreshMs);
    return true;
}

// The count edit is enabled only in count mode, and exactly one radio shows the checked look.
void CMacroRec::SetRepeatMode(MacroRepeatMode mode) {
    repeatMode = mode;
    m_count->setEnabled(mode == MacroRepeatMode::Fixed);
    const std::pair<UINT, MacroRepeatMode> radios[] = {{IDC_REPEAT_INFINITE, MacroRepeatMode::UntilStopped},
                                                       {IDC_REPEAT_WHILE_PRESSED, MacroRepeatMode::WhileHeld},
                                                       {IDC_REPEAT_COUNT, MacroRepeatMode::Fixed}};
    for (const auto& [id, radioMode] : radios) {
        CGdipButton* radio = Button(id);
        radio->SetCheckedLook(radioMode == mode);
        radio->update();
    }
}

// Both directions first copy the distance and interval edits into g_AppIni. Both also reset
// originSet, so the next relative move starts with a new origin.
void CMacroRec::SetRecording(bool on) {
    g_AppIni.RecMouseDistance = static_cast<std::int32_t>(ReadEditNumber(m_distance->text()));
    g_AppIni.RecEventTimeInterval = static_cast<std::int32_t>(ReadEditNumber(m_interval->text()));
    originSet = 0;
    CGdipButton* startStop = Button(IDC_START_STOP);
    QWidget* numPad = g_pNumPad.data();
    QWidget* owner = g_pMacroRecOwner.data();
    // Starting hides this window, then the number pad and the owner, but the pad only when an
    // owner exists. lastEventTime is stamped so the first delay counts from the start, and a
    // single status window is created.
    if (on) {
        startStop->SetCheck(1);
        SetMacroButtonCaption(*startStop, QStringLiteral("STOP"));
        EnableOptions(false);
        hide();
        if (owner != nullptr) {
            if (numPad != nullptr)
                numPad->hide();
            owner->hide();
        }
        recording = true;
        lastEventTime = Now();
        if (g_pRecStatus == nullptr) {
            g_pRecStatus = new CRecStatus(nullptr);
            g_pRecStatus->Create(CRecStatus::IDD, nullptr);
            g_pRecStatus->show();
        }
        return;
    }
    recording = false;
    startStop->SetCheck(0);
    SetMacroButtonCaption(*startStop, QStringLiteral("START"));
    if (owner != nullptr) {
        if (numPad != nullptr)
            numPad->show();
        owner->show();
    }
    show();
    EnableOptions(true);
    // The global is cleared before destroying, so code reading g_pRecStatus sees null from here
    // on. deleteLater defers the deletion to the event loop.
    if (g_pRecStatus != nullptr) {
        CRecStatus* status = g_pRecStatus;
        g_pRecStatus = nullptr;
        status->DestroyWindow();
        status->deleteLater();
    }
}

// Disables every option while recording. Re-enabling restores the count edit and the absolute box
// from their own rules rather than enabling them outright.
void CMacroRec::EnableOptions(bool enable) {
    for (const OptionBox& option : kOptionBoxes)
        Button(option.id)->setEnabled(enable);
    for (QLineEdit* edit : {m_distance, m_interval, m_count})
        edit->setEnabled(enable);
    if (enable) {
        m_count->setEnabled(repeatMode == MacroRepeatMode::Fixed);
        Button(IDC_OPT_ABSOLUTE)->setEnabled((g_AppIni.RecOptions & RECOPT_POSITION) != 0);
        RefreshOptionFaces();
    }
}

// Exchange(true) runs before the bits are read. Each box's look follows its bit, and a box whose
// bit is off also has its check cleared.
void CMacroRec::RefreshOptionFaces() {
    g_AppIni.Exchange(true);
    for (const OptionBox& option : kOptionBoxes) {
        CGdipButton* box = Button(option.id);
        const bool set = (g_AppIni.RecOptions & option.bit) != 0;
        box->SetCheckedLook(set);
        if (!set)
            box->SetCheck(0);
        box->update();
    }
}

// XOR toggles the clicked box's bit. The movement id is not among the boxes and is toggled on its
// own. Changing position re-evaluates whether absolute can be used.
void CMacroRec::OnOptionClicked(UINT id) {
    for (const OptionBox& option : kOptionBoxes) {
        if (option.id == id)
            g_AppIni.RecOptions ^= option.bit;
    }
    if (id == IDC_OPT_MOVEMENT)
        g_AppIni.RecOptions ^= RECOPT_MOVEMENT;
    RefreshOptionFaces();
    if (id == IDC_OPT_POSITION)
        Button(IDC_OPT_ABSOLUTE)->setEnabled((g_AppIni.RecOptions & RECOPT_POSITION) != 0);
}

// The click has already flipped the check state, so checked means start and unchecked means stop.
void CMacroRec::OnStartStop() {
    SetRecording(Button(IDC_START_STOP)->GetCheck() != 0);
    m_list->setFocus(Qt::OtherFocusReason);
}

// When FitMacroName changes the text, the edit is rewritten and the cursor put at the end.
// nameText always holds what the edit finally shows.
void CMacroRec::OnNameChange() {
    const QString text = m_name->text();
    const QString fitted = FitMacroName(text);
    if (fitted != text) {
        m_name->setText(fitted);
        m_name->setCursorPosition(static_cast<int>(fitted.size()));
    }
    nameText = m_name->text();
}

RecInput CMacroRec::Input() const {
    return {inputCode, inputScan, inputDown, inputMoved, inputWheel, inputX, inputY};
}

void CMacroRec::SetInput(const RecInput& input) {
    inputCode = input.code;
    inputScan = input.scan;
    inputDown = input.down;
    inputMoved = input.moved;
    inputWheel = input.wheel;
    inputX = input.x;
    inputY = input.y;
}

// input is captured by value and applied before the handler runs, because OnRecKey and OnRecMouse
// read only the member fields.
void CMacroRec::PostRecKey(const RecInput& input) {
    platform::PostCall(this, [this, input] {
        SetInput(input);
        OnRecKey();
    });
}

void CMacroRec::PostRecMouse(const RecInput& input) {
    platform::PostCall(this, [this, input] {
        SetInput(input);
        OnRecMouse();
    });
}

// True only when the widget under the point is the start/stop button or, while it exists, the
// status window's stop button.
bool CMacroRec::IsOverRecordButtons(const QPoint& globalPosition) const {
    const QWidget* under = QApplication::widgetAt(globalPosition);
    if (under == nullptr)
        return false;
    return under == Button(IDC_START_STOP) ||
           (g_pRecStatus != nullptr && under == &g_pRecStatus->StopButton());
}

// A press of the record hotkey toggles recording, and the hotkey itself is never recorded. Keys
// are kept only with the keys option. A release is always written. A press is written only when
// its vk or scan differs from the last press, so auto-repeat of a held key gives one press. A
// release of that same key clears the memory, so the next press is written again.
void CMacroRec::OnRecKey() {
    const BYTE hotKey = static_cast<BYTE>(g_AppIni.KeyMacroRecord & 0xFF);
    if (inputCode == hotKey && inputDown == 1)
        SetRecording(!recording);
    if (!recording || inputCode == hotKey || (g_AppIni.RecOptions & RECOPT_KEYS) == 0)
        return;
    if (inputDown == 0) {
        if (inputCode == lastVk && inputScan == lastScan) {
            lastVk = 0;
            lastScan = 0;
        }
        AddKeyEvent(inputCode, inputScan, 2);
        return;
    }
    bool isNew = false;
    if (inputCode != lastVk) {
        lastVk = inputCode;
        isNew = true;
    }
    if (inputScan != lastScan) {
        lastScan = inputScan;
        isNew = true;
    }
    if (isNew)
        AddKeyEvent(inputCode, inputScan, 1);
}

// The hotkey check runs here too, so a mouse code bound as the hotkey toggles recording. Before
// the first relative move of a recording, lastX and lastY restart at 0,0, matching the origin move
// AddMouseEvent writes.
void CMacroRec::OnRecMouse() {
    const BYTE hotKey = static_cast<BYTE>(g_AppIni.KeyMacroRecord & 0xFF);
    if (inputCode == hotKey && inputDown == 1)
        SetRecording(!recording);
    if (!recording)
        return;
    if (originSet == 0) {
        lastX = 0;
        lastY = 0;
    }
    std::uint32_t press = 0;
    std::uint32_t release = 0;
    // Without the position option, the flags carry no move bit, so AddMouseEvent writes only the
    // button event at 0,0.
    if ((g_AppIni.RecOptions & RECOPT_BUTTONS) != 0 && buttonFlags(inputCode, press, release)) {
        std::uint32_t flags = inputDown != 0 ? press : release;
        if ((g_AppIni.RecOptions & RECOPT_POSITION) != 0) {
            std::int32_t px = inputX;
            std::int32_t py = inputY;
            if ((g_AppIni.RecOptions & RECOPT_ABSOLUTE) != 0) {
                flags |= MOUSE_MOVE | MOUSE_ABSOLUTE;
                if ((g_AppIni.RecOptions & RECOPT_PRESCALED) != 0) {
                    const QSize screen = PrimaryScreenSize();
                    NormalizeToAbsolute(px, py, screen.width(), screen.height());
                    flags |= MOUSE_PRESCALED;
                }
                AddMouseEvent(px, py, flags);
            } else {
                flags |= MOUSE_MOVE;
                AddMouseEvent(static_cast<std::int32_t>(static_cast<std::int64_t>(px) - lastX),
                              static_cast<std::int32_t>(static_cast<std::int64_t>(py) - lastY), flags);
            }
            lastX = px;
            lastY = py;
        } else {
            AddMouseEvent(inputX, inputY, flags);
        }
    }
    // The wheel delta goes into the high 16 bits above the wheel flag.
    if ((g_AppIni.RecOptions & RECOPT_WHEEL) != 0 &&
        (inputCode == MACRO_BUTTON_WHEEL_FORWARD || inputCode == MACRO_BUTTON_WHEEL_BACK))
        AddMouseEvent(inputX, inputY, static_cast<std::uint32_t>(inputWheel) << 16 | MOUSE_WHEEL);
}

void CMacroRec::Append(const MacroEvent& event) {
    macro->events.push_back(event);
}

// Once the event count, start event included, reaches kEventLimit, recording stops and the message
// appears. The true result tells the caller to append nothing.
bool CMacroRec::EventLimitReached() {
    if (macro->events.size() < kEventLimit)
        return false;
    SetRecording(false);
    platform::prompts().message(platform::loadUiString(IDS_MACRO_TOO_LONG), platform::PromptButtons::Ok);
    return true;
}

// Only with the delays option. A delay is written when at least the interval has passed and the
// macro holds more than its start event. With an interval of 100 and a last time of 1000, a time
// of 1250 writes 250. A time of 1050 writes nothing, yet the time still advances, so those 50 ms
// are dropped.
void CMacroRec::AddElapsedDelay() {
    if ((g_AppIni.RecOptions & RECOPT_DELAYS) == 0)
        return;
    const DWORD now = Now();
    const auto elapsed = static_cast<std::int32_t>(now - lastEventTime);
    if (elapsed >= g_AppIni.RecEventTimeInterval && macro->events.size() >= 2) {
        if (!EventLimitReached())
            Append(MacroEvent::delay(elapsed));
    }
    lastEventTime = now;
}

// The delay is added before the recording and limit checks. A press records its code in
// g_RecHeldKeys. A release removes one matching entry, or, when none exists, is preceded by a
// press and a 20 ms pause so each release is paired.
void CMacroRec::AddKeyEvent(BYTE vk, BYTE scan, int action) {
    if (macro == nullptr)
        return;
    AddElapsedDelay();
    if (!recording || EventLimitReached())
        return;
    const auto code = static_cast<std::uint32_t>(macroKeyCode(vk, scan));
    if (action == 1) {
        g_RecHeldKeys.push_back(code);
        Append(MacroEvent::key(static_cast<std::int32_t>(code), MACRO_KEY_PRESS));
        return;
    }
    const auto held = std::find(g_RecHeldKeys.begin(), g_RecHeldKeys.end(), code);
    if (held != g_RecHeldKeys.end()) {
        g_RecHeldKeys.erase(held);
    } else {
        // Never release a key the macro did not press.
        Append(MacroEvent::key(static_cast<std::int32_t>(code), MACRO_KEY_PRESS));
        Append(MacroEvent::delay(kUnseenPressDelayMs));
    }
    Append(MacroEvent::key(static_cast<std::int32_t>(code), MACRO_KEY_RELEASE));
}

// The first relative move of a recording is preceded by an absolute move to 0,0 and a 50 ms pause;
// originSet makes that happen once. Move bits form their own event. The remaining button or wheel
// bits follow at 0,0, after a MACRO_MOUSE_GAP_MS pause when position is recorded. A relative left
// press therefore gives origin, pause, move, gap and press.
void CMacroRec::AddMouseEvent(std::int32_t x, std::int32_t y, std::uint32_t flags) {
    if (macro == nullptr)
        return;
    AddElapsedDelay();
    if (!recording || EventLimitReached())
        return;
    if ((flags & MOUSE_MOVE) != 0 && (flags & MOUSE_ABSOLUTE) == 0 && originSet == 0) {
        Append(MacroEvent::mouse(0, 0, static_cast<std::int32_t>(MOUSE_MOVE | MOUSE_ABSOLUTE)));
        Append(MacroEvent::delay(kOriginDelayMs));
        ++originSet;
    }
    if ((flags & MOUSE_MOVE) != 0) {
        const std::uint32_t moveBits = MOUSE_ABSOLUTE | MOUSE_PRESCALED | MOUSE_MOVE;
        Append(MacroEvent::mouse(x, y, static_cast<std::int32_t>(flags & moveBits)));
        flags &= ~moveBits;
    }
    if (flags == 0)
        return;
    if ((g_AppIni.RecOptions & RECOPT_POSITION) != 0)
        Append(MacroEvent::delay(MACRO_MOUSE_GAP_MS));
    Append(MacroEvent::mouse(0, 0, static_cast<std::int32_t>(flags)));
}

// Other timer ids go to the base dialog.
void CMacroRec::OnTimer(UINT id) {
    if (id == IDT_REC_REFRESH) {
        RefreshList();
        return;
    }
    CommandDialog::OnTimer(id);
}

// Only appends rows for events past the list's count and never removes any. When it adds rows, it
// selects the last one and refreshes the summary.
void CMacroRec::RefreshList() {
    if (macro == nullptr)
        return;
    const int events = static_cast<int>(macro->events.size());
    if (m_list->count() >= events)
        return;
    for (int row = m_list->count(); row < events; ++row)
        m_list->addItem(FormatMacroEvent(macro->events[static_cast<std::size_t>(row)]));
    m_list->setCurrentRow(m_list->count() - 1);
    UpdateStatusText();
}

// The count leaves out the start event, and with no macro it reads 0. Only the status area is
// repainted.
void CMacroRec::UpdateStatusText() {
    const int events = macro != nullptr ? static_cast<int>(macro->events.size()) : 1;
    statusText = FormatMacroSummary(events - 1, macro != nullptr ? macro->GetTotalDelay() : 0);
    update(kStatusRect);
}

// Recording stops before the macro is read. The repeat comes from the mode and the count edit, and
// the name from the edit.
void CMacroRec::OnOK() {
    SetRecording(false);
    if (macro != nullptr) {
        macro->repeat = makeMacroRepeat(repeatMode, ReadEditNumber(m_count->text()), 0);
        macro->name = m_name->text();
    }
    EndDialog(static_cast<int>(IDOK));
}

// Events already appended stay in the macro, since recording writes straight into macro->events.
void CMacroRec::OnCancel() {
    SetRecording(false);
    EndDialog(static_cast<int>(IDCANCEL));
}

void CMacroRec::keyPressEvent(QKeyEvent* event) {
    // Escape never closes the recorder.
    if (event->key() == Qt::Key_Escape)
        return;
    CommandDialog::keyPressEvent(event);
}

// The hotkey line is drawn in red across the top, and every other label in black at a fixed
// rectangle, with the summary last.
void CMacroRec::DrawPanel(QPainter& painter) {
    painter.drawImage(QPoint(0, 0), m_background);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(MacroPanelFont(16));
    painter.setPen(QColor(255, 0, 0));
    DrawTextFormat(
        painter,
        QStringLiteral("%1 %2").arg(GetKeyLongNameByVk(g_AppIni.KeyMacroRecord), platform::loadUiString(173)),
        QRect(20, 40, width() - 40, 20), DT_LEFT | DT_TOP | DT_SINGLELINE);
    painter.setPen(Qt::black);
    DrawMacroLabel(painter, platform::loadUiString(188), LtrbRect(22, 60, 122, 82), true);
    const struct {
        UINT id;
        QRect rect;
    } labels[] = {{187, LtrbRect(48, 145, 148, 161)}, {220, LtrbRect(48, 190, 148, 206)},
                  {221, LtrbRect(48, 230, 148, 246)}, {222, LtrbRect(48, 270, 148, 286)},
                  {201, LtrbRect(48, 356, 198, 372)}, {202, LtrbRect(48, 376, 198, 392)},
                  {203, LtrbRect(68, 396, 218, 412)}, {212, LtrbRect(68, 416, 218, 432)},
                  {204, LtrbRect(48, 463, 198, 479)}, {193, LtrbRect(48, 483, 198, 499)},
                  {205, LtrbRect(120, 510, 270, 526)}};
    for (const auto& label : labels)
        DrawMacroLabel(painter, platform::loadUiString(label.id), label.rect);
    DrawMacroLabel(painter, statusText, kStatusRect);
}

// Draws the same panel off screen onto black through PaintedMacroPanel.
QImage CMacroRec::PaintedPanel() {
    return PaintedMacroPanel(size(), [this](QPainter& painter) { DrawPanel(painter); });
}

// On the first paint, each button gets the background so it draws over the matching part of the
// panel.
void CMacroRec::paintEvent(QPaintEvent*) {
    if (firstErase) {
        firstErase = false;
        for (CGdipButton* button : m_buttons)
            button->SetBackground(m_background);
    }
    QPainter painter(this);
    DrawPanel(painter);
}
