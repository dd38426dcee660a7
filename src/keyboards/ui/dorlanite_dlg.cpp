/*
 * Drives the split keyboard's page. It builds one control per key and twelve page buttons, reads
 * and writes one layer's record block through the KeyMapPage workers, and shows the block's
 * records on the keys. Three blocks are kept: m_blocks.working is what is edited and shown,
 * m_blocks.device is what the keyboard is taken to hold, and m_settledWorking is the working block
 * as last read or sent, which HoldsUnappliedEdits compares against. A layer read clears the keys,
 * then TakeLoadedBlock or OfferOwnKeyMap fills them. Edits go through the picker and
 * ApplySplitKeyEdit, and APPLY encodes the working block in PrepareKeyMapWrite.
 */
#include "keyboards/ui/dorlanite_dlg.h"

#include "controls/draw_text.h"
#include "controls/ui/gdip_button.h"
#include "device/split_chunk_reader.h"
#include "devicepage/data_file_dialog.h"
#include "keyboards/split_data_file.h"
#include "keyboards/split_key_edit.h"
#include "keyboards/split_key_layout.h"
#include "keyboards/ui/split_keyboard.h"
#include "keytables/key_label_choice.h"
#include "platform/command_ids.h"
#include "platform/language.h"
#include "platform/profile_settings.h"
#include "platform/prompts.h"
#include "platform/string_table.h"
#include "platform/web_site.h"

#include <optional>
#include <utility>

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>

namespace {

Q_LOGGING_CATEGORY(lcDorlanite, "tolvarn.split")

const QString kPngType = QStringLiteral("PNG");
constexpr UINT kTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(156, 156, 156);
constexpr UINT IDS_NO_SUPPORTED_DEVICE = 109;
// Deadline handed to the firmware info check started by OnFwInfo.
constexpr int kFirstInfoDeadlineSeconds = 5;
const QString kTimerFailedText = QStringLiteral("ERROR: Failed to set timer!");

// selectedFace is the checked-look image: the layer buttons use it to mark the chosen layer, and
// the home-page button to show the busy look.
struct PageButtonRow {
    UINT id;
    UINT face;
    UINT selectedFace; // 0: none
    QRect rect;
    const char* caption;
};

// The twelve buttons in the order the page keeps them.
constexpr std::size_t kButtonCount = 12;
// Row i belongs to m_pageButtons[i]; PageButton searches by id and takes the first row that
// matches.
const std::array<PageButtonRow, kButtonCount> kPageButtons{{
    {CDorlaniteDlg::IDC_HOMEPAGE, 172, 181, QRect(562, 12, 65, 61), ""},
    {CDorlaniteDlg::IDC_MIN, 177, 0, QRect(1156, 19, 14, 14), ""},
    {IDOK, 150, 0, QRect(1172, 19, 14, 14), ""},
    {CDorlaniteDlg::IDC_FWUPDATE, 151, 0, QRect(16, 42, 81, 33), "FW UPDATE"},
    {CDorlaniteDlg::IDC_LAYER0, 151, 178, QRect(16, 78, 81, 33), "LAYER 0"},
    {CDorlaniteDlg::IDC_LAYER1, 151, 178, QRect(16, 111, 81, 33), "LAYER 1"},
    {CDorlaniteDlg::IDC_LAYER2, 151, 178, QRect(16, 146, 81, 33), "LAYER 2"},
    {CDorlaniteDlg::IDC_LAYER3, 151, 178, QRect(16, 181, 81, 33), "LAYER 3"},
    {CDorlaniteDlg::IDC_RESET, 151, 0, QRect(16, 246, 81, 33), "RESET"},
    {CDorlaniteDlg::IDC_OPEN, 151, 0, QRect(16, 284, 81, 33), "OPEN"},
    {CDorlaniteDlg::IDC_SAVE, 151, 0, QRect(16, 322, 81, 33), "SAVE"},
    {CDorlaniteDlg::IDC_APPLY, 151, 0, QRect(16, 360, 81, 33), "APPLY"},
}};

QString versionText(DWORD version) {
    // Major and minor as decimals, with the low byte appended straight after minor: 0x010203 gives
    // "1.23".
    return QStringLiteral("%1.%2%3")
        .arg((version >> 16) & 0xFF)
        .arg((version >> 8) & 0xFF)
        .arg(version & 0xFF);
}

void showMessage(const QString& text) {
    platform::prompts().message(text, platform::PromptButtons::Ok);
}

} // namespace

// What the info job hands back to the page: the firmware version, the device-info read result, and
// the info block, whose byte 0 is the layout code.
struct SplitDeviceState {
    // Nothing when the keyboard did not answer.
    std::optional<DWORD> version;
    DeviceInfoRead info{std::size_t{0}};
    std::array<BYTE, DEVICE_INFO_SIZE> block{};
};

