// The settings store: any file loads without harm and gives what QSettings itself reads from
// it, lists included; a save after the load is reported as done when it is, what is saved
// reads back the same, key by key, and a load after the save gives the values saved. The
// number rule is checked against strtoll.
#include "fuzz_input.h"
#include "platform/app_ini.h"
#include "platform/settings_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

std::array<std::int32_t, 23> valuesOf(const CAppIni& ini) {
    return {ini.MacroOptions,
            ini.RecOptions,
            ini.EditOptions,
            ini.HangulKeyboard,
            ini.GameWidth,
            ini.GameHeight,
            ini.WindowSX,
            ini.WindowSY,
            ini.DebugSX,
            ini.DebugSY,
            ini.StatusSX,
            ini.StatusSY,
            ini.EventDelay,
            ini.KeyMacroRun,
            ini.KeyMacroRecord,
            ini.KeyMousePosCapture,
            ini.KeyMacroColorStart,
            ini.KeyMacroColorStop,
            ini.RecMouseDistance,
            ini.RecEventTimeInterval,
            ini.DelayTime,
            ini.SequenceStart,
            ini.MacroSel};
}

void checkNumberRule(const QByteArray& text) {
    std::int32_t value = 0;
    const bool parsed = CIni::ParseDword(QString::fromLatin1(text), value);
    const QByteArray trimmed = text.trimmed();
    // strtoll takes leading blanks and a "+"; the rule takes the same, and nothing after the digits.
    bool expected = !trimmed.isEmpty() && !trimmed.contains('\0');
    for (qsizetype i = 0; expected && i < trimmed.size(); ++i)
        expected =
            (trimmed[i] >= '0' && trimmed[i] <= '9') || (i == 0 && (trimmed[i] == '-' || trimmed[i] == '+'));
    long long number = 0;
    if (expected) {
        errno = 0;
        number = std::strtoll(trimmed.constData(), nullptr, 10);
        expected = errno == 0 && trimmed.size() > (trimmed[0] == '-' || trimmed[0] == '+' ? 1 : 0) &&
                   number >= std::numeric_limits<std::int32_t>::min() &&
                   number <= static_cast<long long>(std::numeric_limits<std::uint32_t>::max());
    }
    FUZZ_CHECK(parsed == expected);
    if (parsed)
        FUZZ_CHECK(value == static_cast<std::int32_t>(static_cast<std::uint32_t>(number)));
}

QByteArray streamed(const QVariant& value) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

// Two readings of the same text: the same type and the same words, as QDataStream writes them
// (a number that is no number too). QVariant's == would take the text "007" for the number 7.
bool sameReading(const QVariant& a, const QVariant& b) {
    return a.typeId() == b.typeId() && streamed(a) == streamed(b);
}

// The texts of a list that holds only texts, as a QStringList or as a list of variants.
std::optional<QStringList> textsOfList(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList items = value.toList();
    if (!std::all_of(items.begin(), items.end(),
                     [](const QVariant& item) { return item.typeId() == QMetaType::QString; }))
        return std::nullopt;
    return value.toStringList();
}

// A value read again after a save: QSettings writes a list of one text as that text, an
// empty list as no value, and whether a list of texts reads back as a QStringList or as a
// list of variants depends on how its items had to be written (@String(...), @@...).
bool sameAfterSave(const QVariant& before, const QVariant& after) {
    if (before.typeId() == QMetaType::QStringList || before.typeId() == QMetaType::QVariantList) {
        const QVariantList items = before.toList();
        if (items.isEmpty())
            return !after.isValid();
        if (items.size() == 1 && before.typeId() == QMetaType::QStringList)
            return after.typeId() == QMetaType::QString && after.toString() == items.front().toString();
        const std::optional<QStringList> textsBefore = textsOfList(before);
        const std::optional<QStringList> textsAfter = textsOfList(after);
        if (textsBefore && textsAfter)
            return *textsBefore == *textsAfter;
    }
    return sameReading(before, after);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray contents(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // QSettings allocates what an @Variant(...) value's stream says it holds, gigabytes if
    // it says so: that is Qt's reader, not the program's, and no value the program writes
    // takes that form.
    if (contents.contains("@Variant("))
        return 0;
    // What the reads have to say of odd files is not checked here, and every run's file is new.
    platform::tellNextSettingsFailure();
    platform::logSettingsFailuresOnly();
    if (size <= 40 && std::all_of(contents.begin(), contents.end(), [](char c) { return c > 0 && c < 0x7F; }))
        checkNumberRule(contents);

    // A folder of its own for every run: QSettings keeps what it read of a file by its name.
    QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    const QString fileName = folder.filePath(QStringLiteral("TOLVARN/TolvarnControlCenter.conf"));
    FUZZ_CHECK(QDir().mkpath(folder.filePath(QStringLiteral("TOLVARN"))));
    {
        QFile file(fileName);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        FUZZ_CHECK(file.write(contents) == contents.size());
    }

    // Every value of the file is read as QSettings reads it, and, saved as it was read, reads
    // back the same.
    {
        const platform::SettingsFile first(fileName);
        FUZZ_CHECK(first.usable());
        {
            // QSettings finds a value under a key as listed or without its odd slashes.
            const QSettings plain(fileName, QSettings::IniFormat);
            for (const QString& key : plain.allKeys()) {
                const QVariant value = plain.value(key);
                // A line with no name ("=" alone, or slashes) holds no setting.
                if (value.isValid() && !key.split(QLatin1Char('/'), Qt::SkipEmptyParts).isEmpty())
                    FUZZ_CHECK(sameReading(first.value(key), value));
            }
            // Known once every section is read.
            FUZZ_CHECK(first.readWhole() == (plain.status() == QSettings::NoError));
            for (const QString& key : first.keys())
                FUZZ_CHECK(sameReading(first.value(key), plain.value(key)));
        }
        FUZZ_CHECK(first.save().isEmpty());
        const platform::SettingsFile saved(fileName);
        FUZZ_CHECK(saved.usable());
        FUZZ_CHECK(saved.readWhole());
        FUZZ_CHECK(saved.droppedKeys().isEmpty());
        for (const QString& key : first.keys())
            FUZZ_CHECK(sameAfterSave(first.value(key), saved.value(key)));
        for (const QString& key : saved.keys())
            FUZZ_CHECK(first.value(key).isValid());
        // Saved once more, the words stay the same.
        FUZZ_CHECK(saved.encode() == first.encode());
        QFile file(fileName);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(contents) == contents.size());
    }

    CAppIni loaded;
    loaded.Exchange(false);
    // What was loaded is saved, and the save says whether it worked.
    const bool saved = loaded.Exchange(true);
    CAppIni again;
    const bool readAgain = again.Exchange(false);
    FUZZ_CHECK(saved);
    FUZZ_CHECK(readAgain);
    FUZZ_CHECK(valuesOf(again) == valuesOf(loaded));
    return 0;
}
