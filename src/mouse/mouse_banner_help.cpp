/*
 * Builds the web server addresses for the mouse windows: the banner probe only checks that the
 * page downloads, and help links pick a language folder, the model's help folder and the tab's
 * page name.
 */
#include "mouse/mouse_banner_help.h"

#include "mouse/settings_by_page.h"
#include "platform/downloader.h"
#include "platform/language.h"
#include "platform/prompts.h"
#include "platform/web_site.h"

QString mouseBannerUrl() {
    return platform::webSiteBase() + QStringLiteral("/vantor/ct/mu/brelko-bn-728x75.htm");
}

bool probeBannerPage(const std::atomic<bool>* cancel) {
    platform::CCallback callback;
    QByteArray page;
    // The downloaded page is discarded.
    return platform::downloadToMemory(mouseBannerUrl(), page, callback, cancel).ok();
}

QString mouseHelpUrl(const MouseModelParams& params, int pageIndex, LANGID language) {
    // The low ten bits are the primary language: e.g. 0x0412 gives 0x12, Korean, so "kr"; any
    // language but Chinese and Korean uses "en".
    const int primary = language & 0x3FF;
    const char* folder = primary == 0x04 ? "cn" : primary == 0x12 ? "kr" : "en";
    const char* page = "Status";
    switch (pageIndex) {
    case MOUSE_PAGE_SUPERSPEED:
        page = "Superspeed";
        break;
    case MOUSE_PAGE_BUTTON:
        page = "Button";
        break;
    case MOUSE_PAGE_ADVANCED:
        page = "Advanced";
        break;
    case MOUSE_PAGE_COLOR:
        page = "Color";
        break;
    case MOUSE_PAGE_UPDATE:
        page = "Update";
        break;
    // An unknown tab index opens the Status page.
    default:
        break;
    }
    // Forward slashes: a browser reads the address, not the file system.
    return QStringLiteral("%1/vantor/mw/%2/%3/%4.htm")
        .arg(platform::webSiteBase(), QString::fromLatin1(folder), QString::fromLatin1(params.helpFolder),
             QString::fromLatin1(page));
}

void openMouseHelp(const MouseModelParams& params, int pageIndex) {
    platform::prompts().openUrl(mouseHelpUrl(params, pageIndex, GetUiLangId()));
}
