#pragma once

#include <QString>

namespace platform {

// The maker's web site (scheme and host): the setting Update/WebBase, or TOLVARN_WEB_BASE
// when set. Only an http or https address with a host is taken; anything else gives the
// built-in address. No trailing slash.
QString webSiteBase();

// The web site's root page.
QString homePageUrl();

// Opens the root page in the user's browser through the prompt seam; whether it opened is
// not looked at.
void OnHomePage();

} // namespace platform
