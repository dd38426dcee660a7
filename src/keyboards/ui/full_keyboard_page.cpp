/*
 * Runs a full keyboard's page: its picture with a tile per key, the key map read from the
 * keyboard, edited key by key, written back, and kept in files. Control follows timers and posted
 * commands: a link to the running keyboard arms a poll, the poll reads the firmware version, a
 * nonzero version arms a load, the load reads the map on a worker and decodes it into the device
 * block and the working block. Every edit changes the working block's records, redraws the key
 * faces from them and posts the apply command. A successful write makes the written copy the
 * device block. A map that a cut write left behind is offered back from a kept copy.
 */
#include "keyboards/ui/full_keyboard_page.h"

#include "controls/draw_text.h"
#include "controls/ui/gdip_button.h"
#include "controls/ui/menu_xp.h"
#include "controls/ui/test_num_pad.h"
#include "device/block_transfer.h"
#include "device/device_macro.h"
#include "device/id_block.h"
#include "devicepage/data_file_dialog.h"
#include "keyboards/full_key_positions.h"
#include "keyboards/function_popup.h"
#include "keyboards/keymap_load.h"
#include "keyentry/ui/key_picker.h"
#include "keytables/key_label_choice.h"
#include "keytables/key_names.h"
#include "keytables/ui/key_button_array.h"
#include "macros/ui/macro_dlg.h"
#include "platform/command_ids.h"
#include "platform/language.h"
#include "platform/macro_name_codec.h"
#include "platform/profile_settings.h"
#include "platform/prompts.h"
#include "platform/resource_images.h"
#include "platform/string_table.h"
#include "platform/web_site.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QFileInfo>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>

