#pragma once

#include "platform/prompts.h"

namespace platform {

// The prompts of the running program: message boxes, file dialogs and the browser.
// A call from a worker thread waits while the user-interface thread asks; a call on the
// user-interface thread asks directly.
class QtPrompts final : public Prompts {
public:
    PromptAnswer message(const QString& text, PromptButtons buttons, PromptIcon icon) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& suggestedPath, const QString& filter) override;
    // Only web addresses (http, https) are opened.
    bool openUrl(const QString& url) override;
};

// Whether an address may be handed to the browser.
bool isWebAddress(const QString& url);

} // namespace platform
