#pragma once

#include "mouse/mouse_model_params.h"

#include <atomic>

#include <QString>

// The mouse windows' links to the maker's web server: the banner probe, which only tells
// whether the server answers, and the help page of the shown tab.

// The banner page's address on the web server.
QString mouseBannerUrl();
// Fetches the banner page into memory and drops it: true when the server answered with it.
// Runs on a worker; cancel (may be null) stops it.
bool probeBannerPage(const std::atomic<bool>* cancel);

// The help page for the tab pageIndex in the user-interface language (cn, kr or en folder).
QString mouseHelpUrl(const MouseModelParams& params, int pageIndex, LANGID language);
void openMouseHelp(const MouseModelParams& params, int pageIndex);