CDorlaniteDlg::CDorlaniteDlg(QWidget* hub)
    : KeyMapPage(makeDeviceId(HID_VID, PID_DORLANITE), UPDKIND_DORLANITE, hub) {
    setObjectName(QStringLiteral("Split Keyboard"));
    setWindowTitle(QStringLiteral("Split Keyboard"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    SetDragMoves(true);
    BuildButtons();

    m_commands.on(IDOK, [this](UINT) { OnBnClickedOk(); });
    // Cancel posts ID_TRAY_EXIT to the hub instead of closing the page itself.
    m_commands.on(IDCANCEL, [this](UINT) { PostToHub(ID_TRAY_EXIT); });
    m_commands.on(IDC_MIN, [this](UINT) { OnMin(); });
    m_commands.on(IDC_OPEN, [this](UINT) { OnOpen(); });
    m_commands.on(IDC_SAVE, [this](UINT) { OnSave(); });
    m_commands.on(IDC_LOAD, [this](UINT) { OnRead(); });
    m_commands.on(IDC_APPLY, [this](UINT) { OnApply(); });
    m_commands.on(IDC_FWINFO, [this](UINT) { OnFwInfo(); });
    m_commands.on(IDC_RESET, [this](UINT) { OnReset(); });
    // LAYER 1 to 3 share one handler, which derives the layer index from the control id.
    for (const UINT id : {IDC_LAYER1, IDC_LAYER2, IDC_LAYER3})
        m_commands.on(id, [this](UINT control) { OnLayerButton(control); });
    m_commands.on(IDC_LAYER0, [this](UINT) { OnLayer0(); });
    m_commands.on(IDC_HOMEPAGE, [](UINT) { platform::OnHomePage(); });
    m_commands.on(IDC_BUSY_CLEAR, [this](UINT) { OnBusyClear(); });
    SetFirmwareUpdateCommand(IDC_FWUPDATE);
    // What edits, writes or saves the shown layer, or reads another, waits for a layer read.
    for (const UINT id :
         {IDC_LOAD, IDC_APPLY, IDC_RESET, IDC_OPEN, IDC_SAVE, IDC_LAYER0, IDC_LAYER1, IDC_LAYER2, IDC_LAYER3})
        HoldDuringKeyMapRead(id);
    // Only keys that isRemappableSplitKey accepts are held, so no pick edits a layer that is still
    // being read.
    for (std::size_t i = 0; i < SPLIT_KEY_COUNT; ++i) {
        if (isRemappableSplitKey(i))
            HoldDuringKeyMapRead(SplitKeyControlId(i));
    }
    // Close and minimise wait only for a running write.
    for (const UINT id : {IDOK, IDC_MIN})
        HoldDuringKeyMapWrite(id);
}

CDorlaniteDlg::~CDorlaniteDlg() {
    StopWorkers();
    DorlaniteKeyArrays* arrays = DorlaniteKeyArrays::Current();
    // The shared arrays are released only when they are bound to this page's own buttons, judged
    // by button 0; another page's binding is left alone.
    if (arrays != nullptr && arrays->buttons.IsBound() && arrays->buttons.Button(0) == KeyButton(0))
        arrays->buttons.Release();
}

KeyButtonArray& CDorlaniteDlg::Keys() {
    // Arrays are created only when none is current, and m_ownArrays keeps them alive for this
    // page.
    if (DorlaniteKeyArrays::Current() == nullptr)
        m_ownArrays = std::make_unique<DorlaniteKeyArrays>(SplitKeyLabelsUs);
    return DorlaniteKeyArrays::Current()->buttons;
}

SplitKeyLabels& CDorlaniteDlg::Labels() {
    // Called for its side effect: it makes sure the arrays exist before their labels are read.
    Keys();
    return DorlaniteKeyArrays::Current()->labels;
}

void CDorlaniteDlg::BuildButtons() {
    m_keyControls.reserve(SPLIT_KEY_COUNT);
    // Controls are created in key-index order, so m_keyControls[i] is key i, which KeyButton and
    // PlaceKeys rely on.
    for (std::size_t i = 0; i < SPLIT_KEY_COUNT; ++i) {
        const UINT id = SplitKeyControlId(i);
        auto* key = new CGdipButton(this);
        key->SetDlgCtrlID(id);
        key->setObjectName(QStringLiteral("key%1").arg(id));
        BindButton(key, id);
        if (i == SPLIT_FN_KEY)
            m_commands.on(id, [this](UINT) { OnFnKey(); });
        else if (isRemappableSplitKey(i))
            m_commands.on(id, [this](UINT control) { OnKeyButton(control); });
        else
            m_commands.on(id, [](UINT) {}); // M1 to M4 do nothing
        m_keyControls.push_back(key);
    }
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        auto* button = new CGdipButton(this);
        button->SetDlgCtrlID(kPageButtons[i].id);
        button->setObjectName(QStringLiteral("button%1").arg(kPageButtons[i].id));
        BindButton(button, kPageButtons[i].id);
        m_pageButtons[i] = button;
    }
}

CGdipButton* CDorlaniteDlg::KeyButton(std::size_t keyIndex) const {
    return keyIndex < m_keyControls.size() ? m_keyControls[keyIndex] : nullptr;
}

CGdipButton* CDorlaniteDlg::PageButton(UINT controlId) const {
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        if (kPageButtons[i].id == controlId)
            return m_pageButtons[i];
    }
    return nullptr;
}

