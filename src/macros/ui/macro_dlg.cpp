/*
 * Runs the macro manager: two icon lists kept row for row with theMacros and theDeviceMacros,
 * buttons built from the kButtons table, and a gauge of how much of the device store is used. The
 * constructor binds each command id to a handler, and buttons, keys and posted commands all arrive
 * through m_commands. OnInitDialog loads the macro file and reads the device store, both on a
 * worker through RunOffThread, which sets m_busy so that handlers return early while a job runs.
 * PC list changes are saved through SaveMacros. Device list changes reach the store through
 * SendToDevice, and a drag from the PC list is followed in eventFilter.
 */
#include "macros/ui/macro_dlg.h"

#include "controls/draw_text.h"
#include "controls/ui/gdip_button.h"
#include "controls/ui/text_progress_ctrl.h"
#include "device/kept_macro_store.h"
#include "device/ui/open_refused.h"
#include "macros/macro_file.h"
#include "macros/macro_list.h"
#include "macros/macro_strings.h"
#include "macros/mcr_import.h"
#include "macros/ui/macro_edit.h"
#include "macros/ui/macro_edit_look.h"
#include "macros/ui/macro_rec.h"
#include "macros/ui/macro_viewer.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/prompts.h"
#include "platform/resource_images.h"
#include "platform/string_table.h"
#include "platform/worker.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

// Set in the constructor; the destructor clears it only while it still points to that dialog, so
// the static raw input routes stop once it is gone.
CMacroDlg* g_pMacroDlg = nullptr;
// Allocated by the constructor and deleted by the destructor; every row of both lists takes the
// large icon.
QIcon* g_MacroImagesLarge = nullptr;
QIcon* g_MacroImagesSmall = nullptr;

namespace {

// String table ids read through platform::loadUiString, for button captions, prompt titles and the
// delete question.
constexpr UINT IDS_MACRO_NEW = 176;
constexpr UINT IDS_MACRO_OPEN = 177;
constexpr UINT IDS_MACRO_ADD_FILE = 178;
constexpr UINT IDS_MACRO_SAVE = 179;
constexpr UINT IDS_MACRO_REC = 180;
constexpr UINT IDS_MACRO_EDIT = 181;
constexpr UINT IDS_MACRO_DELETE = 182;
constexpr UINT IDS_MACRO_COPY = 183;
constexpr UINT IDS_MACRO_SAVE_TITLE = 184;
constexpr UINT IDS_MACRO_APPLY = 185;

// Handed to m_gauge in OnInitDialog before its range and position are set.
constexpr COLORREF kGaugeBar = 0x7F4E1F;
constexpr COLORREF kGaugeBackground = 0x171717;
constexpr COLORREF kGaugeText = 0xFFFFFF;
constexpr COLORREF kGaugeBarText = 0x171717;

// OnAddFile picks its reader from the chosen file's suffix, not from which of these filters was
// active.
const QString kMacroFilter = QStringLiteral("MACRO file (*.mac)");
const QString kAddFileFilter = QStringLiteral("MACRO file (*.mac);;JITBIT MCR file (*.mcr)");

// One button: command id, face image resource, geometry in dialog pixels, caption string id, and
// object name.
struct ButtonPlace {
    UINT id;
    UINT face;
    QRect place;
    UINT caption; // 0: none
    const char* name;
};
// SetCaptions pairs kButtons[i] with m_buttons[i], so m_buttons must keep this order; MakeControls
// builds it by walking this table from the top.
constexpr ButtonPlace kButtons[] = {
    {CMacroDlg::IDC_MACRO_REC, CMacroDlg::PNG_BUTTON, {181, 105, 87, 26}, IDS_MACRO_REC, "rec"},
    {CMacroDlg::IDC_MACRO_NEW, CMacroDlg::PNG_BUTTON, {181, 131, 87, 26}, IDS_MACRO_NEW, "new"},
    {CMacroDlg::IDC_MACRO_OPEN, CMacroDlg::PNG_BUTTON, {181, 157, 87, 26}, IDS_MACRO_OPEN, "open"},
    {CMacroDlg::IDC_MACRO_ADD_FILE, CMacroDlg::PNG_BUTTON, {181, 183, 87, 26}, IDS_MACRO_ADD_FILE, "addFile"},
    {CMacroDlg::IDC_MACRO_SAVE_AS, CMacroDlg::PNG_BUTTON, {181, 209, 87, 26}, IDS_MACRO_SAVE, "saveAs"},
    {CMacroDlg::IDC_MACRO_EDIT, CMacroDlg::PNG_BUTTON, {181, 235, 87, 26}, IDS_MACRO_EDIT, "edit"},
    {CMacroDlg::IDC_MACRO_DELETE, CMacroDlg::PNG_BUTTON, {181, 261, 87, 26}, IDS_MACRO_DELETE, "delete"},
    {CMacroDlg::IDC_MACRO_COPY, CMacroDlg::PNG_BUTTON, {181, 287, 87, 26}, IDS_MACRO_COPY, "copy"},
    {CMacroDlg::IDC_MACRO_TO_DEVICE, CMacroDlg::PNG_TO_DEVICE, {284, 152, 34, 92}, 0, "toDevice"},
    {CMacroDlg::IDC_DEVICE_MACRO_DELETE,
     CMacroDlg::PNG_BUTTON,
     {460, 186, 87, 26},
     IDS_MACRO_DELETE,
     "deleteDevice"},
    {IDOK, CMacroDlg::PNG_BUTTON, {255, 522, 87, 26}, IDS_MACRO_APPLY, "apply"},
    {IDCANCEL, CMacroDlg::PNG_CLOSE, {572, 10, 12, 12}, 0, "close"},
    {CMacroDlg::IDC_MACRO_HELP, CMacroDlg::PNG_HELP, {532, 522, 29, 29}, 0, "help"},
};
// Geometry in dialog pixels, laid over the skin image drawn at the origin.
constexpr QRect kMacroListPlace{51, 65, 114, 435};
constexpr QRect kDeviceListPlace{333, 65, 114, 407};
constexpr QRect kGaugePlace{321, 476, 238, 28};

// Builds a single-selection icon grid of 104 x 56 cells with 32 x 32 icons; Qt's own item drag is
// off because the dialog runs its own drag through eventFilter.
QListWidget* makeList(QWidget* parent, const QRect& place, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setViewMode(QListView::IconMode);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setDragEnabled(false);
    list->setWrapping(true);
    list->setIconSize(QSize(32, 32));
    list->setGridSize(QSize(104, 56));
    list->setWordWrap(true);
    list->setGeometry(place);
    return list;
}

// Returns an empty icon when the PNG resource cannot be loaded; otherwise the image goes through
// WhiteAsTransparent first.
QIcon iconOf(UINT bitmap) {
    const QImage image = platform::loadPngResource(bitmap);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(WhiteAsTransparent(image)));
}

} // namespace

