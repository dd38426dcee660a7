#include "device/block_write_record.h"

#include "platform/data_folder.h"
#include "platform/hex_text.h"
#include "platform/prompts.h"
#include "platform/safe_file.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcBlockRecord, "tolvarn.device.blockrecord", QtWarningMsg)

// A record of a unit without a serial number holds two images of the block (a macro store
// is the largest, 60 KB) in base64.
constexpr qint64 kRecordSizeMax = 256 * 1024;
constexpr BYTE kErased = 0xFF;
const QByteArray kBeforeField = QByteArrayLiteral("before ");
const QByteArray kWrittenField = QByteArrayLiteral("written ");
const QByteArray kUnfinishedField = QByteArrayLiteral("unfinished");

QString hashTag(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16))
        .toUpper();
}

QByteArray bytesOf(std::span<const BYTE> bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::vector<BYTE> vectorOf(const QByteArray& bytes) {
    return std::vector<BYTE>(reinterpret_cast<const BYTE*>(bytes.constData()),
                             reinterpret_cast<const BYTE*>(bytes.constData()) + bytes.size());
}

QString recordFolder() {
    return platform::documentsDataFolder();
}

// A unit without a serial number is told by its write's bytes: one record per write.
QString unitRecordPath(const DeviceUnit& unit, const RecordedBlock& block) {
    QString tag = unitFileTag(unit.serialNumber);
    if (tag.isEmpty()) {
        QByteArray named = bytesOf(block.written);
        named.append(block.beforeKnown ? '+' : '?');
        named.append(block.wholeEndsIt ? '+' : '?');
        named.append(bytesOf(block.before));
        tag = QStringLiteral("_N") + hashTag(named);
    }
    return QStringLiteral("%1/BlockWrite_%2%3.rec")
        .arg(recordFolder(), blockFileKey(unit.device, block.place), tag);
}

// The records of the model's block left by units without a serial number.
QStringList unnamedUnitRecordPaths(DeviceId device, BlockPlace place) {
    const QDir folder(recordFolder());
    const QStringList names = folder.entryList(
        {QStringLiteral("BlockWrite_%1_N*.rec").arg(blockFileKey(device, place))}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString& name : names)
        paths.push_back(folder.filePath(name));
    return paths;
}

struct ParsedRecord {
    QString note;
    RecordedBlock block;
};

QByteArray recordBytes(const QString& note, const RecordedBlock& block) {
    QByteArray bytes = note.toUtf8();
    bytes.replace('\n', ' ');
    bytes.append('\n');
    if (block.beforeKnown)
        bytes.append(kBeforeField + bytesOf(block.before).toBase64() + '\n');
    if (!block.written.empty())
        bytes.append(kWrittenField + bytesOf(block.written).toBase64() + '\n');
    if (!block.wholeEndsIt)
        bytes.append(kUnfinishedField + '\n');
    return bytes;
}

// The note on the first line, then the images; a record without them stands for any bytes.
ParsedRecord parseUnitRecord(const QByteArray& bytes) {
    ParsedRecord record;
    const QList<QByteArray> lines = bytes.split('\n');
    record.note = lines.isEmpty() ? QString() : QString::fromUtf8(lines.front());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.startsWith(kBeforeField)) {
            record.block.before = vectorOf(QByteArray::fromBase64(line.mid(kBeforeField.size())));
            record.block.beforeKnown = true;
        } else if (line.startsWith(kWrittenField)) {
            record.block.written = vectorOf(QByteArray::fromBase64(line.mid(kWrittenField.size())));
        } else if (line == kUnfinishedField) {
            record.block.wholeEndsIt = false;
        }
    }
    return record;
}

struct Running {
    DeviceId device = 0;
    BlockPlace place;
    friend bool operator==(const Running&, const Running&) = default;
};

// Blocks whose write runs in this process: their records stand, but they are not cut.
// Records of writes that a later plan ends, by unit and block: that plan (the mouse's commit)
// removes what the unit's table write left.
struct RunningWrites {
    std::mutex mutex;
    std::vector<Running> blocks;
    struct Standing {
        DeviceUnit unit;
        BlockPlace place;
        QString path;
        std::vector<std::vector<BYTE>> stoppedBefore;
    };
    std::vector<Standing> standing;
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

std::optional<QByteArray> readRecord(const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    // A record that cannot be read still says a write did not end.
    const platform::FileRead read = platform::readRegularFile(path, kRecordSizeMax);
    return read.ok() ? read.bytes : QByteArray();
}

std::atomic<bool>& unsavedSafetyNetTold() {
    static std::atomic<bool> told{false};
    return told;
}

void removeRecord(const QString& path) {
    if (QFileInfo::exists(path) && !QFile::remove(path))
        qCWarning(lcBlockRecord) << "the record of the finished write" << path << "could not be removed";
}

} // namespace

