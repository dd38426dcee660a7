#pragma once

#include "platform/ui/command_dialog.h"

// One row per model page: how the hub builds it and what it does once its window exists.
struct PageRow {
    int pageIndex;
    // Builds the page object with the hub as parent; its window is made by Create afterwards.
    platform::CommandDialog* (*make)(QWidget* hub);
    UINT templateId;
    const char* modelName;
    // What runs once after the page's window is first made; may be null.
    void (*afterFirstCreate)();
};

// The row of a PageIndex (1 to 9); null for any other index.
const PageRow* pageRow(int pageIndex);

// The page object of a PageIndex; null for any other index.
platform::CommandDialog* NewPage(int pageIndex, QWidget* hub);
// The page's dialog template; 0 for any other index.
UINT PageTemplate(int pageIndex);
// The model's name, for the hub's log; empty for any other index.
const char* PageModelName(int pageIndex);
// What runs once after a page's window is first made: a pause for the split keyboard
// page, the boot-mode check for the mouse dialogs.
void AfterFirstCreate(int pageIndex);
