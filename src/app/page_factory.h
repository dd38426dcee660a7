#pragma once

#include "platform/ui/command_dialog.h"

// Builds the page object of a PageIndex (1 to 9) with the hub as parent; its window is
// made by Create afterwards. Null for any other index.
platform::CommandDialog* NewPage(int pageIndex, QWidget* hub);

// The page's dialog template.
UINT PageTemplate(int pageIndex);

// What runs once after a page's window is first made: a pause for the split keyboard
// page, the boot-mode check for the mouse dialogs.
void AfterFirstCreate(int pageIndex);
