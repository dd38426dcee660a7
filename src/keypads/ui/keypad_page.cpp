/*
 * Drives the keypad window for both keypads. Link changes lead to a poll, then a version read,
 * then a key map load on a worker. ApplyLoad takes the LoadResult, fills m_layerBlocks, puts the
 * shown layer into m_blocks, and may arm a restore of cut layers that OnApplyDone or AskToRestore
 * completes. Key and menu clicks edit m_blocks.working, or both layer copies for CHANGE LAYER.
 * RefreshKeys redraws the captions and can post a write, which PrepareKeyMapWrite turns into
 * images. Writes are refused until m_keyMapRead shows that the keypad was read.
 */
#include "keypads/ui/keypad_page.h"

#include "controls/draw_text.h"
#include "controls/ui/gdip_button.h"
#include "controls/ui/menu_xp.h"
#include "controls/ui/test_num_pad.h"
#include "device/block_transfer.h"
#include "device/device_macro.h"
#include "device/id_block.h"
#include "devicepage/data_file_dialog.h"
#include "keyentry/ui/key_picker.h"
#include "keypads/keypad_captions.h"
#include "keypads/keypad_layout.h"
#include "keypads/keypad_menu_commands.h"
#include "keytables/key_label_choice.h"
#include "keytables/key_names.h"
#include "macros/ui/macro_dlg.h"
#include "platform/language.h"
#include "platform/macro_name_codec.h"
#include "platform/profile_settings.h"
#include "platform/program_version.h"
#include "platform/prompts.h"
#include "platform/resource_images.h"
#include "platform/string_table.h"
#include "platform/web_site.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

namespace {

Q_LOGGING_CATEGORY(lcKeypadPage, "tolvarn.keypad")

constexpr UINT kBackgroundImage = 199;
constexpr UINT kKeyFace = 206;
constexpr UINT kEnterFace = 207;
constexpr UINT kZeroFace = 204;
constexpr UINT kKeyCheckedFace = 281;
constexpr UINT kEnterCheckedFace = 280;
constexpr UINT kZeroCheckedFace = 279;
constexpr UINT kChoiceFace = 282;
constexpr UINT kChoiceCheckedFace = 283;

// Enter and 0 are the two oversize keys, so they take their own faces.
constexpr std::size_t kEnterKey = 10;
constexpr std::size_t kZeroKey = 20;

// Key rectangles (left, top, right, bottom) in key-index order.
constexpr std::array<std::array<int, 4>, KEYPAD_KEY_COUNT> kKeyRects{{
    {39, 123, 120, 204},  {135, 123, 216, 204}, {233, 123, 314, 204}, {330, 123, 411, 204},
    {330, 404, 411, 485}, {39, 217, 120, 297},  {135, 217, 216, 297}, {233, 217, 313, 297},
    {330, 217, 411, 297}, {329, 311, 411, 391}, {329, 497, 411, 670}, {39, 497, 120, 578},
    {135, 497, 216, 578}, {233, 497, 314, 578}, {39, 404, 120, 485},  {135, 404, 216, 485},
    {233, 404, 314, 485}, {39, 311, 120, 391},  {135, 311, 216, 391}, {233, 311, 314, 391},
    {39, 589, 218, 670},  {232, 589, 314, 670},
}};

// Every popup menu command from kFirstMenuCommand through the last macro item goes to
// OnPopupCommand and is held until a key map read.
constexpr UINT kFirstMenuCommand = 32779;
constexpr UINT kLastMenuCommand = ID_KEYPAD_MACRO_FIRST + KEYPAD_MENU_MACROS_MAX - 1;

constexpr COLORREF kBlack = 0x000000;

// The NumPad's LED buttons, and the legend left of them.
constexpr QRect kNumLockLedRect(287, 102, 61, 20);
constexpr QPoint kLedLegendAt(216, 105);
// This is the room from the legend's start to the NumLock LED button: 287 - 216 = 71 pixels. The
// legend's font is shrunk until the legend fits.
constexpr int kLedLegendRoom = kNumLockLedRect.left() - kLedLegendAt.x();

const QString kVersionFormat = QStringLiteral("FW Ver %1.%2%3");

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString fileFilter(const KeypadModel& model) {
    return QStringLiteral("%1 (%2)").arg(latin1(model.fileTypeText), latin1(KEYPAD_FILE_PATTERN));
}

} // namespace

// This is what the load worker hands to the user-interface thread. The worker returns early on the
// first failure, so later fields may keep their defaults.
struct KeypadPage::LoadResult {
    BlockResult read;       // the first failure, or success
    bool layerKnown = true; // NumPad: the active layer was read
    int activeLayer = 0;    // NumPad
    int ledMode = 0;        // NumPad
    std::array<KeypadReprogramBlock, KEYPAD_LAYER_COUNT_MAX> layers{};
    // A write of the layer that this program began did not end (block_write_record.h).
    std::array<bool, KEYPAD_LAYER_COUNT_MAX> layerWriteCut{};
    MacroStoreRead macros;
};

// m_blocks and both layer copies start as empty maps stamped with this keypad's magic, so the page
// holds a valid map before any read.
KeypadPage::KeypadPage(KeypadKind kind, QWidget* hub)
    : KeyMapPage(keypadModel(kind).applicationId,
                 kind == KeypadKind::NumPad ? UPDKIND_NUMPAD : UPDKIND_BLE_NUMPAD, hub),
      m_kind(kind),
      m_blocks(emptyKeypadBlock(kind)), m_layerBlocks{emptyKeypadBlock(kind), emptyKeypadBlock(kind)} {
    setObjectName(kind == KeypadKind::NumPad ? QStringLiteral("NumPad") : QStringLiteral("BLE NumPad"));
    setWindowTitle(objectName());
    // Each command id is routed through m_commands to its handler. The layer, second apply and LED
    // ids are bound only for the NumPad.
    m_commands.on(IDOK, [this](UINT) { OnBnClickedOk(); });
    // Closing the window sends everything to the tray, as it does for every page.
    m_commands.on(IDCANCEL, [this](UINT) { PostToHub(IDC_HUB_TO_TRAY); });
    m_commands.on(IDC_MIN, [this](UINT) { OnMin(); });
    m_commands.on(IDC_OPEN, [this](UINT) { OnOpen(); });
    m_commands.on(IDC_SAVE, [this](UINT) { OnSave(); });
    m_commands.on(IDC_LOAD, [this](UINT) { OnLoad(); });
    m_commands.on(IDC_APPLY, [this](UINT) { OnApply(); });
    m_commands.on(IDC_FWINFO, [this](UINT) { StartFirmwareInfoCheck(); });
    m_commands.on(IDC_RESET, [this](UINT) { OnReset(); });
    m_commands.on(IDC_HOMEPAGE, [](UINT) { platform::OnHomePage(); });
    m_commands.on(IDC_UPDATE, [this](UINT) { OnApplyDone(); });
    m_commands.on(IDC_UPDATE_TEXT, [this](UINT) { UpdatePressedKeysText(); });
    m_commands.on(IDC_MACRO, [this](UINT) { OnMacro(); });
    m_commands.onRange(IDC_KEYPAD_LAYOUT_FIRST, IDC_KEYPAD_LAYOUT_LAST,
                       [this](UINT id) { OnLayoutButton(id); });
    if (kind == KeypadKind::NumPad) {
        m_commands.on(IDC_MACRO2, [this](UINT) { OnMacro(); });
        m_commands.on(IDC_LAYER1, [this](UINT) { OnLayer(0); });
        m_commands.on(IDC_LAYER2, [this](UINT) { OnLayer(1); });
        m_commands.on(IDC_APPLY2, [this](UINT) { OnApply2(); });
        m_commands.on(IDC_NUMLOCK_LED, [this](UINT) { OnLedMode(0); });
        m_commands.on(IDC_LAYER_LED, [this](UINT) { OnLedMode(1); });
    }
    m_commands.onRange(kFirstMenuCommand, kLastMenuCommand, [this](UINT id) { OnPopupCommand(id); });
    SetFirmwareUpdateCommand(IDC_FWUPDATE);
    // What edits, writes or saves the key map, or switches layers, waits for a read of it.
    for (const UINT id : {IDC_OPEN, IDC_SAVE, IDC_APPLY, IDC_RESET, IDC_MACRO, IDC_MACRO2, IDC_LAYER1,
                          IDC_LAYER2, IDC_APPLY2})
        HoldDuringKeyMapRead(id);
    // The layout buttons and every popup command are held as well, so no edit lands on a map that
    // the read would then replace.
    for (UINT id = IDC_KEYPAD_LAYOUT_FIRST; id <= IDC_KEYPAD_LAYOUT_LAST; ++id)
        HoldDuringKeyMapRead(id);
    for (UINT id = kFirstMenuCommand; id <= kLastMenuCommand; ++id)
        HoldDuringKeyMapRead(id);
    // Close and minimise wait only while a write is running, since both may lead to a write
    // themselves.
    for (const UINT id : {IDOK, IDC_MIN})
        HoldDuringKeyMapWrite(id);
}