// m_hold is created before anything else, so OnDestroy can always call Release on it.
CMacroDlg::CMacroDlg(QWidget* parent) : CommandDialog(parent), m_hold(std::make_unique<DeviceMacroHold>()) {
    g_pMacroDlg = this;
    // Raw input from the hub now reaches this instance's RouteRawKeyboard and RouteRawMouse
    // overrides.
    rawinput::setMacroRouting(this);
    g_MacroImagesLarge = new QIcon(iconOf(BMP_MACRO_LARGE));
    g_MacroImagesSmall = new QIcon(iconOf(BMP_MACRO_SMALL));

    setObjectName(QStringLiteral("MacroDlg"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    SetDragMoves(true);
    setFixedSize(kSkinWidth, kSkinHeight);
    MakeControls();

    // The same handlers also run for commands that eventFilter and OnDblClkMacroList post, so each
    // handler re-checks m_busy and its row itself.
    m_commands.on(IDC_MACRO_REC, [this](UINT) { OnRec(); });
    m_commands.on(IDC_MACRO_NEW, [this](UINT) { OnNew(); });
    m_commands.on(IDC_MACRO_EDIT, [this](UINT) { OnEdit(); });
    m_commands.on(IDC_MACRO_COPY, [this](UINT) { OnCopy(); });
    m_commands.on(IDC_MACRO_DELETE, [this](UINT) { OnDelete(); });
    m_commands.on(IDC_MACRO_TO_DEVICE, [this](UINT) { OnToDevice(); });
    m_commands.on(IDC_DEVICE_MACRO_DELETE, [this](UINT) { OnDeleteDevice(); });
    m_commands.on(IDOK, [this](UINT) { OnApply(); });
    m_commands.on(IDCANCEL, [this](UINT) { OnClose(); });
    m_commands.on(IDC_MACRO_SAVE_AS, [this](UINT) { OnSaveAs(); });
    m_commands.on(IDC_MACRO_OPEN, [this](UINT) { OnOpen(); });
    m_commands.on(IDC_MACRO_ADD_FILE, [this](UINT) { OnAddFile(); });
}

// Each global is cleared only if it still names this dialog, so a registration made by another
// object is left in place.
CMacroDlg::~CMacroDlg() {
    if (g_pMacroDlg == this)
        g_pMacroDlg = nullptr;
    if (rawinput::macroRouting() == this)
        rawinput::setMacroRouting(nullptr);
    if (g_pMacroRecOwner == this)
        g_pMacroRecOwner = nullptr;
    delete g_MacroImagesLarge;
    delete g_MacroImagesSmall;
    g_MacroImagesLarge = nullptr;
    g_MacroImagesSmall = nullptr;
}

void CMacroDlg::MakeControls() {
    m_listMacros = makeList(this, kMacroListPlace, "macroList");
    m_listDeviceMacros = makeList(this, kDeviceListPlace, "deviceMacroList");
    m_gauge = new CTextProgressCtrl(this);
    m_gauge->setObjectName(QStringLiteral("gauge"));
    m_gauge->setGeometry(kGaugePlace);

    for (const ButtonPlace& entry : kButtons) {
        m_buttons.push_back(
            MakeMacroButton(this, entry.id, entry.face, 0, entry.place, QLatin1String(entry.name)));
    }
    // The help button is created so Button(IDC_MACRO_HELP) finds it and it still gets a caption
    // slot, but it is never shown.
    Button(IDC_MACRO_HELP)->hide();

    // Handlers take a row index and check it against their vector, because rows and vector entries
    // share indices.
    connect(m_listMacros, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnDblClkMacroList(m_listMacros->row(item)); });
    connect(m_listDeviceMacros, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnDblClkDeviceList(m_listDeviceMacros->row(item)); });
    // The macro list's viewport is watched because mouse events go there, not to the list. Buttons
    // are watched too, so the key rules in eventFilter hold whichever control has focus.
    for (QObject* watched :
         {static_cast<QObject*>(this), static_cast<QObject*>(m_listMacros),
          static_cast<QObject*>(m_listDeviceMacros), static_cast<QObject*>(m_listMacros->viewport())})
        watched->installEventFilter(this);
    for (CGdipButton* button : m_buttons)
        button->installEventFilter(this);
}

