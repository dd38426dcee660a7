/*
 * Runs the modal macro editor. OnInitDialog fills the name, the repeat controls and one list row
 * per event of macro, or of a fresh macro holding only a start event. Each command changes the
 * macro first through the event-editing functions (InsertMacroEvent, ReplaceMacroEvent,
 * DeleteMacroEvent, MoveMacroEvent and their kin), then mirrors the result in the list row by row,
 * so macro->events and the rows must stay index-aligned. Row drags run from the viewport event
 * filter through BeginDrag, DragTo and EndDrag. The static raw-key and capture entry points reach
 * the open editor through g_pMacroEdit, and OnOK checks the name and the percent before closing
 * with IDOK.
 */
#include "macros/ui/macro_edit.h"

#include "controls/draw_text.h"
#include "controls/ui/digits_only.h"
#include "controls/ui/gdip_button.h"
#include "keytables/key_names.h"
#include "macros/macro_event_text.h"
#include "macros/macro_list.h"
#include "macros/macro_strings.h"
#include "macros/ui/add_delay.h"
#include "macros/ui/add_keyboard.h"
#include "macros/ui/add_mouse.h"
#include "macros/ui/macro_edit_look.h"
#include "platform/app_ini.h"
#include "platform/prompts.h"
#include "platform/string_table.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>

// Set by the constructor and cleared by the destructor. The static OnRawKey and AddCapturedEvent
// reach the open editor only through this pointer, and do nothing while it is null.
CMacroEdit* g_pMacroEdit = nullptr;

namespace {

// Inclusive range that OnOK demands of the percent edit before it closes the dialog.
constexpr int kPercentMin = 1;
constexpr int kPercentMax = 100;

// One command button: its command id, its geometry in the 700x730 panel, the UI string id of its
// caption, and its object name. The constructor builds the buttons from these entries and
// OnInitDialog captions them.
struct ButtonPlace {
    UINT id;
    QRect place;
    UINT captionId; // 0: no caption
    const char* name;
};

constexpr ButtonPlace kCommandButtons[] = {
    {CMacroEdit::IDC_ADD_KEYBOARD, {592, 128, 87, 26}, 191, "addKeyboard"},
    {CMacroEdit::IDC_ADD_MOUSE, {592, 156, 87, 26}, 192, "addMouse"},
    {CMacroEdit::IDC_ADD_DELAY, {592, 184, 87, 26}, 193, "addDelay"},
    {CMacroEdit::IDC_DELAYS_UP, {592, 295, 87, 26}, 194, "delaysUp"},
    {CMacroEdit::IDC_DELAYS_DOWN, {592, 323, 87, 26}, 195, "delaysDown"},
    {CMacroEdit::IDC_EDIT_ITEM, {592, 422, 87, 26}, 181, "editItem"},
    {CMacroEdit::IDC_DELETE, {592, 450, 87, 26}, 182, "delete"},
};

// Loads the UI string with this id and shows it in a prompt that has only an OK button.
void showMessage(UINT id) {
    platform::prompts().message(platform::loadUiString(id), platform::PromptButtons::Ok);
}

} // namespace