QString blockFileKey(DeviceId device, BlockPlace place) {
    return QStringLiteral("%1_%2_%3_%4")
        .arg(platform::upperHex(deviceVendorId(device), 4), platform::upperHex(deviceProductId(device), 4),
             platform::upperHex(place.region, 2), platform::upperHex(place.address, 8));
}

QString unitFileTag(const QString& serialNumber) {
    if (serialNumber.isEmpty())
        return {};
    return QStringLiteral("_S") + hashTag(serialNumber.toUtf8());
}

QString unitFilePath(const QString& modelPath, const QString& serialNumber) {
    const QString tag = unitFileTag(serialNumber);
    if (tag.isEmpty())
        return modelPath;
    const qsizetype dot = modelPath.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = modelPath.lastIndexOf(QLatin1Char('/'));
    if (dot <= slash + 1)
        return modelPath + tag;
    return modelPath.left(dot) + tag + modelPath.mid(dot);
}

namespace {

// What bytes read from a block are to one write of it.
enum class LeftByWrite {
    Other,   // a byte neither the write's before, written nor erased: not that write's block
    Before,  // the whole block before the write: nothing of the write in it
    Written, // the whole written block (as far as read)
    Mixed,   // before, written and erased bytes together: what a cut write leaves
};

bool startsWith(std::span<const BYTE> bytes, std::span<const BYTE> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

LeftByWrite leftByWrite(std::span<const BYTE> block, std::span<const BYTE> before, bool beforeKnown,
                        std::span<const BYTE> written) {
    for (std::size_t i = 0; i < block.size(); ++i) {
        const BYTE byte = block[i];
        const bool fromBefore = !beforeKnown || i >= before.size() || byte == before[i];
        const bool fromWritten = i < written.size() && byte == written[i];
        if (!(byte == kErased || fromBefore || fromWritten))
            return LeftByWrite::Other;
    }
    if (!written.empty() && (startsWith(written, block) || startsWith(block, written)))
        return LeftByWrite::Written;
    // Only a before known over all the bytes read tells a whole block.
    if (beforeKnown && startsWith(before, block))
        return LeftByWrite::Before;
    return LeftByWrite::Mixed;
}

} // namespace

bool BytesOfCutWrite(std::span<const BYTE> block, std::span<const BYTE> before, bool beforeKnown,
                     std::span<const BYTE> written, bool writtenKnown) {
    if (block.empty())
        return false;
    switch (leftByWrite(block, before, beforeKnown, written)) {
    case LeftByWrite::Other:
    case LeftByWrite::Before:
        return false;
    case LeftByWrite::Written:
        return !writtenKnown;
    case LeftByWrite::Mixed:
        return true;
    }
    return true;
}

bool BlockWriteWasCut(const DeviceUnit& unit, BlockPlace place, std::span<const BYTE> block) {
    return CutBlockWriteNote(unit, place, block).has_value();
}

namespace {

std::optional<ParsedRecord> cutRecord(const DeviceUnit& unit, BlockPlace place, std::span<const BYTE> block) {
    if (isRunning(unit.device, place))
        return std::nullopt;
    if (!unit.serialNumber.isEmpty()) {
        RecordedBlock named;
        named.place = place;
        const std::optional<QByteArray> own = readRecord(unitRecordPath(unit, named));
        if (!own)
            return std::nullopt;
        return parseUnitRecord(*own);
    }
    std::optional<ParsedRecord> found;
    for (const QString& path : unnamedUnitRecordPaths(unit.device, place)) {
        const std::optional<QByteArray> bytes = readRecord(path);
        if (!bytes)
            continue;
        ParsedRecord record = parseUnitRecord(*bytes);
        const RecordedBlock& recorded = record.block;
        const LeftByWrite left = leftByWrite(block, recorded.before, recorded.beforeKnown, recorded.written);
        // The block reached the device whole: the write is over, whichever unit took it.
        if (left == LeftByWrite::Written && recorded.wholeEndsIt && block.size() >= recorded.written.size()) {
            removeRecord(path);
            continue;
        }
        if (!found && BytesOfCutWrite(block, recorded.before, recorded.beforeKnown, recorded.written,
                                      recorded.wholeEndsIt))
            found = std::move(record);
    }
    return found;
}

} // namespace

std::optional<QString> CutBlockWriteNote(const DeviceUnit& unit, BlockPlace place,
                                         std::span<const BYTE> block) {
    const std::optional<ParsedRecord> record = cutRecord(unit, place, block);
    if (!record)
        return std::nullopt;
    return record->note;
}

bool CutWriteAwaitsRepair(DeviceId device, BlockPlace place) {
    return !unnamedUnitRecordPaths(device, place).isEmpty();
}

QString UnsavedSafetyNetText(const QString& why) {
    return QStringLiteral("Writes to your devices go on without their safety copy: the program could not "
                          "save it in its data folder (%1). If a write is cut short now (the device "
                          "unplugged or the program ended during it), what it was writing cannot be "
                          "restored. Make the data folder %2 writable to have it kept again.")
        .arg(why, QDir::toNativeSeparators(recordFolder()));
}

void TellUnsavedSafetyNet(const QString& why) {
    qCWarning(lcBlockRecord).noquote() << "no safety copy:" << why;
    if (unsavedSafetyNetTold().exchange(true))
        return;
    platform::prompts().message(UnsavedSafetyNetText(why), platform::PromptButtons::Ok,
                                platform::PromptIcon::Warning);
}

void ResetUnsavedSafetyNetNoticeForTesting() {
    unsavedSafetyNetTold() = false;
}

BlockWriteRecord::BlockWriteRecord(DeviceUnit unit, std::vector<RecordedBlock> blocks, QString note)
    : m_unit(std::move(unit)), m_blocks(std::move(blocks)), m_note(std::move(note)) {
    RunningWrites& writes = runningWrites();
    const std::lock_guard lock(writes.mutex);
    for (const RecordedBlock& block : m_blocks)
        writes.blocks.push_back({m_unit.device, block.place});
}

BlockWriteRecord::~BlockWriteRecord() {
    RunningWrites& writes = runningWrites();
    const std::lock_guard lock(writes.mutex);
    for (const RecordedBlock& block : m_blocks) {
        const auto it =
            std::find(writes.blocks.begin(), writes.blocks.end(), Running{m_unit.device, block.place});
        if (it != writes.blocks.end())
            writes.blocks.erase(it);
    }
}

void BlockWriteRecord::started() {
    if (m_started)
        return;
    m_started = true;
    QString unsaved;
    for (const RecordedBlock& block : m_blocks) {
        const QString path = unitRecordPath(m_unit, block);
        const QByteArray bytes = recordBytes(m_note, block);
        const QString failed = platform::saveFileWhole(path, bytes);
        if (!failed.isEmpty()) {
            qCWarning(lcBlockRecord) << "the write of" << blockFileKey(m_unit.device, block.place)
                                     << "could not be recorded:" << failed;
            unsaved = failed;
            continue;
        }
        if (block.wholeEndsIt)
            continue;
        RunningWrites& writes = runningWrites();
        const std::lock_guard lock(writes.mutex);
        writes.standing.push_back({m_unit, block.place, path, block.stoppedBefore});
    }
    if (!unsaved.isEmpty())
        TellUnsavedSafetyNet(unsaved);
}

void BlockWriteRecord::stopped() {
    RunningWrites& writes = runningWrites();
    const std::lock_guard lock(writes.mutex);
    for (const RecordedBlock& block : m_blocks) {
        const QString path = unitRecordPath(m_unit, block);
        std::erase_if(writes.standing,
                      [&](const RunningWrites::Standing& standing) { return standing.path == path; });
    }
}

void BlockWriteRecord::finished() {
    for (const RecordedBlock& block : m_blocks) {
        std::vector<QString> paths;
        // What the block held before this write: known to this plan, or to the write that
        // this plan's finishing command ends (a commit after the table's pieces), or what
        // writes stopped on this connection left.
        std::vector<std::vector<BYTE>> befores = block.stoppedBefore;
        if (block.beforeKnown)
            befores.push_back(block.before);
        {
            RunningWrites& writes = runningWrites();
            const std::lock_guard lock(writes.mutex);
            std::erase_if(writes.standing, [&](const RunningWrites::Standing& standing) {
                if (standing.unit != m_unit || standing.place != block.place)
                    return false;
                paths.push_back(standing.path);
                befores.insert(befores.end(), standing.stoppedBefore.begin(), standing.stoppedBefore.end());
                return true;
            });
        }
        for (const QString& path : paths) {
            if (const std::optional<QByteArray> bytes = readRecord(path)) {
                const ParsedRecord ended = parseUnitRecord(*bytes);
                if (ended.block.beforeKnown)
                    befores.push_back(ended.block.before);
            }
        }
        paths.push_back(unitRecordPath(m_unit, block));
        if (m_unit.serialNumber.isEmpty()) {
            // A unit without a serial number: the records of its earlier writes of the block
            // go when what it held before this write was what one of them left, cut or whole
            // (a block still as it was before one is another unit's as well).
            for (const QString& path : unnamedUnitRecordPaths(m_unit.device, block.place)) {
                const std::optional<QByteArray> bytes = readRecord(path);
                if (!bytes)
                    continue;
                const RecordedBlock recorded = parseUnitRecord(*bytes).block;
                const bool leftByIt = std::any_of(befores.begin(), befores.end(), [&](const auto& before) {
                    const LeftByWrite left =
                        leftByWrite(before, recorded.before, recorded.beforeKnown, recorded.written);
                    return !before.empty() && (left == LeftByWrite::Written || left == LeftByWrite::Mixed);
                });
                if (leftByIt)
                    paths.push_back(path);
            }
        }
        for (const QString& path : paths)
            removeRecord(path);
    }
}