CGdipButton* CMacroDlg::Button(UINT id) const {
    return FindMacroButton(m_buttons, id);
}

// Depends on m_nDeviceKind, so it is only meaningful after the opener has set it; it becomes the
// gauge's upper bound.
UINT CMacroDlg::StoreLimit() const {
    return MacroStoreLimit(m_nDeviceKind);
}

// Order matters: the skin fixes the size that centring uses, and the device store is read before
// the gauge and device rows are filled, since the read may replace theDeviceMacros.
bool CMacroDlg::OnInitDialog() {
    LoadSkin();
    setGeometry(CentredOnWorkArea(size()));
    SetCaptions();

    // The remembered file is handed to ChooseMacroFile, which gives the path that later saves go
    // to.
    m_strMacroFile = ChooseMacroFile(RememberedMacroFile());
    m_icon = platform::loadIconResource(ICON_PROGRAM);
    setWindowIcon(m_icon);
    setWindowTitle(QStringLiteral("MACRO"));

    const MacroFileResult loaded = TakeMacroFile(ReadMacroFileOffThread(m_strMacroFile), theMacros);
    const MacroFileStatus status = macroFileStatus(loaded);
    // Only Failed and Damaged results are reported; rows are rebuilt from theMacros either way.
    if (status == MacroFileStatus::Failed || status == MacroFileStatus::Damaged)
        ReportFileProblem(loaded.message());
    RebuildMacroRows();

    ReadDeviceStore();

    m_gauge->SetBarColor(kGaugeBar);
    m_gauge->SetBkColor(kGaugeBackground);
    m_gauge->SetTextColor(kGaugeText);
    m_gauge->SetBarTextColor(kGaugeBarText);
    m_gauge->SetShowPercent(false);
    // The range runs from 0 to the store limit for this device kind; UpdateGauge then moves the
    // position to the current use.
    m_gauge->SetRange32(0, static_cast<int>(StoreLimit()));
    m_gauge->SetPos(0);
    UpdateGauge();
    RebuildDeviceRows();

    // On an empty list nothing is selected, but focus still goes to the list.
    if (m_listMacros->count() > 0)
        SelectOnly(*m_listMacros, 0);
    m_listMacros->setFocus(Qt::OtherFocusReason);
    return true;
}

void CMacroDlg::OnDestroy() {
    // The store's link is closed with the window; a later read opens it again.
    m_store.reset();
    // The opener goes on from the list as the window leaves it, or from a page's read that
    // came after its last write.
    m_hold->Release();
}

// The skin loads only once, and the window's fixed size then follows the image's real size rather
// than kSkinWidth x kSkinHeight.
void CMacroDlg::LoadSkin() {
    if (m_skin.isNull())
        m_skin = LoadMacroBackground(PNG_SKIN, QSize(kSkinWidth, kSkinHeight));
    setFixedSize(m_skin.size());
}