namespace {

Q_LOGGING_CATEGORY(lcKeyboardPage, "tolvarn.keyboardpage")

constexpr BlockPlace kKeyMapPlace = blockPlaceOf(FULL_REPROGRAM_SEQUENCE);

// Captions of at most nine characters are drawn centred on their key and longer ones from the
// left; the assert pins both flag sets to the Win32 values (1|4|32 and 4|32).
constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr UINT kLeft = DT_VCENTER | DT_SINGLELINE;
static_assert(kCentred == 37 && kLeft == 36);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Caption colours of remapped keys: the first for the normal layer's lower caption, the second for
// the Fn layer's upper caption; default captions are white.
constexpr COLORREF kRemapLower = RGB(0, 142, 170);
constexpr COLORREF kRemapUpper = RGB(0, 0, 255);
constexpr COLORREF kStripFill = RGB(26, 26, 26);
// The first poll after a new connection waits one second and every later one five; a nonzero
// version is followed by a key map read one second later.
constexpr int kPollFirstMs = 1000;
constexpr int kPollAgainMs = 5000;
constexpr int kPostLoadMs = 1000;
// String table id of the message shown when the info read finds no device.
constexpr UINT IDS_NO_DEVICE = 109;

// A COLORREF keeps red in its lowest byte, so the Win32 macros take each channel out before it
// becomes a QColor.
QColor colourOf(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Where a command button sits and how it looks: face image, checked face (0 leaves the checked
// image alone), geometry, caption (null for none) and the caption's colour.
struct CommandButtonPlace {
    UINT face = 0;
    UINT checkedFace = 0;
    QRect rect;
    const char* caption = nullptr;
    COLORREF colour = 0;
};

// Goes through a captured copy of the button's whole state so that only the image ids change and
// every other setting is written back as it was.
void setFaces(CGdipButton& button, UINT face, UINT checkedFace) {
    KeyButtonState state;
    KeyButtonArray::Capture(button, state);
    state.imageId = face;
    if (checkedFace != 0) {
        state.checkedImageId = checkedFace;
        state.hasCheckedImage = true;
    }
    KeyButtonArray::Apply(state, button);
}

} // namespace

// The device id joins the HID vendor id with the settings' product id; m_keys and m_labels refer
// to the button and label arrays that m_arrays holds.
FullKeyboardPage::FullKeyboardPage(const FullPageSettings& settings, FullPageArrays arrays,
                                   PressedKeys& pressed, QWidget* hub)
    : KeyMapPage(makeDeviceId(HID_VID, settings.productId), settings.updateKind, hub), m_settings(settings),
      m_arrays(std::move(arrays)), m_keys(*m_arrays.buttons), m_labels(*m_arrays.labels), m_pressed(pressed) {
    // Gives the device block a defined value from construction on; ResetRemap in OnInitDialog
    // later empties both blocks again.
    m_blocks.device = EmptyReprogramBlock();
    setObjectName(QString::fromLatin1(settings.title));
    setWindowTitle(QString::fromLatin1(settings.title));
    // A frameless dialog; SetDragMoves lets the page be dragged by its body.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetDragMoves(true);

    // OK and close end the program, unapplied changes or not.
    m_commands.on(IDOK, [this](UINT) { PostToHub(ID_TRAY_EXIT); });
    // OK and close post the same exit command to the hub.
    m_commands.on(IDCANCEL, [this](UINT) { PostToHub(ID_TRAY_EXIT); });
    m_commands.on(settings.idApply, [this](UINT) { OnApply(); });
    m_commands.on(settings.idLoad, [this](UINT) { OnLoad(); });
    m_commands.on(settings.idFwInfo, [this](UINT) { StartFirmwareInfoCheck(); });
    m_commands.on(settings.idUpdateText, [this](UINT) { UpdatePressedKeysText(); });
    m_commands.on(settings.idReset, [this](UINT) { OnReset(); });
    m_commands.on(settings.idMacro, [this](UINT) { OnMacro(); });
    m_commands.on(settings.idHomePage, [](UINT) { platform::OnHomePage(); });
    m_commands.on(settings.idMin, [this](UINT) { OnMin(); });
    m_commands.on(settings.idOpen, [this](UINT) { OnOpenFile(); });
    m_commands.on(settings.idSave, [this](UINT) { OnSaveFile(); });
    m_commands.on(settings.idFnCheck, [this](UINT) { OnFnCheck(); });
    // Each popup command, and every macro id in the popup's range, goes to OnPopupCommand, which
    // tells them apart by id.
    for (const FunctionPopupCommand& command : FunctionPopupCommands)
        m_commands.on(command.commandId, [this](UINT id) { OnPopupCommand(id); });
    m_commands.onRange(ID_POPUP_FIRST_MACRO, ID_POPUP_LAST_MACRO, [this](UINT id) { OnPopupCommand(id); });
    // The index is captured by value, so each tile's command passes its own key index to
    // OnKeyButton.
    for (std::size_t i = 0; i < FULL_KEY_COUNT; ++i)
        m_commands.on(FullKeyPositions[i].controlId, [this, i](UINT) { OnKeyButton(i); });
    SetFirmwareUpdateCommand(settings.idFwUpdate);
    // What edits, writes or saves the key map waits for a read of it.
    for (const UINT id :
         {settings.idApply, settings.idReset, settings.idMacro, settings.idOpen, settings.idSave})
        HoldDuringKeyMapRead(id);
    // Popup commands and key tiles edit the key map, so they wait for a running read like the
    // buttons above.
    for (const FunctionPopupCommand& command : FunctionPopupCommands)
        HoldDuringKeyMapRead(command.commandId);
    for (UINT id = ID_POPUP_FIRST_MACRO; id <= ID_POPUP_LAST_MACRO; ++id)
        HoldDuringKeyMapRead(id);
    for (const FullKeyPosition& key : FullKeyPositions)
        HoldDuringKeyMapRead(key.controlId);
    // Minimise offers to apply, so it waits while a key-map write runs.
    HoldDuringKeyMapWrite(settings.idMin);
}

// Workers are stopped before the popup menu goes.
FullKeyboardPage::~FullKeyboardPage() {
    StopWorkers();
    DestroyPopupMenu();
}

QString FullKeyboardPage::FirmwareInfoPath() const {
    return QString::fromLatin1(m_settings.infoPath);
}

// An index past the built tiles gives null rather than reading out of range.
CGdipButton* FullKeyboardPage::KeyTile(std::size_t keyIndex) const {
    return keyIndex < m_keyTiles.size() ? m_keyTiles[keyIndex] : nullptr;
}

// Searches the ten command buttons by control id; buttons not built yet are null and skipped, and
// an unknown id gives null.
CGdipButton* FullKeyboardPage::CommandButton(UINT id) const {
    for (CGdipButton* button : {m_btnOk, m_btnClose, m_btnFwUpdate, m_btnReset, m_btnMacro, m_btnHomePage,
                                m_btnMin, m_btnFnCheck, m_btnOpen, m_btnSave}) {
        if (button != nullptr && button->GetDlgCtrlID() == id)
            return button;
    }
    return nullptr;
}

// ---- Set-up.

bool FullKeyboardPage::OnInitDialog() {
    // The base page is set up first; the pending flag is set again only when the boot loader check
    // below finds this page's keyboard.
    DevicePage::OnInitDialog();
    UpdateTarget().bUpdatePending = false;
    BuildControls();

    // What the keyboard says of itself is read by device jobs once the window stands.
    if (Link() == LinkState::BootLoader)
        CheckBootLoaderAtStart();
    else if (Link() == LinkState::Application && m_settings.layoutFromDevice)
        ReadLayoutCode();

    // Labels come in the interface language before ResetRemap below draws them as the keys'
    // default captions.
    FillKeyLabels(m_labels, FullKeyboardLabels(GetUiLangId()));
    ShowLayout();
    setGeometry(CentredOnWorkArea(size()));
    SetUpCommandButtons();

    // The strip along the bottom that shows the keys and mouse buttons held down.
    m_strip = new CTestNumPad(this);
    m_strip->m_crFill = kStripFill;
    m_strip->OnInitDialog();
    m_strip->setGeometry(320, 478, 700, 42);
    m_strip->show();

    // Every key gets its default caption and both blocks start empty; that empty map is then kept
    // as what an apply made before any read falls back to.
    ResetRemap(true);
    KeepKeysBeforeRead();
    // Each button draws its part of the page picture behind itself.
    for (auto* button : findChildren<CGdipButton*>())
        button->SetBackgroundPicture(m_picture.Id());
    return true;
}

// The picture and the key places of the layout: the keyboard's layout code, or the
// interface language.
KeyPictureLayout FullKeyboardPage::LayoutToShow() const {
    // Only the ISO code gives the ISO picture; any other code, such as kLayoutAnsi after a failed
    // read, gives ANSI.
    if (m_settings.layoutFromDevice)
        return m_layoutCode == kLayoutIso ? KeyPictureLayout::Iso : KeyPictureLayout::Ansi;
    // US English shows ANSI; every other interface language shows ISO.
    return GetUiLangId() == platform::LANGID_ENGLISH_US ? KeyPictureLayout::Ansi : KeyPictureLayout::Iso;
}

void FullKeyboardPage::ShowLayout() {
    m_layout = LayoutToShow();

    // Decoded when the page is painted and let go of while it is hidden; its size is known
    // before.
    m_picture.SetId(FullPagePicturePng(m_layout));
    // An empty size means the picture gave none; the page then takes its fixed default size.
    const QSize pictureSize = m_picture.Size();
    const QSize size = pictureSize.isEmpty() ? QSize(FULL_PAGE_WIDTH, FULL_PAGE_HEIGHT) : pictureSize;
    // Keys are placed for the new layout before the page takes its size, so no tile lies outside a
    // smaller picture.
    PlaceKeys();
    setFixedSize(size);
    // The Fn toggle takes the Fn tile's place.
    m_keyTiles[FN_KEY_INDEX]->setEnabled(false);
    // This must follow PlaceKeys, which shows every key of the layout and would show the Fn tile
    // again.
    m_keyTiles[FN_KEY_INDEX]->hide();
    // Done again here because the picture id changes with the layout.
    for (auto* button : findChildren<CGdipButton*>())
        button->SetBackgroundPicture(m_picture.Id());
    update();
}

void FullKeyboardPage::BuildControls() {
    // Each tile takes its control id from the key table, so the command bound in the constructor
    // reaches OnKeyButton with the same index.
    for (std::size_t i = 0; i < FULL_KEY_COUNT; ++i) {
        auto* tile = new CGdipButton(this);
        const UINT id = FullKeyPositions[i].controlId;
        tile->SetDlgCtrlID(id);
        // Joined rather than formatted: a page names 111 keys as it opens.
        tile->setObjectName(QStringLiteral("key") + QString::number(id));
        BindButton(tile, id);
        m_keyTiles[i] = tile;
    }
    // Builds a command button, names it and binds it to its command id.
    const auto make = [this](UINT id, const char* name) {
        auto* button = new CGdipButton(this);
        button->SetDlgCtrlID(id);
        button->setObjectName(QString::fromLatin1(name));
        BindButton(button, id);
        return button;
    };
    m_btnOk = make(IDOK, "ok");
    m_btnClose = make(IDCANCEL, "close");
    m_btnFwUpdate = make(m_settings.idFwUpdate, "update");
    m_btnReset = make(m_settings.idReset, "reset");
    m_btnMacro = make(m_settings.idMacro, "macro");
    m_btnHomePage = make(m_settings.idHomePage, "homepage");
    m_btnMin = make(m_settings.idMin, "minimise");
    m_btnFnCheck = make(m_settings.idFnCheck, "fncheck");
    m_btnOpen = make(m_settings.idOpen, "open");
    m_btnSave = make(m_settings.idSave, "save");
    // Bound once every tile exists, so the key array reaches all of them.
    m_keys.Bind(this);
}

// Each key gets the same face checked or not, so checking a tile changes no image; keys that the
// layout lacks are hidden and disabled, so they cannot be clicked.
void FullKeyboardPage::PlaceKeys() {
    const FullKeyRects& rects = FullPageKeyRects(m_settings.model, m_layout);
    for (std::size_t i = 0; i < FULL_KEY_COUNT; ++i) {
        const UINT face = FullPageKeyFace(m_settings.model, m_layout, i);
        m_keys.Change(i, [face](KeyButtonState& state) {
            state.imageId = face;
            state.checkedImageId = face;
            state.hasCheckedImage = true;
            state.checkedLook = false;
            state.checked = false;
        });
        m_keyTiles[i]->setGeometry(rects[i].ToQRect());
        const bool shown = FullPageKeyShown(m_layout, i);
        m_keyTiles[i]->setVisible(shown);
        m_keyTiles[i]->setEnabled(shown);
    }
}

// The table gives each command button its face, place and caption; the Fn toggle alone has a
// checked face (365), which OnFnCheck shows while the Fn view is on.
void FullKeyboardPage::SetUpCommandButtons() {
    const std::array<std::pair<CGdipButton*, CommandButtonPlace>, 10> places{{
        {m_btnOk, {154, 0, {1119, 300, 63, 24}, "OK", kWhite}},
        {m_btnClose, {150, 0, {1546, 4, 14, 14}, nullptr, 0}},
        {m_btnMin, {177, 0, {1530, 4, 14, 14}, nullptr, 0}},
        {m_btnFwUpdate, {213, 0, {334, 40, 61, 28}, "UPDATE", kBlack}},
        {m_btnReset, {213, 0, {1420, 40, 61, 28}, "RESET", kBlack}},
        {m_btnFnCheck, {366, 365, {93, 416, 62, 60}, "Fn", kWhite}},
        {m_btnOpen, {213, 0, {1282, 40, 61, 28}, "OPEN", kBlack}},
        {m_btnSave, {213, 0, {1351, 40, 61, 28}, "SAVE", kBlack}},
        {m_btnMacro, {213, 0, {1488, 40, 61, 28}, "MACRO", kBlack}},
        {m_btnHomePage, {344, 0, {2, 10, 173, 54}, nullptr, 0}},
    }};
    for (const auto& [button, place] : places) {
        setFaces(*button, place.face, place.checkedFace);
        button->setGeometry(place.rect);
        if (place.caption != nullptr)
            button->SetCaption(QString::fromLatin1(place.caption), kCentred, place.colour);
        button->show();
    }
    // OK and UPDATE are hidden here; the base page decides when the update button shows once it is
    // handed over.
    m_btnOk->hide();
    m_btnFwUpdate->hide();
    SetFirmwareUpdateButton(m_btnFwUpdate);
}

// The keyboard waits in its boot loader: when the id block names this page's keyboard the
// firmware update is taken up at once.
void FullKeyboardPage::CheckBootLoaderAtStart() {
    // The answer is empty when the id block could not be read, false when it names another
    // keyboard; the link is checked again because it may have changed before the answer came.
    StartOwnerCheck(BootLoaderOwnerCheck{NANO_ID_BLOCK_SOURCE, false},
                    [this](const BootLoaderOwnerAnswer& owned) {
                        if (!owned)
                            qCWarning(lcKeyboardPage) << "id block not read";
                        if (!owned || !owned.value() || Link() != LinkState::BootLoader)
                            return;
                        // The pending flag keeps OnLinkChanged from arming the poll, and the
                        // posted info command carries on with the update.
                        UpdateTarget().bUpdatePending = true;
                        platform::PostCommand(this, m_settings.idFwInfo);
                    });
}

// The worker reads the device info into its own result, which the handler gets back on the page's
// thread; the target is captured when the job is made.
void FullKeyboardPage::ReadLayoutCode() {
    struct InfoRead {
        DeviceInfoRead read{std::size_t{0}};
        std::array<BYTE, DEVICE_INFO_SIZE> info{};
    };
    RunDeviceJob(
        kInfoWorker,
        [target = ApplicationId()](CDeviceUpdate& device, platform::Worker&) {
            InfoRead result;
            device.SetTarget(target);
            result.read = device.ReadDeviceInfo(result.info);
            return result;
        },
        [this](const InfoRead& result) {
            // Vouched unless a case below says otherwise: a failed read shows ANSI and is not read
            // again.
            m_layoutCodeTrust = LayoutCodeTrust::Vouched;
            if (!result.read.ok())
                qCWarning(lcKeyboardPage) << "layout code not read:" << result.read.message();
            switch (deviceInfoStatus(result.read)) {
            case DeviceInfoStatus::Read:
                // A short reply, or one of a connection whose version reads so far all failed,
                // is garbage.
                if (result.read.value() < DEVICE_INFO_SIZE ||
                    (!m_versionAnswered && m_keyMapReadFailures > 0)) {
                    m_layoutCodeTrust = LayoutCodeTrust::Owed;
                    ShowLayoutCode(kLayoutAnsi);
                    return;
                }
                // A code read before any version answer is only Taken: the next version answer
                // vouches for it, a failed version read first sets it back to ANSI.
                if (!m_versionAnswered)
                    m_layoutCodeTrust = LayoutCodeTrust::Taken;
                // The layout code is the info's first byte.
                ShowLayoutCode(result.info[0]);
                return;
            case DeviceInfoStatus::NotFound:
                platform::prompts().message(platform::loadUiString(IDS_NO_DEVICE));
                break;
            case DeviceInfoStatus::WriteFailed:
                // A node the user may not open is told with what to do about it.
                if (!TellOpenRefused())
                    platform::prompts().message(QStringLiteral("ERROR: Send read command error(%1)!")
                                                    .arg(result.read.detail()->errorCode));
                break;
            default:
                platform::prompts().message(QStringLiteral("ERROR: Read fail!"));
                break;
            }
            // Every outcome but a good read shows the ANSI layout.
            ShowLayoutCode(kLayoutAnsi);
        });
}

// An unchanged code neither places the keys again nor repaints.
void FullKeyboardPage::ShowLayoutCode(int code) {
    if (code == m_layoutCode)
        return;
    m_layoutCode = code;
    ShowLayout();
}

// The timers go before the base page is torn down, so neither fires into a page being destroyed;
// the key array lets go of the tiles last.
void FullKeyboardPage::OnDestroy() {
    KillTimer(IDT_DEVICE_POLL);
    KillTimer(IDT_POST_LOAD);
    DevicePage::OnDestroy();
    m_keys.Release();
}

// ---- Painting.

QString FullKeyboardPage::FirmwareText() const {
    // Version text: the top byte is the major number, the next two bytes are joined after the dot;
    // 0x010203 reads "FW Ver 1.23".
    if (!IsConnected())
        return QStringLiteral("DISCONNECTED!");
    const DWORD version = UpdateTarget().dwCurrentVersion;
    return QStringLiteral("FW Ver %1.%2%3")
        .arg((version >> 16) & 0xFF)
        .arg((version >> 8) & 0xFF)
        .arg(version & 0xFF);
}

QString FullKeyboardPage::SoftwareText() const {
    return QStringLiteral("SW Ver %1.%2%3")
        .arg((kSwVersion >> 16) & 0xFF)
        .arg((kSwVersion >> 8) & 0xFF)
        .arg(kSwVersion & 0xFF);
}

// Firmware text is blue when connected and red when not, under the grey software version; the font
// changes when the user's default language is Korean.
void FullKeyboardPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawOnBlack(painter, m_picture.Image());
    const bool korean = platform::userDefaultLangId() == platform::LANGID_KOREAN;
    painter.setFont(makeFont(20, 700, korean ? QStringLiteral("Visitor TT2 BRK") : QStringLiteral("Arial")));
    painter.setPen(IsConnected() ? colourOf(RGB(26, 117, 188)) : colourOf(RGB(255, 0, 0)));
    DrawTextAt(painter, QPoint(180, 40), FirmwareText());
    painter.setPen(colourOf(RGB(129, 129, 129)));
    DrawTextAt(painter, QPoint(180, 20), SoftwareText());
}

// These keys are swallowed; every other key goes to the base page.
void FullKeyboardPage::keyPressEvent(QKeyEvent* event) {
    // Enter, Escape, Space, F1 and the Windows keys neither press a button nor close the page.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_F1:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        event->accept();
        return;
    default:
        DevicePage::keyPressEvent(event);
    }
}