bool CDorlaniteDlg::IsBusyLookShown() const {
    const CGdipButton* homePage = PageButton(IDC_HOMEPAGE);
    return homePage != nullptr && homePage->Look().checkedLook;
}

QString CDorlaniteDlg::FirmwareInfoPath() const {
    return QStringLiteral("/FW_SW_Download/SplitKeyboard/SplitKeyboardUpdateInfo.txt");
}

bool CDorlaniteDlg::OnInitDialog() {
    // The base runs first, and the key arrays are bound before any caption or face is set below.
    DevicePage::OnInitDialog();
    Keys().Bind(this);
    UpdateTarget().bUpdatePending = false;
    ChooseKeyLabels();
    LoadPicture();
    const QSize pictureSize = m_picture.Size();
    // An empty picture size falls back to the fixed page size.
    const QSize size = pictureSize.isEmpty() ? QSize(SPLIT_PAGE_WIDTH, SPLIT_PAGE_HEIGHT) : pictureSize;
    setFixedSize(size);
    move(CentredOnWorkArea(size).topLeft());
    PlaceKeys();
    // Also clears both blocks and the record count, and puts on the Fn legends and the grey
    // captions of keys 1 to 4 and 20 to 26.
    ResetRemap(true);
    PlacePageButtons();
    // FW UPDATE and LAYER 0 start hidden; FW UPDATE is then handed to the base.
    PageButton(IDC_FWUPDATE)->hide();
    SetFirmwareUpdateButton(PageButton(IDC_FWUPDATE));
    PageButton(IDC_LAYER0)->hide();
    // Layer index 0 to 2 maps onto IDC_LAYER1 to IDC_LAYER3, relying on consecutive ids as
    // OnLayerButton does.
    ShowLayerButtons(IDC_LAYER1 + static_cast<UINT>(m_nLayerIndex));
    // What to do by the device found is decided once the link state is known.
    return true;
}

void CDorlaniteDlg::OnDestroy() {
    DevicePage::OnDestroy();
    DorlaniteKeyArrays* arrays = DorlaniteKeyArrays::Current();
    // Same release test as in the destructor.
    if (arrays != nullptr && arrays->buttons.IsBound() && arrays->buttons.Button(0) == KeyButton(0))
        arrays->buttons.Release();
}

void CDorlaniteDlg::ChooseKeyLabels() {
    FillKeyLabels(Labels(), SplitBaseLabels(GetUiLangId()));
}

void CDorlaniteDlg::LoadPicture() {
    // Decoded when the page is painted and let go of while it is hidden.
    m_picture.SetId(isIsoLayout(m_nLayoutCode) ? PNG_SPLIT_PAGE_ISO : PNG_SPLIT_PAGE_ANSI);
    // Makes the next paint rebind every button to the new picture.
    m_bFirstErase = true;
}

void CDorlaniteDlg::PlaceKeys() {
    KeyButtonArray& keys = Keys();
    for (std::size_t i = 0; i < SPLIT_KEY_COUNT; ++i) {
        // Each key's face, rectangle and visibility follow the layout code.
        const SplitKeyPlace place = SplitPageKeyPlace(i, m_nLayoutCode);
        keys.Change(i, [&](KeyButtonState& state) {
            state.imageId = place.face;
            // Only FN gets a checked image, the latched face shown while the Fn view is on.
            if (i == SPLIT_FN_KEY) {
                state.checkedImageId = PNG_SPLIT_FN_LATCHED;
                state.hasCheckedImage = true;
            }
        });
        m_keyControls[i]->setGeometry(place.rect.ToQRect());
        m_keyControls[i]->setVisible(place.shown);
    }
}

void CDorlaniteDlg::PlacePageButtons() {
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        const PageButtonRow& row = kPageButtons[i];
        CGdipButton* button = m_pageButtons[i];
        KeyButtonState state;
        // Starts from the button's current state, so only the faces and checked image change.
        KeyButtonArray::Capture(*button, state);
        state.imageId = row.face;
        if (row.selectedFace != 0) {
            state.checkedImageId = row.selectedFace;
            state.hasCheckedImage = true;
        }
        KeyButtonArray::Apply(state, *button);
        button->setGeometry(row.rect);
        // Rows with an empty caption draw only their picture.
        if (row.caption[0] != '\0')
            button->SetCaption(QString::fromLatin1(row.caption), kTextFormat, kWhite);
    }
}