// The workers are stopped before the page's members go, because their completions capture this.
KeypadPage::~KeypadPage() {
    StopWorkers();
}

QString KeypadPage::FirmwareInfoPath() const {
    return m_kind == KeypadKind::NumPad
               ? QStringLiteral("/FW_SW_Download/TolvarnNumpad/TolvarnNumpadUpdateInfo.txt")
               : QStringLiteral("/FW_SW_Download/Tolvarn/Quillet/QuilletUpdateInfo.txt");
}

// The base setup runs first. Then the window is made frameless and sized from the background
// picture, or 450 x 730 when the picture has no size. After that come the buttons, the test strip
// and the reset captions. m_blockBeforeRead takes the first working block, so a write refused
// before a read has a block to fall back to.
bool KeypadPage::OnInitDialog() {
    DevicePage::OnInitDialog();
    setWindowFlag(Qt::FramelessWindowHint);
    SetDragMoves(true);
    // Decoded when the page is painted and let go of while it is hidden; its size is known
    // before.
    m_background.SetId(kBackgroundImage);
    const QSize pictureSize = m_background.Size();
    const QSize size = pictureSize.isEmpty() ? QSize(450, 730) : pictureSize;
    setFixedSize(size);
    setGeometry(CentredOnWorkArea(size));
    PlaceButtons();
    m_strip = new CTestNumPad(this);
    m_strip->OnInitDialog();
    m_strip->setGeometry(40, 676, 370, 42);
    m_strip->show();
    ResetRemap();
    ShowLayout();
    ShowLayerButtons();
    m_blockBeforeRead = m_blocks.working;
    return true;
}

void KeypadPage::OnDestroy() {
    if (m_menu)
        m_menu->close();
    DevicePage::OnDestroy();
}

// Builds one command button over the page background. A nonzero checkedFace gives the button a
// checked look, and a caption picks its font by the button's height.
CGdipButton* KeypadPage::MakePageButton(UINT id, UINT face, UINT checkedFace, QRect geometry,
                                        const QString& caption) {
    auto* button = new CGdipButton(this);
    button->SetDlgCtrlID(id);
    button->Look().imageId = face;
    if (checkedFace != 0) {
        button->Look().checkedImageId = checkedFace;
        button->Look().hasCheckedImage = true;
    }
    button->setGeometry(geometry);
    if (!caption.isEmpty()) {
        // The 20-pixel choice buttons take a smaller face than the command buttons.
        const QFont font = geometry.height() < 24 ? makeFont(-9, 700, QStringLiteral("Arial"))
                                                  : makeFont(kButtonCaptionFont);
        button->SetCaptionFont(caption, font, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kBlack);
    }
    button->SetBackgroundPicture(m_background.Id());
    BindButton(button, id);
    m_pageButtons.push_back(button);
    return button;
}

void KeypadPage::PlaceButtons() {
    const bool numPad = m_kind == KeypadKind::NumPad;
    MakePageButton(IDC_FWUPDATE, 213, 0, QRect(152, 72, 61, 28), QStringLiteral("UPDATE"))->hide();
    MakePageButton(IDC_OPEN, 213, 0, QRect(224, 72, 61, 28), QStringLiteral("OPEN"));
    MakePageButton(IDC_SAVE, 213, 0, QRect(287, 72, 61, 28), QStringLiteral("SAVE"));
    MakePageButton(IDC_APPLY, 151, 0, QRect(350, 72, 61, 28), QStringLiteral("APPLY"))->hide();
    MakePageButton(IDC_RESET, 213, 0, QRect(350, 72, 61, 28), QStringLiteral("RESET"));
    MakePageButton(IDC_MIN, 177, 0, QRect(414, 6, 14, 14), {});
    MakePageButton(IDOK, 150, 0, QRect(430, 6, 14, 14), {});
    MakePageButton(IDC_HOMEPAGE, 211, 211, numPad ? QRect(36, 22, 150, 42) : QRect(38, 19, 173, 54), {});
    MakePageButton(IDC_MACRO, numPad ? 371 : 240, 0,
                   numPad ? QRect(264, 25, 158, 46) : QRect(294, 25, 46, 46), {});
    // Layout choice +1 and +3 share one rectangle. +1 is hidden, so the visible AZERTY button is
    // +3.
    MakePageButton(IDC_KEYPAD_LAYOUT_FIRST, kChoiceFace, kChoiceCheckedFace, QRect(224, 3, 61, 20),
                   QStringLiteral("TOLVARN"));
    MakePageButton(IDC_KEYPAD_LAYOUT_FIRST + 1, kChoiceFace, kChoiceCheckedFace, QRect(287, 3, 61, 20),
                   QStringLiteral("AZERTY"))
        ->hide();
    MakePageButton(IDC_KEYPAD_LAYOUT_FIRST + 2, kChoiceFace, kChoiceCheckedFace, QRect(350, 3, 61, 20),
                   QStringLiteral("STANDARD"));
    MakePageButton(IDC_KEYPAD_LAYOUT_FIRST + 3, kChoiceFace, kChoiceCheckedFace, QRect(287, 3, 61, 20),
                   QStringLiteral("AZERTY"));
    if (numPad) {
        MakePageButton(IDC_LAYER1, kChoiceFace, kChoiceCheckedFace, QRect(40, 102, 61, 20),
                       QStringLiteral("Layer 1"));
        MakePageButton(IDC_LAYER2, kChoiceFace, kChoiceCheckedFace, QRect(103, 102, 61, 20),
                       QStringLiteral("Layer 2"));
        MakePageButton(IDC_MACRO2, 371, 0, QRect(422, 38, 110, 20), {})->hide();
        MakePageButton(IDC_NUMLOCK_LED, kChoiceFace, kChoiceCheckedFace, kNumLockLedRect,
                       QStringLiteral("NumLock"));
        MakePageButton(IDC_LAYER_LED, kChoiceFace, kChoiceCheckedFace, QRect(350, 102, 61, 20),
                       QStringLiteral("Layer"));
    }
    // The base class gets the UPDATE button, which starts hidden.
    SetFirmwareUpdateButton(PageButton(IDC_FWUPDATE));

    // One button per key, each with a normal face and a checked face.
    for (std::size_t key = 0; key < KEYPAD_KEY_COUNT; ++key) {
        auto* button = new CGdipButton(this);
        const auto& rect = kKeyRects[key];
        const bool enter = key == kEnterKey;
        const bool zero = key == kZeroKey;
        button->SetDlgCtrlID(KeypadKeys[key].controlId);
        button->Look().imageId = enter ? kEnterFace : zero ? kZeroFace : kKeyFace;
        button->Look().checkedImageId = enter ? kEnterCheckedFace : zero ? kZeroCheckedFace : kKeyCheckedFace;
        button->Look().hasCheckedImage = true;
        // QRect's two-corner form is inclusive, hence the minus one. For example, key 0 spans 39
        // to 119 across and 123 to 203 down, 81 pixels each way.
        button->setGeometry(QRect(QPoint(rect[0], rect[1]), QPoint(rect[2] - 1, rect[3] - 1)));
        button->setObjectName(QStringLiteral("key%1").arg(key));
        button->SetBackgroundPicture(m_background.Id());
        // A click reaches OnKeyButton only through AfterKeyMapRead, like the commands held for a
        // read.
        connect(button, &QAbstractButton::clicked, this,
                [this, key] { AfterKeyMapRead([this, key] { OnKeyButton(key); }); });
        m_keyButtons[key] = button;
    }
}