void CMacroDlg::SetCaptions() {
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        // Entries with caption 0 (to-device, close and help) keep their image face only.
        if (kButtons[i].caption == 0)
            continue;
        SetMacroButtonCaption(*m_buttons[i], platform::loadUiString(kButtons[i].caption));
    }
}

// The guard is a function-local static, shared by every dialog. Each setup step is undone in
// reverse order once the job returns, and commands that arrive meanwhile meet m_busy and return.
void CMacroDlg::RunOffThread(const std::function<void()>& job) {
    // The dialog takes no command while the device is busy: the job owns theDeviceMacros.
    static platform::WorkerGuard guard;
    m_busy = true;
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    platform::runOffThreadHandlingEvents(guard, this, job);
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    m_busy = false;
}

// The worker fills the optional, and the result is moved out of it once RunOffThread returns.
MacroFileRead CMacroDlg::ReadMacroFileOffThread(const QString& path) {
    // A file near the size cap takes a while to read and check; the lists change here only.
    std::optional<MacroFileRead> read;
    RunOffThread([&read, &path] { read = ReadMacroFile(path); });
    return std::move(*read);
}

// Each call replaces m_store with a fresh store, which holds a kept-copy path inside the documents
// data folder chosen by the device target.
void CMacroDlg::MakeStore() {
    m_store = std::make_unique<DeviceMacroStore>(
        m_DeviceUpdate, m_nDeviceKind,
        keptMacroStorePath(platform::documentsDataFolder(), m_DeviceUpdate.Target()));
}

// Reads the store on a worker. Empty words mean there is nothing to tell. A failed read is passed
// to tellOpenRefused first, and only when words are not empty, because of the short circuit. A
// damaged store with a kept copy is offered back, otherwise the words are shown as a warning.
void CMacroDlg::ReadDeviceStore() {
    MakeStore();
    // Starts as a failed read, so read holds a value before the worker assigns it.
    KramRead read = KramRead::failed({});
    RunOffThread([this, &read] { read = m_store->Read(); });
    const QString words = kramReadWords(read);
    if (words.isEmpty() || (!read && tellOpenRefused(m_DeviceUpdate.Target(), true)))
        return;
    // A kept copy is looked for only when the store says it is damaged; otherwise a plain warning
    // follows.
    const std::optional<std::vector<DeviceMacro>> kept =
        m_store->IsDamaged() ? loadKeptMacroStore(m_store->KeptPath()) : std::nullopt;
    if (!kept || kept->empty()) {
        platform::prompts().message(words, platform::PromptButtons::Ok, platform::PromptIcon::Warning);
        return;
    }
    if (platform::prompts().message(MacroStoreRestoreQuestion(read, kept->size(), m_store->SerialNumber()),
                                    MacroStoreRestoreButtons(m_store->SerialNumber()),
                                    platform::PromptIcon::Warning) != platform::PromptAnswer::Yes)
        return;
    // Once the user accepts, the kept macros replace the device list and are written straight
    // back.
    theDeviceMacros = *kept;
    SendToDevice();
}

// False before the first MakeStore and after OnDestroy resets m_store.
bool CMacroDlg::StoreRead() const {
    return m_store != nullptr && m_store->IsRead();
}

// One row per macro in vector order, so row n is always theMacros[n]; every handler that indexes
// by row relies on this.
void CMacroDlg::RebuildMacroRows() {
    m_listMacros->clear();
    for (const CMacro& macro : theMacros)
        m_listMacros->addItem(new QListWidgetItem(*g_MacroImagesLarge, macro.name));
}

void CMacroDlg::RebuildDeviceRows() {
    m_listDeviceMacros->clear();
    for (const DeviceMacro& macro : theDeviceMacros)
        m_listDeviceMacros->addItem(new QListWidgetItem(*g_MacroImagesLarge, DeviceMacroName(macro)));
}

// Clears the selection first, so an out-of-range row leaves nothing selected. For example, count()
// - 1 on an empty list is -1, which selects nothing.
void CMacroDlg::SelectOnly(QListWidget& list, int row) {
    list.clearSelection();
    if (row < 0 || row >= list.count())
        return;
    list.setCurrentRow(row);
    list.item(row)->setSelected(true);
    list.scrollToItem(list.item(row));
}

// Gives -1 when nothing is selected. With single selection, the first selected item is the only
// one.
int CMacroDlg::SelectedRow(const QListWidget& list) const {
    const QList<QListWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? -1 : list.row(selected.first());
}

void CMacroDlg::UpdateGauge() {
    m_gauge->SetPos(static_cast<int>(DeviceMacroStoreUse(theDeviceMacros, m_nDeviceKind)));
}