// ---- Key faces.

void FullKeyboardPage::SetKeyLabel(int keyIndex, const QString& text, bool isDefault) {
    // An index outside the key table is ignored, so callers may pass -1 from a failed lookup.
    if (keyIndex < 0 || static_cast<std::size_t>(keyIndex) >= FULL_KEY_COUNT)
        return;
    // Nine characters or fewer are centred, longer captions start at the left; a remapped caption
    // is drawn in the remap colour.
    m_keys.SetLowerText(static_cast<std::size_t>(keyIndex), text, makeFont(kKeyCaptionFont),
                        text.size() <= 9 ? kCentred : kLeft, isDefault ? kWhite : kRemapLower);
    SetKeyToolTip(keyIndex, text, isDefault);
}

void FullKeyboardPage::SetKeyUpperLabel(int keyIndex, const QString& text, bool isDefault) {
    if (keyIndex < 0 || static_cast<std::size_t>(keyIndex) >= FULL_KEY_COUNT)
        return;
    m_keys.SetUpperText(static_cast<std::size_t>(keyIndex), text, makeFont(kKeyCaptionFont),
                        text.size() <= 9 ? kCentred : kLeft, isDefault ? kWhite : kRemapUpper);
    SetKeyToolTip(keyIndex, text, isDefault);
}