// Finds a page button by control id with a linear search. Returns nullptr when no such button was
// made, for example IDC_LAYER1 on the BLE NumPad.
CGdipButton* KeypadPage::PageButton(UINT id) const {
    for (CGdipButton* button : m_pageButtons) {
        if (button->GetDlgCtrlID() == id)
            return button;
    }
    return nullptr;
}

// The page is busy while any of its four workers runs; SetBusySign shows this.
bool KeypadPage::IsBusy() const {
    return IsWorkerRunning(kVersionWorker) || IsWorkerRunning(kLoadWorker) || IsWorkerRunning(kWriteWorker) ||
           IsWorkerRunning(kCommandWorker);
}

// A disconnected keypad shows DISCONNECTED! whatever version was last read.
QString KeypadPage::StatusText() const {
    const DWORD version = UpdateTarget().dwCurrentVersion;
    if (!IsConnected())
        return QStringLiteral("DISCONNECTED!");
    // The three low bytes are printed as major, minor and a third digit. For example, 0x010203
    // reads "FW Ver 1.23".
    return kVersionFormat.arg((version >> 16) & 0xFF).arg((version >> 8) & 0xFF).arg(version & 0xFF);
}

void KeypadPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_background.Image());
    const QString face = uiFontFace();
    // The status text is blue when connected and red when not. Its size depends on the keypad
    // kind.
    painter.setFont(makeFont(m_kind == KeypadKind::NumPad ? 12 : 16, 700, face));
    painter.setPen(IsConnected() ? QColor(0, 0, 255) : QColor(255, 0, 0));
    DrawTextAt(painter, QPoint(50, 78), StatusText());
    // The program's version, large and grey, beside the page's name.
    painter.setFont(makeFont(42, 400, face));
    painter.setPen(QColor(129, 129, 129));
    DrawTextAt(painter, m_kind == KeypadKind::NumPad ? QPoint(187, 32) : QPoint(217, 26),
               programVersionText());
    if (m_kind == KeypadKind::NumPad) {
        // The legend of the LED buttons, in the status font, left of them.
        const QString legend = QStringLiteral("LED indicates");
        painter.setFont(fontFittingWidth(makeFont(12, 700, face), legend, kLedLegendRoom));
        DrawTextAt(painter, kLedLegendAt, legend);
    }
}

// ---- Keys and mouse buttons held.

void KeypadPage::PressKey(int usage, bool down) {
    // Press refuses a seventh key or a key already held, so the text never lists more than six.
    // The text is rebuilt later through the posted IDC_UPDATE_TEXT.
    if (down)
        m_pressedKeys.Press(usage);
    else
        m_pressedKeys.Release(usage);
    platform::PostCommand(this, IDC_UPDATE_TEXT);
}

// Rebuilds the text from the held keys and the mouse buttons, with names looked up by usage.
void KeypadPage::UpdatePressedKeysText() {
    m_pressedKeysText = pressedKeysText(m_pressedKeys.Usages(),
                                        {m_mouseButtons.left, m_mouseButtons.middle, m_mouseButtons.right},
                                        [](std::uint32_t usage) { return GetKeyNameByUsage(usage); });
    // The strip exists only after OnInitDialog; before that, only m_pressedKeysText is updated.
    if (m_strip == nullptr)
        return;
    // The strip shows text only while something is held.
    m_strip->m_bShowText = !m_pressedKeysText.isEmpty();
    m_strip->m_strText = m_pressedKeysText;
    m_strip->update();
}

// A press on the page's background starts a drag of the borderless window; it also
// counts as the left button held.
void KeypadPage::mousePressEvent(QMouseEvent* event) {
    // A left press marks the button held before the base starts the window drag.
    if (event->button() == Qt::LeftButton) {
        m_mouseButtons.left = true;
        UpdatePressedKeysText();
    }
    DevicePage::mousePressEvent(event);
}

// ---- Device link, version and load.

void KeypadPage::OnLinkChanged(const LinkChange& change) {
    update();
    switch (change.now) {
    case LinkState::Application:
        // On reaching the application, the current working block becomes the fallback for a
        // refused write. While a firmware update is pending, no poll starts. On first arrival the
        // poll waits 500 ms on the NumPad and 1000 ms on the BLE NumPad; later arrivals wait 5000
        // ms.
        m_blockBeforeRead = m_blocks.working;
        if (UpdateTarget().bUpdatePending)
            return;
        StartPoll(change.initial ? (m_kind == KeypadKind::NumPad ? 500 : 1000) : 5000);
        break;
    case LinkState::BootLoader:
        // In the boot loader, the map and version state count as unread, and polling stops until
        // the ownership check has answered.
        m_keyMapRead = false;
        m_versionZero = false;
        KillTimer(IDT_DEVICE_POLL);
        CheckBootLoader();
        break;
    case LinkState::Absent:
        m_keyMapRead = false;
        m_versionZero = false;
        // What the page held is no longer a keypad's to apply or restore: a keypad that
        // arrives is read before anything is asked about or written to it.
        m_blocks.device = m_blocks.working;
        m_restoreWanted = false;
        m_restoreAsked = false;
        m_loadFailed = false;
        // The version goes to 0 so the status shows no version from the keypad that left.
        UpdateTarget().dwCurrentVersion = 0;
        KillTimer(IDT_DEVICE_POLL);
        KillTimer(IDT_POST_LOAD);
        break;
    }
}

