/*
 * Holds the process-wide Prompts behind a mutex. Until setPrompts is called, it falls back to a
 * console version that prints each text to standard error and answers at once, without waiting for
 * input.
 */
#include "platform/prompts.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

class ConsolePrompts final : public Prompts {
public:
    PromptAnswer message(const QString& text, PromptButtons buttons, PromptIcon) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        // With no one to ask, it gives the answer that commits to nothing: Ok for Ok boxes, No for
        // yes/no questions and Cancel where Cancel is offered.
        switch (buttons) {
        case PromptButtons::Ok:
        case PromptButtons::OkCancel:
            return PromptAnswer::Ok;
        case PromptButtons::YesNo:
        case PromptButtons::YesNoDefaultNo:
            return PromptAnswer::No;
        case PromptButtons::YesNoCancel:
            return PromptAnswer::Cancel;
        }
        // Reached only for a value outside the enum.
        return PromptAnswer::Cancel;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    // Prints the address instead of opening it and reports that nothing was opened.
    bool openUrl(const QString& url) override {
        std::fprintf(stderr, "%s\n", qPrintable(url));
        return false;
    }
};

std::mutex g_promptsMutex;
std::shared_ptr<Prompts> g_prompts;

} // namespace

Prompts& prompts() {
    std::lock_guard lock(g_promptsMutex);
    // Made on the first call, so prompts work before any window system is set up.
    if (!g_prompts)
        g_prompts = std::make_shared<ConsolePrompts>();
    return *g_prompts;
}

void setPrompts(std::shared_ptr<Prompts> implementation) {
    std::lock_guard lock(g_promptsMutex);
    g_prompts = std::move(implementation);
}

} // namespace platform