// An empty tooltip text leaves the key's earlier tooltip in place.
void FullKeyboardPage::SetKeyToolTip(int keyIndex, const QString& text, bool isDefault) {
    const QString html = KeyToolTipHtml(text, isDefault);
    if (html.isEmpty())
        return;
    m_keys.Change(static_cast<std::size_t>(keyIndex),
                  [&html](KeyButtonState& state) { state.toolTip = html; });
}

// An overlay id of 0 takes the key's picture overlay away.
void FullKeyboardPage::SetOverlay(int keyIndex, UINT png) {
    m_keys.Change(static_cast<std::size_t>(keyIndex),
                  [png](KeyButtonState& state) { state.overlayId = png; });
}

// Back to the key's own face: no upper caption, its default label, no overlay.
void FullKeyboardPage::ResetKeyFace(int keyIndex) {
    SetKeyUpperLabel(keyIndex, QString(), true);
    SetKeyLabel(keyIndex, m_labels[static_cast<std::size_t>(keyIndex)], true);
    SetOverlay(keyIndex, 0);
}

// With allKeys every caption goes back but overlays stay, so OnReset and OnOpenFile clear them
// themselves; otherwise only the keys of the working records are reset.
void FullKeyboardPage::ResetRemap(bool allKeys) {
    if (allKeys) {
        for (std::size_t i = 0; i < FULL_KEY_COUNT; ++i) {
            SetKeyLabel(static_cast<int>(i), m_labels[i], true);
            SetKeyUpperLabel(static_cast<int>(i), QString(), true);
        }
    } else {
        // The keys of the records that go get their own faces back; the new records are
        // drawn afterwards.
        for (WORD i = 0; i < m_recordCount; ++i) {
            // A record whose source keys name no key gives an index outside the table and is
            // skipped.
            const int index = GetKeyIndex(m_blocks.working.Records[i].SourceKeys);
            if (index >= 0 && static_cast<std::size_t>(index) < FULL_KEY_COUNT)
                ResetKeyFace(index);
        }
    }
    // The count is zeroed only after the loop, which reads it; then both blocks and the entry
    // under edit are emptied.
    m_recordCount = 0;
    m_blocks.device = FullReprogramBlock{};
    m_blocks.working = FullReprogramBlock{};
    m_currentEntry = FullRemapEntry{};
}

// Names come from the macro store decoded with the code page set for macro names, in store order;
// keys on macros show them.
QStringList FullKeyboardPage::MacroNames() const {
    return DeviceMacroNames(theDeviceMacros, platform::macroNameCodePage());
}

void FullKeyboardPage::RefreshKeys(const FullReprogramBlock& block, bool postApply) {
    const QStringList names = MacroNames();
    // The count is clamped to the block's record capacity, so a larger count never reads past
    // Records.
    const WORD count = std::min<WORD>(m_recordCount, static_cast<WORD>(FULL_REMAP_RECORD_COUNT));
    for (WORD i = 0; i < count; ++i) {
        const RemapFace face = RemapFaceOf(block.Records[i], m_labels, names);
        // Records that name no key, or change nothing, leave their key's face as it is.
        if (face.keyIndex < 0 || !face.changes)
            continue;
        SetOverlay(face.keyIndex, face.overlayImage);
        if (face.fnLayer)
            SetKeyUpperLabel(face.keyIndex, face.caption, face.captionIsDefault);
        else
            SetKeyLabel(face.keyIndex, face.caption, face.captionIsDefault);
        const QString stringText =
            face.toolTipString != 0 ? platform::loadUiString(face.toolTipString) : QString();
        const QString html = RemapFaceToolTipHtml(face, stringText);
        if (!html.isEmpty())
            m_keys.Change(static_cast<std::size_t>(face.keyIndex),
                          [&html](KeyButtonState& state) { state.toolTip = html; });
    }
    // Posting apply instead of calling it lets the redraw finish first; OnApply then checks the
    // connection and the read.
    if (postApply)
        platform::PostCommand(this, m_settings.idApply);
}