// Registers itself as the open editor at once, so that captures arriving while it is open find it.
// It builds every child at a fixed position and wires each command id to its handler through
// m_commands.
CMacroEdit::CMacroEdit(QWidget* parent) : CommandDialog(parent) {
    g_pMacroEdit = this;
    setObjectName(QStringLiteral("MacroEdit"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    SetDragMoves(true);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setGeometry(150, 68, 187, 22);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("events"));
    m_list->setGeometry(158, 130, 427, 556);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Mouse presses and moves arrive at the viewport, which drives row dragging. Key presses
    // arrive at the list itself, where Delete and Escape are intercepted.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    m_count = new QLineEdit(this);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setGeometry(48, 300, 68, 22);
    m_percent = new QLineEdit(this);
    m_percent->setObjectName(QStringLiteral("percent"));
    m_percent->setGeometry(592, 270, 47, 22);
    setDigitsOnly(m_percent);

    // The repeat radios go into m_buttons first, so Button() finds them by id together with every
    // other button.
    MakeRepeatRadios(this, m_buttons);
    for (const ButtonPlace& button : kCommandButtons)
        m_buttons.push_back(
            MakeMacroButton(this, button.id, PNG_BUTTON, 0, button.place, QLatin1String(button.name)));
    m_buttons.push_back(MakeMacroButton(this, IDC_MOVE_UP, PNG_MOVE_UP, PNG_MOVE_UP_DISABLED,
                                        {594, 616, 26, 26}, QStringLiteral("moveUp")));
    m_buttons.push_back(MakeMacroButton(this, IDC_MOVE_DOWN, PNG_MOVE_DOWN, PNG_MOVE_DOWN_DISABLED,
                                        {594, 644, 26, 26}, QStringLiteral("moveDown")));
    m_buttons.push_back(MakeMacroButton(this, IDOK, PNG_BUTTON, 0, {307, 689, 87, 26}, QStringLiteral("ok")));
    m_buttons.push_back(
        MakeMacroButton(this, IDCANCEL, PNG_CLOSE, 0, {662, 10, 12, 12}, QStringLiteral("close")));

    m_commands.on(IDC_REPEAT_INFINITE, [this](UINT) { OnRepeatInfinite(); });
    m_commands.on(IDC_REPEAT_WHILE_PRESSED, [this](UINT) { OnRepeatWhilePressed(); });
    m_commands.on(IDC_REPEAT_COUNT, [this](UINT) { OnRepeatCount(); });
    m_commands.on(IDC_ADD_KEYBOARD, [this](UINT) { OnAddKeyboard(); });
    m_commands.on(IDC_ADD_MOUSE, [this](UINT) { OnAddMouse(); });
    m_commands.on(IDC_ADD_DELAY, [this](UINT) { OnAddDelay(); });
    m_commands.on(IDC_DELAYS_UP, [this](UINT) { OnDelaysUp(); });
    m_commands.on(IDC_DELAYS_DOWN, [this](UINT) { OnDelaysDown(); });
    m_commands.on(IDC_EDIT_ITEM, [this](UINT) { OnEditItem(); });
    m_commands.on(IDC_DELETE, [this](UINT) { OnDelete(); });
    m_commands.on(IDC_MOVE_UP, [this](UINT) { OnMoveUp(); });
    m_commands.on(IDC_MOVE_DOWN, [this](UINT) { OnMoveDown(); });
    m_commands.on(IDOK, [this](UINT) { OnOK(); });

    connect(m_name, &QLineEdit::textEdited, this, [this] { OnNameChange(); });
    // itemPressed reports the row at press time, which lets OnClickList set the move buttons for
    // the row under the pointer.
    connect(m_list, &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem* item, int) { OnClickList(m_list->indexOfTopLevelItem(item)); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { OnDblClkList(m_list->indexOfTopLevelItem(item)); });
}

// Clears the global only if it still points here, so a newer editor registered since is left
// alone.
CMacroEdit::~CMacroEdit() {
    if (g_pMacroEdit == this)
        g_pMacroEdit = nullptr;
}

// Looks the id up among every button the constructor made, radios included.
CGdipButton* CMacroEdit::Button(UINT id) const {
    return FindMacroButton(m_buttons, id);
}

bool CMacroEdit::OnInitDialog() {
    // The scaling percent starts at 10 each time the dialog opens.
    m_percent->setText(QStringLiteral("10"));
    // The background is loaded only once and kept across reopenings. The window takes exactly its
    // size and opens centred on the work area.
    if (m_background.isNull())
        m_background = LoadMacroBackground(PNG_BACKGROUND, QSize(kWidth, kHeight));
    setFixedSize(m_background.size());
    move(CentredOnWorkArea(m_background.size()).topLeft());

    for (const ButtonPlace& button : kCommandButtons) {
        if (CGdipButton* control = Button(button.id))
            SetMacroButtonCaption(*control, platform::loadUiString(button.captionId));
    }
    SetMacroButtonCaption(*Button(IDOK), QStringLiteral("OK"));
    m_name->setMaxLength(MACRO_NAME_EDIT_CHARS);

    // Without a macro the editor works on an empty one of its own, so nothing dangles.
    static CMacro s_scratch;
    // s_scratch is shared by every editor and emptied on each use, so a macro left over from an
    // earlier opening never carries into this one.
    if (macro == nullptr) {
        s_scratch = CMacro{};
        macro = &s_scratch;
    }
    // A macro that already has a name is being edited. A nameless one becomes a new macro with the
    // first free default name, the default options and repeat, and a single start event as row 0.
    if (!macro->name.isEmpty()) {
        setWindowTitle(platform::loadUiString(IDS_EDIT_MACRO));
        editing = true;
    } else {
        setWindowTitle(platform::loadUiString(IDS_NEW_MACRO));
        macro->name = FirstFreeMacroName(theMacros, kNewMacroNamePrefix);
        macro->options = NEW_MACRO_OPTIONS;
        macro->repeat = NEW_MACRO_REPEAT;
        macro->events.assign(1, MacroEvent::start());
        editing = false;
    }
    m_name->setText(macro->name);
    m_count->setText(QString::number(macroRepeatCount(macro->repeat)));
    SetRepeatMode(macroRepeatMode(macro->repeat));
    UpdateSummary();

    m_rowImages = MacroRowImages();
    SetUpMacroItemList(*m_list);
    // The list is rebuilt from the events by index, so row i shows event i.
    m_list->clear();
    for (int row = 0; row < static_cast<int>(macro->events.size()); ++row)
        InsertRow(row);
    // The last row is selected and scrolled into view, which puts the next insertion at the end of
    // the macro.
    if (m_list->topLevelItemCount() > 0)
        SelectRow(m_list->topLevelItemCount() - 1, true);
    SetMoveLook(*Button(IDC_MOVE_UP), false);
    SetMoveLook(*Button(IDC_MOVE_DOWN), false);
    return true;
}

// Builds the row from the event already stored at this index, so the model must be changed before
// the list. The event type is kept in UserRole next to the text and the icon.
void CMacroEdit::InsertRow(int row) {
    const MacroEvent& event = macro->events[static_cast<std::size_t>(row)];
    auto* item = new QTreeWidgetItem(QStringList{FormatMacroEvent(event)});
    item->setData(0, Qt::UserRole, event.type);
    item->setIcon(0, MacroRowImage(m_rowImages, event.type));
    m_list->insertTopLevelItem(row, item);
}

// Scans every top-level row, so the result is always in ascending row order and is empty when
// nothing is selected.
std::vector<int> CMacroEdit::SelectedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        if (m_list->topLevelItem(row)->isSelected())
            rows.push_back(row);
    }
    return rows;
}

