#include "device/block_write_record.h"

#include "platform/data_folder.h"
#include "platform/hex_text.h"
#include "platform/safe_file.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcBlockRecord, "tolvarn.device.blockrecord", QtWarningMsg)

constexpr qint64 kRecordSizeMax = 4096;

QString recordPath(DeviceId device, BlockPlace place) {
    return QStringLiteral("%1/BlockWrite_%2.rec")
        .arg(platform::documentsDataFolder(), blockFileKey(device, place));
}

struct Running {
    DeviceId device = 0;
    BlockPlace place;
    friend bool operator==(const Running&, const Running&) = default;
};

// Blocks whose write runs in this process: their records stand, but they are not cut.
struct RunningWrites {
    std::mutex mutex;
    std::vector<Running> blocks;
};

RunningWrites& runningWrites() {
    static RunningWrites writes;
    return writes;
}

bool isRunning(DeviceId device, BlockPlace place) {
    RunningWrites& writes = runningWrites();
    const std::lock_guard lock(writes.mutex);
    return std::find(writes.blocks.begin(), writes.blocks.end(), Running{device, place}) !=
           writes.blocks.end();
}

} // namespace

QString blockFileKey(DeviceId device, BlockPlace place) {
    return QStringLiteral("%1_%2_%3_%4")
        .arg(platform::upperHex(deviceVendorId(device), 4), platform::upperHex(deviceProductId(device), 4),
             platform::upperHex(place.region, 2), platform::upperHex(place.address, 8));
}

bool BlockWriteWasCut(DeviceId device, BlockPlace place) {
    return CutBlockWriteNote(device, place).has_value();
}

std::optional<QString> CutBlockWriteNote(DeviceId device, BlockPlace place) {
    if (isRunning(device, place))
        return std::nullopt;
    const QString path = recordPath(device, place);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    // A record that cannot be read still says the write did not end.
    const platform::FileRead read = platform::readRegularFile(path, kRecordSizeMax);
    return read.ok() ? QString::fromUtf8(read.bytes) : QString();
}

BlockWriteRecord::BlockWriteRecord(DeviceId device, std::vector<BlockPlace> places, QString note)
    : m_device(device), m_places(std::move(places)), m_note(std::move(note)) {
    RunningWrites& writes = runningWrites();
    const std::lock_guard lock(writes.mutex);
    for (const BlockPlace& place : m_places)
        writes.blocks.push_back({m_device, place});
}

BlockWriteRecord::~BlockWriteRecord() {
    RunningWrites& writes = runningWrites();
    const std::lock_guard lock(writes.mutex);
    for (const BlockPlace& place : m_places) {
        const auto it = std::find(writes.blocks.begin(), writes.blocks.end(), Running{m_device, place});
        if (it != writes.blocks.end())
            writes.blocks.erase(it);
    }
}

void BlockWriteRecord::started() {
    if (m_started)
        return;
    m_started = true;
    for (const BlockPlace& place : m_places) {
        const QString path = recordPath(m_device, place);
        const QString failed = platform::saveFileWhole(path, m_note.toUtf8());
        if (!failed.isEmpty())
            qCWarning(lcBlockRecord) << "the write of" << blockFileKey(m_device, place)
                                     << "could not be recorded:" << failed;
    }
}

void BlockWriteRecord::finished() {
    for (const BlockPlace& place : m_places) {
        const QString path = recordPath(m_device, place);
        if (QFileInfo::exists(path) && !QFile::remove(path))
            qCWarning(lcBlockRecord) << "the record of the finished write" << path << "could not be removed";
    }
}
