#pragma once

#include "device/hid_protocol.h"

#include <array>
#include <cstddef>

// The values in which the four mouse families differ; the model dialog, its pages and the
// profile logic are one code for all of them.

enum class MouseModel { Harvex3389, Harvex, HarvexPro, Jostrel };
inline constexpr std::size_t MOUSE_MODEL_COUNT = 4;

// A page is constructed with one dialog id and created from a template that may differ.
struct MousePageTemplate {
    UINT constructedId = 0;
    UINT createdFrom = 0;
};

// One lift-off distance as the LOD button and its popup show it.
struct LiftOffLabel {
    const char* menuText; // with its '&' mnemonic
    const char* caption;  // the blanks keep the text clear of the button's picture
    int picture;          // PNG id of the label picture, 55 x 16
};
inline constexpr std::size_t LIFT_OFF_DISTANCE_COUNT = 4;

// The command ids of the model dialog's controls; the hidden SAVE ALL and APPLY STATE
// commands are the same for every family (below).
struct MouseCommandIds {
    UINT tabStatus;
    UINT tabSuperspeed;
    UINT tabAdvanced;
    UINT tabColor;
    UINT tabButton;
    UINT tabUpdate;
    UINT firmwareUpdate; // hidden
    UINT minimize;
    UINT exit;
    UINT defaults;
    UINT updateData; // hidden
    UINT readData;   // hidden
    UINT apply;
    UINT profile1; // profiles 2 and 3 follow
    UINT load;
    UINT save;
    UINT help;
    UINT homePage;
    UINT banner;
    UINT listBox;
};
inline constexpr UINT IDC_MOUSE_SAVEALL = 1277;
inline constexpr UINT IDC_MOUSE_APPLYSTATE = 1365;

struct MouseModelParams {
    MouseModel model;
    const char* dialogClass;
    WORD productId;
    UINT mainTemplate;
    const char* windowText;  // the model's name on its Update page
    const char* windowTitle; // the window's own title, one per model
    int backgroundPicture;   // 800 x 700
    MousePageTemplate statusPage;
    MousePageTemplate superspeedPage;
    MousePageTemplate advancedPage;
    MousePageTemplate colorPage;
    MousePageTemplate buttonPage;
    MousePageTemplate updatePage;
    int statusBackground; // the pages' pictures, 728 x 413
    int superspeedBackground;
    int advancedBackground;
    DWORD dpiMaximum;
    // In the popup's order: the model's first to fourth distance.
    std::array<LiftOffLabel, LIFT_OFF_DISTANCE_COUNT> liftOffLabels;
    int keyPickerOwnerKind; // what the Button page tells the key-combination window
    int updateKind;
    const char* updateFolder; // on the update server
    const char* updateInfoFile;
    const char* helpFolder;
    int versionTextX;
    const char* disconnectedText; // in the firmware version's place while the mouse is away
    MouseCommandIds commands;
    int buttonBackground; // the Button and Color pages' pictures, 728 x 413
    int colorBackground;
    bool deviceMacros;    // the Button page offers the device macros and the macro manager
    int updateBackground; // the Update page's picture, 728 x 413
    int progressPictureX; // where the Update page shows how far the write is
    int progressPictureY;
    // Whether the version pair stays after the firmware-update dialog closed with OK.
    bool keepsNewerAfterDownload;

    DeviceId deviceId() const { return makeDeviceId(HID_VID, productId); }
};

const MouseModelParams& mouseModelParams(MouseModel model);
// The family of a mouse product id, or nullptr when it is no mouse of the family.
const MouseModelParams* mouseModelParamsForProduct(WORD productId);
const std::array<MouseModelParams, MOUSE_MODEL_COUNT>& allMouseModelParams();
