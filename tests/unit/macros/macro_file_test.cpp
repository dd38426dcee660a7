/*
 * Checks the .mac file format byte for byte against images built by hand with Image, and the
 * loader's handling of empty, unnamed, merged, long-named and damaged files. A file is a 32-bit
 * record count and then the records; each record is a 556-byte head (a 512-byte UTF-16 name field,
 * nine option words, the repeat word and an event count) followed by 16 bytes per event. Load
 * replaces the caller's list, Merge updates it by name, and both leave it unchanged when they
 * fail. Further tests check file permissions, leftover temporary files and where the program's own
 * file lives.
 */
#include "macros/macro_file.h"
#include "platform/byte_order.h"

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// File images written out field by field, independently of the writer.
class Image {
public:
    // Grows the buffer by four bytes and has putU32 fill them at the old end; returning *this lets
    // calls chain.
    Image& u32(std::uint32_t value) {
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + 4);
        platform::putU32(m_bytes, at, value);
        return *this;
    }
    // The field is always 512 bytes, 256 UTF-16 code units, zero-filled; text of 256 units leaves
    // no terminating zero, and callers pass no more than 256.
    Image& name(const std::u16string& text) {
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + 512, 0);
        for (std::size_t i = 0; i < text.size(); ++i)
            platform::putU16(m_bytes, at + 2 * i, text[i]);
        return *this;
    }
    // 556 bytes: the name (512), the option words 113, 114 and seven zeros as CMacro::New sets
    // them (36), then repeat and event count (8). The count is written as given, so a test can
    // make it disagree with the events that follow.
    Image& head(const std::u16string& text, std::uint32_t repeat, std::uint32_t events) {
        name(text);
        u32(113).u32(114);
        for (int i = 0; i < 7; ++i)
            u32(0);
        return u32(repeat).u32(events);
    }
    // Four words, 16 bytes; the signed values are stored by their bit pattern.
    Image& event(std::int32_t type, std::int32_t p1, std::int32_t p2, std::int32_t p3) {
        return u32(static_cast<std::uint32_t>(type))
            .u32(static_cast<std::uint32_t>(p1))
            .u32(static_cast<std::uint32_t>(p2))
            .u32(static_cast<std::uint32_t>(p3));
    }
    // Raw filler for short counts, trailing bytes and all-0xFF files.
    Image& bytes(std::size_t count, BYTE value) {
        m_bytes.insert(m_bytes.end(), count, value);
        return *this;
    }
    // Drops bytes from the end to make truncated files; count must not exceed the current size.
    Image& cut(std::size_t count) {
        m_bytes.resize(m_bytes.size() - count);
        return *this;
    }
    QByteArray array() const {
        return QByteArray(reinterpret_cast<const char*>(m_bytes.data()),
                          static_cast<qsizetype>(m_bytes.size()));
    }

private:
    std::vector<BYTE> m_bytes;
};

// CMacro::New already holds the start event, so the given events follow it, and an empty list
// still gives a one-event macro.
CMacro macro(const QString& name, std::vector<MacroEvent> events) {
    CMacro result = CMacro::New(name);
    result.events.insert(result.events.end(), events.begin(), events.end());
    return result;
}