void KeypadPage::StartPoll(int delayMs) {
    // If the timer cannot be set, the user is only told; no poll follows, so no read does either.
    if (!SetTimer(IDT_DEVICE_POLL, delayMs))
        platform::prompts().message(QStringLiteral("ERROR: Failed to set timer!"));
}

void KeypadPage::OnTimer(UINT id) {
    // Every page timer is one-shot: each is killed as soon as it fires.
    switch (id) {
    case IDT_POST_UPDATE:
        KillTimer(id);
        OnApplyDone();
        return;
    case IDT_POST_LOAD:
        KillTimer(id);
        OnLoad();
        return;
    case IDT_DEVICE_POLL:
        KillTimer(id);
        if (IsConnected())
            ReadVersion();
        return;
    default:
        DevicePage::OnTimer(id);
    }
}

void KeypadPage::ReadVersion() {
    // The answer arrives on the user-interface thread and is dropped if the keypad has left
    // meanwhile. A nonzero version schedules the load a second later. Version 0 or no answer,
    // where nullopt counts as 0, keeps polling every 5 s. m_versionZero is set only when the
    // keypad really answers 0.
    const bool started = StartVersionRead([this](std::optional<DWORD> version) {
        if (!IsConnected())
            return;
        UpdateTarget().dwCurrentVersion = version.value_or(0);
        m_versionZero = version == DWORD{0};
        update();
        if (version.value_or(0) != 0)
            SetTimer(IDT_POST_LOAD, 1000);
        else
            StartPoll(5000);
    });
    // A read that cannot start is tried again after a second.
    if (!started)
        StartPoll(1000);
}

void KeypadPage::OnLoad() {
    SetBusySign(true);
    // The kind and the kept macro path are captured by value, because the job runs on a worker and
    // must not touch the page.
    const KeypadKind kind = m_kind;
    const bool started = StartKeyMapRead(
        [kind, keptMacros = KeptMacroStorePath()](CDeviceUpdate& device, platform::Worker& worker) {
            const KeypadModel& model = keypadModel(kind);
            const BlockOptions options = BlockOptionsFor(worker);
            LoadResult result;
            device.SetTarget(model.applicationId);
            if (kind == KeypadKind::NumPad) {
                std::array<BYTE, 1> value{};
                // NumPad only. Without a known active layer, nothing else is read. The LED mode
                // stays 0 when its query fails.
                result.layerKnown = device.Query(commandPacket(HIDCMD_GET_LAYER, 1), value);
                // Any nonzero layer byte means layer 2, index 1.
                result.activeLayer = value[0] != 0 ? 1 : 0;
                value[0] = 0;
                if (device.Query(commandPacket(HIDCMD_GET_LED_MODE, 1), value))
                    result.ledMode = value[0] != 0 ? 1 : 0;
                if (!result.layerKnown)
                    return result;
            }
            // Every layer is read before any is used: CHANGE LAYER writes them all.
            for (std::size_t layer = 0; layer < model.layerCount; ++layer) {
                KeypadBlockImage image{};
                // The first failed layer read ends the job. result.read then holds that failure,
                // and ApplyLoad leaves the page as it was.
                result.read = ReadBlock(model.applicationId, REGION_DATAFLASH, model.layerAddresses[layer],
                                        image, options);
                if (!result.read)
                    return result;
                result.layers[layer] = KeypadReprogramBlock::decode(image);
                // Checks whether a write this program began on this layer never finished. The
                // check is keyed by the application id, the serial number and the layer's place.
                result.layerWriteCut[layer] = BlockWriteWasCut(
                    {model.applicationId, result.read.serialNumber}, keypadLayerPlace(kind, layer), image);
            }
            // The list goes to the user-interface thread, which makes it the program's.
            result.macros = ReadDeviceMacroList(device, model.applicationId, model.loadMacroStoreLimit,
                                                keptMacros, options);
            return result;
        },
        [this](const LoadResult& result) { return ApplyLoad(result); });
    // When the worker cannot start, the busy sign falls back to whatever else is running.
    if (!started)
        SetBusySign(IsBusy());
}

bool KeypadPage::ApplyLoad(const LoadResult& result) {
    SetBusySign(IsBusy());
    if (!IsConnected())
        return false;
    if (!result.layerKnown || !result.read) {
        // Nothing changes; the next poll tries again.
        StartPoll(5000);
        return false;
    }
    // m_loadCount counts successful loads, so questions posted for an earlier load can tell that a
    // later one came.
    ++m_loadCount;
    m_keyMapRead = true;
    TakeMacroStoreRead(result.macros, {MacroStoreLimit(Model().macroDeviceKind), Model().macroChunkSize});
    const KeypadModel& model = Model();
    std::size_t layer = 0;
    if (m_kind == KeypadKind::NumPad) {
        m_activeLayer = result.activeLayer;
        m_ledMode = result.ledMode;
        // The shown layer is the active one on the NumPad and layer 0 on the BLE NumPad.
        layer = static_cast<std::size_t>(result.activeLayer);
    }
    m_foundCutKeyMap = false;
    m_restoreWanted = false;
    m_restoreAsked = false;
    const QString& serialNumber = result.read.serialNumber;
    bool shownCut = false;
    // The first layer rebuilt from a map the page holds: the question names where it comes from.
    std::optional<BlockPlace> restoredPlace;
    for (std::size_t each = 0; each < model.layerCount; ++each) {
        const KeypadBlockImage image = result.layers[each].encode();
        const BlockPlace place = keypadLayerPlace(m_kind, each);
        // A layer is taken as read unless a cut write is recorded for it or its bytes show one. A
        // read map that fails validation shows as empty. Only a valid map is kept as the last
        // whole map for later restores.
        if (!result.layerWriteCut[each] && !IsCutKeyMapBlock(image, keypadKeyMapLayout(m_kind))) {
            m_layerBlocks[each] = validOrEmptyKeyMap(result.layers[each], m_kind);
            if (isValidKeyMap(result.layers[each], m_kind))
                KeepKeyMap(place, image, serialNumber);
            continue;
        }
        m_foundCutKeyMap = true;
        // shownCut tells whether the shown layer itself was cut. Below, it decides what the page
        // shows and whether the load counts as failed.
        shownCut = shownCut || each == layer;
        // A cut layer is rebuilt from what the page was writing or from its last whole map;
        // only a layer never written whole gets the empty map.
        const auto restored = KeyMapToRestore(place, KEYPAD_REPROGRAM_BLOCK_SIZE, serialNumber);
        // A saved image of the block size is decoded in the cut layer's place. Without one, the
        // layer gets an empty map and m_restoreWanted stays as the other layers set it.
        m_layerBlocks[each] =
            restored
                ? KeypadReprogramBlock::decode(std::span<const BYTE, KEYPAD_REPROGRAM_BLOCK_SIZE>(*restored))
                : emptyKeypadBlock(m_kind);
        m_restoreWanted = m_restoreWanted || restored.has_value();
        if (restored && !restoredPlace)
            restoredPlace = place;
    }
    if (m_foundCutKeyMap) {
        const QString text = CutKeyMapText(QStringLiteral("keypad"));
        qCWarning(lcKeypadPage) << text;
        // A keypad without a serial number is told from another of its model only by its
        // bytes: what the page restores may be another keypad's, and waits for the user.
        m_restoreAsked = m_restoreWanted && RestoreMayBeAnotherUnits(serialNumber);
        if (m_restoreAsked) {
            const QString origin =
                RestoredKeyMapOrigin(*restoredPlace, KEYPAD_REPROGRAM_BLOCK_SIZE, serialNumber,
                                     QStringLiteral("a keypad of this model"), QStringLiteral("keypad"));
            // The question is posted rather than asked here, so the load finishes first. The
            // captured layers let a No answer show what was read.
            platform::PostCall(this, [this, text, origin, read = result.layers, load = m_loadCount] {
                // A later load (another keypad) asks for itself.
                if (load == m_loadCount)
                    AskToRestore(text, origin, read);
            });
        } else {
            const QString repair =
                m_restoreWanted
                    ? QStringLiteral("The key map shown here is written to the keypad in its place.")
                    : QStringLiteral("The keypad gets an empty key map in its place.");
            // Told once the load is through: the repair goes out while the message is shown.
            platform::PostCall(this, [text, repair] {
                platform::prompts().message(text + QStringLiteral("\n\n") + repair,
                                            platform::PromptButtons::Ok, platform::PromptIcon::Warning);
            });
        }
    }
    // The shown layer's device block is always the raw read. The page works on the rebuilt map
    // only when that layer was cut and a restore exists; otherwise working starts as the device
    // block.
    m_blocks.device = result.layers[layer];
    m_blocks.working = shownCut && m_restoreWanted ? m_layerBlocks[layer] : m_blocks.device;
    // The load fails when the shown layer is cut with nothing to restore, or when it is not cut
    // but fails validation. OnApplyDone then answers a failed load by resetting the keypad to an
    // empty map.
    m_loadFailed = shownCut ? !m_restoreWanted : !isValidKeyMap(m_blocks.device, m_kind);
    ResetRemap();
    if (!m_loadFailed)
        RefreshKeys(false);
    ShowLayout();
    ShowLayerButtons();
    // A second later, IDT_POST_UPDATE runs OnApplyDone, which writes the restore or the reset. The
    // firmware info check is posted as a command.
    SetTimer(IDT_POST_UPDATE, 1000);
    platform::PostCommand(this, IDC_FWINFO);
    // A map the page replaces with an empty one is not the keypad's to edit or write back.
    return !m_foundCutKeyMap && !m_loadFailed;
}

