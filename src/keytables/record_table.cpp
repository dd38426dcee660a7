/*
 * Checks, reads and writes the data files of the record-table layouts, and words their refusals
 * for the user. CheckRecordFile tests a file's bytes for size, then magic, then count, and stops
 * at the first failure. ReadRecordFileBytes reads just enough for the size test, and the header's
 * ReadRecordFile passes those bytes on to the check. Every refusal is built by refused() and
 * carries a RecordFileProblem for callers to test.
 */
#include "keytables/record_table.h"

#include "platform/safe_file.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A string_view need not end in a terminator, so the size is passed explicitly.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// For fileName a.map and why "Access is denied", the message reads: "a.map" was not opened: Access
// is denied. Nothing was changed.
template <class T>
RecordFileResult<T> refused(RecordFileProblem problem, const QString& fileName, const QString& why) {
    // The system's reasons come without a full stop.
    const QString sentence = why.endsWith(QLatin1Char('.')) ? why : why + QLatin1Char('.');
    return RecordFileResult<T>::failed(
        QStringLiteral("\"%1\" was not opened: %2 Nothing was changed.").arg(fileName, sentence), {},
        problem);
}

} // namespace

QString RecordEditMessage(const RecordTableLayout& layout, RecordEdit edit) {
    switch (edit) {
    case RecordEdit::Full:
        return fromUtf8(layout.texts.full).arg(layout.recordCountMax);
    case RecordEdit::Damaged:
        return fromUtf8(layout.texts.damaged);
    case RecordEdit::Replaced:
    case RecordEdit::Appended:
    case RecordEdit::Removed:
    case RecordEdit::NothingFound:
        break;
    }
    return {};
}

QString RecordFileName(const QString& path) {
    return QFileInfo(path).fileName();
}

RecordFileResult<std::span<const BYTE>>
CheckRecordFile(const RecordTableLayout& layout, std::span<const BYTE> bytes, const QString& fileName) {
    using Checked = std::span<const BYTE>;
    const std::size_t size = layout.blockSize();
    // With exactSize a longer file is refused too. ReadRecordFileBytes reads one byte past the
    // block for this, so such a file arrives as blockSize + 1 bytes and is reported as "more than"
    // the block.
    const bool sizeFits = layout.file.exactSize ? bytes.size() == size : bytes.size() >= size;
    if (!sizeFits) {
        const QString held = bytes.size() < size
                                 ? QStringLiteral("%1 bytes").arg(static_cast<qulonglong>(bytes.size()))
                                 : QStringLiteral("more than %1 bytes").arg(size);
        return refused<Checked>(
            RecordFileProblem::WrongSize, fileName,
            QStringLiteral("it holds %1, %2 holds %3.").arg(held, fromUtf8(layout.texts.fileKind)).arg(size));
    }
    // Without exactSize the tail past the block is dropped here, and the magic and count are read
    // from this image only.
    const std::span<const BYTE> image = bytes.first(size);
    // Compared even when magicChecked is off; only the refusal depends on that flag.
    const bool magicFits =
        std::equal(layout.magic.begin(), layout.magic.end(), image.begin(),
                   [](char expected, BYTE byte) { return static_cast<BYTE>(expected) == byte; });
    if (layout.file.magicChecked && !magicFits) {
        return refused<Checked>(RecordFileProblem::NoMagic, fileName,
                                QStringLiteral("its %1 bytes do not begin with \"%2\", the mark of %3.")
                                    .arg(size)
                                    .arg(fromUtf8(layout.magic), fromUtf8(layout.texts.fileKind)));
    }
    // Read as a little-endian u16 at countOffset. A count equal to recordCountMax still passes.
    const WORD count = platform::getU16(image, layout.countOffset());
    if (count > layout.recordCountMax) {
        return refused<Checked>(RecordFileProblem::TooManyRecords, fileName,
                                QStringLiteral("it names %1 %2, %3 at most %4.")
                                    .arg(count)
                                    .arg(fromUtf8(layout.texts.records), fromUtf8(layout.texts.holder))
                                    .arg(layout.recordCountMax));
    }
    return image;
}

RecordFileResult<QByteArray> ReadRecordFileBytes(const RecordTableLayout& layout, const QString& path) {
    // One byte more than a block tells a longer file from a block, where the size must be
    // exact; elsewhere nothing past the block is looked at.
    const qint64 cap = static_cast<qint64>(layout.blockSize() + (layout.file.exactSize ? 1 : 0));
    platform::FileRead read = platform::readRegularFile(path, cap);
    // A TooLarge read is not refused here. The bytes read go on to CheckRecordFile, whose size
    // test words the refusal.
    if (!read.ok() && read.status != platform::FileReadStatus::TooLarge)
        return refused<QByteArray>(RecordFileProblem::CannotOpen, RecordFileName(path), read.error);
    return std::move(read.bytes);
}

RecordFileResult<> WriteRecordFileBytes(const RecordTableLayout& layout, const QString& path,
                                        std::span<const BYTE> image) {
    const QString why = platform::saveFileWhole(
        path, QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size())));
    // saveFileWhole returns an empty string on success and a reason otherwise.
    if (why.isEmpty())
        return {};
    return RecordFileResult<>::failed(
        QStringLiteral("The %1 was not saved to \"%2\": %3. The file keeps its "
                       "earlier contents.")
            .arg(fromUtf8(layout.texts.savedThing), QDir::toNativeSeparators(path), why),
        {}, RecordFileProblem::CannotWrite);
}
