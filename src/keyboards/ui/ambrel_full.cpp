/*
 * Sets up the Marrowin page by handing the shared full-keyboard page its fixed settings, the
 * Ambrel key arrays and one PressedKeys shared by the process. The destructor stops the base's
 * workers while the derived object is still whole.
 */
#include "keyboards/ui/ambrel_full.h"

#include "keytables/ui/key_window_arrays.h"

namespace {

PressedKeys& ambrelPressedKeys() {
    // Function-local static, made on the first call; every CAmbrelFull gets a reference to the
    // same object.
    static PressedKeys keys;
    return keys;
}

} // namespace

const FullPageSettings CAmbrelFull::kSettings{
    .model = FullPageModel::Marrowin,
    .title = "Marrowin",
    .productId = PID_MARROWIN,
    .updateKind = UPDKIND_MARROWIN,
    .infoPath = "/FW_SW_Download/Tolvarn/Marrowin/MarrowinUpdateInfo.txt",
    .layoutFromDevice = false,
    .idApply = 1159,
    .idLoad = 1160,
    .idFwInfo = 1162,
    .idUpdateText = 1166,
    .idFwUpdate = 1161,
    .idReset = 1163,
    .idMacro = 1164,
    .idHomePage = 1165,
    .idMin = 1167,
    .idOpen = 1168,
    .idSave = 1169,
    .idFnCheck = 1068,
    .files = MarrowinDataFiles,
};

CAmbrelFull::CAmbrelFull(QWidget* hub)
    : FullKeyboardPage(kSettings, FullPageArrays::Of<AmbrelKeyArrays>(), ambrelPressedKeys(), hub) {}

CAmbrelFull::~CAmbrelFull() {
    StopWorkers();
}
