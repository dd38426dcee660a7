#include "keyboards/qxk_file.h"

#include "platform/safe_file.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QxkReadResult refused(const QString& fileName, const QString& why) {
    // The system's reasons come without a full stop.
    const QString sentence = why.endsWith(QLatin1Char('.')) ? why : why + QLatin1Char('.');
    return {std::nullopt,
            QStringLiteral("\"%1\" was not opened: %2 Nothing was changed.").arg(fileName, sentence)};
}

} // namespace

QString QxkFileFilter(const QxkPageFiles& files) {
    return QStringLiteral("%1 (*.%2)").arg(fromUtf8(files.filterDescription), fromUtf8(QXK_SUFFIX));
}

DataFileDialogStart QxkOpenDialogStart(const QString& lastSavedPath, const QString& dataFolder,
                                       const QxkPageFiles& files) {
    return DataFileDialogStartIn(dataFolder, lastSavedPath, files.defaultFileName);
}

DataFileDialogStart QxkSaveDialogStart(const QString& lastSavedPath, const QString& dataFolder,
                                       const QxkPageFiles& files) {
    return DataFileDialogStartFrom(lastSavedPath, dataFolder, files.defaultFileName);
}

QxkReadResult ParseQxkImage(std::span<const BYTE> bytes, const QString& fileName) {
    const auto block = FullReprogramBlock::decode(bytes);
    if (!block) {
        return refused(fileName, QStringLiteral("it holds %1 bytes, a key-map file holds %2.")
                                     .arg(static_cast<qulonglong>(bytes.size()))
                                     .arg(FULL_REPROGRAM_BLOCK_SIZE));
    }
    const auto problem = CheckReprogramBlock(*block);
    if (problem == ReprogramBlockProblem::NoMagic)
        return refused(fileName,
                       QStringLiteral("its %1 bytes do not begin with \"%2\", the mark of a key-map file.")
                           .arg(FULL_REPROGRAM_BLOCK_SIZE)
                           .arg(fromUtf8(FULL_REPROGRAM_MAGIC)));
    if (problem == ReprogramBlockProblem::TooManyRecords) {
        return refused(fileName, QStringLiteral("it names %1 remapped keys, a keyboard keeps at most %2.")
                                     .arg(block->Count)
                                     .arg(FULL_REMAP_RECORD_COUNT));
    }
    return {block, QString()};
}

QxkReadResult ReadQxkFile(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    // One byte more than a block tells a longer file from a block.
    const platform::FileRead read = platform::readRegularFile(path, FULL_REPROGRAM_BLOCK_SIZE + 1);
    if (!read.ok() && read.status != platform::FileReadStatus::TooLarge)
        return refused(fileName, read.error + QLatin1Char('.'));
    const QByteArray& content = read.bytes;
    const std::span<const BYTE> bytes(reinterpret_cast<const BYTE*>(content.constData()),
                                      static_cast<std::size_t>(content.size()));
    return ParseQxkImage(bytes, fileName);
}

QxkWriteResult WriteQxkFile(const QString& path, const FullReprogramBlock& block) {
    FullReprogramBlock stored = block;
    SetReprogramMagic(stored);
    const FullReprogramImage image = stored.encode();

    const QString why = platform::saveFileWhole(
        path, QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size())));
    if (!why.isEmpty())
        return QxkWriteResult{false, QStringLiteral("The key map was not saved to \"%1\": %2. The file keeps "
                                                    "its earlier contents.")
                                         .arg(QDir::toNativeSeparators(path), why)};
    return {true, QString()};
}
