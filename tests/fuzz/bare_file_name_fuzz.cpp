// The bare-file-name rule: a name it lets through stays inside the folder it is put in, reads
// back from the download address, and has no separator, "..", or control character.
#include "device/firmware_update_target.h"
#include "fuzz_input.h"

#include <QDir>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bool bare = isBareFileName(name);

    const auto path = firmwareDownloadPath(QStringLiteral("/firmware"), name);
    const auto url =
        firmwareDownloadUrl(QStringLiteral("https://updates.example/"), QStringLiteral("FW/"), name);
    FUZZ_CHECK(path.has_value() == bare && url.has_value() == bare);
    if (!bare)
        return 0;

    FUZZ_CHECK(!name.isEmpty() && !name.contains(QLatin1String("..")));
    for (const QChar c : name)
        FUZZ_CHECK(c != QLatin1Char('/') && c != QLatin1Char('\\') && c != QLatin1Char(':') &&
                   c.unicode() >= 0x20 && c.unicode() != 0x7F && c.category() != QChar::Other_Control);
    FUZZ_CHECK(QStringView(name).isValidUtf16());
    for (const char32_t c : name.toUcs4())
        FUZZ_CHECK(!QChar::isNonCharacter(c));
    // Kept in the folder, under its own name.
    FUZZ_CHECK(QDir::cleanPath(*path) == QStringLiteral("/firmware/") + name);
    const QUrl address(*url);
    FUZZ_CHECK(address.isValid());
    FUZZ_CHECK(address.host() == QLatin1String("updates.example"));
    FUZZ_CHECK(address.path(QUrl::FullyDecoded) == QStringLiteral("/FW/") + name);
    return 0;
}
