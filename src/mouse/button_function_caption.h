#pragma once

#include "platform/win_types.h"

#include <QString>

// The caption of a button function code in the user-interface language, trailing blanks
// included; empty for a code that names no function.
QString GetButtonFunctionCaption(UINT function);

// The Status page's texts.
QString statusPowerSaveText(DWORD ms);