void CDorlaniteDlg::ShowLayerButtons(UINT selected) {
    // Exactly one layer button gets the checked look; an id that is none of them clears all four.
    for (const UINT id : {IDC_LAYER0, IDC_LAYER1, IDC_LAYER2, IDC_LAYER3})
        PageButton(id)->SetCheckedLook(id == selected);
}

// ---- Device link.

void CDorlaniteDlg::OnLinkChanged(const LinkChange& change) {
    switch (change.now) {
    case LinkState::Application:
        // At start the keyboard's first layer is read; a keyboard plugged in later replaces
        // nothing the user is editing: close and minimise then ask about the edits.
        ReadDeviceState(change.initial || !HasChanges());
        break;
    case LinkState::BootLoader:
        // A boot loader has no application version, so the shown version drops to 0 before its
        // owner is checked.
        UpdateTarget().dwCurrentVersion = 0;
        update();
        IdentifyBootLoader();
        break;
    case LinkState::Absent:
        // What a write that did not go through left is no longer a keyboard's to apply (its
        // write record offers it again when that keyboard is read): close and minimise ask
        // nothing about a keyboard that arrives, which is read first. The person's own edits
        // stay unapplied, to be asked about.
        if (!HoldsUnappliedEdits())
            m_blocks.device = m_blocks.working;
        break;
    }
}

void CDorlaniteDlg::ReadDeviceState(bool readLayerAfter) {
    // Runs on a worker: it aims at the application, reads the version if one comes back, and
    // always reads device info into state.block.
    const auto work = [target = ApplicationId()](CDeviceUpdate& device, platform::Worker&) {
        SplitDeviceState state;
        device.SetTarget(target);
        if (const auto version = device.ReadFirmwareVersion())
            state.version = version.value();
        state.info = device.ReadDeviceInfo(state.block);
        return state;
    };
    // Before a layer read it counts as part of it: the layer shown is not the keyboard's yet.
    // A keyboard that may not be opened was told so; its layer is not read after it.
    if (readLayerAfter && StartKeyMapRead(work, [this](const SplitDeviceState& state) {
            TakeDeviceState(state);
            if (OpenRefusedText().isEmpty())
                OnLayerButton(IDC_LAYER1);
            return true;
        }))
        return;
    RunDeviceJob(kInfoWorker, work, [this, readLayerAfter](const SplitDeviceState& state) {
        TakeDeviceState(state);
        if (readLayerAfter && OpenRefusedText().isEmpty())
            platform::PostCommand(this, IDC_LAYER1);
    });
}

void CDorlaniteDlg::TakeDeviceState(const SplitDeviceState& state) {
    // Without a reply the version last shown is kept.
    if (state.version)
        UpdateTarget().dwCurrentVersion = *state.version;
    switch (deviceInfoStatus(state.info)) {
    case DeviceInfoStatus::Read:
        // The picture and key places are rebuilt only when the layout code changed.
        if (m_nLayoutCode != state.block[0]) {
            m_nLayoutCode = state.block[0];
            LoadPicture();
            PlaceKeys();
        }
        break;
    case DeviceInfoStatus::NotFound:
        showMessage(platform::loadUiString(IDS_NO_SUPPORTED_DEVICE));
        break;
    case DeviceInfoStatus::WriteFailed:
        // A node the user may not open is told with what to do about it.
        if (!TellOpenRefused())
            showMessage(
                QStringLiteral("ERROR: Send read command error(%1)!").arg(state.info.detail()->errorCode));
        break;
    case DeviceInfoStatus::NoReply:
        showMessage(QString::fromLatin1(SPLIT_READ_FAIL_TEXT));
        break;
    }
    // Repaints so the version text follows.
    update();
}

void CDorlaniteDlg::IdentifyBootLoader() {
    // The id block's two copies, then the id pair.
    StartOwnerCheck(BootLoaderOwnerCheck{ID_BLOCK_SOURCE, true}, [this](const BootLoaderOwnerAnswer& owned) {
        // Only a boot loader holding this keyboard's firmware waits for this page.
        if (owned && owned.value())
            UpdateTarget().bUpdatePending = true;
        // The firmware info check runs whatever the answer.
        platform::PostCommand(this, IDC_FWINFO);
    });
}

// ---- Layers.

void CDorlaniteDlg::OnLayerButton(UINT controlId) {
    // IDC_LAYER1 to IDC_LAYER3 give layer index 0 to 2.
    m_nLayerIndex = static_cast<int>(controlId - IDC_LAYER1);
    ShowLayerButtons(controlId);
    // At once: what waits for reads must find this one running.
    OnRead();
}

