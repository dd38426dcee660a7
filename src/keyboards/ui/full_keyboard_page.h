#pragma once

#include "controls/draw_text.h"
#include "controls/ui/shown_picture.h"
#include "devicepage/ui/key_map_page.h"
#include "keyboards/full_page_layout.h"
#include "keyboards/full_reprogram_block.h"
#include "keyboards/keymap_load.h"
#include "keyboards/pressed_keys.h"
#include "keyboards/qxk_file.h"
#include "keyboards/remap_caption.h"
#include "keytables/key_label_array.h"
#include "keytables/key_label_tables.h"
#include "keytables/ui/key_button_array.h"
#include "platform/program_version.h"
#include "platform/raw_input_targets.h"

#include <array>
#include <memory>
#include <optional>

#include <QImage>
#include <QPointer>

class CGdipButton;
class CMenuXP;
class CTestNumPad;
struct PickedKeys;

// What tells the Zephyk and Marrowin pages apart.
struct FullPageSettings {
    FullPageModel model = FullPageModel::Zephyk;
    const char* title = "";
    WORD productId = 0;
    int updateKind = 0;
    const char* infoPath = "";
    // The physical layout comes from the keyboard (its layout code) rather than from the
    // interface language.
    bool layoutFromDevice = false;
    UINT idApply = 0;
    UINT idLoad = 0;
    UINT idFwInfo = 0;
    UINT idUpdateText = 0;
    UINT idFwUpdate = 0;
    UINT idReset = 0;
    UINT idMacro = 0;
    UINT idHomePage = 0;
    UINT idMin = 0;
    UINT idOpen = 0;
    UINT idSave = 0;
    UINT idFnCheck = 0;
    QxkPageFiles files;
};

// The key buttons and captions a page works on: the program's arrays of its kind when the
// program has built them, else arrays the page owns.
struct FullPageArrays {
    std::shared_ptr<void> own;
    KeyButtonArray* buttons = nullptr;
    KeyLabelArray<FULL_KEY_COUNT>* labels = nullptr;

    template <class Arrays>
    static FullPageArrays Of() {
        FullPageArrays arrays;
        Arrays* current = Arrays::Current();
        if (current == nullptr) {
            auto own = std::make_shared<Arrays>(KeyLabelsUs111);
            current = own.get();
            arrays.own = std::move(own);
        }
        arrays.buttons = &current->buttons;
        arrays.labels = &current->labels;
        return arrays;
    }
};

// The keyboard page of the two full-size keyboards: the on-screen keyboard with the remaps
// read from the keyboard, key editing through the key picker and the function popup, the
// key map written back after every edit, ".QXK" files, and the firmware check.
class FullKeyboardPage : public KeyMapPage, public rawinput::KeyBytesTarget {
    Q_OBJECT
public:
    // The keys' captions.
    static constexpr FontCell kKeyCaptionFont{12, 700, "Arial"};
    static constexpr DWORD kSwVersion = PROGRAM_VERSION;
    static constexpr UINT IDT_POST_LOAD = 101;
    static constexpr UINT IDT_DEVICE_POLL = 102;
    static constexpr int kLayoutIso = 105;
    static constexpr int kLayoutAnsi = 104;
    static constexpr WorkerKind kPollWorker = kVersionWorker;
    static constexpr WorkerKind kApplyWorker = kKeyMapApplyWorker;
    static constexpr WorkerKind kLoadWorker = kKeyMapReadWorker;
    static constexpr WorkerKind kInfoWorker = kFirstKeyMapPageWorker;
    // Where the version texts are painted.
    static constexpr QRect kVersionArea{180, 20, 175, 40};

    FullKeyboardPage(const FullPageSettings& settings, FullPageArrays arrays, PressedKeys& pressed,
                     QWidget* hub);
    ~FullKeyboardPage() override;

    const FullPageSettings& Settings() const { return m_settings; }
    KeyPictureLayout Layout() const { return m_layout; }
    int LayoutCode() const { return m_layoutCode; }
    bool IsFnView() const { return m_bFnView; }
    // The key map was read whole from the keyboard since it last arrived.
    bool IsLoaded() const { return m_loaded; }
    // The last load found a key map that a cut write left behind.
    bool FoundCutKeyMap() const { return m_foundCutKeyMap; }
    const FullReprogramBlock& DeviceBlock() const { return m_blocks.device; }
    const FullReprogramBlock& WorkBlock() const { return m_blocks.working; }
    WORD RecordCount() const { return m_recordCount; }
    int PopupKeyIndex() const { return m_popupKeyIndex; }
    // The texts painted at the top: "FW Ver ..." or "DISCONNECTED!", and "SW Ver ...".
    QString FirmwareText() const;
    QString SoftwareText() const;
    CGdipButton* KeyTile(std::size_t keyIndex) const;
    CGdipButton* CommandButton(UINT id) const;
    CTestNumPad* MessageStrip() const { return m_strip; }
    const QString& PressedKeysShownText() const { return m_pressedText; }
    rawinput::MouseButtonFlags& MouseButtons() { return m_mouse; }