void CMacroDlg::ReportFileProblem(const QString& message) {
    platform::prompts().message(message, platform::PromptButtons::Ok, platform::PromptIcon::Warning);
}

// The pause only runs when pause is true, as it is after rec, new, edit, copy and delete. A failed
// save is reported, and theMacros keeps the change.
void CMacroDlg::SaveMacros(bool pause) {
    if (pause)
        platform::Clock::sleepMs(kSavePauseMs);
    const MacroFileResult saved = SaveMacroFile(m_strMacroFile, theMacros);
    if (!saved)
        ReportFileProblem(saved.message());
}

// The recorder fills a local macro. g_pMacroRecOwner names this dialog only while the recorder is
// open. The macro is kept only on IDOK, appended to both vector and list so their indices stay
// aligned.
void CMacroDlg::OnRec() {
    if (m_busy)
        return;
    CMacro macro;
    CMacroRec recorder(this);
    recorder.macro = &macro;
    g_pMacroRecOwner = this;
    const int result = recorder.DoModal();
    g_pMacroRecOwner = nullptr;
    if (result != static_cast<int>(IDOK))
        return;
    theMacros.push_back(macro);
    m_listMacros->addItem(new QListWidgetItem(*g_MacroImagesLarge, macro.name));
    SelectOnly(*m_listMacros, m_listMacros->count() - 1);
    m_listMacros->setFocus(Qt::OtherFocusReason);
    SaveMacros(true);
}

void CMacroDlg::OnNew() {
    if (m_busy)
        return;
    CMacro macro;
    CMacroEdit editor(this);
    editor.macro = &macro;
    // skipIndex is the index the new macro will take, one past the last.
    editor.skipIndex = static_cast<int>(theMacros.size());
    if (editor.DoModal() != static_cast<int>(IDOK))
        return;
    theMacros.push_back(macro);
    m_listMacros->addItem(new QListWidgetItem(*g_MacroImagesLarge, macro.name));
    SelectOnly(*m_listMacros, m_listMacros->count() - 1);
    SaveMacros(true);
}

void CMacroDlg::OnEdit() {
    OnDblClkMacroList(SelectedRow(*m_listMacros));
}

// The editor works on a copy, so a cancel leaves theMacros untouched. The row's item is replaced,
// not renamed, and then selected, so the posted IDC_MACRO_TO_DEVICE, run later by OnToDevice,
// sends this same row.
void CMacroDlg::OnDblClkMacroList(int row) {
    if (m_busy || row < 0 || row >= static_cast<int>(theMacros.size()))
        return;
    CMacro macro = theMacros[static_cast<std::size_t>(row)];
    CMacroEdit editor(this);
    editor.macro = &macro;
    editor.skipIndex = row;
    if (editor.DoModal() != static_cast<int>(IDOK))
        return;
    // The list may have changed while the editor was open only through this window.
    if (row >= static_cast<int>(theMacros.size()))
        return;
    delete m_listMacros->takeItem(row);
    m_listMacros->insertItem(row, new QListWidgetItem(*g_MacroImagesLarge, macro.name));
    SelectOnly(*m_listMacros, row);
    m_listMacros->setFocus(Qt::OtherFocusReason);
    theMacros[static_cast<std::size_t>(row)] = macro;
    SaveMacros(true);
    // The device macro of that name follows the edit.
    if (FindDeviceMacroByName(-1, macro.name) >= 0)
        platform::PostCommand(this, IDC_MACRO_TO_DEVICE);
}

// CopyMacroAt gives the copy's index, or a negative value, in which case nothing changes. The
// copy's row is added at the bottom and scrolled into view.
void CMacroDlg::OnCopy() {
    const int row = SelectedRow(*m_listMacros);
    if (m_busy || row < 0)
        return;
    const int copy = CopyMacroAt(theMacros, row);
    if (copy < 0)
        return;
    m_listMacros->addItem(
        new QListWidgetItem(*g_MacroImagesLarge, theMacros[static_cast<std::size_t>(copy)].name));
    m_listMacros->setFocus(Qt::OtherFocusReason);
    m_listMacros->scrollToBottom();
    SaveMacros(true);
}

// Asks with the macro's name before deleting. After the rows are rebuilt, the previous row becomes
// current without being selected. For example, deleting row 3 leaves row 2 current and nothing
// selected.
void CMacroDlg::OnDelete() {
    const int row = SelectedRow(*m_listMacros);
    if (m_busy || row < 0 || row >= static_cast<int>(theMacros.size()))
        return;
    const QString question = QStringLiteral("%1 %2").arg(theMacros[static_cast<std::size_t>(row)].name,
                                                         platform::loadUiString(IDS_MACRO_DELETE));
    if (platform::prompts().message(question, platform::PromptButtons::YesNo,
                                    platform::PromptIcon::Question) != platform::PromptAnswer::Yes)
        return;
    DeleteMacroAt(theMacros, row);
    SaveMacros(true);
    RebuildMacroRows();
    if (row > 0)
        m_listMacros->setCurrentRow(row - 1, QItemSelectionModel::NoUpdate);
    m_listMacros->scrollToBottom();
    m_listMacros->setFocus(Qt::OtherFocusReason);
}

