#include "devicepage/ui/key_map_page.h"

#include "platform/command_ids.h"
#include "platform/profile_settings.h"
#include "platform/prompts.h"

void KeyMapPage::ShowKeyMapWriteFailure(const BlockResult& result) {
    platform::prompts().message(result.message, platform::PromptButtons::Ok, platform::PromptIcon::Error);
}

void KeyMapPage::ShowFileFailure(const QString& message) {
    platform::prompts().message(message, platform::PromptButtons::Ok, platform::PromptIcon::Error);
}

KeyMapPage::LeaveChoice KeyMapPage::AskToApplyBeforeLeaving() {
    if (!KeyMapChanged())
        return LeaveChoice::Unchanged;
    switch (platform::prompts().message(QStringLiteral("Your data has changed. Do you want to apply?"),
                                        platform::PromptButtons::YesNoCancel,
                                        platform::PromptIcon::Question)) {
    case platform::PromptAnswer::Yes:
        return LeaveChoice::Apply;
    case platform::PromptAnswer::No:
        return LeaveChoice::Discard;
    default:
        return LeaveChoice::Stay;
    }
}

void KeyMapPage::MinimiseAskingToApply(UINT applyCommand) {
    switch (AskToApplyBeforeLeaving()) {
    case LeaveChoice::Apply:
        platform::PostCommand(this, applyCommand);
        PostToHub(IDC_HUB_TO_TRAY);
        return;
    case LeaveChoice::Unchanged:
    case LeaveChoice::Discard:
        PostToHub(IDC_HUB_TO_TRAY);
        return;
    case LeaveChoice::Stay:
        return;
    }
}

void KeyMapPage::ApplyKeyMap(int scope, std::function<void()> afterWritten) {
    if (afterWritten)
        m_afterWritten.push_back(std::move(afterWritten));
    if (const std::optional<int> now = m_apply.Request(scope))
        StartKeyMapWrite(*now);
}

void KeyMapPage::StartKeyMapWrite(int scope) {
    KeyMapWrite prepared = PrepareKeyMapWrite(scope);
    const bool started = RunDeviceJob(
        kKeyMapApplyWorker,
        [write = std::move(prepared.write)](CDeviceUpdate&, platform::Worker& worker) {
            const BlockOptions options = BlockOptionsFor(worker);
            return write(options);
        },
        [this, taken = std::move(prepared.taken)](const BlockResult& result) {
            KeyMapWriteEnded(result, taken);
        });
    if (!started) {
        // Only a page that is going refuses a job here: nothing was written.
        m_apply.Finished(false);
        m_afterWritten.clear();
    }
}

void KeyMapPage::KeyMapWriteEnded(const BlockResult& result, const std::function<void()>& taken) {
    ++m_writesEnded;
    m_lastWriteOk = result.ok();
    if (result && taken)
        taken();
    if (!result) {
        m_afterWritten.clear();
        ShowKeyMapWriteFailure(result);
    }
    const std::optional<int> next = m_apply.Finished(result.ok());
    OnKeyMapWriteEnded(result);
    if (next) {
        StartKeyMapWrite(*next);
        return;
    }
    if (!result)
        return;
    for (const std::function<void()>& action : std::exchange(m_afterWritten, {}))
        action();
}

bool KeyMapPage::StartVersionRead(std::function<void(DWORD version)> then) {
    return RunDeviceJob(
        kVersionWorker,
        [target = ApplicationId()](CDeviceUpdate& device, platform::Worker& worker) {
            return ReadFirmwareVersion(device, target, [&worker] { return worker.cancelled(); });
        },
        std::move(then));
}

bool KeyMapPage::StartOwnerCheck(const BootLoaderOwnerCheck& check,
                                 std::function<void(const BootLoaderOwnerAnswer&)> then) {
    return RunDeviceJob(
        kOwnerCheckWorker,
        [check, owner = ApplicationId()](CDeviceUpdate& device, platform::Worker& worker) {
            const BlockOptions options = BlockOptionsFor(worker);
            return AskBootLoaderOwner(device, check, owner, options);
        },
        std::move(then));
}

bool KeyMapPage::OpenKeyMapFile(const KeyMapFileDialog& dialog,
                                const std::function<QString(const QString& path)>& take) {
    const QString path = platform::prompts().openFileName(dialog.title, dialog.start.path(), dialog.filter);
    if (path.isEmpty())
        return false;
    const QString refused = take(path);
    if (refused.isEmpty())
        return true;
    ShowFileFailure(refused);
    return false;
}

bool KeyMapPage::SaveKeyMapFile(const KeyMapFileDialog& dialog,
                                const std::function<QString(const QString& path)>& write) {
    const QString path = WithDefaultSuffix(
        platform::prompts().saveFileName(dialog.title, dialog.start.path(), dialog.filter), dialog.suffix);
    if (path.isEmpty())
        return false;
    const QString failed = write(path);
    if (!failed.isEmpty()) {
        ShowFileFailure(failed);
        return false;
    }
    if (!dialog.profileValue.isEmpty())
        platform::WriteProfileString(dialog.profileSection, dialog.profileValue, path);
    return true;
}
