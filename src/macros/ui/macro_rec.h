#pragma once

#include "macros/macro.h"
#include "macros/macro_event_editing.h"
#include "platform/ui/command_dialog.h"

#include <cstdint>
#include <functional>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QString>

class CGdipButton;
class CRecStatus;
class QLineEdit;
class QListWidget;
class QPainter;

// RecOptions: what the recorder records.
inline constexpr std::int32_t RECOPT_KEYS = 0x0001;
inline constexpr std::int32_t RECOPT_BUTTONS = 0x0002;
inline constexpr std::int32_t RECOPT_MOVEMENT = 0x0004;
inline constexpr std::int32_t RECOPT_WHEEL = 0x0008;
inline constexpr std::int32_t RECOPT_DELAYS = 0x0010;
inline constexpr std::int32_t RECOPT_PRESCALED = 0x0040;
inline constexpr std::int32_t RECOPT_ABSOLUTE = 0x0080;
inline constexpr std::int32_t RECOPT_POSITION = 0x0100;

// One raw record's worth of the recorder's input, as the routing hands it over.
struct RecInput {
    BYTE code = 0; // virtual key, or mouse button code (1, 2, 4, 5, 6, 10, 11; 0 none)
    BYTE scan = 0;
    BYTE down = 0;
    BYTE moved = 0;
    WORD wheel = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The recorder: turns the user's keys and mouse buttons, as raw input hands them in, into
// a new PC macro. The hot key (KeyMacroRecord) or START/STOP starts and stops a recording;
// while it runs the recorder and its owner hide and a small status strip shows the time.
class CMacroRec : public platform::CommandDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 376;
    static constexpr UINT IDC_EVENTS = 1004;
    static constexpr UINT IDC_COUNT = 1020;
    static constexpr UINT IDC_NAME = 1021;
    static constexpr UINT IDC_INTERVAL = 1031;
    static constexpr UINT IDC_DISTANCE = 1032;
    static constexpr UINT IDC_START_STOP = 1037;
    static constexpr UINT IDC_REPEAT_INFINITE = 1536;
    static constexpr UINT IDC_REPEAT_WHILE_PRESSED = 1537;
    static constexpr UINT IDC_REPEAT_COUNT = 1538;
    static constexpr UINT IDC_OPT_KEYS = 1011;
    static constexpr UINT IDC_OPT_BUTTONS = 1012;
    static constexpr UINT IDC_OPT_MOVEMENT = 1013;
    static constexpr UINT IDC_OPT_WHEEL = 1015;
    static constexpr UINT IDC_OPT_DELAYS = 1014;
    static constexpr UINT IDC_OPT_ABSOLUTE = 1018;
    static constexpr UINT IDC_OPT_POSITION = 1019;
    static constexpr UINT IDC_REC_KEY = 1100;
    static constexpr UINT IDC_REC_MOUSE = 1101;
    static constexpr UINT IDT_REC_REFRESH = 1000;
    static constexpr int kRefreshMs = 33;

    static constexpr UINT PNG_BACKGROUND = 265;
    static constexpr UINT PNG_RADIO = 261;
    static constexpr UINT PNG_RADIO_ON = 262;
    static constexpr UINT PNG_OPTION = 268;
    static constexpr UINT PNG_OPTION_ON = 269;
    static constexpr UINT PNG_BUTTON = 242;
    static constexpr UINT PNG_CLOSE = 243;
    static constexpr int kWidth = 579;
    static constexpr int kHeight = 720;
    static constexpr QRect kStatusRect{225, 100, 346, 22};
    // Events a macro may hold before the recording stops.
    static constexpr std::size_t kEventLimit = MACRO_EVENTS_LIMIT_SINGLE;

    explicit CMacroRec(QWidget* parent = nullptr);
    ~CMacroRec() override;

    CMacro* macro = nullptr;

    // Written by the routing (or by the posted values of one record) before OnRecKey /
    // OnRecMouse run.
    BYTE inputCode = 0;
    BYTE inputScan = 0;
    BYTE inputDown = 0;
    BYTE inputMoved = 0;
    WORD inputWheel = 0;
    std::int32_t inputX = 0;
    std::int32_t inputY = 0;

    // The routing's way in: each record's values travel with its own queued command.
    RecInput Input() const;
    void SetInput(const RecInput& input);
    void PostRecKey(const RecInput& input);
    void PostRecMouse(const RecInput& input);
    bool IsRecording() const { return recording; }
    // Whether the pointer is over the START/STOP button or the status strip's STOP button:
    // clicks there are not recorded.
    bool IsOverRecordButtons(const QPoint& globalPosition) const;

    void SetRecording(bool on);
    void OnRecKey();
    void OnRecMouse();
    void OnStartStop();
    void OnOK();
    void OnCancel();
    void OnOptionClicked(UINT id);
    void OnNameChange();
    // The refresh timer's work: missing list lines appended, the status line redrawn.
    void RefreshList();
    void UpdateStatusText();

    QListWidget& EventList() const { return *m_list; }
    QLineEdit& NameEdit() const { return *m_name; }
    QLineEdit& CountEdit() const { return *m_count; }
    QLineEdit& IntervalEdit() const { return *m_interval; }
    CGdipButton* Button(UINT id) const;
    const QString& StatusText() const { return statusText; }
    QImage PaintedPanel();

    // The millisecond time stamps of the recording: the program's clock (real time over the
    // test time scale) unless a test puts its own source in (an empty one restores).
    static DWORD Now();
    static void SetTimeSource(std::function<DWORD()> source);

protected:
    bool OnInitDialog() override;
    void OnTimer(UINT id) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void AddKeyEvent(BYTE vk, BYTE scan, int action);
    void AddMouseEvent(std::int32_t x, std::int32_t y, std::uint32_t flags);
    void AddElapsedDelay();
    // True when the macro is full: the recording stops (one message).
    bool EventLimitReached();
    void Append(const MacroEvent& event);
    void EnableOptions(bool enable);
    void RefreshOptionFaces();
    void SetRepeatMode(MacroRepeatMode mode);
    void DrawPanel(QPainter& painter);

    QImage m_background;
    bool firstErase = true;
    QLineEdit* m_count;
    QLineEdit* m_name;
    QLineEdit* m_interval;
    QLineEdit* m_distance;
    std::vector<CGdipButton*> m_buttons;
    MacroRepeatMode repeatMode = MacroRepeatMode::Fixed;
    QListWidget* m_list;
    QString nameText;
    QString statusText;
    BYTE lastVk = 0;
    BYTE lastScan = 0;
    int originSet = 0;
    bool recording = false;
    DWORD lastEventTime = 0;
    std::int32_t lastX = 0;
    std::int32_t lastY = 0;
};

// The open recorder, its status strip and the window that opened the recorder.
extern CMacroRec* g_pMacroRec;
extern CRecStatus* g_pRecStatus;
extern QPointer<QWidget> g_pMacroRecOwner;
// Keys whose press was recorded and whose release has not been (virtual key | make code << 8).
extern std::vector<std::uint32_t> g_RecHeldKeys;