void CDorlaniteDlg::OnLayer0() {
    ShowLayerButtons(IDC_LAYER0);
    // LAYER 0 reads nothing; it only clears the page.
    ResetRemap(false);
}

void CDorlaniteDlg::OnReset() {
    ResetRemap(false);
    // RESET empties the working block and posts APPLY, so the empty block is what gets written.
    platform::PostCommand(this, IDC_APPLY);
}

void CDorlaniteDlg::OnRead() {
    // The busy look is shown even when a read is already running, which then carries on alone.
    ShowBusyLook();
    if (IsReadingKeyMap())
        return;
    // Cleared before reading, so a failed read leaves no records shown.
    ResetRemap(false);
    const DeviceId target = ApplicationId();
    const int layer = m_nLayerIndex;
    // If a write starts before this read ends, the read result is treated as out of date.
    const int writesBefore = KeyMapWritesStarted();
    StartKeyMapRead(
        [target, layer](CDeviceUpdate&, platform::Worker& worker) {
            const BlockOptions options = BlockOptionsFor(worker);
            return ReadSplitLayer(target, layer, options);
        },
        [this, writesBefore, layer](const SplitLayerRead& read) {
            // A layer that was not read whole is neither shown nor kept to be applied; one
            // read before the page wrote it is out of date.
            bool taken = false;
            if (!read.ok()) {
                if (!TellRequestRefused())
                    showMessage(read.message());
            } else if (KeyMapWritesStarted() != writesBefore) {
                taken = true;
            } else if (read->writeCut || IsCutKeyMapBlock(read->image, SPLIT_KEYMAP_LAYOUT)) {
                OfferOwnKeyMap(read.value());
            } else {
                const SplitReprogramBlock block = SplitReprogramBlock::decode(read->image);
                TakeLoadedBlock(block, true);
                // Only a block with the magic is kept as the layer's last whole map for a later
                // restore.
                if (HasReprogramMagic(block))
                    KeepKeyMap(splitLayerPlace(layer), read->image, read->serialNumber);
                taken = true;
            }
            // Counts every finished read, failed ones included.
            ++m_nReadsDone;
            StartBusyClearTimer();
            platform::PostCommand(this, IDC_FWINFO);
            return taken;
        });
}

void CDorlaniteDlg::OnApply(std::function<void()> afterWritten) {
    ShowBusyLook();
    // The layer argument is unused: PrepareKeyMapWrite writes m_nLayerIndex.
    ApplyKeyMap(0, std::move(afterWritten));
}

KeyMapWrite CDorlaniteDlg::PrepareKeyMapWrite(int) {
    // The magic is stamped into the working block itself, so a block opened without it is written
    // and then compared with it.
    SetReprogramMagic(m_blocks.working);
    // The edits it carries are applied from now on, once a report of it went to the keyboard,
    // whether or not the write goes through.
    m_settledBeforeWrite = std::exchange(m_settledWorking, m_blocks.working);
    // A copy, so later edits do not change what the write job and its success step carry.
    const SplitReprogramBlock written = m_blocks.working;
    const auto image = written.encode();
    // The job writes the encoded image to the current layer, the success step makes the written
    // block the device's, and the image also goes along with the layer's place.
    return {[target = ApplicationId(), layer = m_nLayerIndex, image](const BlockOptions& options) {
                return WriteSplitLayer(target, layer, image, options);
            },
            [this, written] { m_blocks.device = written; },
            {{splitLayerPlace(m_nLayerIndex), std::vector<BYTE>(image.begin(), image.end()), {}}}};
}

void CDorlaniteDlg::OnKeyMapWriteEnded(const BlockResult& result) {
    // A report that never reached the keyboard restores the settled block saved in
    // PrepareKeyMapWrite, so the edits count as unapplied again.
    if (!WriteReachedDevice(result))
        m_settledWorking = m_settledBeforeWrite;
    StartBusyClearTimer();
}

void CDorlaniteDlg::ShowKeyMapWriteFailure(const BlockResult& result) {
    showMessage(result.message);
}

void CDorlaniteDlg::ShowFileFailure(const QString& message) {
    showMessage(message);
}