void KeypadPage::AskToRestore(const QString& text, const QString& origin, const KeypadLayers& read) {
    // The load count is taken before the modal question, because a new load may finish while the
    // question is open.
    const int load = m_loadCount;
    const bool yes =
        platform::prompts().message(text + QStringLiteral("\n\nThe key map shown here is ") + origin +
                                        QStringLiteral(" Write it to this keypad in its place?"),
                                    RestoreQuestionButtons(true),
                                    platform::PromptIcon::Warning) == platform::PromptAnswer::Yes;
    // The keypad went, or another load came, while the question was open.
    if (!m_restoreAsked || load != m_loadCount)
        return;
    m_restoreAsked = false;
    // The flag was cleared just above, so OnApplyDone no longer waits. It finds m_restoreWanted
    // still set and writes the rebuilt layers.
    if (yes) {
        OnApplyDone();
        return;
    }
    // No: nothing is written, and the page shows the layers as read (one that fails the
    // check shows no records); the next edit writes from them.
    m_restoreWanted = false;
    m_loadFailed = false;
    for (std::size_t layer = 0; layer < Model().layerCount; ++layer)
        m_layerBlocks[layer] = validOrEmptyKeyMap(read[layer], m_kind);
    // The shown layer becomes both device and working block, so the page starts with nothing to
    // apply.
    const std::size_t shown =
        m_kind == KeypadKind::NumPad ? static_cast<std::size_t>(m_activeLayer.value_or(0)) : 0;
    m_blocks.device = m_layerBlocks[shown];
    m_blocks.working = m_blocks.device;
    ResetRemap();
    RefreshKeys(false);
    ShowLayout();
}

void KeypadPage::OnApplyDone() {
    SetBusySign(IsBusy());
    // The restore waits for the user's answer.
    if (m_restoreAsked)
        return;
    if (m_restoreWanted) {
        // The rebuilt layers go out whole, with what the page shows.
        m_restoreWanted = false;
        m_loadFailed = false;
        // With more than one layer, every layer is written, since more than one may have been
        // rebuilt. A single-layer keypad writes only the shown map.
        if (Model().layerCount > 1)
            ApplyBothLayers();
        else
            OnApply();
        return;
    }
    if (m_loadFailed) {
        m_loadFailed = false;
        OnReset();
    }
}

void KeypadPage::CheckBootLoader() {
    // Each kind reads its ID block from its own source, which tells whether the boot loader
    // belongs to this keypad.
    const IdBlockSource source = m_kind == KeypadKind::NumPad ? ID_BLOCK_SOURCE : NANO_ID_BLOCK_4K_SOURCE;
    StartOwnerCheck(BootLoaderOwnerCheck{source, false}, [this](const BootLoaderOwnerAnswer& owned) {
        // An unreadable block says nothing about whose boot loader it is.
        if (Link() != LinkState::BootLoader || !owned || !owned.value())
            return;
        // Marking an update pending keeps OnLinkChanged from polling once the application returns.
        UpdateTarget().bUpdatePending = true;
        StartFirmwareInfoCheck();
    });
}

void KeypadPage::OnFirmwareUpdateEnded(int) {
    update();
    // After an update, a connected keypad is polled again a second later, so its new version and
    // map are read.
    if (IsConnected())
        StartPoll(1000);
}

// ---- Writes.

bool KeypadPage::RefuseWriteBeforeRead() {
    // A keypad that arrived (or switched layers) is read before anything is written to it.
    if (!IsConnected() || m_keyMapRead)
        return false;
    // The edit is not kept: the read, when it comes, replaces what the page holds.
    m_blocks.working = m_blockBeforeRead;
    // The keys and layout buttons are redrawn from the fallback block, so nothing of the dropped
    // edit stays visible.
    ResetRemap();
    RefreshKeys(false);
    ShowLayout();
    // No read comes while the keypad may not be opened.
    if (TellRequestRefused(QStringLiteral(
            "Nothing was written to the keypad, and the page shows its key map as it was before")))
        return true;
    const QString asBefore = QStringLiteral("The page shows the key map as it was before.");
    // A keypad that answers version 0 is not read at all.
    const QString text =
        m_versionZero
            ? QStringLiteral("The keypad reports firmware version 0.00, so its key map is not read and "
                             "nothing was written to it. %1")
                  .arg(asBefore)
            : QStringLiteral("The key map has not been read from the keypad yet, so nothing was written to "
                             "it. %1 It shows the keypad's own map once that is read.")
                  .arg(asBefore);
    platform::prompts().message(text, platform::PromptButtons::Ok, platform::PromptIcon::Warning);
    return true;
}

void KeypadPage::OnApply() {
    // Both apply paths pass the read check first, so nothing is written to a keypad the page has
    // not read.
    if (RefuseWriteBeforeRead())
        return;
    SetBusySign(true);
    ApplyKeyMap(kShownLayer);
}

// IDC_APPLY2 is bound only on the NumPad, and this check keeps OnApply2 a NumPad action even when
// called directly.
void KeypadPage::OnApply2() {
    if (m_kind != KeypadKind::NumPad)
        return;
    OnApply();
}