// NoUpdate moves the current item without clearing the selection, so this adds the row to any rows
// already selected. An out-of-range row, -1 included, gets a null item and changes nothing.
void CMacroEdit::SelectRow(int row, bool scroll) {
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (item == nullptr)
        return;
    m_list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item->setSelected(true);
    if (scroll)
        m_list->scrollToItem(item);
}

void CMacroEdit::DeselectRow(int row) {
    if (QTreeWidgetItem* item = m_list->topLevelItem(row))
        item->setSelected(false);
}

// Sets enabled state and face together, so a disabled move button always shows its disabled face.
void CMacroEdit::SetMoveLook(CGdipButton& button, bool enabled) {
    button.setEnabled(enabled);
    // The disabled look is the button's second face.
    button.SetCheckedLook(!enabled);
    button.update();
}

// Only the Fixed mode enables the count edit. Each of the three radios shows checked exactly when
// its mode matches, which keeps them mutually exclusive.
void CMacroEdit::SetRepeatMode(MacroRepeatMode mode) {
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

// Repaints only the summary strip, where DrawPanel draws this text.
void CMacroEdit::UpdateSummary() {
    if (macro == nullptr)
        return;
    // The list mirrors the events row for row, so the count is the same.
    summary = FormatMacroSummary(static_cast<int>(macro->events.size()), macro->GetTotalDelay());
    update(kSummaryRect);
}

// Row 0 is the start event and never moves, so Up needs row 2 or later and Down needs row 1 up to
// the row before the last. With 5 events: row 1 gives Up off and Down on, row 4 gives Up on and
// Down off, and rows 0 and -1 turn both off.
void CMacroEdit::UpdateMoveButtons(int row) {
    const int count = macro != nullptr ? static_cast<int>(macro->events.size()) : 0;
    SetMoveLook(*Button(IDC_MOVE_UP), row >= 2);
    SetMoveLook(*Button(IDC_MOVE_DOWN), row >= 1 && row < count - 1);
}

// New events go right after the first selected row, or at the end when nothing is selected. With
// rows 2 and 4 selected the result is 3.
int CMacroEdit::GetInsertIndex() {
    const std::vector<int> selected = SelectedRows();
    return selected.empty() ? m_list->topLevelItemCount() : selected.front() + 1;
}

// Mirrors a model insertion that has already happened: each inserted row is drawn from
// macro->events, the rows it lists are deselected, and its chosen row is selected and focused. A
// refusal because of the macro's size limit is reported afterwards.
void CMacroEdit::ShowInsertion(const MacroEventInsertion& insertion) {
    for (int row = insertion.firstRow; row < insertion.firstRow + insertion.rowCount; ++row)
        InsertRow(row);
    for (int row : insertion.deselectedRows)
        DeselectRow(row);
    if (insertion.selectedRow >= 0) {
        SelectRow(insertion.selectedRow, true);
        m_list->setFocus(Qt::OtherFocusReason);
    }
    if (insertion.refused)
        showMessage(IDS_MACRO_TOO_LONG);
}

// A replacement is a row removal followed by an insertion, applied in that order so that the row
// indices of the insertion match the list.
void CMacroEdit::ShowReplacement(const MacroEventReplacement& replacement) {
    if (replacement.removedRow >= 0)
        delete m_list->takeTopLevelItem(replacement.removedRow);
    ShowInsertion(replacement.insertion);
}

// The model changes first through InsertMacroEvent, then the list follows its result.
void CMacroEdit::InsertEvent(int row, const MacroEvent& event, bool deselectNext) {
    if (macro == nullptr)
        return;
    ShowInsertion(InsertMacroEvent(*macro, row, event, deselectNext));
}

void CMacroEdit::ReplaceEvent(int row, const MacroEvent& event) {
    if (macro == nullptr)
        return;
    // A replacement the size limit refuses leaves the event where it was.
    ShowReplacement(ReplaceMacroEvent(*macro, row, event));
}

// Inserts at the selection point and then refreshes the count and total delay shown in the
// summary.
void CMacroEdit::AddEventAtSelection(const MacroEvent& event) {
    InsertEvent(GetInsertIndex(), event, false);
    UpdateSummary();
}

// Static, so the Add Mouse dialog can reach the editor without a pointer of its own. After the
// insertion the list gets focus and the move buttons follow the first selected row.
void CMacroEdit::AddCapturedEvent(const MacroEvent& event) {
    CMacroEdit* editor = g_pMacroEdit;
    if (editor == nullptr)
        return;
    if (editor->RefuseSeveralSelected())
        return;
    editor->AddEventAtSelection(event);
    editor->m_list->setFocus(Qt::OtherFocusReason);
    const std::vector<int> selected = editor->SelectedRows();
    if (!selected.empty())
        editor->UpdateMoveButtons(selected.front());
}

// Only a key going down whose low byte matches the low byte of the configured capture key counts.
void CMacroEdit::OnRawKey(WORD code, bool down) {
    CMacroEdit* editor = g_pMacroEdit;
    if (editor == nullptr || !down || (code & 0xFF) != (g_AppIni.KeyMousePosCapture & 0xFF))
        return;
    // While the Add Mouse dialog is open it takes the position itself and the editor inserts
    // nothing.
    if (g_pAddMouse != nullptr) {
        CAddMouse::CapturePosition();
        return;
    }
    // Otherwise the current pointer position goes straight into the macro as an absolute mouse
    // move at the insertion point.
    const QPoint pointer = MacroPointerPosition();
    editor->InsertEvent(
        editor->GetInsertIndex(),
        MacroEvent::mouse(pointer.x(), pointer.y(), static_cast<std::int32_t>(MOUSE_MOVE | MOUSE_ABSOLUTE)),
        false);
}

// Adding needs a single insertion point, so two or more selected rows get a message and a refusal.
bool CMacroEdit::RefuseSeveralSelected() {
    if (SelectedRows().size() < 2)
        return false;
    showMessage(IDS_SELECT_ONE_ITEM);
    return true;
}

// Item dialogs open beside the list's top-right corner, in global screen coordinates.
QPoint CMacroEdit::ItemDialogPlace() const {
    return m_list->mapToGlobal(QPoint(m_list->width(), 0));
}

// Runs after every item dialog, whatever its result, since the dialog may have inserted events
// itself.
void CMacroEdit::AfterItemDialog() {
    UpdateSummary();
    m_list->setFocus(Qt::OtherFocusReason);
    const std::vector<int> selected = SelectedRows();
    if (!selected.empty())
        UpdateMoveButtons(selected.front());
}

void CMacroEdit::OnAddKeyboard() {
    if (RefuseSeveralSelected())
        return;
    // The result of the dialog is not checked here. AfterItemDialog refreshes the view after it.
    CAddKeyboard dialog(this);
    const QPoint place = ItemDialogPlace();
    dialog.x = place.x();
    dialog.y = place.y();
    dialog.DoModal();
    AfterItemDialog();
}

void CMacroEdit::OnAddMouse() {
    if (RefuseSeveralSelected())
        return;
    CAddMouse dialog(this);
    const QPoint place = ItemDialogPlace();
    dialog.x = place.x();
    dialog.y = place.y();
    dialog.DoModal();
    AfterItemDialog();
}

void CMacroEdit::OnAddDelay() {
    // The insertion row is fixed before the dialog runs, and the delay is inserted there only when
    // the dialog ends with IDOK.
    const int row = GetInsertIndex();
    if (RefuseSeveralSelected())
        return;
    CAddDelay dialog(this);
    const QPoint place = ItemDialogPlace();
    dialog.x = place.x();
    dialog.y = place.y();
    if (dialog.DoModal() == static_cast<int>(IDOK))
        InsertEvent(row, dialog.event, false);
    AfterItemDialog();
}

// The start row and any row past the end are ignored.
void CMacroEdit::EditRow(int row) {
    if (row < 1 || row >= static_cast<int>(macro->events.size()))
        return;
    // A copy, because ReplaceEvent changes macro->events while the dialog result is applied.
    const MacroEvent event = macro->events[static_cast<std::size_t>(row)];
    const QPoint place = ItemDialogPlace();
    // Each item dialog opens at the same place on the row's event and replaces it on OK.
    const auto editWith = [&](auto& dialog) {
        dialog.x = place.x();
        dialog.y = place.y();
        dialog.event = event;
        if (dialog.DoModal() == static_cast<int>(IDOK))
            ReplaceEvent(row, dialog.event);
    };
    // Only keyboard, mouse and delay events can be edited. Other types, such as the start event,
    // open no dialog.
    switch (event.type) {
    case MACRO_EVENT_KEY: {
        CAddKeyboard dialog(this);
        dialog.editMode = true;
        editWith(dialog);
        break;
    }
    case MACRO_EVENT_MOUSE: {
        CAddMouse dialog(this);
        editWith(dialog);
        break;
    }
    case MACRO_EVENT_DELAY: {
        CAddDelay dialog(this);
        editWith(dialog);
        break;
    }
    default:
        break;
    }
}

// The rows are a snapshot taken before any edit. Each row is selected, edited and then deselected
// in turn, and a row now past the end of the list stops the loop.
void CMacroEdit::OnEditItem() {
    std::vector<int> selected = SelectedRows();
    if (selected.empty() || macro == nullptr)
        return;
    int last = -1;
    for (int row : selected) {
        if (row >= m_list->topLevelItemCount())
            break;
        SelectRow(row, true);
        EditRow(row);
        DeselectRow(row);
        last = row;
    }
    // Afterwards only the last edited row is selected again, clamped to the list's current end.
    if (last >= 0)
        SelectRow(std::min(last, m_list->topLevelItemCount() - 1), true);
    UpdateSummary();
}

// Needs some selection and a real row other than the start row. A double-click on empty space
// gives -1 and is ignored.
void CMacroEdit::OnDblClkList(int row) {
    if (macro == nullptr || SelectedRows().empty() || row <= 0)
        return;
    EditRow(row);
    UpdateSummary();
}

// With one row or none selected the move buttons follow the clicked row. A multi-row selection
// disables both buttons.
void CMacroEdit::OnClickList(int row) {
    if (SelectedRows().size() < 2) {
        UpdateMoveButtons(row);
    } else {
        SetMoveLook(*Button(IDC_MOVE_UP), false);
        SetMoveLook(*Button(IDC_MOVE_DOWN), false);
    }
}

void CMacroEdit::OnDelete() {
    if (macro == nullptr)
        return;
    // The pass count is fixed at the start. Each pass works on the first row still selected, so a
    // row that is not removed cannot make the loop run forever.
    const std::size_t times = SelectedRows().size();
    if (times == 0)
        return;
    int k = 0;
    for (std::size_t i = 0; i < times; ++i) {
        const std::vector<int> selected = SelectedRows();
        if (selected.empty())
            break;
        k = selected.front();
        // The start event is never deleted. It is deselected instead, which uses up one pass.
        if (k == 0) {
            DeselectRow(0);
            continue;
        }
        // The list row goes only when the model agrees to delete the event. With rows 2 and 3 of 5
        // selected, pass one removes row 2, the old row 3 moves up to 2 while staying selected,
        // and pass two removes it. That leaves k = 2, so row 1 is selected next.
        if (DeleteMacroEvent(*macro, k))
            delete m_list->takeTopLevelItem(k);
        UpdateSummary();
    }
    // With only the start row taken there is no row before it: the start row is selected.
    const int next = std::max(k - 1, 0);
    if (m_list->topLevelItemCount() > 0 && next < m_list->topLevelItemCount()) {
        SelectRow(next, true);
        m_list->setFocus(Qt::OtherFocusReason);
    }
    // Both move buttons are turned off when fewer than two rows remain or the last deletion was at
    // row 1 or the start row.
    if (m_list->topLevelItemCount() < 2 || k < 2) {
        SetMoveLook(*Button(IDC_MOVE_UP), false);
        SetMoveLook(*Button(IDC_MOVE_DOWN), false);
    }
}

void CMacroEdit::OnMoveUp() {
    const std::vector<int> selected = SelectedRows();
    if (selected.empty() || macro == nullptr)
        return;
    // Only the first selected row moves.
    const int a = selected.front();
    // Rows 0 and 1 cannot move above the start event, so the Up button is turned off instead.
    if (a < 2) {
        SetMoveLook(*Button(IDC_MOVE_UP), false);
        return;
    }
    // The move comes back as replacement steps, which are applied to the list in order. A
    // size-limit refusal is reported once after all the steps.
    const MacroEventMove move = MoveMacroEventUp(*macro, a);
    for (const MacroEventReplacement& step : move.steps)
        ShowReplacement(step);
    if (move.refused)
        showMessage(IDS_MACRO_TOO_LONG);
    // If the steps left nothing selected, the row the event moved to is selected.
    if (SelectedRows().empty()) {
        SelectRow(a - 1, true);
        m_list->setFocus(Qt::OtherFocusReason);
    }
    UpdateMoveButtons(SelectedRows().front());
}

void CMacroEdit::OnMoveDown() {
    const std::vector<int> selected = SelectedRows();
    if (selected.empty() || macro == nullptr)
        return;
    const int w = selected.front();
    const int count = static_cast<int>(macro->events.size());
    // Only rows 1 up to the row before the last can move down. Otherwise nothing changes apart
    // from the button refresh below.
    if (w > 0 && w < count - 1) {
        const MacroEventMove move = MoveMacroEventDown(*macro, w);
        for (const MacroEventReplacement& step : move.steps)
            ShowReplacement(step);
        if (move.refused)
            showMessage(IDS_MACRO_TOO_LONG);
        if (SelectedRows().empty()) {
            SelectRow(w - 1, true);
            m_list->setFocus(Qt::OtherFocusReason);
        }
    }
    // The move buttons follow the first selected row, and both turn off when nothing is selected.
    const std::vector<int> now = SelectedRows();
    UpdateMoveButtons(now.empty() ? -1 : now.front());
}

void CMacroEdit::MoveItem(int from, int to) {
    // Dropping on the start row, outside any row (-1) or on the dragged row itself does nothing,
    // and neither does a drag with other than exactly one row selected.
    if (macro == nullptr || from == to || from < 1 || to < 1 || SelectedRows().size() != 1)
        return;
    // MoveMacroEvent returns the row where the event landed, or a negative value when it refuses.
    // Only a success rebuilds the row there from the model.
    const int landed = MoveMacroEvent(*macro, from, to);
    if (landed < 0)
        return;
    delete m_list->takeTopLevelItem(from);
    InsertRow(landed);
    SelectRow(landed, true);
}

void CMacroEdit::OnDropRow(int from, int to, bool insideList) {
    // A row released outside the list runs OnDelete, which deletes the current selection. A start
    // row dragged out is never deleted.
    if (!insideList && from > 0) {
        OnDelete();
        return;
    }
    MoveItem(from, to);
}

void CMacroEdit::BeginDrag(int row) {
    // Set first, even when no item is found, so the event filter treats the drag as started and
    // stops testing for one.
    dragIndex = row;
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (item == nullptr)
        return;
    // The row's picture as it is on screen follows the pointer, held where it was taken.
    const QRect rowRect = m_list->visualItemRect(item);
    // The hot spot is the press point relative to the row's top-left, so the picture keeps the
    // offset at which it was grabbed.
    m_dragHotSpot = m_dragStart - rowRect.topLeft();
    delete m_dragImage;
    // Replaces any earlier drag picture. The new label stays hidden until DragTo sets its
    // visibility.
    m_dragImage = new QLabel(this);
    m_dragImage->setObjectName(QStringLiteral("dragImage"));
    // See-through, so that the marked row under it shows.
    const QPixmap picture = m_list->viewport()->grab(rowRect);
    QPixmap faded(picture.size());
    faded.fill(Qt::transparent);
    {
        QPainter painter(&faded);
        painter.setOpacity(0.6);
        painter.drawPixmap(0, 0, picture);
    }
    m_dragImage->setPixmap(faded);
    // Clicks pass through the picture, so the viewport keeps getting the move and release events.
    m_dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragImage->resize(m_dragImage->sizeHint());
}

void CMacroEdit::DragTo(const QPoint& viewportPos) {
    // The row under the pointer becomes the drop target. No row gives -1, which clears the
    // highlight.
    dropIndex = m_list->indexAt(viewportPos).row();
    SetDropHighlight(dropIndex);
    if (m_dragImage == nullptr)
        return;
    const QPoint inEditor = m_list->viewport()->mapTo(this, viewportPos);
    // Outside the editor the picture is not shown.
    m_dragImage->setVisible(rect().contains(inEditor));
    // Placed so that the hot spot sits under the pointer. Raising it keeps it above the list and
    // the buttons.
    m_dragImage->move(inEditor - m_dragHotSpot);
    m_dragImage->raise();
}

void CMacroEdit::EndDrag(const QPoint& viewportPos) {
    // Released on the list's header counts as on the list, where no row is: nothing moves.
    const bool inside = m_list->rect().contains(m_list->viewport()->mapTo(m_list, viewportPos));
    const int from = dragIndex;
    dropIndex = m_list->indexAt(viewportPos).row();
    // The drag state, the highlight and the picture are cleared before the drop is handled, so any
    // message shown by the drop handlers appears with no drag in progress.
    dragIndex = -1;
    SetDropHighlight(-1);
    delete m_dragImage;
    m_dragImage = nullptr;
    OnDropRow(from, dropIndex, inside);
    dropIndex = -1;
}

// Repeating the current row changes nothing. The previous target's colour roles are cleared, which
// restores its normal look, and the new target takes the palette's selection colours.
void CMacroEdit::SetDropHighlight(int row) {
    if (row == dropHighlightRow)
        return;
    if (QTreeWidgetItem* previous = m_list->topLevelItem(dropHighlightRow)) {
        previous->setData(0, Qt::BackgroundRole, QVariant());
        previous->setData(0, Qt::ForegroundRole, QVariant());
    }
    dropHighlightRow = row;
    if (QTreeWidgetItem* target = m_list->topLevelItem(row)) {
        target->setBackground(0, m_list->palette().brush(QPalette::Highlight));
        target->setForeground(0, m_list->palette().brush(QPalette::HighlightedText));
    }
}

void CMacroEdit::ScaleDelays(bool up) {
    if (macro == nullptr)
        return;
    // The edit only accepts digits. Here it is read as a number without the range check that OnOK
    // applies.
    const long long percent = ReadEditNumber(m_percent->text());
    // The scaled length is kept within 32 bits and above the minimum.
    const MacroDelayScaling scaling = ScaleMacroDelays(*macro, percent, up);
    // Only changed rows get fresh text. Each one is selected in turn and the row above it is
    // deselected, so a run of changed rows ends with the selection on the later rows.
    for (int row : scaling.changedRows) {
        if (QTreeWidgetItem* item = m_list->topLevelItem(row))
            item->setText(0, FormatMacroEvent(macro->events[static_cast<std::size_t>(row)]));
        DeselectRow(row - 1);
        SelectRow(row, true);
    }
    if (scaling.refused)
        showMessage(IDS_MACRO_TOO_LONG);
    UpdateSummary();
}

// textEdited fires only for user edits, not for setText, so rewriting the text here does not call
// this handler again. The cursor goes to the end of the fitted name.
void CMacroEdit::OnNameChange() {
    const QString text = m_name->text();
    const QString fitted = FitMacroName(text);
    if (fitted == text)
        return;
    m_name->setText(fitted);
    m_name->setCursorPosition(static_cast<int>(fitted.size()));
}

void CMacroEdit::OnOK() {
    if (macro == nullptr)
        return;
    // The name and the repeat word are written into the macro before the checks, so they remain
    // there even when OK is rejected below.
    macro->name = m_name->text();
    macro->repeat = makeMacroRepeat(repeatMode, ReadEditNumber(m_count->text()), 1);
    // The name check ignores the macro at skipIndex, so an edited macro may keep its own name.
    const MacroNameCheck check = CheckMacroName(theMacros, skipIndex, macro->name);
    if (check != MacroNameCheck::Accepted) {
        platform::prompts().message(MacroNameCheckText(check), platform::PromptButtons::Ok);
        return;
    }
    // The percent must be a whole number from 1 to 100 after trimming. " 50 " passes, while "0",
    // "101" and an empty field are rejected and focus goes back to the percent edit.
    const QString percentText = m_percent->text().trimmed();
    bool isNumber = false;
    const uint percent = percentText.toUInt(&isNumber);
    if (!isNumber || percent < kPercentMin || percent > kPercentMax) {
        platform::prompts().message(
            QStringLiteral("Enter an integer between %1 and %2.").arg(kPercentMin).arg(kPercentMax),
            platform::PromptButtons::Ok);
        m_percent->setFocus(Qt::OtherFocusReason);
        return;
    }
    EndDialog(static_cast<int>(IDOK));
}

void CMacroEdit::keyPressEvent(QKeyEvent* event) {
    // Escape never closes the editor.
    if (event->key() == Qt::Key_Escape)
        return;
    // Delete is posted as the IDC_DELETE command rather than handled at once, so it runs later
    // through the same path as the Delete button.
    if (event->key() == Qt::Key_Delete) {
        platform::PostCommand(this, IDC_DELETE);
        return;
    }
    CommandDialog::keyPressEvent(event);
}

bool CMacroEdit::eventFilter(QObject* watched, QEvent* event) {
    // The list would otherwise consume Delete and pass Escape on. Here Delete becomes the delete
    // command and Escape is swallowed.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            platform::PostCommand(this, IDC_DELETE);
            return true;
        }
        if (key->key() == Qt::Key_Escape)
            return true;
    }
    if (watched == m_list->viewport()) {
        // Each press records its point in viewport coordinates and cancels any drag state left
        // over.
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            m_dragStart = mouse->position().toPoint();
            dragIndex = -1;
        } else if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A drag starts once the left button has moved more than 8 pixels in Manhattan
            // distance from the press: 5 across and 4 down gives 9 and starts it. The row is the
            // one under the press point, not under the current pointer.
            if (dragIndex < 0 && mouse->buttons().testFlag(Qt::LeftButton) &&
                (mouse->position().toPoint() - m_dragStart).manhattanLength() > 8) {
                const int row = m_list->indexAt(m_dragStart).row();
                // The start row and a drag of several rows stay where they are.
                if (row > 0 && SelectedRows().size() < 2)
                    BeginDrag(row);
            }
            // While dragging, moves are consumed so the list does not also handle them.
            if (dragIndex >= 0) {
                DragTo(mouse->position().toPoint());
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease && dragIndex >= 0) {
            EndDrag(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        }
    }
    return CommandDialog::eventFilter(watched, event);
}