void CDorlaniteDlg::OfferOwnKeyMap(const SplitLayer& cut) {
    ++m_nCutKeyMapsFound;
    // The page shows the map the cut write was writing, or the layer's last whole one, or
    // else its own (reset) map; what the layer holds counts as the device's, so the page
    // sees a difference until it is written.
    const BlockPlace place = splitLayerPlace(m_nLayerIndex);
    const auto restored = KeyMapToRestore(place, SPLIT_REPROGRAM_BLOCK_SIZE, cut.serialNumber);
    if (restored)
        TakeLoadedBlock(
            SplitReprogramBlock::decode(std::span<const BYTE, SPLIT_REPROGRAM_BLOCK_SIZE>(*restored)), false);
    const SplitReprogramBlock read = SplitReprogramBlock::decode(cut.image);
    // The cut image becomes the device block, so a restored working block differs from it until
    // written.
    m_blocks.device = read;
    const QString text = CutKeyMapText(QStringLiteral("keyboard"));
    qCWarning(lcDorlanite) << text << "layer" << m_nLayerIndex + 1;
    // The longer question, naming where the restored map came from, is asked only when a map was
    // restored and RestoreMayBeAnotherUnits holds.
    const bool anotherUnits = restored && RestoreMayBeAnotherUnits(cut.serialNumber);
    const QString question =
        anotherUnits ? QStringLiteral("\n\nWrite the key map shown here to layer %1 now? It is ") +
                           RestoredKeyMapOrigin(place, SPLIT_REPROGRAM_BLOCK_SIZE, cut.serialNumber,
                                                QStringLiteral("the layer of a keyboard of this model"),
                                                QStringLiteral("keyboard"))
                     : QStringLiteral("\n\nWrite the key map shown here to layer %1 now?");
    if (platform::prompts().message(text + question.arg(m_nLayerIndex + 1),
                                    RestoreQuestionButtons(anotherUnits),
                                    platform::PromptIcon::Warning) == platform::PromptAnswer::Yes) {
        // Yes writes at once whatever is shown, the restored map or the page's own.
        OnApply();
        return;
    }
    // No: the page shows the layer as read, and writes nothing until the next edit. A layer
    // that fails the check shows no records; the device block is then what is shown, as
    // after a read, so that only an edit makes close and minimise ask.
    ResetRemap(false);
    // A cut image that has the magic and is not itself cut is shown as the device block. Otherwise
    // the cleared working block becomes both the device and the settled block.
    if (HasReprogramMagic(read) && !IsCutKeyMapBlock(cut.image, SPLIT_KEYMAP_LAYOUT))
        TakeLoadedBlock(read, true);
    else
        m_blocks.device = m_settledWorking = m_blocks.working;
}

void CDorlaniteDlg::TakeLoadedBlock(const SplitReprogramBlock& block, bool asDeviceBlock) {
    m_blocks.working = block;
    // Without asDeviceBlock, a file or a restore stays an unapplied edit against the old device
    // and settled blocks.
    if (asDeviceBlock) {
        m_blocks.device = block;
        m_settledWorking = block;
    }
    // A count over the slot number gives 0, so no records are shown and RefreshKeys is skipped.
    m_nRecordCount = AcceptedRecordCount(block);
    if (m_nRecordCount != 0)
        RefreshKeys(m_blocks.working);
}

bool CDorlaniteDlg::HoldsUnappliedEdits() const {
    // Compares encoded images, so every slot and every Reserved byte counts, not just the records
    // in use.
    return m_blocks.working.encode() != m_settledWorking.encode();
}

// ---- Busy look.

void CDorlaniteDlg::ShowBusyLook() {
    PageButton(IDC_HOMEPAGE)->SetCheckedLook(true);
}

void CDorlaniteDlg::StartBusyClearTimer() {
    // A failed timer is reported, and the busy look stays until a later timer clears it.
    if (!SetTimer(IDT_BUSY_CLEAR, kBusyClearMs))
        showMessage(kTimerFailedText);
}

void CDorlaniteDlg::OnTimer(UINT id) {
    if (id == IDT_BUSY_CLEAR) {
        // One-shot: the timer is killed at its first tick, and the clearing is posted as a
        // command.
        KillTimer(IDT_BUSY_CLEAR);
        platform::PostCommand(this, IDC_BUSY_CLEAR);
    }
    // Every timer id, this one included, still reaches the base.
    DevicePage::OnTimer(id);
}

void CDorlaniteDlg::OnBusyClear() {
    PageButton(IDC_HOMEPAGE)->SetCheckedLook(false);
}

// ---- Firmware.

void CDorlaniteDlg::OnFwInfo() {
    StartFirmwareInfoCheck(std::chrono::seconds(kFirstInfoDeadlineSeconds));
}

void CDorlaniteDlg::OnFirmwareUpdateEnded(int result) {
    // On success LAYER 1 is read through a posted command, while the version and info are read
    // again without a second layer read.
    if (result == static_cast<int>(IDOK)) {
        platform::PostCommand(this, IDC_LAYER1);
        ReadDeviceState(false);
        return;
    }
    // An update the dialog refused may still have left another firmware running.
    ReadVersionToShow();
}

// ---- Files.

