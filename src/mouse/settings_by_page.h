#pragma once

#include "mouse/mouse_model_params.h"
#include "mouse/mouse_settings.h"

// Which fields of a settings record belong to which tab of a mouse window.

// A mouse window's PageIndex: the tab shown.
enum MousePageIndex : int {
    MOUSE_PAGE_STATUS = 0,
    MOUSE_PAGE_SUPERSPEED = 1,
    MOUSE_PAGE_BUTTON = 2,
    MOUSE_PAGE_ADVANCED = 3,
    MOUSE_PAGE_COLOR = 4,
    MOUSE_PAGE_UPDATE = 5,
};

// The Default button: the tab's fields get their default values; the Status tab (and any
// index that names no tab) resets every tab's fields. The reserved words are never touched.
void resetSettingsForPage(MouseSettings& edited, int pageIndex);

// Whether the Default button of this tab leaves the record alone: the Jostrel's Advanced
// tab resets only the desktop mouse values.
bool defaultKeepsRecord(MouseModel model, int pageIndex);

// Whether the Default button of this tab also resets the desktop mouse values.
bool pageResetsDesktopValues(int pageIndex);

// Whether an Apply made on this tab sets the wanted desktop mouse values.
bool pageAppliesDesktopValues(int pageIndex);

// SAVE into a profile: the shown tab's fields of edited go into pending, the rest of
// pending stays as the profile held it. The Status tab copies the whole record; the Update
// tab, and an index that names no tab, copy nothing.
void copySavedFields(MouseSettings& pending, const MouseSettings& edited, int pageIndex);