class MacroFile : public testing::Test {
protected:
    // Every file lives in the fixture's temporary folder, which QTemporaryDir removes when the
    // fixture is destroyed.
    QString path(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }
    // An open failure is recorded without stopping the test; the full path is returned for the
    // calls under test.
    QString write(const char* name, const QByteArray& bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    static QByteArray read(const QString& file) {
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }

    QTemporaryDir m_folder;
};

// An empty list saves as the count 0 alone, four bytes, and loading that file empties a list that
// held a macro.
TEST_F(MacroFile, EmptyListIsItsCountAlone) {
    const QString file = path("empty.mac");
    ASSERT_TRUE(SaveMacroFile(file, {}));
    EXPECT_EQ(read(file), Image().u32(0).array());

    MacroList list = {macro(QStringLiteral("old"), {})};
    ASSERT_TRUE(LoadMacroFile(file, list));
    EXPECT_TRUE(list.empty());
}

TEST_F(MacroFile, RecordsByteForByte) {
    const MacroList list = {macro(QStringLiteral("Ab"), {MacroEvent::key(0x1E41, 1), MacroEvent::delay(33)}),
                            CMacro::New(QStringLiteral("n"))};
    // Record "Ab" counts 3 events: the start event from New, then the key and the delay.
    const QByteArray expected = Image()
                                    .u32(2)
                                    .head(u"Ab", 0x10424, 3)
                                    .event(0, 0, 0, 0)
                                    .event(1, 0x1E41, 1, 0)
                                    .event(3, 33, 0, 0)
                                    .head(u"n", 0x10424, 1)
                                    .event(0, 0, 0, 0)
                                    .array();
    // 4 + 556 + 48 + 556 + 16 = 1180 bytes.
    ASSERT_EQ(expected.size(), 4 + 556 + 48 + 556 + 16);
    EXPECT_EQ(EncodeMacroFile(list), expected);

    const QString file = path("two.mac");
    ASSERT_TRUE(SaveMacroFile(file, list));
    EXPECT_EQ(read(file), expected);
    // The second load below fills this same list again and must replace its contents, not append
    // to them.
    MacroList loaded;
    ASSERT_TRUE(LoadMacroFile(file, loaded));
    EXPECT_EQ(loaded, list);
    // Loading again gives the same list.
    ASSERT_TRUE(LoadMacroFile(file, loaded));
    EXPECT_EQ(loaded, list);
}

TEST_F(MacroFile, LongNames) {
    struct Case {
        const char* what;
        QString name;
        QString stored;
    };
    // 255 units plus the terminating zero exactly fill the 512 bytes.
    const QString units255(255, QLatin1Char('x'));
    // 254 'x' and a two-unit emoji make 256 units, so a cut at 255 would fall between the pair's
    // halves.
    const QString pairAtTheCut = QString(254, QLatin1Char('x')) + QString::fromUtf8("😀");
    // With 'z' added the name is 257 units, and a cut at 255 would split the pair, so only the 254
    // 'x' are kept; left(253) plus the emoji is exactly 255 units and survives whole.
    const Case cases[] = {
        {"255 code units survive", units255, units255},
        {"longer names are cut to 255", QString(300, QLatin1Char('y')), QString(255, QLatin1Char('y'))},
        {"never inside a surrogate pair", pairAtTheCut + QLatin1Char('z'), QString(254, QLatin1Char('x'))},
        {"a pair that fits stays", pairAtTheCut.left(253) + QString::fromUtf8("😀"),
         pairAtTheCut.left(253) + QString::fromUtf8("😀")},
    };
    // Byte for byte: the 255 units, then the field's terminating zero.
    EXPECT_EQ(EncodeMacroFile(MacroList{CMacro::New(units255)}),
              Image().u32(1).head(std::u16string(255, u'x'), 0x10424, 1).event(0, 0, 0, 0).array());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = EncodeMacroFile(MacroList{CMacro::New(c.name)});
        ASSERT_EQ(bytes.size(), 4 + 556 + 16);
        // 4 + 510 skips the 4-byte count and reaches the name field's last code unit.
        EXPECT_EQ(bytes.at(4 + 510), 0); // the last code unit stays zero
        EXPECT_EQ(bytes.at(4 + 511), 0);
        // DecodeMacroFile works on a byte span, with no file involved.
        const DecodedMacroFile decoded =
            DecodeMacroFile(std::span(reinterpret_cast<const BYTE*>(bytes.constData()), bytes.size()));
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded->at(0).name, c.stored);
    }

    // A field of 256 code units without a zero, as another writer may leave it, is read whole.
    const QByteArray full = Image().u32(1).head(std::u16string(256, u'w'), 0x10424, 0).array();
    // 256 'w' fill the field with no zero; decoding keeps all 256 rather than stopping at 255.
    const DecodedMacroFile decoded =
        DecodeMacroFile(std::span(reinterpret_cast<const BYTE*>(full.constData()), full.size()));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->at(0).name, QString(256, QLatin1Char('w')));
}

