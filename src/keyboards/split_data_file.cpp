#include "keyboards/split_data_file.h"

#include "platform/safe_file.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QxdReadResult refused(QxdReadStatus status, const QString& fileName, const QString& why) {
    return {status, std::nullopt,
            QStringLiteral("\"%1\" was not opened: %2 Nothing was changed.").arg(fileName, why)};
}

} // namespace

QString QxdOpenFilter() {
    return QStringLiteral("TolvarnControlCenter Data file (*.%1)").arg(fromUtf8(QXD_SUFFIX));
}

QString QxdSaveFilter() {
    return QStringLiteral("TolvarnControlCenterData file (*.%1)").arg(fromUtf8(QXD_SUFFIX));
}

QxdReadResult ParseQxdImage(std::span<const BYTE> bytes, const QString& fileName) {
    const auto block = SplitReprogramBlock::tryDecode(bytes);
    if (!block) {
        const QString held = bytes.size() < SPLIT_REPROGRAM_BLOCK_SIZE
                                 ? QStringLiteral("%1 bytes").arg(static_cast<qulonglong>(bytes.size()))
                                 : QStringLiteral("more than %1 bytes").arg(SPLIT_REPROGRAM_BLOCK_SIZE);
        return refused(QxdReadStatus::WrongSize, fileName,
                       QStringLiteral("it holds %1, a split keyboard data file holds %2.")
                           .arg(held)
                           .arg(SPLIT_REPROGRAM_BLOCK_SIZE));
    }
    const auto problem = CheckReprogramBlock(*block);
    if (problem == SplitBlockProblem::NoMagic)
        return refused(QxdReadStatus::NotSplitData, fileName,
                       QStringLiteral("its %1 bytes do not begin with \"%2\", the mark of a split keyboard "
                                      "data file.")
                           .arg(SPLIT_REPROGRAM_BLOCK_SIZE)
                           .arg(fromUtf8(SPLIT_REPROGRAM_MAGIC)));
    if (problem == SplitBlockProblem::TooManyRecords) {
        return refused(QxdReadStatus::TooManyRecords, fileName,
                       QStringLiteral("it names %1 key assignments, a layer keeps at most %2.")
                           .arg(block->Count)
                           .arg(SPLIT_REMAP_RECORD_COUNT));
    }
    return {QxdReadStatus::Ok, block, QString()};
}

QxdReadResult ReadQxdFile(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    // One byte more than a block tells a longer file from a block.
    const platform::FileRead read = platform::readRegularFile(path, SPLIT_REPROGRAM_BLOCK_SIZE + 1);
    if (!read.ok() && read.status != platform::FileReadStatus::TooLarge)
        return refused(QxdReadStatus::CannotOpen, fileName, read.error + QLatin1Char('.'));
    const QByteArray& content = read.bytes;
    const std::span<const BYTE> bytes(reinterpret_cast<const BYTE*>(content.constData()),
                                      static_cast<std::size_t>(content.size()));
    return ParseQxdImage(bytes, fileName);
}

SplitReprogramImage QxdFileImage(const SplitReprogramBlock& block) {
    SplitReprogramBlock stored = block;
    SetReprogramMagic(stored);
    stored.Count = AcceptedRecordCount(block);
    return stored.encode();
}

QxdWriteResult WriteQxdFile(const QString& path, const SplitReprogramBlock& block) {
    const SplitReprogramImage image = QxdFileImage(block);
    const auto failed = [&path](const QString& why) {
        return QxdWriteResult{false, QStringLiteral("The layer was not saved to \"%1\": %2.")
                                         .arg(QDir::toNativeSeparators(path), why)};
    };
    const QString why = platform::saveFileWhole(
        path, QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size())));
    if (!why.isEmpty())
        return failed(why + QStringLiteral("; the file keeps its earlier contents"));
    return {true, QString()};
}
