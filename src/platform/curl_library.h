#pragma once

#include <QString>
#include <curl/curl.h>

namespace platform {

// libcurl, loaded when the first download starts rather than with the program: it and the
// libraries it rests on would otherwise be loaded and linked at every start, and most runs
// download nothing.
struct CurlLibrary {
    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL* handle, CURLoption option, ...) = nullptr;
    CURLcode (*easyPerform)(CURL* handle) = nullptr;
    CURLcode (*easyGetinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
    void (*easyCleanup)(CURL* handle) = nullptr;
    const char* (*easyStrerror)(CURLcode code) = nullptr;
};

// The library, loaded and initialised once and then kept; null when it cannot be loaded,
// with a message a user can act on in error. Any thread.
const CurlLibrary* curlLibrary(QString* error);

} // namespace platform
