#pragma once

#include <memory>

#include <QString>

namespace platform {

// YesNoDefaultNo: a question whose Yes writes what may not be the unit's own; Enter answers No.
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// Message boxes, questions, file dialogs and web addresses: the one seam through which
// the program asks the user anything. Callable from any thread. In a message, lines that begin
// with four spaces (a file's lines, commands) are to be copied as they stand: they are shown
// one to a line, never wrapped.
class Prompts {
public:
    virtual ~Prompts() = default;
    virtual PromptAnswer message(const QString& text, PromptButtons buttons = PromptButtons::Ok,
                                 PromptIcon icon = PromptIcon::None) = 0;
    // An empty result is a cancelled dialog.
    virtual QString openFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& suggestedPath,
                                 const QString& filter) = 0;
    virtual bool openUrl(const QString& url) = 0;
};

// Until a window system is set up, prompts go to the standard error stream.
Prompts& prompts();
void setPrompts(std::shared_ptr<Prompts> implementation);

} // namespace platform