void KeypadPage::ApplyBothLayers() {
    if (RefuseWriteBeforeRead())
        return;
    SetBusySign(true);
    ApplyKeyMap(kAllLayers);
}

KeyMapWrite KeypadPage::PrepareKeyMapWrite(int scope) {
    // The keypad's magic goes in before any image is made, so a map opened from the other keypad's
    // file is written with this keypad's magic.
    stampKeypadMagic(m_blocks.working, m_kind);
    const std::size_t shown =
        m_kind == KeypadKind::NumPad ? static_cast<std::size_t>(m_activeLayer.value_or(0)) : 0;
    // The layer copies are the page's edits of each layer; the shown one is the working block.
    m_layerBlocks[shown] = m_blocks.working;
    // Each entry pairs a layer index with its encoded image. A shown-layer write has one entry,
    // and an all-layers write has one per layer.
    std::vector<std::pair<std::size_t, KeypadBlockImage>> layers;
    if (scope == kAllLayers) {
        for (std::size_t layer = 0; layer < Model().layerCount; ++layer) {
            stampKeypadMagic(m_layerBlocks[layer], m_kind);
            layers.emplace_back(layer, m_layerBlocks[layer].encode());
        }
    } else {
        layers.emplace_back(shown, m_blocks.working.encode());
    }
    std::vector<KeyMapImage> images;
    for (const auto& [layer, image] : layers)
        images.push_back(
            {keypadLayerPlace(m_kind, layer), std::vector<BYTE>(image.begin(), image.end()), {}});
    // The write job captures only the kind and the image copies, so it does not touch the page
    // from its worker. The images are also returned with their layer places.
    return {[kind = m_kind, layers](const BlockOptions& options) {
                BlockWritePlan plan;
                for (const auto& [layer, image] : layers)
                    plan.append(keypadLayerWriteSequence(kind, layer), image, PieceOrder::HeadLast);
                return WriteBlock(keypadModel(kind).applicationId, plan, options);
            },
            [this, written = m_blocks.working] { m_blocks.device = written; }, std::move(images)};
}

void KeypadPage::OnKeyMapWriteEnded(const BlockResult& result) {
    SetBusySign(IsBusy());
    // After a good write outside an apply, OnApplyDone runs a second later to finish any pending
    // restore or reset.
    if (result && !IsApplying())
        SetTimer(IDT_POST_UPDATE, 1000);
}

void KeypadPage::OnMacro() {
    CMacroDlg dialog(this);
    // The macro dialog talks to this keypad, using the model's erase step and macro device kind.
    dialog.m_DeviceUpdate.SetTarget(ApplicationId());
    dialog.m_DeviceUpdate.m_nEraseStep = Model().macroChunkSize;
    dialog.m_nDeviceKind = Model().macroDeviceKind;
    // The key map names macros by their place in the store: it is written again after they
    // changed, and the keys on macros take the names now at their places.
    if (dialog.DoModal() == IDOK)
        RefreshKeys(true);
}

void KeypadPage::OnReset() {
    // RESET writes at once: the working block becomes empty, and OnApply sends it after the read
    // check.
    m_blocks.working = emptyKeypadBlock(m_kind);
    ResetRemap();
    ShowLayout();
    OnApply();
}

void KeypadPage::OnLayoutButton(UINT id) {
    const std::optional<BYTE> layout = layoutOfButton(id);
    // An id with no layout, or a time when edits are not allowed, does nothing. Otherwise the
    // layout byte changes and is written at once.
    if (!layout || !EditsAllowed())
        return;
    m_blocks.working.Layout = *layout;
    ShowLayout();
    OnApply();
}

void KeypadPage::SendKeypadCommand(BYTE code, BYTE argument, std::function<void()> done) {
    // done runs in every case: after the answer, with an error message when the command was not
    // sent, or at once when the job could not start.
    const bool started = RunDeviceJob(
        kCommandWorker,
        [id = ApplicationId(), code, argument](CDeviceUpdate& device, platform::Worker&) {
            device.SetTarget(id);
            return device.SendCommand(commandPacket(code, argument));
        },
        [done = std::move(done)](bool sent) {
            if (!sent)
                platform::prompts().message(
                    QStringLiteral("The keypad did not answer. Check its cable and try again."),
                    platform::PromptButtons::Ok, platform::PromptIcon::Error);
            done();
        });
    if (!started)
        done();
}

void KeypadPage::OnLayer(int layer) {
    if (m_kind != KeypadKind::NumPad)
        return;
    // Switching layers discards the shown maps. Both blocks become empty and m_keyMapRead goes
    // false, so edits and writes wait for the load that the 500 ms poll after the command starts.
    m_activeLayer = layer;
    m_keyMapRead = false;
    m_blocks.device = emptyKeypadBlock(m_kind);
    m_blocks.working = m_blocks.device;
    m_blockBeforeRead = m_blocks.working;
    ResetRemap();
    ShowLayerButtons();
    // The load that follows shows the layer the keypad really has.
    SendKeypadCommand(HIDCMD_SET_LAYER, static_cast<BYTE>(layer), [this] { StartPoll(500); });
}

void KeypadPage::OnLedMode(int mode) {
    if (m_kind != KeypadKind::NumPad)
        return;
    const int before = m_ledMode;
    // The LED buttons change at once. A failed or unstarted command puts the previous mode back.
    m_ledMode = mode;
    ShowLayerButtons();
    const bool started = RunDeviceJob(
        kCommandWorker,
        [id = ApplicationId(), mode](CDeviceUpdate& device, platform::Worker&) {
            device.SetTarget(id);
            return device.SendCommand(commandPacket(HIDCMD_SET_LED_MODE, static_cast<BYTE>(mode)));
        },
        [this, before](bool sent) {
            if (sent)
                return;
            m_ledMode = before;
            ShowLayerButtons();
            platform::prompts().message(
                QStringLiteral("The keypad did not answer. Check its cable and try again."),
                platform::PromptButtons::Ok, platform::PromptIcon::Error);
        });
    if (!started) {
        m_ledMode = before;
        ShowLayerButtons();
    }
}

// ---- Files and leaving.

void KeypadPage::OnOpen() {
    // Each keypad proposes its own file: the file saved last may be the other keypad's, and
    // one Enter would write it to this keypad.
    KeyMapFileDialog dialog = OpenFileDialog(latin1(KEYPAD_PATH_SECTION), latin1(Model().openPathValue),
                                             Model().defaultFileName, true);
    dialog.filter = fileFilter(Model());
    OpenKeyMapFile(dialog, [this](const QString& path) {
        // Both keypads read files with the NumPad record layout, then stamp this keypad's magic. A
        // failed read returns its message and leaves the working block as it was.
        const auto read = ReadRecordFile<KEYPAD_NUMPAD_RECORD_LAYOUT>(path);
        if (!read)
            return read.message();
        m_blocks.working = read.value();
        stampKeypadMagic(m_blocks.working, m_kind);
        ShowLayout();
        ResetRemap();
        // RefreshKeys(true) also posts IDC_APPLY, so an opened file is written to the keypad.
        RefreshKeys(true);
        return QString();
    });
}