TEST_F(MacroFile, RecordsWithoutANameKeepTheirOwnContents) {
    // The list it replaces has other macros in those places: nothing of them may stay.
    const QString file = write("unnamed.mac", Image()
                                                  .u32(2)
                                                  .head(u"", 0x20424, 2)
                                                  .event(0, 0, 0, 0)
                                                  .event(3, 77, 0, 0)
                                                  .head(u"named", 0x10424, 0)
                                                  .array());
    // Each loaded record must replace A and B completely, events included.
    MacroList list = {macro(QStringLiteral("A"), {MacroEvent::delay(1), MacroEvent::delay(2)}),
                      macro(QStringLiteral("B"), {MacroEvent::delay(3)})};
    ASSERT_TRUE(LoadMacroFile(file, list));
    ASSERT_EQ(list.size(), 2u);
    // The name is empty, yet the repeat word and the events (start, then delay 77) come from the
    // file.
    EXPECT_EQ(list[0].name, QString());
    EXPECT_EQ(list[0].repeat, 0x20424);
    EXPECT_THAT(list[0].events, ElementsAre(MacroEvent::start(), MacroEvent::delay(77)));
    EXPECT_EQ(list[1].name, QStringLiteral("named"));
    // A record counting zero events loads with none: the loader adds no start event.
    EXPECT_TRUE(list[1].events.empty());
}

TEST_F(MacroFile, MergeReplacesInPlaceAndAppendsInFileOrder) {
    const QString file = write("merge.mac", Image()
                                                .u32(4)
                                                .head(u"Z", 0x10424, 0)
                                                .head(u"Y", 0x30424, 1)
                                                .event(3, 500, 0, 0)
                                                .head(u"", 0x10424, 0)
                                                .head(u"W", 0x10424, 0)
                                                .array());
    // Y is replaced where it stands, Z and W are appended in file order, and the unnamed record is
    // not added, which leaves four macros.
    MacroList list = {macro(QStringLiteral("X"), {}), macro(QStringLiteral("Y"), {MacroEvent::delay(1)})};
    ASSERT_TRUE(MergeMacroFile(file, list));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].name, QStringLiteral("X"));
    EXPECT_EQ(list[1].name, QStringLiteral("Y"));
    // Y's repeat word and events are the file's; its earlier delay(1) is gone.
    EXPECT_EQ(list[1].repeat, 0x30424);
    EXPECT_THAT(list[1].events, ElementsAre(MacroEvent::delay(500)));
    EXPECT_EQ(list[2].name, QStringLiteral("Z"));
    EXPECT_EQ(list[3].name, QStringLiteral("W"));

    // Saved, the merged list is these bytes.
    const QString merged = path("merged.mac");
    // X still has the start event New gave it, so it saves with one event.
    ASSERT_TRUE(SaveMacroFile(merged, list));
    EXPECT_EQ(read(merged), Image()
                                .u32(4)
                                .head(u"X", 0x10424, 1)
                                .event(0, 0, 0, 0)
                                .head(u"Y", 0x30424, 1)
                                .event(3, 500, 0, 0)
                                .head(u"Z", 0x10424, 0)
                                .head(u"W", 0x10424, 0)
                                .array());
}

// Every case must give Damaged with the file name in the message, and leave the list as it was for
// both Load and Merge.
TEST_F(MacroFile, HostileFilesAreRefusedAndChangeNothing) {
    // One record with one event; several cases below cut or extend it.
    const Image good = Image().u32(1).head(u"ok", 0x10424, 1).event(1, 0x1E41, 1, 0);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // 0xFFFFFFFF is negative as a signed count; 0x7FFFFFFF records cannot fit in 4 + 556 bytes;
    // cut(16 + 10) removes the event and the last ten bytes of the head; cut(8) leaves half an
    // event; even one trailing byte is refused.
    const Case cases[] = {
        {"no bytes", QByteArray()},
        {"half a count", Image().bytes(3, 0).array()},
        {"negative count", Image().u32(0xFFFFFFFF).array()},
        {"count far beyond the length", Image().u32(0x7FFFFFFF).bytes(556, 0).array()},
        {"count of one without a record", Image().u32(1).array()},
        {"two counted, one there", Image().u32(2).head(u"a", 0x10424, 0).array()},
        {"record cut inside its head", Image(good).cut(16 + 10).array()},
        {"negative event count", Image().u32(1).head(u"a", 0x10424, 0xFFFFFFFF).array()},
        {"event count beyond the length",
         Image().u32(1).head(u"a", 0x10424, 0x10000000).event(0, 0, 0, 0).array()},
        {"last event cut short", Image(good).cut(8).array()},
        {"bytes after the last record", Image(good).bytes(1, 0).array()},
        {"all 0xFF", Image().bytes(4096, 0xFF).array()},
    };
    const MacroList untouched = {macro(QStringLiteral("keep"), {MacroEvent::delay(5)})};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = write("hostile.mac", c.bytes);
        MacroList list = untouched;
        const MacroFileResult loaded = LoadMacroFile(file, list);
        EXPECT_EQ(macroFileStatus(loaded), MacroFileStatus::Damaged);
        EXPECT_TRUE(loaded.message().contains(QStringLiteral("hostile.mac")))
            << loaded.message().toStdString();
        EXPECT_EQ(list, untouched);
        EXPECT_EQ(macroFileStatus(MergeMacroFile(file, list)), MacroFileStatus::Damaged);
        EXPECT_EQ(list, untouched);
    }
    // The good image loads, so the refusals above come from the damage, not from the helper.
    MacroList list = untouched;
    EXPECT_TRUE(LoadMacroFile(write("good.mac", good.array()), list));
    EXPECT_EQ(list.at(0).name, QStringLiteral("ok"));
}