// ---- Editing.

void FullKeyboardPage::OnKeyButton(std::size_t keyIndex) {
    // Popup keys open the function menu; every other key opens the key picker.
    if (IsPopupKey(static_cast<int>(keyIndex)))
        OpenPopup(static_cast<int>(keyIndex));
    else
        EditKey(static_cast<int>(keyIndex));
}

void FullKeyboardPage::EditKey(int keyIndex) {
    // The Fn view is taken at the click, so toggling Fn while the picker is open does not move the
    // edit to the other layer.
    const bool fnView = m_bFnView;
    EditThroughPicker(
        [this, keyIndex, fnView] { return PickKeys(this, EntryForKey(keyIndex, fnView).Target); },
        [this, keyIndex, fnView](const PickedKeys& picked) { StorePicked(keyIndex, fnView, picked); });
}

// The entry starts from the key's record in that layer; an empty target text gives the key its own
// face, an Fn-layer target keeps the key name below and a non-default upper caption that
// RefreshKeys fills.
void FullKeyboardPage::StorePicked(int keyIndex, bool fnView, const PickedKeys& picked) {
    m_currentEntry = EntryForKey(keyIndex, fnView);
    m_currentEntry.Target = picked.target;
    const QString keyName = FullKeyPositions[static_cast<std::size_t>(keyIndex)].KeyName();
    const QString text = GetTargetText(m_currentEntry.Target, m_labels, MacroNames());
    if (text.isEmpty()) {
        SetKeyUpperLabel(keyIndex, QString(), true);
        SetKeyLabel(keyIndex, keyName, true);
        SetOverlay(keyIndex, 0);
    } else if (fnView) {
        SetKeyUpperLabel(keyIndex, QString(), false);
        SetKeyLabel(keyIndex, keyName, true);
    } else {
        SetKeyUpperLabel(keyIndex, QString(), true);
        SetKeyLabel(keyIndex, text, false);
    }
    // A pick with keys stores the record; a pick with none removes the key's record and writes the
    // map without it.
    if (picked.count != 0) {
        StoreEntry(keyIndex);
        return;
    }
    RemoveRecord(m_blocks.working, m_recordCount, m_currentEntry);
    RefreshKeys(m_blocks.working, true);
}

// Stores the entry under edit as the key's record and redraws; a full block is refused
// with the reason, and the key shows again what its records give it.
void FullKeyboardPage::StoreEntry(int keyIndex) {
    // A full block keeps nothing of the pick: the key's face is rebuilt from the records and no
    // apply is posted.
    if (AddOrReplaceRecord(m_blocks.working, m_recordCount, m_currentEntry) == RecordEdit::Full) {
        ResetKeyFace(keyIndex);
        RefreshKeys(m_blocks.working, false);
        platform::prompts().message(RecordEditMessage(FULL_RECORD_LAYOUT, RecordEdit::Full),
                                    platform::PromptButtons::Ok, platform::PromptIcon::Warning);
        return;
    }
    RefreshKeys(m_blocks.working, true);
}

void FullKeyboardPage::OnFnCheck() {
    // The view decides only which layer later edits go to; the key faces do not change.
    m_bFnView = !m_bFnView;
    m_btnFnCheck->SetCheckedLook(m_bFnView);
    m_btnFnCheck->update();
}

// Built anew for each opening: the earlier menu goes first and the top menu is owned by the page.
CMenuXP* FullKeyboardPage::BuildPopupMenu() {
    DestroyPopupMenu();
    const auto icon = [](UINT id) { return platform::loadIconResource(id); };
    const auto text = [](UINT id) { return platform::loadUiString(id); };
    m_menuTop = new CMenuXP(this);
    m_menuButton = new CMenuXP;
    auto* mouse = new CMenuXP;
    auto* multimedia = new CMenuXP;
    auto* macro = new CMenuXP;
    CMenuXP* menus[] = {m_menuButton, mouse, multimedia, macro};
    const auto append = [&](const FunctionPopupCommand& command) {
        // The array follows the submenu enum's order, so the cast picks the submenu that the
        // command names.
        CMenuXP* menu = menus[static_cast<int>(command.submenu)];
        menu->AppendItem(new CMenuXPText(command.commandId, text(command.stringId), icon(command.iconId)));
    };
    m_menuTop->AppendPopup(new CMenuXPText(0, QStringLiteral("&BUTTON")), m_menuButton);
    // BUTTON: DEFAULT, KEYBOARD, the three submenus, DISABLE.
    for (const FunctionPopupCommand& command : FunctionPopupCommands) {
        if (command.submenu != PopupSubmenu::Button)
            append(command);
        else if (command.commandId != ID_POPUP_DISABLE)
            append(command);
    }
    const QStringList names = MacroNames();
    // At most POPUP_MACRO_COUNT macros, with ids counting up from the first macro id, so each id
    // maps back to the macro's place in the store.
    for (qsizetype i = 0; i < names.size() && static_cast<std::size_t>(i) < POPUP_MACRO_COUNT; ++i)
        macro->AppendItem(
            new CMenuXPText(ID_POPUP_FIRST_MACRO + static_cast<UINT>(i), names[i], icon(POPUP_MACRO_ICON)));
    m_menuButton->AppendPopup(new CMenuXPText(POPUP_MOUSE_ITEM_ID, text(POPUP_MOUSE_STRING)), mouse);
    m_menuButton->AppendPopup(new CMenuXPText(POPUP_MULTIMEDIA_ITEM_ID, text(POPUP_MULTIMEDIA_STRING)),
                              multimedia);
    m_menuButton->AppendPopup(new CMenuXPText(POPUP_MACRO_ITEM_ID, text(POPUP_MACRO_STRING)), macro);
    for (const FunctionPopupCommand& command : FunctionPopupCommands) {
        if (command.commandId == ID_POPUP_DISABLE)
            append(command);
    }
    return m_menuTop;
}

void FullKeyboardPage::DestroyPopupMenu() {
    // The submenus are children of the menus that open them.
    delete m_menuTop;
    m_menuTop = nullptr;
    m_menuButton = nullptr;
}