// Every button, radios included, gets the panel image as its background.
void CMacroEdit::CaptureButtonBackgrounds() {
    for (CGdipButton* button : m_buttons)
        button->SetBackground(m_background);
}

// Paints the background, the title matching editing, the capture-key hint led by that key's long
// name, the field labels, the summary and the percent sign.
void CMacroEdit::DrawPanel(QPainter& painter) {
    painter.drawImage(QPoint(0, 0), m_background);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::white);
    painter.setFont(MacroPanelFont(36));
    DrawTextFormat(painter, platform::loadUiString(editing ? IDS_EDIT_MACRO : IDS_NEW_MACRO),
                   QRect(20, 0, width() - 40, 44), DT_LEFT | DT_TOP | DT_SINGLELINE);
    painter.setPen(Qt::black);
    painter.setFont(MacroPanelFont(16));
    DrawTextFormat(painter,
                   GetKeyLongNameByVk(g_AppIni.KeyMousePosCapture) + QLatin1Char(' ') +
                       platform::loadUiString(186),
                   QRect(20, 40, width() - 40, 20), DT_LEFT | DT_TOP | DT_SINGLELINE);
    DrawMacroLabel(painter, platform::loadUiString(188), LtrbRect(22, 68, 122, 90), true);
    DrawMacroLabel(painter, platform::loadUiString(187), LtrbRect(48, 145, 148, 161));
    DrawMacroLabel(painter, platform::loadUiString(220), LtrbRect(48, 190, 148, 206));
    DrawMacroLabel(painter, platform::loadUiString(221), LtrbRect(48, 230, 148, 246));
    DrawMacroLabel(painter, platform::loadUiString(222), LtrbRect(48, 270, 148, 286));
    DrawMacroLabel(painter, summary, kSummaryRect);
    DrawTextFormat(painter, QStringLiteral("%"), QRect(639, 277, 20, 20), DT_LEFT | DT_TOP | DT_SINGLELINE);
}

// Renders the same drawing as paintEvent into an image of the window's size.
QImage CMacroEdit::PaintedPanel() {
    return PaintedMacroPanel(size(), [this](QPainter& painter) { DrawPanel(painter); });
}

void CMacroEdit::paintEvent(QPaintEvent*) {
    // The first paint hands the background to the buttons, once for the dialog's lifetime.
    if (firstErase) {
        firstErase = false;
        CaptureButtonBackgrounds();
    }
    QPainter painter(this);
    DrawPanel(painter);
}