void CDorlaniteDlg::OnOpen() {
    // OPEN follows only its own value, which no page writes: a SAVE does not move it.
    const QString section = QString::fromLatin1(QXD_PROFILE_SECTION);
    KeyMapFileDialog dialog =
        OpenFileDialog(section, QString::fromLatin1(QXD_OPEN_PROFILE_VALUE), QXD_OPEN_DEFAULT_NAME, false);
    dialog.filter = QxdOpenFilter();
    // Records the folder the dialog starts in, before any file is picked.
    m_strDataFolder = dialog.start.folder;
    // A refused file changes nothing on the page.
    OpenKeyMapFile(dialog, [this](const QString& path) {
        // A refused file returns its message and leaves the page as it was; a good one clears the
        // keys first and loads as an edit, not as the device block.
        const auto file = ReadRecordFile<SPLIT_RECORD_LAYOUT>(path);
        if (!file)
            return file.message();
        ResetRemap(false);
        TakeLoadedBlock(file.value(), false);
        return QString();
    });
}

void CDorlaniteDlg::OnSave() {
    KeyMapFileDialog dialog =
        SaveFileDialog(QString::fromLatin1(QXD_PROFILE_SECTION), QString::fromLatin1(QXD_SAVE_PROFILE_VALUE),
                       QXD_SAVE_DEFAULT_NAME, QXD_SUFFIX);
    dialog.filter = QxdSaveFilter();
    SaveKeyMapFile(dialog, [this](const QString& path) {
        // Saves the working block, edits and all; an empty string tells SaveKeyMapFile it went
        // well.
        const auto written = WriteRecordFile(path, m_blocks.working);
        return written ? QString() : written.message();
    });
}

// ---- Close paths.

void CDorlaniteDlg::OnBnClickedOk() {
    // With Apply the page leaves only from the write's completion step; Unchanged and Discard post
    // the exit before OnOK.
    switch (AskToApplyBeforeLeaving()) {
    case LeaveChoice::Apply:
        // The page leaves once the layer was written; one that could not be written keeps the
        // page open with its edits.
        OnApply([this] {
            PostExitOnce();
            OnOK();
        });
        return;
    case LeaveChoice::Unchanged:
    case LeaveChoice::Discard:
        PostExitOnce();
        break;
    case LeaveChoice::Stay:
        break;
    }
    OnOK();
}

void CDorlaniteDlg::OnMin() {
    switch (AskToApplyBeforeLeaving()) {
    case LeaveChoice::Apply:
        // When applying, minimise goes to the tray only once the write succeeded; Stay returns
        // without minimising.
        OnApply([this] { PostToHub(IDC_HUB_TO_TRAY); });
        return;
    case LeaveChoice::Stay:
        return;
    case LeaveChoice::Unchanged:
    case LeaveChoice::Discard:
        break;
    }
    PostToHub(IDC_HUB_TO_TRAY);
}

void CDorlaniteDlg::PostExitOnce() {
    // The exit is posted to the hub at most once per page.
    if (m_bExitPosted)
        return;
    m_bExitPosted = true;
    PostToHub(ID_TRAY_EXIT);
}

void CDorlaniteDlg::keyPressEvent(QKeyEvent* event) {
    // Escape does not end the page.
    if (event->key() == Qt::Key_Escape)
        return;
    DevicePage::keyPressEvent(event);
}

// ---- Keys.

void CDorlaniteDlg::OnKeyButton(UINT controlId) {
    const std::optional<std::size_t> index = SplitKeyIndexOfControl(controlId);
    // Controls that are not a remappable key are ignored.
    if (!index || !isRemappableSplitKey(*index))
        return;
    struct Picked {
        SplitKeyBitmap targets;
        BYTE count = 0;
    };
    EditThroughPicker(
        [this]() -> std::optional<Picked> {
            CSplitKeyboard picker(this);
            // The picker starts empty every time, with count 0, not from the key's current record.
            picker.m_TargetKeys = {};
            picker.m_nKeyCount = 0;
            picker.m_nLayoutCode = m_nLayoutCode;
            // Anything but OK leaves the working block untouched.
            if (picker.DoModal() != static_cast<int>(IDOK))
                return std::nullopt;
            return Picked{picker.m_TargetKeys, picker.m_nKeyCount};
        },
        [this, keyIndex = *index, fnView = m_bFnView](const Picked& picked) {
            const SplitKeyEditResult edit =
                ApplySplitKeyEdit(m_blocks.working, m_nRecordCount, keyIndex, m_nLayoutCode, fnView,
                                  picked.targets, picked.count, Labels());
            if (!edit) {
                // A failed edit with an empty message is dropped silently.
                if (!edit.message().isEmpty())
                    showMessage(edit.message());
                return;
            }
            // The edited key's face first, then any other faces the edit changed.
            ApplyFace(edit->face);
            for (const SplitKeyFace& face : edit->refreshed)
                ApplyFace(face);
        });
}