void FullKeyboardPage::OpenPopup(int keyIndex) {
    m_popupKeyIndex = keyIndex;
    BuildPopupMenu();
    // A choice in a submenu is heard from the submenu itself.
    UINT chosenId = 0;
    for (CMenuXP* menu : m_menuTop->findChildren<CMenuXP*>()) {
        // Only the first choice counts; the lambda captures the local by reference, which holds
        // because exec blocks until the menu closes.
        connect(menu, &CMenuXP::commandChosen, this, [&chosenId](UINT id) {
            if (chosenId == 0)
                chosenId = id;
        });
    }
    const CGdipButton* tile = m_keyTiles[static_cast<std::size_t>(keyIndex)];
    // The menu runs its own event loop, in which the page may be destroyed; nothing touches it
    // afterwards if so.
    const QPointer<FullKeyboardPage> alive(this);
    QAction* chosen = m_menuButton->exec(tile->mapToGlobal(QPoint(0, tile->height())));
    if (!alive)
        return;
    // A choice that no submenu signalled is read from the chosen action's data.
    if (chosenId == 0 && chosen != nullptr)
        chosenId = chosen->data().toUInt();
    DestroyPopupMenu();
    // The command is posted, not run, so it reaches OnPopupCommand after the menu is gone.
    if (chosenId != 0)
        platform::PostCommand(this, chosenId);
}

void FullKeyboardPage::OnPopupCommand(UINT id) {
    const std::optional<FunctionPopupCommand> command = FindPopupCommand(id);
    // An unknown id, or a key index that is no popup key, does nothing.
    if (!command || !IsPopupKey(m_popupKeyIndex))
        return;
    switch (command->action) {
    case PopupAction::Keyboard:
        EditKey(m_popupKeyIndex);
        return;
    // DEFAULT removes the key's record in the current layer, shows the key's name and writes the
    // map.
    case PopupAction::Default:
        m_currentEntry = EntryForKey(m_popupKeyIndex, m_bFnView);
        ResetKeyFace(m_popupKeyIndex);
        SetKeyLabel(m_popupKeyIndex, FullKeyPositions[static_cast<std::size_t>(m_popupKeyIndex)].KeyName(),
                    true);
        RemoveRecord(m_blocks.working, m_recordCount, m_currentEntry);
        RefreshKeys(m_blocks.working, true);
        return;
    // A command with no entry for this key and layer does nothing.
    case PopupAction::Target: {
        const std::optional<FullRemapEntry> entry = PopupCommandEntry(id, m_popupKeyIndex, m_bFnView);
        if (!entry)
            return;
        m_currentEntry = *entry;
        // The key's earlier face goes first, so that a move between the layers leaves no
        // stale caption behind.
        ResetKeyFace(m_popupKeyIndex);
        SetKeyLabel(m_popupKeyIndex, FullKeyPositions[static_cast<std::size_t>(m_popupKeyIndex)].KeyName(),
                    true);
        StoreEntry(m_popupKeyIndex);
        return;
    }
    case PopupAction::Nothing:
        return;
    }
}

// ---- The device.

void FullKeyboardPage::OnLinkChanged(const LinkChange& change) {
    // Leaving the application clears all that describes the connection, so the next keyboard is
    // polled, read and told about afresh.
    if (change.now != LinkState::Application) {
        UpdateTarget().dwCurrentVersion = 0;
        m_loaded = false;
        m_keyMapReadFailures = 0;
        m_keyMapUnreadTold = false;
        m_versionAnswered = false;
        m_versionZero = false;
        // What the page held is no longer a keyboard's to apply: a keyboard that arrives is
        // read before anything is asked about or written to it.
        m_blocks.device = m_blocks.working;
        KillTimer(IDT_DEVICE_POLL);
        KillTimer(IDT_POST_LOAD);
        ShowConnection();
        return;
    }
    // The page's keys as they now stand become the fallback of an apply made before this
    // keyboard's map is read.
    KeepKeysBeforeRead();
    ShowConnection();
    // While a firmware update is pending the poll is not armed.
    if (!UpdateTarget().bUpdatePending)
        SetTimer(IDT_DEVICE_POLL, change.initial ? kPollFirstMs : kPollAgainMs);
}

void FullKeyboardPage::ShowConnection() {
    // Only the version area is repainted.
    update(kVersionArea);
}

// Both timers are killed as they fire, so each fires once per SetTimer.
void FullKeyboardPage::OnTimer(UINT id) {
    switch (id) {
    case IDT_POST_LOAD:
        KillTimer(IDT_POST_LOAD);
        platform::PostCommand(this, m_settings.idLoad);
        return;
    case IDT_DEVICE_POLL:
        KillTimer(IDT_DEVICE_POLL);
        PollDevice();
        return;
    default:
        DevicePage::OnTimer(id);
    }
}

void FullKeyboardPage::PollDevice() {
    // Each answer arms the next step: a failure or version 0 polls again in five seconds, any
    // other version loads the key map one second later, so a keyboard reporting version 0 is never
    // read.
    ReadVersionToShow([this](std::optional<DWORD> version) {
        if (!version) {
            // No reply, a short one or one that does not echo the request: a failed read of
            // the keyboard, as one of its map is. The poll goes on as after version 0.
            qCWarning(lcKeyboardPage) << "version not read";
            // A failed version read counts as a failed key map read, so TellKeyMapUnread and the
            // layout code check both see it.
            ++m_keyMapReadFailures;
            m_versionZero = false;
            // A layout code taken before any version answer is not trusted after a failure: ANSI
            // shows until it is read again.
            if (m_layoutCodeTrust == LayoutCodeTrust::Taken) {
                m_layoutCodeTrust = LayoutCodeTrust::Owed;
                ShowLayoutCode(kLayoutAnsi);
            }
            SetTimer(IDT_DEVICE_POLL, kPollAgainMs);
            TellKeyMapUnread();
            return;
        }
        // std::exchange gives back the old flag, so only the connection's first answer is true
        // here.
        const bool firstAnswer = !std::exchange(m_versionAnswered, true);
        m_versionZero = *version == 0;
        if (m_layoutCodeTrust == LayoutCodeTrust::Taken)
            m_layoutCodeTrust = LayoutCodeTrust::Vouched;
        else if (m_layoutCodeTrust == LayoutCodeTrust::Owed && firstAnswer)
            ReadLayoutCode();
        SetTimer(*version != 0 ? IDT_POST_LOAD : IDT_DEVICE_POLL, *version != 0 ? kPostLoadMs : kPollAgainMs);
    });
}

