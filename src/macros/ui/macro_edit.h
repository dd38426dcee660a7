#pragma once

#include "macros/macro.h"
#include "macros/macro_event_editing.h"
#include "platform/ui/command_dialog.h"

#include <vector>

#include <QIcon>
#include <QImage>
#include <QString>

class CGdipButton;
class QLabel;
class QLineEdit;
class QPainter;
class QTreeWidget;

// The window in which the user builds or changes one PC macro event by event: its name,
// its repeat mode and count, and its events, one row each. The opener sets macro (and
// skipIndex, the macro that the duplicate-name check ignores) and runs it modally; on IDOK
// name, repeat word and events are in the macro. Row i of the list is event i; row 0, the
// start event, is never changed.
class CMacroEdit : public platform::CommandDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 132;
    static constexpr UINT IDC_NAME = 1019;
    static constexpr UINT IDC_EVENTS = 1471;
    static constexpr UINT IDC_REPEAT_INFINITE = 1536;
    static constexpr UINT IDC_REPEAT_WHILE_PRESSED = 1537;
    static constexpr UINT IDC_REPEAT_COUNT = 1538;
    static constexpr UINT IDC_COUNT = 1013;
    static constexpr UINT IDC_ADD_KEYBOARD = 1005;
    static constexpr UINT IDC_ADD_MOUSE = 1006;
    static constexpr UINT IDC_ADD_DELAY = 1007;
    static constexpr UINT IDC_PERCENT = 1015;
    static constexpr UINT IDC_DELAYS_UP = 1009;
    static constexpr UINT IDC_DELAYS_DOWN = 1014;
    static constexpr UINT IDC_EDIT_ITEM = 1010;
    static constexpr UINT IDC_DELETE = 1008;
    static constexpr UINT IDC_MOVE_UP = 1087;
    static constexpr UINT IDC_MOVE_DOWN = 1088;

    static constexpr UINT IDS_NEW_MACRO = 142;
    static constexpr UINT IDS_EDIT_MACRO = 144;
    static constexpr UINT IDS_SELECT_ONE_ITEM = 264;

    static constexpr UINT PNG_BACKGROUND = 259;
    static constexpr UINT PNG_RADIO = 261;
    static constexpr UINT PNG_RADIO_ON = 262;
    static constexpr UINT PNG_BUTTON = 242;
    static constexpr UINT PNG_CLOSE = 243;
    static constexpr UINT PNG_MOVE_UP = 264;
    static constexpr UINT PNG_MOVE_UP_DISABLED = 267;
    static constexpr UINT PNG_MOVE_DOWN = 263;
    static constexpr UINT PNG_MOVE_DOWN_DISABLED = 266;
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 730;

    static constexpr QRect kSummaryRect{158, 90, 426, 25};

    explicit CMacroEdit(QWidget* parent = nullptr);
    ~CMacroEdit() override;

    CMacro* macro = nullptr;
    int skipIndex = -1;

    // The raw-input routing: a key (virtual key) or mouse button (button code) going down
    // or up. The position-capture key going down adds the pointer position (or hands it to
    // an open Add Mouse dialog).
    static void OnRawKey(WORD code, bool down);
    // The Add Keyboard dialog's insertions: at the insertion row, then the summary.
    void AddEventAtSelection(const MacroEvent& event);
    // The Add Mouse dialog's captures; refused with a message while several rows are
    // selected.
    static void AddCapturedEvent(const MacroEvent& event);

    int GetInsertIndex();
    void InsertEvent(int row, const MacroEvent& event, bool deselectNext);
    void ReplaceEvent(int row, const MacroEvent& event);
    void UpdateSummary();
    void UpdateMoveButtons(int row);
    void MoveItem(int from, int to);

    // The commands of the window's buttons.
    void OnAddKeyboard();
    void OnAddMouse();
    void OnAddDelay();
    void OnEditItem();
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();
    void OnDelaysUp() { ScaleDelays(true); }
    void OnDelaysDown() { ScaleDelays(false); }
    void OnRepeatInfinite() { SetRepeatMode(MacroRepeatMode::UntilStopped); }
    void OnRepeatWhilePressed() { SetRepeatMode(MacroRepeatMode::WhileHeld); }
    void OnRepeatCount() { SetRepeatMode(MacroRepeatMode::Fixed); }
    void OnOK();
    void OnNameChange();
    void OnClickList(int row);
    void OnDblClkList(int row);
    // A dragged row released: on another row of the list (to, -1 outside any row), or
    // outside the list (deleted).
    void OnDropRow(int from, int to, bool insideList);

    QTreeWidget& EventList() const { return *m_list; }
    QLineEdit& NameEdit() const { return *m_name; }
    QLineEdit& CountEdit() const { return *m_count; }
    QLineEdit& PercentEdit() const { return *m_percent; }
    CGdipButton* Button(UINT id) const;
    const QString& Summary() const { return summary; }
    MacroRepeatMode RepeatMode() const { return repeatMode; }
    bool Editing() const { return editing; }
    std::vector<int> SelectedRows() const;
    // While a row is dragged: its picture following the pointer, and the row under the
    // pointer, marked as the drop place (-1 when none).
    const QLabel* DragImage() const { return m_dragImage; }
    int DropHighlightRow() const { return dropHighlightRow; }
    // The panel as painted, for a look at the window.
    QImage PaintedPanel();

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetRepeatMode(MacroRepeatMode mode);
    void ScaleDelays(bool up);
    bool RefuseSeveralSelected();
    QPoint ItemDialogPlace() const;
    void AfterItemDialog();
    void EditRow(int row);
    void ShowInsertion(const MacroEventInsertion& insertion);
    void ShowReplacement(const MacroEventReplacement& replacement);
    void InsertRow(int row);
    void SelectRow(int row, bool scroll);
    void DeselectRow(int row);
    void BeginDrag(int row);
    void DragTo(const QPoint& viewportPos);
    void EndDrag(const QPoint& viewportPos);
    void SetDropHighlight(int row);
    void SetMoveLook(CGdipButton& button, bool enabled);
    void DrawPanel(QPainter& painter);
    void CaptureButtonBackgrounds();

    QImage m_background;
    bool firstErase = true;
    QLineEdit* m_name;
    QTreeWidget* m_list;
    std::vector<QIcon> m_rowImages;
    QLineEdit* m_count;
    QLineEdit* m_percent;
    std::vector<CGdipButton*> m_buttons;
    QString summary;
    MacroRepeatMode repeatMode = MacroRepeatMode::Fixed;
    bool editing = false;
    int dragIndex = -1;
    int dropIndex = -1;
    int dropHighlightRow = -1;
    QPoint m_dragStart;
    QPoint m_dragHotSpot;
    QLabel* m_dragImage = nullptr;
};

// The open editor, or null.
extern CMacroEdit* g_pMacroEdit;
