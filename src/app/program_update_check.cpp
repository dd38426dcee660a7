/*
 * Downloads the info file on a worker and parses it there. The version comes back through
 * worker.finish, where the state is offered it and finished is emitted. Every instance starts its
 * worker with the one g_ProgramInfoThread guard.
 */
#include "app/program_update_check.h"

#include "platform/downloader.h"

#include <chrono>

namespace {

platform::WorkerGuard g_ProgramInfoThread;

} // namespace

CProgramUpdateCheck::CProgramUpdateCheck(ProgramUpdateState& state, QObject* parent)
    : QObject(parent), m_state(state) {}

CProgramUpdateCheck::~CProgramUpdateCheck() {
    // Set before the join so that the download, which watches m_cancel, can end early instead of
    // holding up the join.
    m_cancel.store(true);
    m_worker.join();
}

bool CProgramUpdateCheck::IsRunning() const {
    return m_worker.running();
}

bool CProgramUpdateCheck::Start() {
    m_cancel.store(false);
    const QString url = ProgramInfoUrl();
    return m_worker.start(g_ProgramInfoThread, [this, url](platform::Worker& worker) {
        platform::CCallback callback(std::chrono::seconds(60));
        QByteArray content;
        const platform::DownloadResult result = platform::downloadToMemory(url, content, callback, &m_cancel);
        // A failed check ends silently; the next one tries again.
        const std::optional<DWORD> version = result.ok() ? ParseProgramInfo(content) : std::nullopt;
        worker.finish([this, version] {
            const bool found = version.has_value() && m_state.Offer(*version);
            emit finished(found);
        });
    });
}