    // The popup of an X key while it is shown; its BUTTON submenu is what the user sees.
    CMenuXP* PopupMenu() const { return m_menuButton; }
    CMenuXP* BuildPopupMenu();
    void DestroyPopupMenu();

    void OnRawKey(std::uint8_t virtualKey, std::uint8_t down, std::uint8_t makeCode) override;
    void UpdatePressedKeysText();

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnTimer(UINT id) override;
    QString FirmwareInfoPath() const override;
    void OnLinkChanged(const LinkChange& change) override;
    void OnFirmwareUpdateEnded(int result) override;
    void OnDeviceMacrosChanged() override { RefreshKeys(m_blocks.working, false); }
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool KeyMapChanged() const override { return m_blocks.Differ(); }
    KeyMapWrite PrepareKeyMapWrite(int scope) override;
    void ShowKeyMapWriteFailure(const BlockResult& result) override;

private:
    void BuildControls();
    // The layout the page shows: the keyboard's layout code, or the interface language.
    KeyPictureLayout LayoutToShow() const;
    void ShowLayout();
    void PlaceKeys();
    void SetUpCommandButtons();
    void CheckBootLoaderAtStart();
    // Reads the keyboard's information; a whole reply's layout code is shown at once.
    void ReadLayoutCode();
    void ShowLayoutCode(int code);

    void OnKeyButton(std::size_t keyIndex);
    // The picker's keys for the key, on the layer of the view it was picked in.
    void EditKey(int keyIndex);
    void StorePicked(int keyIndex, bool fnView, const PickedKeys& picked);
    void OpenPopup(int keyIndex);
    void OnPopupCommand(UINT id);
    void OnFnCheck();
    void StoreEntry(int keyIndex);

    void SetKeyLabel(int keyIndex, const QString& text, bool isDefault);
    void SetKeyUpperLabel(int keyIndex, const QString& text, bool isDefault);
    void SetKeyToolTip(int keyIndex, const QString& text, bool isDefault);
    void SetOverlay(int keyIndex, UINT png);
    void ResetKeyFace(int keyIndex);
    void ResetRemap(bool allKeys);
    void RefreshKeys(const FullReprogramBlock& block, bool postApply);
    QStringList MacroNames() const;

    void PollDevice();
    void OnLoad();
    void OnApply();
    void TellKeyMapUnread();
    // The page begins to wait for the keyboard's map: what it shows now is what an edit
    // refused before the read gives way to.
    void KeepKeysBeforeRead();
    void ShowKeysBeforeRead();
    // Says that the keyboard holds a cut key map and offers to write the page's own.
    void OfferOwnKeyMap(const KeyMapLoad& cut);
    void OnMacro();
    void OnReset();
    void OnMin();
    void OnOpenFile();
    void OnSaveFile();
    void ShowConnection();

    const FullPageSettings m_settings;
    FullPageArrays m_arrays;
    KeyButtonArray& m_keys;
    KeyLabelArray<FULL_KEY_COUNT>& m_labels;
    PressedKeys& m_pressed;

    ShownPicture m_picture{this};
    KeyPictureLayout m_layout = KeyPictureLayout::Ansi;
    int m_layoutCode = kLayoutAnsi;
    std::array<CGdipButton*, FULL_KEY_COUNT> m_keyTiles{};
    CGdipButton* m_btnOk = nullptr;
    CGdipButton* m_btnClose = nullptr;
    CGdipButton* m_btnFwUpdate = nullptr;
    CGdipButton* m_btnReset = nullptr;
    CGdipButton* m_btnMacro = nullptr;
    CGdipButton* m_btnHomePage = nullptr;
    CGdipButton* m_btnMin = nullptr;
    CGdipButton* m_btnFnCheck = nullptr;
    CGdipButton* m_btnOpen = nullptr;
    CGdipButton* m_btnSave = nullptr;
    CTestNumPad* m_strip = nullptr;

    KeyMapBlocks<FullReprogramBlock> m_blocks;
    WORD m_recordCount = 0;
    FullRemapEntry m_currentEntry;
    bool m_bFnView = false;
    bool m_loaded = false;
    bool m_foundCutKeyMap = false;
    int m_popupKeyIndex = X1_KEY_INDEX;
    // Reads of the key map that failed in a row; whether the user was told in this connection.
    int m_keyMapReadFailures = 0;
    bool m_keyMapUnreadTold = false;
    // In this connection: a version read was answered, and the last one answered 0.
    bool m_versionAnswered = false;
    bool m_versionZero = false;
    // The layout code shown came from an information reply that no answered version read has
    // followed yet (Taken): a failed one drops it, as a keyboard whose replies hold nothing
    // gives no layout either, and its information is then owed (Owed), read again after the
    // first answered version read of a connection.
    enum class LayoutCodeTrust { Vouched, Taken, Owed };
    LayoutCodeTrust m_layoutCodeTrust = LayoutCodeTrust::Vouched;
    FullReprogramBlock m_blockBeforeRead;
    WORD m_recordCountBeforeRead = 0;

    CMenuXP* m_menuTop = nullptr;
    CMenuXP* m_menuButton = nullptr;

    QString m_pressedText;
    bool m_pressedShown = false;
    rawinput::MouseButtonFlags m_mouse;
};