// The free function converts the macro for m_nDeviceKind; a refusal shows its message as a warning
// and gives false.
bool CMacroDlg::AddDeviceMacro(const CMacro& macro) {
    const DeviceMacroAdd added = ::AddDeviceMacro(macro, m_nDeviceKind);
    if (!added) {
        platform::prompts().message(added.message, platform::PromptButtons::Ok,
                                    platform::PromptIcon::Warning);
        return false;
    }
    return true;
}

// The chosen row is kept in m_nDragIndex. Device rows are rebuilt and the last one selected
// whether or not the add succeeded, and the gauge is refreshed even when no PC row is selected.
void CMacroDlg::OnToDevice() {
    if (m_busy)
        return;
    const int row = SelectedRow(*m_listMacros);
    if (row >= 0 && row < static_cast<int>(theMacros.size())) {
        m_nDragIndex = row;
        AddDeviceMacro(theMacros[static_cast<std::size_t>(row)]);
        RebuildDeviceRows();
        SelectOnly(*m_listDeviceMacros, m_listDeviceMacros->count() - 1);
        m_listDeviceMacros->setFocus(Qt::OtherFocusReason);
    }
    UpdateGauge();
}

// Before the store has been read, it asks the store for a write only to get the refusal to show. A
// read store is written after a confirmed delete, with userDeleted true.
void CMacroDlg::OnDeleteDevice() {
    if (m_busy)
        return;
    const int row = SelectedRow(*m_listDeviceMacros);
    if (row >= 0 && row < static_cast<int>(theDeviceMacros.size())) {
        if (!StoreRead()) {
            // Writing now would put this list in place of a store nobody has seen.
            BlockResult refused = m_store != nullptr ? m_store->SendToDevice() : BlockResult{};
            if (!tellOpenRefused(m_DeviceUpdate.Target(), true))
                platform::prompts().message(refused.message, platform::PromptButtons::Ok,
                                            platform::PromptIcon::Warning);
        } else {
            const QString question =
                QStringLiteral("%1 %2").arg(DeviceMacroName(theDeviceMacros[static_cast<std::size_t>(row)]),
                                            platform::loadUiString(IDS_MACRO_DELETE));
            if (platform::prompts().message(question, platform::PromptButtons::YesNo,
                                            platform::PromptIcon::Question) == platform::PromptAnswer::Yes) {
                m_listDeviceMacros->clear();
                RemoveDeviceMacro(theDeviceMacros, row);
                RebuildDeviceRows();
                SendToDevice(true);
            }
        }
    }
    UpdateGauge();
}

// Creates the store if OnDestroy or nothing else has made one. A store that was never read is
// asked on the UI thread and answers with its refusal; a read store is written on a worker.
// Success tells m_hold the store was written.
bool CMacroDlg::SendToDevice(bool userDeleted) {
    if (m_store == nullptr)
        MakeStore();
    BlockResult result;
    if (!m_store->IsRead())
        result = m_store->SendToDevice(); // refused at once, with its reason
    else
        RunOffThread([this, &result, userDeleted] { result = m_store->SendToDevice({}, userDeleted); });
    if (result) {
        m_hold->Written();
        return true;
    }
    // tellOpenRefused gets the first chance to explain; the error prompt appears only when it did
    // not.
    if (!tellOpenRefused(m_DeviceUpdate.Target(), true))
        platform::prompts().message(result.message, platform::PromptButtons::Ok, platform::PromptIcon::Error);
    return false;
}

// The dialog ends with IDOK only after the store was written.
void CMacroDlg::OnApply() {
    if (m_busy)
        return;
    // A store that was not written stays open, so the user can try again or close.
    if (SendToDevice())
        OnOK();
}

void CMacroDlg::OnClose() {
    if (m_busy)
        return;
    // A write of this window that did not end left the store damaged: read again, it is told
    // now, with the store it held last offered back, not first at the next read of a page.
    if (m_store != nullptr && m_store->WriteCut())
        ReadDeviceStore();
    OnCancel();
}

