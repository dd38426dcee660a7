#pragma once

#include "platform/prompts.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>
#include <QStringList>

namespace testsupport {

// Records every prompt. Answers come from a script; a prompt that the script does not
// expect fails the running test. Messages that a test only wants to read afterwards can
// be allowed with allowMessages().
class ScriptedPrompts final : public platform::Prompts {
public:
    struct Step {
        QString expectedTextPart; // empty: any text
        platform::PromptAnswer answer = platform::PromptAnswer::Ok;
        QString path; // for file dialogs
    };

    // What a file dialog was opened with.
    struct FileDialog {
        bool save = false;
        QString title;
        QString proposed; // the folder, or the file in it, that the dialog starts on
        QString filter;
    };

    void expectMessage(const QString& textPart, platform::PromptAnswer answer = platform::PromptAnswer::Ok);
    void expectFileDialog(const QString& path);
    void allowMessages(bool allowed = true);
    // Messages outside the script are allowed and get their default button, as Return gives:
    // Yes for a Yes/No question unless it is YesNoDefaultNo, else Ok.
    void answerWithDefaults();
    // Every message containing textPart gets answer, whenever it comes, outside the script:
    // for a question whose place among other prompts a loaded machine may change.
    void answerWhenever(const QString& textPart, platform::PromptAnswer answer);

    QStringList texts() const;
    // The buttons each message (not file dialog) was shown with, in the order they came.
    std::vector<platform::PromptButtons> buttons() const;
    std::vector<FileDialog> fileDialogs() const;
    bool scriptDone() const;

    platform::PromptAnswer message(const QString& text, platform::PromptButtons buttons,
                                   platform::PromptIcon icon) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& suggestedPath, const QString& filter) override;
    bool openUrl(const QString& url) override;

private:
    Step next(const QString& text, platform::PromptButtons buttons = platform::PromptButtons::Ok);

    mutable std::mutex m_mutex;
    std::deque<Step> m_script;
    std::vector<Step> m_standing;
    QStringList m_texts;
    std::vector<platform::PromptButtons> m_buttons;
    std::vector<FileDialog> m_fileDialogs;
    bool m_allowMessages = false;
    bool m_defaultAnswers = false;
};

// Installs a ScriptedPrompts for the lifetime of the object.
class ScopedScriptedPrompts {
public:
    ScopedScriptedPrompts();
    ~ScopedScriptedPrompts();
    ScriptedPrompts& operator*() { return *m_prompts; }
    ScriptedPrompts* operator->() { return m_prompts.get(); }

private:
    std::shared_ptr<ScriptedPrompts> m_prompts;
};

} // namespace testsupport
