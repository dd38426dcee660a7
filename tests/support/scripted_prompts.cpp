/*
 * Answers the program's messages, file dialogs and URL openings from a test's script, so that
 * nothing is shown. Every prompt passes through next(), which logs its text, then tries the
 * standing answers, then takes the front of the script. It fails the running test when the script
 * is empty and messages are not allowed, or when the front step expects other text. File dialogs
 * and URLs reach next() with a prefix on their text, such as "open: " and the title, so a step can
 * match them like a message. ScopedScriptedPrompts installs one instance for a scope and removes
 * it at the end.
 */
#include "support/scripted_prompts.h"

#include <gtest/gtest.h>

namespace testsupport {

void ScriptedPrompts::expectMessage(const QString& textPart, platform::PromptAnswer answer) {
    std::lock_guard lock(m_mutex);
    m_script.push_back({textPart, answer, {}});
}

void ScriptedPrompts::expectFileDialog(const QString& path) {
    std::lock_guard lock(m_mutex);
    // The empty text part matches any prompt; the answer goes unused here, and the path is what
    // openFileName or saveFileName returns.
    m_script.push_back({{}, platform::PromptAnswer::Ok, path});
}

void ScriptedPrompts::allowMessages(bool allowed) {
    std::lock_guard lock(m_mutex);
    m_allowMessages = allowed;
}

void ScriptedPrompts::answerWithDefaults() {
    std::lock_guard lock(m_mutex);
    m_allowMessages = true;
    m_defaultAnswers = true;
}

QStringList ScriptedPrompts::texts() const {
    std::lock_guard lock(m_mutex);
    return m_texts;
}

std::vector<platform::PromptButtons> ScriptedPrompts::buttons() const {
    std::lock_guard lock(m_mutex);
    return m_buttons;
}

std::vector<ScriptedPrompts::FileDialog> ScriptedPrompts::fileDialogs() const {
    std::lock_guard lock(m_mutex);
    return m_fileDialogs;
}

void ScriptedPrompts::answerWhenever(const QString& textPart, platform::PromptAnswer answer) {
    std::lock_guard lock(m_mutex);
    m_standing.push_back({textPart, answer, {}});
}

bool ScriptedPrompts::scriptDone() const {
    std::lock_guard lock(m_mutex);
    return m_script.empty();
}

namespace {

// The answer Return would give: No only for YesNoDefaultNo, Yes for the other Yes/No kinds, and Ok
// for Ok and OkCancel.
platform::PromptAnswer defaultAnswer(platform::PromptButtons buttons) {
    switch (buttons) {
    case platform::PromptButtons::YesNo:
    case platform::PromptButtons::YesNoCancel:
        return platform::PromptAnswer::Yes;
    case platform::PromptButtons::YesNoDefaultNo:
        return platform::PromptAnswer::No;
    case platform::PromptButtons::Ok:
    case platform::PromptButtons::OkCancel:
        break;
    }
    return platform::PromptAnswer::Ok;
}

} // namespace

ScriptedPrompts::Step ScriptedPrompts::next(const QString& text, platform::PromptButtons buttons) {
    std::lock_guard lock(m_mutex);
    m_texts.push_back(text);
    // Standing answers come before the script and are never used up, so they do not shift its
    // order; among several matches the first one added wins.
    for (const Step& standing : m_standing) {
        if (text.contains(standing.expectedTextPart))
            return standing;
    }
    if (m_script.empty()) {
        if (!m_allowMessages)
            ADD_FAILURE() << "unexpected prompt: " << text.toStdString();
        // Without defaults an unscripted prompt gets an empty Step: answer Ok and an empty path.
        if (m_defaultAnswers)
            return {{}, defaultAnswer(buttons), {}};
        return {};
    }
    Step step = m_script.front();
    m_script.pop_front();
    // A step whose text does not match is still consumed and returned, so one wrong prompt does
    // not hold up the rest of the script.
    if (!step.expectedTextPart.isEmpty() && !text.contains(step.expectedTextPart))
        ADD_FAILURE() << "prompt \"" << text.toStdString() << "\" where \""
                      << step.expectedTextPart.toStdString() << "\" was expected";
    return step;
}

platform::PromptAnswer ScriptedPrompts::message(const QString& text, platform::PromptButtons buttons,
                                                platform::PromptIcon) {
    {
        // Locked in its own block because next() takes the same mutex, and std::mutex cannot be
        // locked twice by one thread.
        std::lock_guard lock(m_mutex);
        m_buttons.push_back(buttons);
    }
    return next(text, buttons).answer;
}

QString ScriptedPrompts::openFileName(const QString& title, const QString& folder, const QString& filter) {
    {
        std::lock_guard lock(m_mutex);
        m_fileDialogs.push_back({false, title, folder, filter});
    }
    return next(QStringLiteral("open: ") + title).path;
}

QString ScriptedPrompts::saveFileName(const QString& title, const QString& suggestedPath,
                                      const QString& filter) {
    {
        std::lock_guard lock(m_mutex);
        m_fileDialogs.push_back({true, title, suggestedPath, filter});
    }
    return next(QStringLiteral("save: ") + title).path;
}

bool ScriptedPrompts::openUrl(const QString& url) {
    // The URL is always reported as opened; the step's answer and path are ignored.
    next(QStringLiteral("url: ") + url);
    return true;
}

ScopedScriptedPrompts::ScopedScriptedPrompts() : m_prompts(std::make_shared<ScriptedPrompts>()) {
    platform::setPrompts(m_prompts);
}

// Clearing on destruction keeps later code from reaching this instance's script.
ScopedScriptedPrompts::~ScopedScriptedPrompts() {
    platform::setPrompts(nullptr);
}

} // namespace testsupport