// Suggests the remembered file, or kMacroSaveAsName in the default macro folder when nothing is
// remembered.
void CMacroDlg::OnSaveAs() {
    if (m_busy)
        return;
    const QString remembered = RememberedMacroFile();
    const QString suggested = remembered.isEmpty() ? QFileInfo(DefaultMacroFilePath()).absolutePath() +
                                                         QLatin1Char('/') + QLatin1String(kMacroSaveAsName)
                                                   : remembered;
    QString path = platform::prompts().saveFileName(platform::loadUiString(IDS_MACRO_SAVE_TITLE), suggested,
                                                    kMacroFilter);
    if (path.isEmpty())
        return;
    // A bare name gets the suffix: "macros" becomes "macros.mac", while "a.txt" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".mac");
    const MacroFileResult saved = SaveMacroFile(path, theMacros);
    if (!saved) {
        ReportFileProblem(saved.message());
        return;
    }
    // Only a successful save moves later saves over to the new file.
    RememberMacroFile(path);
    m_strMacroFile = path;
}

namespace {

// Gives the folder of the remembered macro file, or the default macro folder when none is
// remembered.
QString openFolder() {
    const QString remembered = RememberedMacroFile();
    return remembered.isEmpty() ? QFileInfo(DefaultMacroFilePath()).absolutePath()
                                : QFileInfo(remembered).absolutePath();
}

} // namespace

void CMacroDlg::OnOpen() {
    if (m_busy)
        return;
    const QString path =
        platform::prompts().openFileName(platform::loadUiString(IDS_MACRO_OPEN), openFolder(), kMacroFilter);
    if (path.isEmpty())
        return;
    // The file is read on a worker, and TakeMacroFile takes its result into theMacros.
    const MacroFileResult loaded = TakeMacroFile(ReadMacroFileOffThread(path), theMacros);
    if (!loaded) {
        // A file that is not a macro file does not become the file later changes go to.
        ReportFileProblem(loaded.message());
        return;
    }
    RememberMacroFile(path);
    m_strMacroFile = path;
    RebuildMacroRows();
}

void CMacroDlg::OnAddFile() {
    if (m_busy)
        return;
    const QString path = platform::prompts().openFileName(platform::loadUiString(IDS_MACRO_ADD_FILE),
                                                          openFolder(), kAddFileFilter);
    if (path.isEmpty())
        return;
    // The kind is the text after the last dot, in capitals: "set.v2.Mac" gives "MAC", while a name
    // with no dot gives the whole name, so it matches neither branch.
    const QString kind = QFileInfo(path).fileName().section(QLatin1Char('.'), -1).toUpper();
    bool changed = false;
    if (kind == QLatin1String("MAC")) {
        const MacroFileResult merged = MergeMacroRecords(ReadMacroFileOffThread(path), theMacros);
        if (!merged)
            ReportFileProblem(merged.message());
        changed = merged.ok();
    } else if (kind == QLatin1String("MCR")) {
        // A long text takes a while to parse; the list is changed here only.
        std::optional<McrFileRead> read;
        RunOffThread([&read, &path] { read = ReadMcrFile(path); });
        const McrImportResult imported = PlaceMcrMacro(std::move(*read), theMacros);
        if (!imported)
            ReportFileProblem(imported.message());
        else if (const QString skipped = McrSkippedLinesText(path, imported.value()); !skipped.isEmpty())
            platform::prompts().message(skipped, platform::PromptButtons::Ok, platform::PromptIcon::Warning);
        changed = imported.ok();
    }
    // Rows are rebuilt and the last one selected even when nothing was added; only a real change
    // is saved, and without the pause.
    RebuildMacroRows();
    SelectOnly(*m_listMacros, m_listMacros->count() - 1);
    m_listMacros->setFocus(Qt::OtherFocusReason);
    if (changed)
        SaveMacros(false);
}

// The viewer is application modal and gets a pointer to a local copy that lives until DoModal
// returns.
void CMacroDlg::OnDblClkDeviceList(int row) {
    if (m_busy || row < 0 || row >= static_cast<int>(theDeviceMacros.size()))
        return;
    // The viewer shows the record as it is now, whatever the list does meanwhile.
    const DeviceMacro shown = theDeviceMacros[static_cast<std::size_t>(row)];
    CMacroViewer viewer;
    viewer.macro = &shown;
    viewer.setWindowModality(Qt::ApplicationModal);
    viewer.DoModal();
}

// The static routes ignore a null record and drop input when no macro manager exists; the instance
// overrides below forward without that check.
void CMacroDlg::RouteRawKeyboard(const RAWKEYBOARD* record) {
    if (record != nullptr && g_pMacroDlg != nullptr)
        RouteMacroRawKeyboard(*record);
}

void CMacroDlg::RouteRawMouse(const RAWMOUSE* record) {
    if (record != nullptr && g_pMacroDlg != nullptr)
        RouteMacroRawMouse(*record);
}

