// Every picture that the program's code names by id has its line in the skin manifest, so
// that the generator draws it. The code names pictures in a few fixed ways; this walks the
// sources for each of them. (What the tables pass around at run time is checked as the
// windows load it: a missing picture fails the Qt tests that ask for it.)
#include <map>
#include <set>
#include <string>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The kind ("png" or "icon") of every manifest line, by id.
std::map<unsigned, QString> manifestKinds() {
    std::map<unsigned, QString> kinds;
    QFile manifest(QStringLiteral(TOLVARN_SKIN_MANIFEST));
    if (!manifest.open(QIODevice::ReadOnly))
        return kinds;
    for (const QByteArray& line : manifest.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 2)
            kinds[fields[0].toUInt()] = QString::fromLatin1(fields[1]);
    }
    return kinds;
}

struct Named {
    unsigned id;
    QString where; // file:line
};

// The ways the code names a picture. Each pattern's first capture is an id; a pattern with a
// second capture (a face and its checked face) gives two.
const std::vector<QRegularExpression>& namingPatterns() {
    static const std::vector<QRegularExpression> patterns = {
        // A resource path written out.
        QRegularExpression(QStringLiteral(R"(:/(?:png|icon)/(\d+)\.png)")),
        // A loader, painter or overlay given the id itself.
        QRegularExpression(QStringLiteral(
            R"(\b(?:loadPngResource|loadPngPixmap|loadIconResource|sharedSkinFace|skinImageSize|SetOverlayImage|DrawPngResource)\(\s*(\d+)\s*\))")),
        // A button look's pictures.
        QRegularExpression(
            QStringLiteral(R"(\b(?:imageId|checkedImageId|iconId|icon2Id|overlayId)\s*=\s*(\d+)\b)")),
        // A named picture id.
        QRegularExpression(QStringLiteral(R"(\b(?:PNG|ICON|IDI|IDB)_\w+\s*=\s*(\d+)\b)")),
        QRegularExpression(QStringLiteral(
            R"(\bconstexpr\s+UINT\s+k\w*(?:Png|Face|Image|Icon|Picture|Background|Strip|Skin)\s*=\s*(\d+)\b)")),
        // A skinned button made with its face and checked face.
        QRegularExpression(
            QStringLiteral(R"(\b(?:AddButton|makeSkinnedButton)\([^,()]*,\s*(\d+)\s*,\s*(\d+)\s*,)")),
    };
    return patterns;
}

std::vector<Named> namedInSources() {
    std::vector<Named> named;
    QDirIterator files(QStringLiteral(TOLVARN_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpression& pattern : namingPatterns()) {
            for (QRegularExpressionMatchIterator it = pattern.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                const int line =
                    static_cast<int>(text.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
                const QString where = file.fileName() + QLatin1Char(':') + QString::number(line);
                for (int group = 1; group <= pattern.captureCount(); ++group) {
                    const unsigned id = match.captured(group).toUInt();
                    if (id != 0)
                        named.push_back({id, where});
                }
            }
        }
    }
    return named;
}

TEST(PictureIds, EveryPictureTheCodeNamesIsInTheManifest) {
    const std::map<unsigned, QString> kinds = manifestKinds();
    ASSERT_FALSE(kinds.empty());
    const std::vector<Named> named = namedInSources();
    std::set<unsigned> distinct;
    for (const Named& picture : named) {
        distinct.insert(picture.id);
        EXPECT_TRUE(kinds.count(picture.id) != 0)
            << "picture " << picture.id << " named at " << picture.where.toStdString()
            << " has no line in the skin manifest";
    }
    // The walk sees the ways the code names pictures: the faces of every kind of window.
    for (const unsigned known : {132u, 151u, 158u, 533u, 610u, 755u}) {
        EXPECT_TRUE(distinct.count(known) != 0) << known;
    }
}

} // namespace
