/*
 * Defines the Zephyk page. It fills FullPageSettings with Zephyk's ids, files and update path,
 * takes the layout from the keyboard, and builds the shared page on the Zephyk key arrays (the
 * program's, or its own) and on one pressed-keys store. Workers stop in the destructor, before
 * FullKeyboardPage's destructor runs.
 */
#include "keyboards/ui/zephyk_dlg.h"

#include "keytables/ui/key_window_arrays.h"

namespace {

// The keys held down, kept for the whole run as the page may come and go.
PressedKeys& zephykPressedKeys() {
    // Made on first call and then shared by every Zephyk page built afterwards.
    static PressedKeys keys;
    return keys;
}

} // namespace

const FullPageSettings CZephykDlg::kSettings{
    .model = FullPageModel::Zephyk,
    .title = "Zephyk",
    .productId = PID_ZEPHYK,
    .updateKind = UPDKIND_ZEPHYK,
    .infoPath = "/FW_SW_Download/Tolvarn/Zephyk/ZephykUpdateInfo.txt",
    .layoutFromDevice = true,
    .idApply = 1217,
    .idLoad = 1218,
    .idFwInfo = 1216,
    .idUpdateText = 1214,
    .idFwUpdate = 1219,
    .idReset = 1220,
    .idMacro = 1221,
    .idHomePage = 1215,
    .idMin = 1223,
    .idOpen = 1212,
    .idSave = 1213,
    .idFnCheck = 1222,
    .files = ZephykDataFiles,
};

CZephykDlg::CZephykDlg(QWidget* hub)
    : FullKeyboardPage(kSettings, FullPageArrays::Of<ZephykKeyArrays>(), zephykPressedKeys(), hub) {}

CZephykDlg::~CZephykDlg() {
    StopWorkers();
}
