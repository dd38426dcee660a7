#pragma once

#include "controls/draw_text.h"
#include "controls/ui/menu_xp.h"
#include "controls/ui/shown_picture.h"
#include "devicepage/ui/key_map_page.h"
#include "keypads/keypad_captions.h"
#include "keypads/keypad_key_table.h"
#include "keypads/keypad_model.h"
#include "keypads/keypad_pressed_keys.h"
#include "keypads/keypad_reprogram_block.h"
#include "platform/raw_input_targets.h"

#include <array>
#include <bitset>
#include <functional>
#include <optional>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QString>

class CGdipButton;
class CTestNumPad;
struct PickedKeys;

// The page of a keypad: its 22 keys, their key maps (one, or one per layer), the layout,
// the NumPad's layer and LED mode, data files and the firmware check. CQuillet and CNumPad
// are this page with their keypad's parameters.
class KeypadPage : public KeyMapPage, public rawinput::MouseButtonTarget {
    Q_OBJECT
public:
    // The command buttons' captions, and the keys'.
    static constexpr FontCell kButtonCaptionFont{12, 700, "Arial"};
    static constexpr FontCell kKeyCaptionFont{KEYPAD_CAPTION_FONT_HEIGHT, KEYPAD_CAPTION_FONT_WEIGHT,
                                              "Arial"};
    // Page buttons and hidden commands.
    static constexpr UINT IDC_MIN = 3;
    static constexpr UINT IDC_OPEN = 1095;
    static constexpr UINT IDC_SAVE = 1111;
    static constexpr UINT IDC_LOAD = 1112;
    static constexpr UINT IDC_APPLY = 1113;
    static constexpr UINT IDC_FWUPDATE = 1114;
    static constexpr UINT IDC_FWINFO = 1115;
    static constexpr UINT IDC_RESET = 1116;
    static constexpr UINT IDC_HOMEPAGE = 1117;
    static constexpr UINT IDC_UPDATE = 1118;
    static constexpr UINT IDC_UPDATE_TEXT = 1119;
    static constexpr UINT IDC_MACRO = 1120;
    static constexpr UINT IDC_LAYER1 = 1125;
    static constexpr UINT IDC_LAYER2 = 1126;
    static constexpr UINT IDC_APPLY2 = 1127;
    static constexpr UINT IDC_MACRO2 = 1128;
    static constexpr UINT IDC_NUMLOCK_LED = 1129;
    static constexpr UINT IDC_LAYER_LED = 1130;

    static constexpr UINT IDT_POST_UPDATE = 100;
    static constexpr UINT IDT_POST_LOAD = 101;
    static constexpr UINT IDT_DEVICE_POLL = 102;

    static constexpr WorkerKind kWriteWorker = kKeyMapApplyWorker;
    static constexpr WorkerKind kBootLoaderWorker = kOwnerCheckWorker;
    static constexpr WorkerKind kLoadWorker = kKeyMapReadWorker;
    static constexpr WorkerKind kCommandWorker = kFirstKeyMapPageWorker;

    KeypadPage(KeypadKind kind, QWidget* hub);
    ~KeypadPage() override;

    KeypadKind Kind() const { return m_kind; }
    const KeypadModel& Model() const { return keypadModel(m_kind); }

    const KeypadReprogramBlock& DeviceBlock() const { return m_blocks.device; }
    const KeypadReprogramBlock& WorkingBlock() const { return m_blocks.working; }
    const KeypadReprogramBlock& LayerBlock(std::size_t layer) const { return m_layerBlocks.at(layer); }
    // Loads that were complete, and whether the last one found a damaged key map.
    int LoadCount() const { return m_loadCount; }
    bool LoadFailed() const { return m_loadFailed; }
    // The last load found a layer that a cut write left behind.
    bool FoundCutKeyMap() const { return m_foundCutKeyMap; }
    // The NumPad's active layer (0 or 1) and LED mode as last read or set; unset before a
    // complete load.
    std::optional<int> ActiveLayer() const { return m_activeLayer; }
    int LedMode() const { return m_ledMode; }
    // Writes that ended, and whether the last one went through.
    int WriteCount() const { return KeyMapWritesEnded(); }
    bool LastWriteOk() const { return LastKeyMapWriteOk(); }
    bool IsBusy() const;
    QString StatusText() const;

    CGdipButton* KeyButton(std::size_t keyIndex) const { return m_keyButtons.at(keyIndex); }
    CGdipButton* PageButton(UINT id) const;
    // The function menu while it is open.
    CMenuXP* FunctionMenu() const { return m_menu; }

    // A click on the key: its function menu, or the key picker.
    void OnKeyButton(std::size_t keyIndex);