void KeypadPage::OnSave() {
    KeyMapFileDialog dialog = SaveFileDialog(latin1(KEYPAD_PATH_SECTION), latin1(KEYPAD_SAVE_PATH_VALUE),
                                             Model().defaultFileName, KEYPAD_FILE_SUFFIX);
    dialog.filter = fileFilter(Model());
    SaveKeyMapFile(dialog, [this](const QString& path) {
        // The working block is saved as it stands, with its magic.
        const auto written = WriteRecordFile(path, m_blocks.working);
        return written ? QString() : written.message();
    });
}

void KeypadPage::PostExitOnce() {
    // ID_TRAY_EXIT goes to the hub at most once, however often leaving is asked for.
    if (m_exitPosted)
        return;
    m_exitPosted = true;
    PostToHub(ID_TRAY_EXIT);
}

void KeypadPage::OnBnClickedOk() {
    switch (AskToApplyBeforeLeaving()) {
    case LeaveChoice::Unchanged:
    case LeaveChoice::Discard:
        PostExitOnce();
        hide();
        return;
    case LeaveChoice::Apply:
        // The page leaves once the write went through; a failed one keeps it here.
        if (RefuseWriteBeforeRead())
            return;
        SetBusySign(true);
        // The exit waits in the write's completion, so the page stays open if the write is refused
        // or fails.
        ApplyKeyMap(kShownLayer, [this] {
            PostExitOnce();
            hide();
        });
        return;
    case LeaveChoice::Stay:
        hide();
        return;
    }
}

void KeypadPage::OnMin() {
    MinimiseAskingToApply(IDC_APPLY);
}

std::vector<QString> KeypadPage::MacroNames() const {
    // Macro names come from the program's macro store, decoded with the platform's macro-name code
    // page.
    return deviceMacroNames(theDeviceMacros, platform::macroNameCodePage());
}

// ---- Key edits.