void FullKeyboardPage::OnLoad() {
    if (!IsConnected())
        return;
    const DeviceId target = ApplicationId();
    // The load runs on a worker with the path of the kept macro store; the handler returns false
    // when the read failed or a cut map was found.
    StartKeyMapRead(
        [target, keptMacros = KeptMacroStorePath()](CDeviceUpdate& device, platform::Worker& worker) {
            const BlockOptions options = BlockOptionsFor(worker);
            return LoadKeyMap(target, device, keptMacros, options);
        },
        [this](const KeyMapLoad& result) {
            if (!result.read) {
                // Nothing of the keyboard's map is taken; the next poll reads it again.
                qCWarning(lcKeyboardPage) << "key map not read:" << result.read.message;
                // After a good read the page's current keys become the fallback again; m_loaded
                // then stays false until a read succeeds.
                if (m_loaded)
                    KeepKeysBeforeRead();
                m_loaded = false;
                ++m_keyMapReadFailures;
                if (IsConnected())
                    SetTimer(IDT_DEVICE_POLL, kPollAgainMs);
                // The firmware info check runs after each read, good or failed.
                platform::PostCommand(this, m_settings.idFwInfo);
                TellKeyMapUnread();
                return false;
            }
            // ResetRemap(false) needs the old records, so it runs before the device block is
            // replaced with the decoded image.
            m_keyMapReadFailures = 0;
            TakeMacroStoreRead(result.macros, {KEYBOARD_KRAM_READ_LIMIT, MACRO_ERASE_BLOCK_KEYBOARD});
            ResetRemap(false);
            m_blocks.device =
                FullReprogramBlock::decode(std::span<const BYTE, FULL_REPROGRAM_BLOCK_SIZE>(result.image));
            // A map counts as cut when the reader reports a cut write or the image itself looks
            // cut.
            m_foundCutKeyMap = result.writeCut || IsCutKeyMapBlock(result.image, FULL_KEYMAP_LAYOUT);
            // Only a whole map with the reprogram magic is shown and kept for this serial number;
            // otherwise the working block stays empty from ResetRemap.
            if (!m_foundCutKeyMap && HasReprogramMagic(m_blocks.device)) {
                m_blocks.working = m_blocks.device;
                m_recordCount = AcceptedRecordCount(m_blocks.device);
                RefreshKeys(m_blocks.device, false);
                KeepKeyMap(kKeyMapPlace, result.image, result.read.serialNumber);
            }
            // Loaded even when cut, so an apply of the offered map goes ahead.
            m_loaded = true;
            platform::PostCommand(this, m_settings.idFwInfo);
            if (m_foundCutKeyMap)
                OfferOwnKeyMap(result);
            return !m_foundCutKeyMap;
        });
}

void FullKeyboardPage::TellKeyMapUnread() {
    // A keyboard whose reads keep failing would otherwise look as if it held no map. Told
    // when the retry failed too, once in a connection; a keyboard that may not be opened is
    // told that instead.
    if (m_keyMapReadFailures < 2 || m_keyMapUnreadTold || !IsConnected() || !OpenRefusedText().isEmpty())
        return;
    m_keyMapUnreadTold = true;
    platform::prompts().message(tr("The key map could not be read from the keyboard; nothing is shown or "
                                   "written until it is read."),
                                platform::PromptButtons::Ok, platform::PromptIcon::Warning);
}

void FullKeyboardPage::KeepKeysBeforeRead() {
    m_blockBeforeRead = m_blocks.working;
    m_recordCountBeforeRead = m_recordCount;
}

// Every face is reset first, so keys with no record in the restored block lose captions that later
// edits gave them.
void FullKeyboardPage::ShowKeysBeforeRead() {
    m_blocks.working = m_blockBeforeRead;
    m_recordCount = m_recordCountBeforeRead;
    for (std::size_t i = 0; i < FULL_KEY_COUNT; ++i)
        ResetKeyFace(static_cast<int>(i));
    RefreshKeys(m_blocks.working, false);
}

void FullKeyboardPage::OnApply() {
    // Without a connection apply does nothing, silently.
    if (!IsConnected())
        return;
    if (!m_loaded) {
        // An edit that cannot be written is not kept: the page shows what it did before it,
        // and the read, when it comes, the keyboard's own map.
        ShowKeysBeforeRead();
        // No read comes while the keyboard may not be opened: the user is told why instead.
        if (TellRequestRefused(tr("Nothing was written to the keyboard, and the page shows its key map as it "
                                  "was before")))
            return;
        const QString asBefore = tr("The page shows the key map as it was before.");
        QString text = tr("The key map has not been read from the keyboard yet, so nothing was written to "
                          "it. %1 It is read again shortly; then try once more.")
                           .arg(asBefore);
        // The message names the likeliest cause: a zero firmware version, failed reads, or a read
        // that has not come yet.
        if (m_versionZero)
            text =
                tr("The keyboard reports firmware version 0.00, so its key map is not read and nothing was "
                   "written to it. %1")
                    .arg(asBefore);
        else if (m_keyMapReadFailures > 0)
            text = tr("The key map could not be read from the keyboard, so nothing was written to it. %1")
                       .arg(asBefore);
        platform::prompts().message(text, platform::PromptButtons::Ok, platform::PromptIcon::Warning);
        return;
    }
    ApplyKeyMap();
}

KeyMapWrite FullKeyboardPage::PrepareKeyMapWrite(int) {
    // The magic goes into the working block itself, and the copy taken after it is what is
    // written.
    SetReprogramMagic(m_blocks.working);
    const FullReprogramBlock written = m_blocks.working;
    const FullReprogramImage image = written.encode();
    // The job writes the encoded image in pieces with the head piece last; on success the device
    // block becomes that copy, not the working block, which may have changed meanwhile; the image
    // is also given for keeping under the key map's place.
    return {[target = ApplicationId(), image](const BlockOptions& options) {
                return WriteBlock(target, FULL_REPROGRAM_SEQUENCE, image, options, PieceOrder::HeadLast);
            },
            [this, written] { m_blocks.device = written; },
            {{kKeyMapPlace, std::vector<BYTE>(image.begin(), image.end()), {}}}};
}

// The write's own message follows the notice.
void FullKeyboardPage::ShowKeyMapWriteFailure(const BlockResult& result) {
    platform::prompts().message(tr("The key map was not written to the keyboard. %1").arg(result.message),
                                platform::PromptButtons::Ok, platform::PromptIcon::Error);
}

