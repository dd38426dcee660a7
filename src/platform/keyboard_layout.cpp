/*
 * Works out the Windows language id of the keyboard layout in use. It first looks up an XKB layout
 * name in a fixed table, then falls back to the input locale through langIdFromLocale. Nothing is
 * cached: every call reads the environment and the locale again. It also classifies layout
 * languages by ISO key shape.
 */
#include "platform/keyboard_layout.h"

#include "platform/language.h"

#include <array>
#include <string_view>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QThread>

namespace platform {
namespace {

// The name is matched exactly after langIdFromXkbLayout lower-cases and trims the input.
struct XkbLayout {
    std::string_view name;
    LANGID language;
};

// The layouts of the languages a user is likely to type in, with the language id of the
// matching Windows layout.
constexpr std::array kXkbLayouts{
    XkbLayout{"us", 0x0409}, XkbLayout{"gb", 0x0809}, XkbLayout{"ie", 0x1809},    XkbLayout{"au", 0x0C09},
    XkbLayout{"ca", 0x0C0C}, XkbLayout{"de", 0x0407}, XkbLayout{"at", 0x0C07},    XkbLayout{"ch", 0x0807},
    XkbLayout{"fr", 0x040C}, XkbLayout{"be", 0x080C}, XkbLayout{"se", 0x041D},    XkbLayout{"fi", 0x040B},
    XkbLayout{"no", 0x0414}, XkbLayout{"dk", 0x0406}, XkbLayout{"is", 0x040F},    XkbLayout{"ru", 0x0419},
    XkbLayout{"ua", 0x0422}, XkbLayout{"es", 0x0C0A}, XkbLayout{"latam", 0x080A}, XkbLayout{"it", 0x0410},
    XkbLayout{"pt", 0x0816}, XkbLayout{"br", 0x0416}, XkbLayout{"nl", 0x0413},    XkbLayout{"pl", 0x0415},
    XkbLayout{"cz", 0x0405}, XkbLayout{"sk", 0x041B}, XkbLayout{"hu", 0x040E},    XkbLayout{"tr", 0x041F},
    XkbLayout{"gr", 0x0408}, XkbLayout{"kr", 0x0412}, XkbLayout{"jp", 0x0411},    XkbLayout{"cn", 0x0804},
    XkbLayout{"tw", 0x0404}, XkbLayout{"il", 0x040D}, XkbLayout{"ara", 0x0401},   XkbLayout{"th", 0x041E},
};

// The input method is asked only when the application is a QGuiApplication and the call runs on
// that application's thread. Without an application, in a core application, or on another thread,
// the result is the system locale.
QLocale inputLocale() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application != nullptr && QThread::currentThread() == application->thread()) {
        if (QInputMethod* inputMethod = QGuiApplication::inputMethod())
            return inputMethod->locale();
    }
    return QLocale::system();
}

} // namespace

// For example, "de(nodeadkeys)" has '(' at position 2, so the name is "de" and the result is
// 0x0407. " SE " becomes "se" and gives 0x041D. Without parentheses the whole string is the name,
// and an empty or unknown name gives 0.
LANGID langIdFromXkbLayout(QStringView layout) {
    // A variant follows the layout in parentheses.
    const qsizetype variant = layout.indexOf(QLatin1Char('('));
    const QString name = layout.left(variant < 0 ? layout.size() : variant).trimmed().toString().toLower();
    for (const XkbLayout& entry : kXkbLayouts) {
        if (name == QLatin1String(entry.name.data(), static_cast<qsizetype>(entry.name.size())))
            return entry.language;
    }
    return 0;
}

LANGID keyboardLayoutLangIdFrom(const QString& xkbLayouts, const QLocale& locale) {
    // An empty list splits into one empty element. That element matches no name, so the locale
    // decides.
    const QStringView first = QStringView(xkbLayouts).split(QLatin1Char(',')).value(0);
    if (const LANGID language = langIdFromXkbLayout(first); language != 0)
        return language;
    return langIdFromLocale(locale.language(), locale.territory());
}

LANGID activeKeyboardLayoutLangId() {
    return keyboardLayoutLangIdFrom(qEnvironmentVariable("XKB_DEFAULT_LAYOUT"), inputLocale());
}

// Only the primary language matters, except for English. For example, 0x0809 (sublanguage 2) is
// ISO, but 0x0409 (sublanguage 1) is not.
bool isIsoLayoutLanguage(LANGID layoutLanguage) {
    switch (PRIMARYLANGID(layoutLanguage)) {
    case 0x07: // German
    case LANG_FRENCH:
    case 0x19: // Russian
    case LANG_SWEDISH:
        return true;
    case LANG_ENGLISH:
        return SUBLANGID(layoutLanguage) != 1;
    default:
        return false;
    }
}

} // namespace platform
