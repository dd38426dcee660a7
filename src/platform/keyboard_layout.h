#pragma once

#include "platform/win_types.h"

#include <QLocale>
#include <QString>
#include <QStringView>

namespace platform {

// The language id of an XKB layout name such as "se", "gb" or "de(nodeadkeys)"; 0 for a
// layout the table does not know.
LANGID langIdFromXkbLayout(QStringView layout);

// The active layout's language from what the desktop tells: the first layout of an XKB
// layout list ("se,us") when the table knows it, else the input locale's language.
LANGID keyboardLayoutLangIdFrom(const QString& xkbLayouts, const QLocale& inputLocale);

// The language of the keyboard layout in use: XKB_DEFAULT_LAYOUT when set, else the input
// method's locale (on the user-interface thread of a GUI application), else the system
// locale. Worked out afresh at each call.
LANGID activeKeyboardLayoutLangId();

// Whether a keyboard of that layout language has the ISO shape (the extra key beside left
// Shift, the tall Enter): German, French, Russian, Swedish and every English but US.
bool isIsoLayoutLanguage(LANGID layoutLanguage);

} // namespace platform