void FullKeyboardPage::OfferOwnKeyMap(const KeyMapLoad& cut) {
    const QString text = CutKeyMapText(QStringLiteral("keyboard"));
    qCWarning(lcKeyboardPage) << text;
    // The page shows the map the cut write was writing, or the last whole one; without
    // either the keys show their own faces. What the keyboard holds stays the device's
    // block, so the page sees a difference until it is written.
    const QString& serialNumber = cut.read.serialNumber;
    // The kept copy for this serial number, if any, becomes the working block and the keys show
    // it.
    const auto restored = KeyMapToRestore(kKeyMapPlace, FULL_REPROGRAM_BLOCK_SIZE, serialNumber);
    if (restored) {
        m_blocks.working =
            FullReprogramBlock::decode(std::span<const BYTE, FULL_REPROGRAM_BLOCK_SIZE>(*restored));
        m_recordCount = AcceptedRecordCount(m_blocks.working);
        RefreshKeys(m_blocks.working, false);
    }
    // The question names where the kept map came from only when it may come from another unit.
    const bool anotherUnits = restored && RestoreMayBeAnotherUnits(serialNumber);
    const QString question =
        anotherUnits
            ? QStringLiteral("\n\nWrite the key map shown here to the keyboard now? It is ") +
                  RestoredKeyMapOrigin(kKeyMapPlace, FULL_REPROGRAM_BLOCK_SIZE, serialNumber,
                                       QStringLiteral("a keyboard of this model"), QStringLiteral("keyboard"))
            : QStringLiteral("\n\nWrite the key map shown here to the keyboard now?");
    if (platform::prompts().message(text + question, RestoreQuestionButtons(anotherUnits),
                                    platform::PromptIcon::Warning) == platform::PromptAnswer::Yes) {
        // Yes writes the map shown through the usual apply command.
        platform::PostCommand(this, m_settings.idApply);
        return;
    }
    // No: the page shows the keyboard's map as read, and writes nothing until the next edit.
    // A map that fails the check shows no records, as one refused on a read does.
    ResetRemap(false);
    const FullReprogramBlock read =
        FullReprogramBlock::decode(std::span<const BYTE, FULL_REPROGRAM_BLOCK_SIZE>(cut.image));
    m_blocks.device = read;
    // Example: a read map with the magic but cut shows no records, and the working block stays
    // empty, unlike the device block.
    if (HasReprogramMagic(read) && !IsCutKeyMapBlock(cut.image, FULL_KEYMAP_LAYOUT)) {
        m_blocks.working = read;
        m_recordCount = AcceptedRecordCount(read);
        RefreshKeys(read, false);
    }
}

void FullKeyboardPage::OnMacro() {
    CMacroDlg dialog(this);
    dialog.m_DeviceUpdate.SetTarget(ApplicationId());
    // The macro dialog targets this keyboard and erases in 512-byte steps.
    dialog.m_DeviceUpdate.m_nEraseStep = 512;
    dialog.m_nDeviceKind = MACRO_DEVICE_KEYBOARD;
    // The key map names macros by their place in the store: it is written again after they
    // changed, and the keys on macros take the names now at their places.
    if (dialog.DoModal() == IDOK)
        RefreshKeys(m_blocks.working, true);
}

void FullKeyboardPage::OnReset() {
    // Reset empties the working block and posts apply, so the keyboard is written an empty map
    // carrying the magic.
    ResetRemap(true);
    // The page's own faces come back whole, pictures included.
    for (std::size_t i = 0; i < FULL_KEY_COUNT; ++i)
        SetOverlay(static_cast<int>(i), 0);
    platform::PostCommand(this, m_settings.idApply);
}

void FullKeyboardPage::OnMin() {
    MinimiseAskingToApply(m_settings.idApply);
}

void FullKeyboardPage::OnFirmwareUpdateEnded(int result) {
    // A finished update kills both timers, so no read is left armed from before the update.
    if (result == static_cast<int>(IDOK)) {
        // The keyboard came back while the dialog ran: its map is read once a later device
        // notification arms the poll.
        KillTimer(IDT_DEVICE_POLL);
        KillTimer(IDT_POST_LOAD);
    }
    // Only the version is read now, also after an update the dialog refused.
    ReadVersionToShow();
    ShowConnection();
}

// ---- Key-map files.

void FullKeyboardPage::OnOpenFile() {
    // Built from size and data, so the profile names need no terminating zero.
    const QString section = QString::fromLatin1(QXK_PROFILE_SECTION.data(), QXK_PROFILE_SECTION.size());
    const QString value =
        QString::fromLatin1(m_settings.files.profileValue.data(), m_settings.files.profileValue.size());
    KeyMapFileDialog dialog;
    dialog.title = QStringLiteral("Open");
    // The dialog starts from the folder kept in the profile, else the data folder.
    dialog.start =
        QxkOpenDialogStart(platform::GetProfileString(section, value), DataFolder(), m_settings.files);
    dialog.filter = QxkFileFilter(m_settings.files);
    // The callback returns an empty string on success and the reason on failure.
    OpenKeyMapFile(dialog, [this](const QString& path) {
        const auto read = ReadRecordFile<FULL_RECORD_LAYOUT>(path);
        if (!read.ok())
            return read.message();
        // ResetRemap(true) also empties the device block, so the opened map shows as a change
        // until it is written; the refresh posts that write.
        ResetRemap(true);
        for (std::size_t i = 0; i < FULL_KEY_COUNT; ++i)
            SetOverlay(static_cast<int>(i), 0);
        m_blocks.working = read.value();
        m_recordCount = AcceptedRecordCount(m_blocks.working);
        RefreshKeys(m_blocks.working, true);
        return QString();
    });
}

void FullKeyboardPage::OnSaveFile() {
    KeyMapFileDialog dialog;
    dialog.title = DataFileSaveTitle();
    dialog.profileSection = QString::fromLatin1(QXK_PROFILE_SECTION.data(), QXK_PROFILE_SECTION.size());
    dialog.profileValue =
        QString::fromLatin1(m_settings.files.profileValue.data(), m_settings.files.profileValue.size());
    dialog.start = QxkSaveDialogStart(platform::GetProfileString(dialog.profileSection, dialog.profileValue),
                                      DataFolder(), m_settings.files);
    dialog.filter = QxkFileFilter(m_settings.files);
    dialog.suffix = QXK_SUFFIX;
    SaveKeyMapFile(dialog, [this](const QString& path) {
        // Saves the working block, unapplied edits included.
        const auto written = WriteRecordFile(path, m_blocks.working);
        return written ? QString() : written.message();
    });
}

// ---- Pressed keys.

void FullKeyboardPage::OnRawKey(std::uint8_t virtualKey, std::uint8_t down, std::uint8_t makeCode) {
    // A virtual key of 0xFF is dropped.
    if (virtualKey == 0xFF)
        return;
    const auto usage = static_cast<std::uint32_t>(RawKeyToHidUsage(virtualKey, makeCode, 0));
    // KeyDown and KeyUp say whether the set of held keys changed, so a held key's repeats post
    // nothing.
    const bool changed = down != 0 ? m_pressed.KeyDown(usage) : m_pressed.KeyUp(usage);
    if (changed)
        platform::PostCommand(this, m_settings.idUpdateText);
}

void FullKeyboardPage::UpdatePressedKeysText() {
    // Text for the held keys and mouse buttons; the strip is updated only once it exists, which
    // OnInitDialog ensures.
    const PressedKeysText built =
        BuildPressedKeysText(m_pressed.Usages(), {m_mouse.left, m_mouse.middle, m_mouse.right},
                             [](std::uint32_t usage) { return GetKeyNameByUsage(usage); });
    m_pressedText = built.text;
    m_pressedShown = built.shown;
    if (m_strip != nullptr) {
        m_strip->m_bShowText = m_pressedShown;
        m_strip->m_strText = m_pressedText;
        m_strip->update();
    }
}
