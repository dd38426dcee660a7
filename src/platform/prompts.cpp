#include "platform/prompts.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

class ConsolePrompts final : public Prompts {
public:
    PromptAnswer message(const QString& text, PromptButtons buttons, PromptIcon) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        switch (buttons) {
        case PromptButtons::Ok:
        case PromptButtons::OkCancel:
            return PromptAnswer::Ok;
        case PromptButtons::YesNo:
            return PromptAnswer::No;
        case PromptButtons::YesNoCancel:
            return PromptAnswer::Cancel;
        }
        return PromptAnswer::Cancel;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    bool openUrl(const QString& url) override {
        std::fprintf(stderr, "%s\n", qPrintable(url));
        return false;
    }
};

std::mutex g_promptsMutex;
std::shared_ptr<Prompts> g_prompts;
thread_local ScopedMessageCapture* t_capture = nullptr;

Prompts& shownPrompts();

} // namespace

class ScopedMessageCapture::Collector final : public Prompts {
public:
    explicit Collector(QStringList& messages) : m_messages(messages) {}
    PromptAnswer message(const QString& text, PromptButtons buttons, PromptIcon) override {
        m_messages << text;
        switch (buttons) {
        case PromptButtons::Ok:
        case PromptButtons::OkCancel:
            break;
        case PromptButtons::YesNo:
        case PromptButtons::YesNoCancel:
            return PromptAnswer::Yes;
        }
        return PromptAnswer::Ok;
    }
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override {
        return shownPrompts().openFileName(title, folder, filter);
    }
    QString saveFileName(const QString& title, const QString& suggestedPath, const QString& filter) override {
        return shownPrompts().saveFileName(title, suggestedPath, filter);
    }
    bool openUrl(const QString& url) override { return shownPrompts().openUrl(url); }

private:
    QStringList& m_messages;
};

ScopedMessageCapture::ScopedMessageCapture()
    : m_collector(std::make_unique<Collector>(m_messages)), m_outer(t_capture) {
    t_capture = this;
}

ScopedMessageCapture::~ScopedMessageCapture() {
    t_capture = m_outer;
}

Prompts& prompts() {
    if (t_capture != nullptr)
        return *t_capture->m_collector;
    return shownPrompts();
}

namespace {

Prompts& shownPrompts() {
    std::lock_guard lock(g_promptsMutex);
    if (!g_prompts)
        g_prompts = std::make_shared<ConsolePrompts>();
    return *g_prompts;
}

} // namespace

void setPrompts(std::shared_ptr<Prompts> implementation) {
    std::lock_guard lock(g_promptsMutex);
    g_prompts = std::move(implementation);
}

} // namespace platform