TEST_F(MacroFile, MissingAndUnwritableFiles) {
    MacroList list = {macro(QStringLiteral("keep"), {})};
    const MacroList untouched = list;
    // A missing path is reported as Missing for both Load and Merge, apart from other failures.
    EXPECT_EQ(macroFileStatus(LoadMacroFile(path("none.mac"), list)), MacroFileStatus::Missing);
    EXPECT_EQ(macroFileStatus(MergeMacroFile(path("none.mac"), list)), MacroFileStatus::Missing);
    // A folder exists, so it is not Missing but Failed.
    EXPECT_EQ(macroFileStatus(LoadMacroFile(m_folder.path(), list)), MacroFileStatus::Failed); // a folder
    EXPECT_EQ(list, untouched);

    // Saving into a folder that does not exist fails and names the file.
    const MacroFileResult saved = SaveMacroFile(path("no/such/folder/x.mac"), list);
    EXPECT_EQ(macroFileStatus(saved), MacroFileStatus::Failed);
    EXPECT_TRUE(saved.message().contains(QStringLiteral("x.mac")));
}

TEST_F(MacroFile, SavedFilesAreTheUsersAlone) {
    const QString created = path("new.mac");
    ASSERT_TRUE(SaveMacroFile(created, {CMacro::New(QStringLiteral("secret"))}));
    // The first check masks out every User, Group and Other flag and requires exactly owner read
    // and write; the second requires no read for group or others.
    const auto userOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto everyone = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup |
                          QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(created) & ~everyone, userOnly);
    EXPECT_EQ(QFile::permissions(created) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // An existing file readable by all is replaced by a private one.
    const QString existing = write("old.mac", QByteArray(4, 0));
    // The file is made readable by group and others before the save.
    ASSERT_TRUE(QFile::setPermissions(existing, userOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(SaveMacroFile(existing, {}));
    // The save must have dropped read for group and others.
    EXPECT_EQ(QFile::permissions(existing) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(MacroFile, TheProgramsFileLivesInItsDataFolder) {
    // The fallback path sits in the program's own data folder, and that folder must exist after
    // the call.
    const QString fallback = DefaultMacroFilePath();
    EXPECT_TRUE(fallback.endsWith(QStringLiteral("/TOLVARNCONTROLCENTER/TolvarnMacro.mac")))
        << fallback.toStdString();
    EXPECT_TRUE(QFileInfo(fallback).dir().exists());

    const QString remembered = write("chosen.mac", QByteArray(4, 0));
    // An existing file is kept; a missing file, a folder or an empty path gives the fallback.
    EXPECT_EQ(ChooseMacroFile(remembered), remembered);
    EXPECT_EQ(ChooseMacroFile(path("gone.mac")), fallback);
    EXPECT_EQ(ChooseMacroFile(m_folder.path()), fallback);
    EXPECT_EQ(ChooseMacroFile(QString()), fallback);

    // A remembered path must be read back unchanged.
    ASSERT_TRUE(RememberMacroFile(remembered));
    EXPECT_EQ(RememberedMacroFile(), remembered);
}

} // namespace