    // The keys and mouse buttons held, shown on the strip along the bottom.
    rawinput::MouseButtonFlags& RawMouseButtons() override { return m_mouseButtons; }
    void UpdatePressedKeysText() override;
    QString PressedKeysText() const { return m_pressedKeysText; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnTimer(UINT id) override;
    QString FirmwareInfoPath() const override;
    void OnLinkChanged(const LinkChange& change) override;
    void OnFirmwareUpdateEnded(int result) override;
    void OnDeviceMacrosChanged() override { RefreshKeys(false); }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool KeyMapChanged() const override { return m_blocks.Differ(); }
    KeyMapWrite PrepareKeyMapWrite(int scope) override;
    void OnKeyMapWriteEnded(const BlockResult& result) override;

    // A key held (down) or let go, as its HID usage; the strip follows.
    void PressKey(int usage, bool down);

private:
    struct LoadResult;
    // What an APPLY writes: the layer shown, or (CHANGE LAYER) every layer.
    static constexpr int kShownLayer = 0;
    static constexpr int kAllLayers = 1;

    void PlaceButtons();
    CGdipButton* MakePageButton(UINT id, UINT face, UINT checkedFace, QRect geometry, const QString& caption);

    void StartPoll(int delayMs);
    void ReadVersion();
    void OnLoad();
    bool ApplyLoad(const LoadResult& result);
    void CheckBootLoader();
    void OnApplyDone();
    using KeypadLayers = std::array<KeypadReprogramBlock, KEYPAD_LAYER_COUNT_MAX>;
    // read: the layers as the load found them, shown after a No; origin: where the map
    // offered comes from (RestoredKeyMapOrigin).
    void AskToRestore(const QString& text, const QString& origin, const KeypadLayers& read);

    // Tells the user and returns true where the connected keypad's map was not read yet.
    bool RefuseWriteBeforeRead();
    void OnApply();
    void OnApply2();
    void ApplyBothLayers();
    void OnMacro();
    void OnReset();
    void OnLayoutButton(UINT id);
    void OnLayer(int layer);
    void OnLedMode(int mode);
    void SendKeypadCommand(BYTE code, BYTE argument, std::function<void()> done);
    void OnOpen();
    void OnSave();
    void OnBnClickedOk();
    void OnMin();
    void PostExitOnce();
    // The names of the program's device macros, as the menu and the captions show them.
    std::vector<QString> MacroNames() const;

    void OnPopupCommand(UINT id);
    void EditKey(std::size_t keyIndex);
    void StorePicked(std::size_t keyIndex, const PickedKeys& picked);
    void RemoveKey(std::size_t keyIndex);
    void StoreEdit(std::size_t keyIndex, const KeypadTarget& target);
    bool RefuseEdit(int edit);

    // Every key gets its default caption; the page shows no record.
    void ResetRemap();
    // Shows the working block's records on their keys; the other keys keep what they show,
    // but a key that showed a record and has none now gets the caption an edit gives it.
    void RefreshKeys(bool apply);
    void SetKeyCaption(std::size_t keyIndex, const QString& text, bool isDefault);
    void ShowLayout();
    void ShowLayerButtons();
    void SetBusySign(bool busy);
    bool EditsAllowed() const { return m_keyMapRead || !IsConnected(); }

    const KeypadKind m_kind;
    KeyMapBlocks<KeypadReprogramBlock> m_blocks;
    std::array<KeypadReprogramBlock, KEYPAD_LAYER_COUNT_MAX> m_layerBlocks;
    std::optional<int> m_activeLayer;
    int m_ledMode = 0;
    bool m_loadFailed = false;
    bool m_foundCutKeyMap = false;
    // A cut layer was rebuilt from a map the page holds: it is written after the load.
    bool m_restoreWanted = false;
    // The restore of a keypad without a serial number waits for the user's answer.
    bool m_restoreAsked = false;
    // The connected keypad's map was read (since it arrived or switched layers): until then
    // an edit would write a map made from nothing over the keypad's own.
    bool m_keyMapRead = false;
    // The map the page showed when it began to wait for the keypad's: an edit refused
    // before the read gives way to it.
    KeypadReprogramBlock m_blockBeforeRead{};
    // The last version read was answered with 0: such a keypad is not read.
    bool m_versionZero = false;
    int m_loadCount = 0;
    bool m_exitPosted = false;
    std::size_t m_popupKey = KEYPAD_KEY_COUNT;

    KeypadPressedKeys m_pressedKeys;
    rawinput::MouseButtonFlags m_mouseButtons;
    QString m_pressedKeysText;
    CTestNumPad* m_strip = nullptr;

    ShownPicture m_background{this};
    std::array<CGdipButton*, KEYPAD_KEY_COUNT> m_keyButtons{};
    // The keys that show a record.
    std::bitset<KEYPAD_KEY_COUNT> m_shownRecords;
    std::vector<CGdipButton*> m_pageButtons;
    QPointer<CMenuXP> m_menu;
};
