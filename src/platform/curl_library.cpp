/*
 * Loads libcurl with dlopen on the first call of curlLibrary, fills a CurlLibrary with its seven
 * functions and runs the library's global init. The outcome is held in a function-local static:
 * either the table or a user-facing error message. Load therefore runs at most once, and every
 * later call returns the same pointer or the same error.
 */
#include "platform/curl_library.h"

#include <dlfcn.h>

namespace platform {
namespace {

struct Loaded {
    CurlLibrary library;
    QString error;
};

template <typename Function>
bool resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

Loaded load() {
    Loaded loaded;
    // Kept for the life of the process: libcurl cannot be unloaded once initialised.
    void* handle = dlopen(TOLVARN_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        loaded.error =
            QStringLiteral("Downloads need %1, which could not be loaded: %2")
                .arg(QStringLiteral(TOLVARN_CURL_SONAME), QString::fromLocal8Bit(reason ? reason : ""));
        return loaded;
    }
    CurlLibrary& curl = loaded.library;
    // The chain stops at the first missing symbol, so the table may be partly filled; curlLibrary
    // never hands out such a table because the error is set.
    if (!resolve(handle, "curl_global_init", curl.globalInit) ||
        !resolve(handle, "curl_easy_init", curl.easyInit) ||
        !resolve(handle, "curl_easy_setopt", curl.easySetopt) ||
        !resolve(handle, "curl_easy_perform", curl.easyPerform) ||
        !resolve(handle, "curl_easy_getinfo", curl.easyGetinfo) ||
        !resolve(handle, "curl_easy_cleanup", curl.easyCleanup) ||
        !resolve(handle, "curl_easy_strerror", curl.easyStrerror)) {
        loaded.error = QStringLiteral("Downloads need %1, which lacks a function they use.")
                           .arg(QStringLiteral(TOLVARN_CURL_SONAME));
        return loaded;
    }
    if (curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        loaded.error = QStringLiteral("The download library could not be started.");
    return loaded;
}

} // namespace

const CurlLibrary* curlLibrary(QString* error) {
    // C++ runs a function-local static's initialiser once even when several threads call at the
    // same moment, so concurrent first downloads share one load.
    static const Loaded loaded = load();
    if (!loaded.error.isEmpty()) {
        if (error != nullptr)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

} // namespace platform