void KeypadPage::OnKeyButton(std::size_t keyIndex) {
    if (keyIndex >= KEYPAD_KEY_COUNT || !EditsAllowed())
        return;
    // m_popupKey keeps the key, because the menu's choice arrives later as a separate posted
    // command.
    m_popupKey = keyIndex;
    if (!keyOpensFunctionMenu(m_kind, keyIndex)) {
        EditKey(keyIndex);
        return;
    }
    // Only one menu is open at a time. The old one is closed, and it deletes itself on close.
    if (m_menu)
        m_menu->close();
    auto* outer = new CMenuXP(this);
    outer->setAttribute(Qt::WA_DeleteOnClose);
    const auto text = [](UINT id) { return platform::loadUiString(id); };
    const auto add = [](CMenuXP* menu, UINT id, const QString& itemText, UINT icon) {
        menu->AppendItem(new CMenuXPText(id, itemText, platform::loadIconResource(icon)));
    };
    const bool numPad = m_kind == KeypadKind::NumPad;
    add(outer, ID_KEYPAD_DEFAULT, text(119), 606);
    add(outer, ID_KEYPAD_KEYBOARD, text(120), 158);
    if (numPad)
        add(outer, ID_KEYPAD_CHANGE_LAYER, text(266), 158);
    auto* mouse = new CMenuXP(outer);
    add(mouse, ID_KEYPAD_MOUSE_LEFT, text(131), 587);
    add(mouse, ID_KEYPAD_MOUSE_RIGHT, text(132), 593);
    add(mouse, ID_KEYPAD_MOUSE_MIDDLE, text(134), 594);
    outer->AppendPopup(new CMenuXPText(0, text(122)), mouse);
    auto* media = new CMenuXP(outer);
    if (numPad)
        add(media, ID_KEYPAD_PAUSE, text(129), 591);
    add(media, ID_KEYPAD_CALCULATOR, text(130), 581);
    add(media, ID_KEYPAD_WEB, text(114), 250);
    add(media, ID_KEYPAD_SEARCH, text(115), 249);
    add(media, ID_KEYPAD_EMAIL, text(116), 247);
    add(media, ID_KEYPAD_MEDIA, text(118), 248);
    add(media, ID_KEYPAD_VOLUME_DOWN, text(124), 598);
    add(media, ID_KEYPAD_MUTE, text(125), 588);
    add(media, ID_KEYPAD_VOLUME_UP, text(123), 599);
    outer->AppendPopup(new CMenuXPText(0, text(121)), media);
    auto* macros = new CMenuXP(outer);
    add(macros, ID_KEYPAD_MACRO_STOP, text(236), 802);
    // The program's list as it is now: the macro manager may have changed it since the load.
    const std::vector<QString> macroNames = MacroNames();
    // There are at most KEYPAD_MENU_MACROS_MAX macro items, so every item id stays within the
    // popup range that ends at kLastMenuCommand.
    for (std::size_t i = 0; i < macroNames.size() && i < KEYPAD_MENU_MACROS_MAX; ++i)
        add(macros, ID_KEYPAD_MACRO_FIRST + static_cast<UINT>(i), macroNames[i], 802);
    outer->AppendPopup(new CMenuXPText(0, text(139)), macros);
    add(outer, ID_KEYPAD_DISABLE, text(138), 157);
    // Every submenu's choice is posted back as a command, so it reaches OnPopupCommand through the
    // held command range.
    for (CMenuXP* menu : {outer, mouse, media, macros})
        connect(menu, &CMenuXP::commandChosen, this, [this](UINT id) { platform::PostCommand(this, id); });
    m_menu = outer;
    CGdipButton* button = m_keyButtons[keyIndex];
    // The menu opens at the key's lower left corner.
    outer->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void KeypadPage::OnPopupCommand(UINT id) {
    const std::size_t key = m_popupKey;
    if (key >= KEYPAD_KEY_COUNT || !EditsAllowed())
        return;
    // keypadMenuCommand maps the id to an action for this keypad. An id with no action does
    // nothing.
    const KeypadMenuCommand command = keypadMenuCommand(m_kind, id);
    switch (command.action) {
    case KeypadMenuAction::None:
        return;
    case KeypadMenuAction::RemoveRecord:
        RemoveKey(key);
        return;
    case KeypadMenuAction::PickKeys:
        EditKey(key);
        return;
    case KeypadMenuAction::StoreTarget:
        StoreEdit(key, command.target);
        return;
    case KeypadMenuAction::StoreInLayers: {
        // CHANGE LAYER edits copies of both layers. Only when neither layer refuses do the copies
        // replace m_layerBlocks; the shown layer's copy then becomes the working block, and both
        // layers are written.
        const KeypadRemapRecord entry = makeKeypadRecord(key, command.target, m_kind);
        auto layers = m_layerBlocks;
        const RecordEdit edit = storeRecordInBothLayers(layers[0], layers[1], entry);
        if (RefuseEdit(static_cast<int>(edit)))
            return;
        m_layerBlocks = layers;
        m_blocks.working = m_layerBlocks[static_cast<std::size_t>(m_activeLayer.value_or(0))];
        RefreshKeys(false);
        ApplyBothLayers();
        return;
    }
    }
}

bool KeypadPage::RefuseEdit(int edit) {
    // The edit arrives as an int and is cast back. A true answer, with its message shown, tells
    // the caller to stop.
    const auto result = static_cast<RecordEdit>(edit);
    if (!IsRefusedEdit(result))
        return false;
    platform::prompts().message(RecordEditMessage(keypadRecordLayout(m_kind), result),
                                platform::PromptButtons::Ok, platform::PromptIcon::Warning);
    return true;
}

void KeypadPage::RemoveKey(std::size_t keyIndex) {
    // The key goes back to its unmapped caption with no icon. Then every record of the key is
    // dropped, and RefreshKeys(true) writes the map.
    const KeypadCaption caption = captionAfterEdit(QString(), keyIndex);
    SetKeyCaption(keyIndex, caption.text, caption.isDefault);
    m_keyButtons[keyIndex]->SetOverlayImage(0);
    if (RefuseEdit(
            static_cast<int>(RemoveRecord(m_blocks.working, m_blocks.working.Count, sourceKeysOf(keyIndex)))))
        return;
    RefreshKeys(true);
}

void KeypadPage::StoreEdit(std::size_t keyIndex, const KeypadTarget& target) {
    // The store works on a copy, so a refused store leaves the working block exactly as it was.
    KeypadReprogramBlock edited = m_blocks.working;
    if (RefuseEdit(static_cast<int>(AddOrReplaceRecord(edited, edited.Count,
                                                       makeKeypadRecord(keyIndex, target, m_kind).Entry(),
                                                       keypadRecordLayout(m_kind)))))
        return;
    m_blocks.working = edited;
    RefreshKeys(true);
}

void KeypadPage::EditKey(std::size_t keyIndex) {
    // The picker starts with no keys chosen, and the result is stored through StorePicked.
    EditThroughPicker([this] { return PickKeys(this, {}); },
                      [this, keyIndex](const PickedKeys& picked) { StorePicked(keyIndex, picked); });
}

void KeypadPage::StorePicked(std::size_t keyIndex, const PickedKeys& picked) {
    const KeypadTarget target = keypadTargetOf(picked.target);
    const KeyLabelTable<108>& labels = KeypadTargetLabels(GetUiLangId());
    // The caption is set from the picked target before the store, using the current macro names.
    const KeypadCaption caption =
        captionAfterEdit(GetTargetText(target, m_kind, labels, MacroNames()), keyIndex);
    SetKeyCaption(keyIndex, caption.text, caption.isDefault);
    // A pick with no keys removes the key's record; otherwise the picked bitmap becomes the key's
    // target.
    if (picked.count != 0) {
        StoreEdit(keyIndex, target);
        return;
    }
    RemoveKey(keyIndex);
}

// ---- Captions.

void KeypadPage::SetKeyCaption(std::size_t keyIndex, const QString& text, bool isDefault) {
    // at() throws for a key index out of range instead of reading past the buttons.
    CGdipButton* button = m_keyButtons.at(keyIndex);
    const QFont font = makeFont(kKeyCaptionFont);
    button->SetLowerText(text, font, keyCaptionFormat(text), keyCaptionColour(isDefault));
    const QString toolTip = keyToolTipHtml(text, isDefault);
    // A tooltip is set only when there is one to show.
    if (!toolTip.isEmpty())
        button->SetToolTipText(toolTip, true);
    button->update();
}

void KeypadPage::ResetRemap() {
    for (std::size_t key = 0; key < KEYPAD_KEY_COUNT; ++key) {
        m_keyButtons[key]->SetOverlayImage(0);
        SetKeyCaption(key, KeypadKeys[key].ResetCaption(), true);
    }
    // Clearing m_shownRecords means the next RefreshKeys sees no keys whose records have gone.
    m_shownRecords.reset();
}

void KeypadPage::RefreshKeys(bool apply) {
    const KeyLabelTable<108>& labels = KeypadTargetLabels(GetUiLangId());
    const std::vector<QString> macroNames = MacroNames();
    // withRecord collects the keys that have a record now, so keys that showed one before and have
    // none now can be found below.
    std::bitset<KEYPAD_KEY_COUNT> withRecord;
    for (const KeypadRemapRecord& record : RecordsInUse(m_blocks.working)) {
        const int key = GetKeyIndex(record.SourceKeys);
        // Source keys that name no key are skipped.
        if (key < 0)
            continue;
        const auto index = static_cast<std::size_t>(key);
        withRecord.set(index);
        const std::optional<KeypadKeyFace> face =
            keyFaceOf(targetOf(record, m_kind), m_kind, labels, macroNames);
        // When keyFaceOf cannot describe a target, the key still counts as having a record, but
        // its look stays as it was.
        if (!face)
            continue;
        CGdipButton* button = m_keyButtons[index];
        SetKeyCaption(index, face->caption, face->captionIsDefault);
        button->SetOverlayImage(face->icon);
        const QString tip =
            face->toolTipStringId != 0 ? platform::loadUiString(face->toolTipStringId) : face->toolTipText;
        const QString html = keyToolTipHtml(tip, false);
        if (!html.isEmpty())
            button->SetToolTipText(html, true);
        button->update();
        m_shownRecords.set(index);
    }
    // A record that went without an edit of its key (a layer's map taken in place of the
    // shown one) leaves no caption of it behind.
    const std::bitset<KEYPAD_KEY_COUNT> gone = m_shownRecords & ~withRecord;
    for (std::size_t key = 0; key < KEYPAD_KEY_COUNT; ++key) {
        if (!gone.test(key))
            continue;
        const KeypadCaption caption = captionAfterEdit(QString(), key);
        m_keyButtons[key]->SetOverlayImage(0);
        SetKeyCaption(key, caption.text, caption.isDefault);
    }
    m_shownRecords &= withRecord;
    // apply posts IDC_APPLY, so the write runs after this redraw, through the held command.
    if (apply)
        platform::PostCommand(this, IDC_APPLY);
}

void KeypadPage::ShowLayout() {
    const std::optional<UINT> chosen = layoutButton(m_blocks.working.Layout);
    // A layout code with no button leaves the layout buttons as they were.
    if (!chosen)
        return;
    for (UINT id = IDC_KEYPAD_LAYOUT_FIRST; id <= IDC_KEYPAD_LAYOUT_LAST; ++id) {
        if (CGdipButton* button = PageButton(id))
            button->SetCheckedLook(id == *chosen);
    }
}

void KeypadPage::ShowLayerButtons() {
    if (m_kind != KeypadKind::NumPad)
        return;
    // The checked button of each pair is disabled, so only the other choice can be clicked.
    const bool second = m_activeLayer.value_or(0) != 0;
    CGdipButton* layer1 = PageButton(IDC_LAYER1);
    CGdipButton* layer2 = PageButton(IDC_LAYER2);
    layer1->SetCheckedLook(!second);
    layer1->setEnabled(second);
    layer2->SetCheckedLook(second);
    layer2->setEnabled(!second);
    // The LED buttons show the mode on either layer: it belongs to the keypad, not to a layer.
    CGdipButton* numLock = PageButton(IDC_NUMLOCK_LED);
    CGdipButton* layerLed = PageButton(IDC_LAYER_LED);
    numLock->SetCheckedLook(m_ledMode == 0);
    numLock->setEnabled(m_ledMode != 0);
    layerLed->SetCheckedLook(m_ledMode != 0);
    layerLed->setEnabled(m_ledMode == 0);
}

void KeypadPage::SetBusySign(bool busy) {
    // The home page logo shows its checked look while the page is busy.
    if (CGdipButton* logo = PageButton(IDC_HOMEPAGE))
        logo->SetCheckedLook(busy);
}
