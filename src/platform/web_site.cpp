/*
 * Works out the web site's base address and builds the home page address and its opening on it.
 * The environment variable wins over the program setting, and the setting falls back to the
 * built-in address. The result is checked before its trailing slashes are cut.
 */
#include "platform/web_site.h"

#include "platform/prompts.h"
#include "platform/settings_file.h"

#include <QUrl>

namespace platform {
namespace {

QString defaultWebBase() {
    return QStringLiteral("https://www.tolvarn.example");
}

// An address that a browser opens as a web page: http or https, a host, nothing after it
// but slashes.
bool isWebSiteBase(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    return url.path().isEmpty() || url.path() == QLatin1String("/");
}

} // namespace

QString webSiteBase() {
    QString base = qEnvironmentVariable("TOLVARN_WEB_BASE").trimmed();
    if (base.isEmpty()) {
        base = programSetting(QStringLiteral("Update/WebBase")).value_or(defaultWebBase()).trimmed();
    }
    // An environment value that fails the check is not tried against the setting. It goes straight
    // to the built-in address.
    if (!isWebSiteBase(base))
        return defaultWebBase();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString homePageUrl() {
    return webSiteBase() + QLatin1Char('/');
}

void OnHomePage() {
    prompts().openUrl(homePageUrl());
}

} // namespace platform