void CDorlaniteDlg::OnFnKey() {
    // Toggles which layer the next key edit targets; FN's latched face shows it.
    m_bFnView = !m_bFnView;
    CGdipButton* fn = KeyButton(SPLIT_FN_KEY);
    fn->SetCheckedLook(m_bFnView);
    Keys().SetLowerText(SPLIT_FN_KEY, QStringLiteral("FN"), makeFont(kFnCaptionFont), kTextFormat, kWhite);
}

void CDorlaniteDlg::ApplyFace(const SplitKeyFace& face) {
    KeyButtonArray& keys = Keys();
    // Upper faces set the upper caption and first icon, lower faces the lower caption and second
    // icon.
    if (face.upper)
        keys.SetUpperText(face.keyIndex, face.text, makeFont(kUpperCaptionFont), kTextFormat, kWhite);
    else
        keys.SetLowerText(face.keyIndex, face.text, makeFont(kLowerCaptionFont), kTextFormat, kWhite);
    const QString toolTip = face.ToolTipHtml();
    // With neither an image nor a tooltip, the button state is not touched.
    if (face.image == 0 && toolTip.isEmpty())
        return;
    keys.Change(face.keyIndex, [&](KeyButtonState& state) {
        if (face.image != 0 && face.upper) {
            state.iconId = face.image;
        } else if (face.image != 0) {
            state.icon2Id = face.image;
        }
        if (!toolTip.isEmpty())
            state.toolTip = toolTip;
    });
}

void CDorlaniteDlg::RefreshKeys(const SplitReprogramBlock& block) {
    // Faces come only from the first m_nRecordCount records.
    for (const SplitKeyFace& face : RecordFaces(block, m_nRecordCount, Labels()))
        ApplyFace(face);
}

void CDorlaniteDlg::ResetRemap(bool allKeys) {
    // Faces are reset before the count and blocks are cleared, since ResetFaces reads the old
    // records.
    for (const SplitKeyFace& face : ResetFaces(m_blocks.working, m_nRecordCount, Labels(), allKeys))
        ApplyFace(face);
    m_nRecordCount = 0;
    m_blocks.device = {};
    m_blocks.working = {};

    KeyButtonArray& keys = Keys();
    // The Fn-layer legends go back on the upper captions of their keys after every reset.
    for (const SplitFnLegend& legend : SplitFnLegends) {
        keys.SetUpperText(legend.keyIndex, legend.Text(), makeFont(kUpperCaptionFont), kTextFormat, kWhite);
        if (legend.image != 0) {
            keys.Change(legend.keyIndex, [&](KeyButtonState& state) { state.iconId = legend.image; });
        }
    }
    const SplitKeyLabels& labels = Labels();
    // Keys 1 to 4 get M1 to M4, and keys 20 to 26 keep their labels, all in grey.
    for (std::size_t i = 1; i <= 4; ++i)
        keys.SetLowerText(i, QStringLiteral("M%1").arg(i), makeFont(kMacroCaptionFont), kTextFormat, kGrey);
    for (std::size_t i = 20; i <= 26; ++i)
        keys.SetLowerText(i, labels[i], makeFont(kMacroCaptionFont), kTextFormat, kGrey);

    // The Fn view always ends off after a reset.
    m_bFnView = false;
    KeyButton(SPLIT_FN_KEY)->SetCheckedLook(false);
    keys.SetLowerText(SPLIT_FN_KEY, QStringLiteral("FN"), makeFont(kFnCaptionFont), kTextFormat, kWhite);
}

// ---- Painting.

QString CDorlaniteDlg::FirmwareVersionText() const {
    return QStringLiteral("FW Ver ") + versionText(UpdateTarget().dwCurrentVersion);
}

QString CDorlaniteDlg::ProgramVersionText() const {
    return QStringLiteral("Tolvarn Control Center ") + versionText(kProgramVersion);
}

void CDorlaniteDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Rebinding waits for the first paint after LoadPicture, when the picture is decoded.
    if (m_bFirstErase) {
        m_bFirstErase = false;
        // After a change of layout the keys stand elsewhere on another picture.
        for (CGdipButton* key : m_keyControls) {
            key->SetBackgroundPicture(m_picture.Id());
            key->ResetStateImages();
        }
        for (CGdipButton* button : m_pageButtons) {
            button->SetBackgroundPicture(m_picture.Id());
            button->ResetStateImages();
        }
    }
    drawOnBlack(painter, m_picture.Image());
    // A Korean user language picks another font for the two version lines.
    const bool korean = platform::userDefaultLangId() == platform::LANGID_KOREAN;
    painter.setFont(makeFont(16, 700, korean ? QStringLiteral("Visitor TT2 BRK") : QStringLiteral("Arial")));
    painter.setPen(Qt::white);
    DrawTextAt(painter, QPoint(21, 21), FirmwareVersionText());
    DrawTextAt(painter, QPoint(930, 21), ProgramVersionText());
}