void CMacroDlg::RouteRawKeyboard(const RAWKEYBOARD& record) {
    RouteMacroRawKeyboard(record);
}

void CMacroDlg::RouteRawMouse(const RAWMOUSE& record) {
    RouteMacroRawMouse(record);
}

// The drag image is a child label holding the row's 32 x 32 icon. Mouse events pass through it, so
// the viewport keeps receiving moves and the release.
void CMacroDlg::BeginDrag(int row, QPoint screen) {
    QListWidgetItem* item = m_listMacros->item(row);
    if (item == nullptr)
        return;
    m_nDragIndex = row;
    m_dragImage = new QLabel(this);
    m_dragImage->setObjectName(QStringLiteral("dragImage"));
    m_dragImage->setPixmap(item->icon().pixmap(32, 32));
    m_dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragImage->adjustSize();
    MoveDrag(screen);
}

// Centres the image on the cursor, hiding it outside the dialog. For example, a 32 x 32 image with
// the cursor at local (100, 200) moves to (84, 184).
void CMacroDlg::MoveDrag(QPoint screen) {
    if (m_dragImage == nullptr)
        return;
    const QPoint local = mapFromGlobal(screen);
    if (!rect().contains(local)) {
        m_dragImage->hide();
        return;
    }
    m_dragImage->move(local - QPoint(m_dragImage->width() / 2, m_dragImage->height() / 2));
    m_dragImage->show();
    m_dragImage->raise();
}

// The drop counts only inside the device list's own rectangle, mapped from screen coordinates, and
// only for a row still in theMacros. The drag row is reset either way.
void CMacroDlg::EndDrag(QPoint screen) {
    if (m_dragImage == nullptr)
        return;
    delete m_dragImage;
    m_dragImage = nullptr;
    const QPoint onDeviceList = m_listDeviceMacros->mapFromGlobal(screen);
    if (m_listDeviceMacros->rect().contains(onDeviceList) && m_nDragIndex >= 0 &&
        m_nDragIndex < static_cast<int>(theMacros.size())) {
        AddDeviceMacro(theMacros[static_cast<std::size_t>(m_nDragIndex)]);
        RebuildDeviceRows();
    }
    m_nDragIndex = -1;
}

// A press with the left or right button records the row and point but is not consumed, so the list
// still selects. A move with a button held, at least startDragDistance away in Manhattan length,
// starts the drag. For example, with a distance of 10, a move of (6, 5) gives 11 and starts it.
bool CMacroDlg::OnMacroListMouse(QMouseEvent& event) {
    const QPoint screen = event.globalPosition().toPoint();
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        if (event.button() == Qt::LeftButton || event.button() == Qt::RightButton) {
            QListWidgetItem* item = m_listMacros->itemAt(event.position().toPoint());
            m_pressRow = item != nullptr ? m_listMacros->row(item) : -1;
            m_pressPoint = screen;
        }
        return false;
    case QEvent::MouseMove:
        if (m_dragImage != nullptr) {
            MoveDrag(screen);
            return true;
        }
        if (m_pressRow >= 0 && !m_busy && (event.buttons() & (Qt::LeftButton | Qt::RightButton)) &&
            (screen - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            BeginDrag(m_pressRow, screen);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        m_pressRow = -1;
        if (m_dragImage != nullptr) {
            EndDrag(screen);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Escape and Space are swallowed on press and release. Delete goes to the list that has focus, and
// Return or Enter posts IDOK. Commands are posted, so they run after this filter returns.
bool CMacroDlg::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_listMacros->viewport() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease))
        return OnMacroListMouse(*static_cast<QMouseEvent*>(event));
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape closes nothing and Space presses no button.
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Space)
            return true;
        if (type == QEvent::KeyPress && key->key() == Qt::Key_Delete) {
            if (m_listMacros->hasFocus())
                platform::PostCommand(this, IDC_MACRO_DELETE);
            else if (m_listDeviceMacros->hasFocus())
                platform::PostCommand(this, IDC_DEVICE_MACRO_DELETE);
            return true;
        }
        if (type == QEvent::KeyPress && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            platform::PostCommand(this, IDOK);
            return true;
        }
    }
    return CommandDialog::eventFilter(watched, event);
}

// The skin is handed to each button once, on the first paint that has one; every paint then draws
// the skin at the origin.
void CMacroDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_bFirstErase && !m_skin.isNull()) {
        // The buttons draw themselves over the skin under them.
        for (CGdipButton* button : m_buttons)
            button->SetBackground(m_skin);
        m_bFirstErase = false;
    }
    painter.drawImage(QPoint(0, 0), m_skin);
}
