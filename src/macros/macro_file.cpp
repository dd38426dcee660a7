/*
 * Reads and writes the macro file: a 32-bit macro count, then for each macro a head of name field,
 * nine option words, repeat word and event count as the encoder writes them, followed by its
 * 16-byte events. ReadMacroFile reads the whole file under a size cap and maps each failure to a
 * message and a status; DecodeMacroFile checks every count against the remaining bytes before
 * allocating and rejects trailing bytes. SaveMacroFile writes EncodeMacroFile's image whole; Take
 * replaces a list, Merge adds the named records, and the path last used is kept in a profile
 * entry.
 */
#include "macros/macro_file.h"

#include "platform/byte_order.h"
#include "platform/data_folder.h"
#include "platform/profile_settings.h"
#include "platform/safe_file.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Little-endian appends and reads over a byte buffer.
void appendU32(std::vector<BYTE>& bytes, std::uint32_t value) {
    const std::size_t at = bytes.size();
    bytes.resize(at + 4);
    platform::putU32(bytes, at, value);
}

void appendName(std::vector<BYTE>& bytes, const QString& name) {
    qsizetype units = std::min<qsizetype>(name.size(), MACRO_NAME_UNITS_WRITTEN_MAX);
    // A cut name loses a trailing high surrogate, so no half pair is written; names within the
    // limit are written whole.
    if (units < name.size() && units > 0 && name.at(units - 1).isHighSurrogate())
        --units;
    const std::size_t at = bytes.size();
    // Zero-filled: unused units stay 0, which readName takes as the end of the name.
    bytes.resize(at + MACRO_NAME_FIELD_SIZE, 0);
    for (qsizetype i = 0; i < units; ++i)
        platform::putU16(bytes, at + 2 * static_cast<std::size_t>(i), name.at(i).unicode());
}

QString readName(std::span<const BYTE> field) {
    QString name;
    // Stops at the first zero unit or at the field's end; units are taken as they are, unpaired
    // surrogates included.
    for (std::size_t i = 0; i < MACRO_NAME_FIELD_UNITS; ++i) {
        const char16_t unit = platform::getU16(field, 2 * i);
        if (unit == 0)
            break;
        name.append(QChar(unit));
    }
    return name;
}

std::int32_t readI32(std::span<const BYTE> bytes, std::size_t offset) {
    return static_cast<std::int32_t>(platform::getU32(bytes, offset));
}

QString damagedText(const QString& path, const QString& problem) {
    return QStringLiteral("The macro file \"%1\" is damaged or is no macro file (%2). It was not read; the "
                          "macro list is unchanged.")
        .arg(QDir::toNativeSeparators(path), problem);
}

} // namespace

