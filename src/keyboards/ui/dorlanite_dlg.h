#pragma once

#include "controls/draw_text.h"
#include "controls/ui/shown_picture.h"
#include "device/split_chunk_reader.h"
#include "devicepage/ui/key_map_page.h"
#include "keyboards/split_key_captions.h"
#include "keyboards/split_reprogram_block.h"
#include "keytables/ui/key_window_arrays.h"
#include "platform/program_version.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QString>

class CGdipButton;
struct SplitDeviceState;

// The split keyboard's page: the keyboard's picture with its 91 keys, the three layer key
// maps read from the keyboard one at a time, edited key by key in the split key picker
// (normal layer or, with FN latched, the Fn layer), written back with APPLY, kept in ".QXD"
// files, and the keyboard's firmware compared with the update server's.
//
// The page holds the layer as last read from or written to the keyboard (the device block)
// and the layer being edited (the working block); the close and minimise buttons offer to
// apply when they differ. Reads run on a worker and hand the whole layer back; a read that
// failed shows nothing of it. APPLY writes on a worker and takes the written layer as the
// device block only when every piece was written.
class CDorlaniteDlg : public KeyMapPage {
    Q_OBJECT
public:
    // The keys' captions: the lower and upper labels, the macro keys' and the Fn key's.
    static constexpr FontCell kLowerCaptionFont{12, 700, "Arial"};
    static constexpr FontCell kUpperCaptionFont{10, 700, "Arial"};
    static constexpr FontCell kMacroCaptionFont{14, 700, "Arial"};
    static constexpr FontCell kFnCaptionFont{16, 700, "Arial"};
    static constexpr UINT IDD = 102;

    static constexpr UINT IDC_MIN = 3;
    static constexpr UINT IDC_OPEN = 1095;
    static constexpr UINT IDC_SAVE = 1096;
    static constexpr UINT IDC_LOAD = 1097;
    static constexpr UINT IDC_APPLY = 1098;
    static constexpr UINT IDC_FWUPDATE = 1099;
    static constexpr UINT IDC_FWINFO = 1100;
    static constexpr UINT IDC_RESET = 1101;
    static constexpr UINT IDC_LAYER1 = 1102;
    static constexpr UINT IDC_LAYER2 = 1103;
    static constexpr UINT IDC_LAYER3 = 1104;
    static constexpr UINT IDC_HOMEPAGE = 1105;
    static constexpr UINT IDC_LAYER0 = 1106;
    static constexpr UINT IDC_BUSY_CLEAR = 1107;
    static constexpr UINT IDC_FN_KEY = 1019;
    static constexpr UINT IDT_BUSY_CLEAR = 100;
    static constexpr int kBusyClearMs = 1000;
    // The program's version as the page draws it: 1.29.
    static constexpr DWORD kProgramVersion = PROGRAM_VERSION;

    static constexpr WorkerKind kReadWorker = kKeyMapReadWorker;
    static constexpr WorkerKind kInfoWorker = kFirstKeyMapPageWorker;

    explicit CDorlaniteDlg(QWidget* hub);
    ~CDorlaniteDlg() override;

    // ---- What the page shows and holds.
    int LayoutCode() const { return m_nLayoutCode; }
    int LayerIndex() const { return m_nLayerIndex; }
    bool FnView() const { return m_bFnView; }
    WORD RecordCount() const { return m_nRecordCount; }
    const SplitReprogramBlock& DeviceBlock() const { return m_blocks.device; }
    const SplitReprogramBlock& WorkingBlock() const { return m_blocks.working; }
    bool HasChanges() const { return m_blocks.Differ(); }
    bool IsBusyLookShown() const;
    bool ExitPosted() const { return m_bExitPosted; }
    // Layer reads that have ended, whatever their outcome.
    int ReadsDone() const { return m_nReadsDone; }
    // Reads that found a layer a cut write left behind.
    int CutKeyMapsFound() const { return m_nCutKeyMapsFound; }
    const QString& DataFileFolder() const { return m_strDataFolder; }
    // "FW Ver 1.23" and "Tolvarn Control Center 1.29" as drawn.
    QString FirmwareVersionText() const;
    QString ProgramVersionText() const;

    CGdipButton* KeyButton(std::size_t keyIndex) const;
    CGdipButton* PageButton(UINT controlId) const;

    // ---- Operations, as their commands run them.
    void OnRead();
    // Writes the working block, with its magic, into the current layer on a worker; once
    // every piece was written the device block equals what was written, and then
    // afterWritten runs. A failed write is told and keeps the page's edits.
    void OnApply(std::function<void()> afterWritten = {});

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnTimer(UINT id) override;
    QString FirmwareInfoPath() const override;
    void OnLinkChanged(const LinkChange& change) override;
    void OnFirmwareUpdateEnded(int result) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool KeyMapChanged() const override { return HasChanges(); }
    KeyMapWrite PrepareKeyMapWrite(int scope) override;
    void OnKeyMapWriteEnded(const BlockResult& result) override;
    void ShowKeyMapWriteFailure(const BlockResult& result) override;
    void ShowFileFailure(const QString& message) override;

private:
    void BuildButtons();
    void PlacePageButtons();
    void PlaceKeys();
    void LoadPicture();
    void ChooseKeyLabels();
    void ReadDeviceState(bool readLayerAfter);
    void TakeDeviceState(const SplitDeviceState& state);
    void IdentifyBootLoader();

    void OnLayerButton(UINT controlId);
    void OnLayer0();
    void OnReset();
    void OnBusyClear();
    void OnFwInfo();
    void OnOpen();
    void OnSave();
    void OnBnClickedOk();
    void OnMin();
    void PostExitOnce();
    void OnKeyButton(UINT controlId);
    void OnFnKey();
    void ShowLayerButtons(UINT selected);
    void ShowBusyLook();
    void StartBusyClearTimer();

    // Captions, icons and tooltips of the keys.
    void ApplyFace(const SplitKeyFace& face);
    void RefreshKeys(const SplitReprogramBlock& block);
    void ResetRemap(bool allKeys);
    void TakeLoadedBlock(const SplitReprogramBlock& block, bool asDeviceBlock);
    bool HoldsUnappliedEdits() const;
    // Says that the layer holds a cut key map and offers to write the page's own.
    void OfferOwnKeyMap(const SplitLayer& cut);
    KeyButtonArray& Keys();
    SplitKeyLabels& Labels();

    std::vector<CGdipButton*> m_keyControls;
    std::array<CGdipButton*, 12> m_pageButtons{};
    ShownPicture m_picture{this};
    int m_nLayoutCode = 0;
    int m_nLayerIndex = 0;
    bool m_bFnView = false;
    WORD m_nRecordCount = 0;
    QString m_strDataFolder;
    KeyMapBlocks<SplitReprogramBlock> m_blocks;
    // The working block as the last read left it or as the last APPLY began with it: what it
    // holds beyond that are the person's unapplied edits.
    SplitReprogramBlock m_settledWorking;
    // What it was before the running APPLY began: an APPLY that reached no keyboard applied
    // nothing.
    SplitReprogramBlock m_settledBeforeWrite;
    bool m_bExitPosted = false;
    int m_nReadsDone = 0;
    int m_nCutKeyMapsFound = 0;
    bool m_bFirstErase = true;
    // The program-wide key buttons and captions when the program has built them, else the
    // page's own.
    std::unique_ptr<DorlaniteKeyArrays> m_ownArrays;
};