MacroFileRead ReadMacroFile(const QString& path) {
    using Read = MacroFileRead;
    // The status decides the MacroFileStatus: Missing stays Missing, an oversized file counts as
    // Damaged, and NotRegular and Failed count as Failed.
    const platform::FileRead file = platform::readRegularFile(path, MACRO_FILE_SIZE_MAX);
    switch (file.status) {
    case platform::FileReadStatus::Read:
        break;
    case platform::FileReadStatus::Missing:
        return Read::failed(
            QStringLiteral("The macro file \"%1\" does not exist.").arg(QDir::toNativeSeparators(path)), {},
            MacroFileStatus::Missing);
    case platform::FileReadStatus::TooLarge:
        return Read::failed(damagedText(path, QStringLiteral("it is larger than any macro file")), {},
                            MacroFileStatus::Damaged);
    case platform::FileReadStatus::NotRegular:
    case platform::FileReadStatus::Failed:
        return Read::failed(QStringLiteral("The macro file \"%1\" could not be read: %2.")
                                .arg(QDir::toNativeSeparators(path), file.error),
                            {}, MacroFileStatus::Failed);
    }
    const QByteArray& bytes = file.bytes;
    // A view on file.bytes, which outlives the decode.
    DecodedMacroFile decoded = DecodeMacroFile(
        std::span(reinterpret_cast<const BYTE*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    if (!decoded)
        return Read::failed(damagedText(path, decoded.message()), {}, MacroFileStatus::Damaged);
    return std::move(decoded).value();
}

QByteArray EncodeMacroFile(std::span<const CMacro> macros) {
    std::vector<BYTE> bytes;
    appendU32(bytes, static_cast<std::uint32_t>(macros.size()));
    for (const CMacro& macro : macros) {
        appendName(bytes, macro.name);
        for (const std::int32_t option : macro.options)
            appendU32(bytes, static_cast<std::uint32_t>(option));
        appendU32(bytes, static_cast<std::uint32_t>(macro.repeat));
        // The event count goes in front of the events, where the decoder reads it from each head.
        appendU32(bytes, static_cast<std::uint32_t>(macro.events.size()));
        for (const MacroEvent& event : macro.events) {
            const auto image = event.encode();
            bytes.insert(bytes.end(), image.begin(), image.end());
        }
    }
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

DecodedMacroFile DecodeMacroFile(std::span<const BYTE> bytes) {
    if (bytes.size() < MACRO_FILE_COUNT_SIZE) {
        return DecodedMacroFile::failed(QStringLiteral("it is too short to hold its count of macros"));
    }
    const std::int32_t count = readI32(bytes, 0);
    std::size_t position = MACRO_FILE_COUNT_SIZE;
    // Every record takes at least its head, so the count is checked before anything is
    // allocated for it.
    if (count < 0 || static_cast<std::size_t>(count) > (bytes.size() - position) / MACRO_RECORD_HEAD_SIZE) {
        return DecodedMacroFile::failed(
            QStringLiteral("it counts %1 macros, which its length cannot hold").arg(count));
    }
    std::vector<CMacro> macros;
    macros.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        // The count check measured heads only; events take bytes too, so a later record can still
        // find too little left.
        if (bytes.size() - position < MACRO_RECORD_HEAD_SIZE) {
            return DecodedMacroFile::failed(
                QStringLiteral("macro %1 of %2 is cut short").arg(i + 1).arg(count));
        }
        const auto head = bytes.subspan(position, MACRO_RECORD_HEAD_SIZE);
        CMacro macro;
        macro.name = readName(head.first(MACRO_NAME_FIELD_SIZE));
        for (std::size_t option = 0; option < MACRO_OPTION_COUNT; ++option)
            macro.options[option] = readI32(head, MACRO_RECORD_OPTIONS_OFFSET + 4 * option);
        macro.repeat = readI32(head, MACRO_RECORD_REPEAT_OFFSET);
        // Read before the head is passed, so a negative or huge count is caught against the bytes
        // that follow it.
        const std::int32_t events = readI32(head, MACRO_RECORD_EVENT_COUNT_OFFSET);
        position += MACRO_RECORD_HEAD_SIZE;
        // Division keeps events x 16 from overflowing: 40 bytes left hold 2 events, so a count of
        // 3 fails here before reserve.
        if (events < 0 || static_cast<std::size_t>(events) > (bytes.size() - position) / MACRO_EVENT_SIZE) {
            return DecodedMacroFile::failed(
                QStringLiteral("macro %1 of %2 counts %3 events, which the file cannot hold")
                    .arg(i + 1)
                    .arg(count)
                    .arg(events));
        }
        macro.events.reserve(static_cast<std::size_t>(events));
        for (std::int32_t e = 0; e < events; ++e) {
            macro.events.push_back(MacroEvent::decode(bytes.subspan(position, MACRO_EVENT_SIZE)));
            position += MACRO_EVENT_SIZE;
        }
        macros.push_back(std::move(macro));
    }
    // The bytes must be used up exactly; a single extra byte rejects the whole file.
    if (position != bytes.size()) {
        return DecodedMacroFile::failed(
            QStringLiteral("%1 bytes follow its last macro").arg(bytes.size() - position));
    }
    return macros;
}

MacroFileResult SaveMacroFile(const QString& path, const MacroList& macros) {
    const auto failed = [&path](const QString& reason) {
        return MacroFileResult::failed(
            QStringLiteral("The macros could not be saved to \"%1\": %2. The file keeps its "
                           "earlier contents.")
                .arg(QDir::toNativeSeparators(path), reason),
            {}, MacroFileStatus::Failed);
    };
    // Private before the first byte goes in; the rename keeps the permissions.
    const QString reason = platform::saveFileWhole(path, EncodeMacroFile(macros), true);
    // An empty reason is success; any other text goes into the message.
    if (!reason.isEmpty())
        return failed(reason);
    return {};
}

MacroFileResult TakeMacroFile(MacroFileRead read, MacroList& macros) {
    // On failure the list is left as it was; on success it is replaced whole.
    if (!read)
        return read.failure();
    macros = std::move(read).value();
    return {};
}

MacroFileResult MergeMacroRecords(const MacroFileRead& read, MacroList& macros) {
    if (!read)
        return read.failure();
    // The whole file is decoded before any record goes in, so a damaged file adds nothing; records
    // with an empty name are skipped.
    for (const CMacro& macro : read.value()) {
        if (!macro.name.isEmpty())
            PutMacroByName(macros, macro);
    }
    return {};
}

MacroFileResult LoadMacroFile(const QString& path, MacroList& macros) {
    // A failed read leaves macros unchanged, since TakeMacroFile returns before assigning.
    return TakeMacroFile(ReadMacroFile(path), macros);
}

MacroFileResult MergeMacroFile(const QString& path, MacroList& macros) {
    return MergeMacroRecords(ReadMacroFile(path), macros);
}

QString DefaultMacroFilePath() {
    // Joined with "/" as the separator whatever the platform.
    return platform::documentsDataFolder() + QLatin1Char('/') + QString::fromLatin1(kMacroFileName);
}

QString ChooseMacroFile(const QString& remembered) {
    // A remembered path counts only while it is an existing regular file; otherwise the default is
    // returned whether or not it exists.
    if (!remembered.isEmpty() && QFileInfo(remembered).isFile())
        return remembered;
    return DefaultMacroFilePath();
}

QString RememberedMacroFile() {
    return platform::GetProfileString(QString::fromLatin1(kMacroProfileSection),
                                      QString::fromLatin1(kMacroProfileEntry));
}

bool RememberMacroFile(const QString& path) {
    return platform::WriteProfileString(QString::fromLatin1(kMacroProfileSection),
                                        QString::fromLatin1(kMacroProfileEntry), path);
}
