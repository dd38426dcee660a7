#include "mouse/kept_profile_table.h"
#include "mouse/profile_table.h"
#include "mouse/settings_by_page.h"
#include "platform/byte_order.h"

#include <numeric>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr DWORD kTag = ProfileTag(HID_VID, PID_HARVEX);

// Every slot tagged, each record and tail its own bytes, the Harvex as owner.
ProfileTable wholeTable() {
    ProfileTable table;
    for (std::size_t s = 0; s < PROFILE_SLOT_COUNT; ++s) {
        std::array<BYTE, MOUSE_SETTINGS_SIZE> bytes{};
        std::iota(bytes.begin(), bytes.end(), static_cast<BYTE>(40 * s + 1));
        table.slotRecords[s].tag = kTag;
        table.slotRecords[s].settings = MouseSettings::decode(bytes);
        table.slotRecords[s].tail.fill(static_cast<BYTE>(0x10 + s));
    }
    ProfileTableImage image = table.encode();
    platform::putU16(image, PROFILE_TABLE_OWNER_OFFSET, PID_HARVEX);
    platform::putU16(image, PROFILE_TABLE_OWNER_OFFSET + 2, HID_VID);
    return ProfileTable::decode(image);
}

// What a write of next cut after pieces whole pieces leaves: those pieces, then erased bytes.
ProfileTable cutWrite(const ProfileTable& next, std::size_t pieces) {
    ProfileTableImage image = next.encode();
    std::fill(image.begin() +
                  static_cast<std::ptrdiff_t>(std::min<std::size_t>(pieces * FLASH_PIECE_MAX, image.size())),
              image.end(), 0xFF);
    return ProfileTable::decode(image);
}

ProfileTable withNewWorkingSlot(const ProfileTable& table) {
    MouseSettings changed = table.slotRecords[0].settings;
    changed.DpiX[0] = 3200;
    changed.PollingRateIndex = 9;
    return withSlotReplaced(table, 0, kTag, changed);
}

struct CutCase {
    std::size_t pieces;
    bool workingSlotFromWrite; // the cut left the new working slot whole
};

class CutTable : public testing::TestWithParam<CutCase> {};

TEST_P(CutTable, IsDamagedAndRestoredFromTheKeptTable) {
    const ProfileTable kept = wholeTable();
    const ProfileTable next = withNewWorkingSlot(kept);
    const ProfileTable read = cutWrite(next, GetParam().pieces);
    ASSERT_TRUE(tableDamaged(read, kept));
    const WriteBase base = writeBaseFor(read, kept);
    ASSERT_TRUE(base.restored);
    for (std::size_t s = 1; s < PROFILE_SLOT_COUNT; ++s)
        EXPECT_EQ(base.table.slotRecords[s], kept.slotRecords[s]) << s;
    EXPECT_EQ(base.table.ownerId(), makeDeviceId(HID_VID, PID_HARVEX));
    // The working slot is either the cut write's whole record or the kept one, never a mix.
    const ProfileSlot& expected = GetParam().workingSlotFromWrite ? next.slotRecords[0] : kept.slotRecords[0];
    EXPECT_EQ(base.table.slotRecords[0].tag, expected.tag);
    EXPECT_EQ(base.table.slotRecords[0].settings, expected.settings);
}

INSTANTIATE_TEST_SUITE_P(Pieces, CutTable,
                         testing::Values(CutCase{0, false}, CutCase{1, false}, CutCase{4, false},
                                         CutCase{5, true}, CutCase{10, true}, CutCase{20, true},
                                         CutCase{36, true}));

TEST(KeptTable, AWholeTableIsTakenAsItReads) {
    const ProfileTable kept = wholeTable();
    // Another computer changed every profile: the owner is there, so it is no cut write.
    ProfileTable changed = withNewWorkingSlot(kept);
    changed.slotRecords[2].tag = 0;
    EXPECT_FALSE(tableDamaged(changed, kept));
    EXPECT_FALSE(writeBaseFor(changed, kept).restored);
    EXPECT_EQ(writeBaseFor(changed, kept).table, changed);
    // Without a kept table there is nothing to restore from.
    EXPECT_FALSE(writeBaseFor(cutWrite(kept, 3), std::nullopt).restored);
    // A kept table that had no owner itself cannot tell.
    EXPECT_FALSE(tableDamaged(cutWrite(kept, 3), cutWrite(kept, 36)));
}

// A mouse whose erase leaves its old bytes shows no erased owner after a cut write; the
// program's record of the write that did not end says it all the same.
TEST(KeptTable, ATableWhoseWriteWasCutIsRestoredWhateverItHolds) {
    const ProfileTable kept = wholeTable();
    ProfileTableImage mixed = withNewWorkingSlot(kept).encode();
    const ProfileTableImage old = kept.encode();
    std::copy(old.begin() + 5 * FLASH_PIECE_MAX, old.end(), mixed.begin() + 5 * FLASH_PIECE_MAX);
    const ProfileTable read = ProfileTable::decode(mixed);
    ASSERT_FALSE(tableDamaged(read, kept));
    const WriteBase base = writeBaseFor(read, kept, true);
    EXPECT_TRUE(base.restored);
    EXPECT_EQ(base.table, read);
    // Without a kept table it is still told, and written again from what it holds.
    EXPECT_TRUE(writeBaseFor(read, std::nullopt, true).restored);
    // An owner erased by the cut is taken from the kept table.
    EXPECT_EQ(writeBaseFor(cutWrite(kept, 3), kept, true).table.ownerId(), kept.ownerId());
}

TEST(KeptTable, OwnerFromTheMouseOrTheKeptTable) {
    const DeviceId harvex = makeDeviceId(HID_VID, PID_HARVEX);
    const DeviceId pro = makeDeviceId(HID_VID, PID_HARVEXPRO);
    EXPECT_EQ(mouseOwnerId(harvex, pro), harvex);
    EXPECT_EQ(mouseOwnerId(PROFILE_TABLE_ERASED_WORD, harvex), harvex);
    EXPECT_EQ(mouseOwnerId(PROFILE_TABLE_ERASED_WORD, std::nullopt), std::nullopt);
    EXPECT_EQ(mouseOwnerId(PROFILE_TABLE_ERASED_WORD, PROFILE_TABLE_ERASED_WORD), std::nullopt);
}

TEST(KeptTableFile, SavedAndLoadedWhole) {
    QTemporaryDir folder;
    const QString path = keptProfileTablePath(folder.path(), HID_VID, PID_HARVEX);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/MouseProfileTable_1C6C_C804.bin"))) << path.toStdString();
    EXPECT_EQ(loadKeptProfileTable(path), std::nullopt);
    ASSERT_TRUE(saveKeptProfileTable(path, wholeTable()));
    EXPECT_EQ(loadKeptProfileTable(path), wholeTable());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files) == QStringList{QFileInfo(path).fileName()});
}

TEST(KeptTableFile, AnythingButOneTableInARegularFileIsNoTable) {
    QTemporaryDir folder;
    const QString shortFile = folder.filePath(QStringLiteral("short.bin"));
    QFile file(shortFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100, '\x01'));
    file.close();
    EXPECT_EQ(loadKeptProfileTable(shortFile), std::nullopt);
    const QString fifo = folder.filePath(QStringLiteral("fifo.bin"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(loadKeptProfileTable(fifo), std::nullopt); // returns at once, nothing opened
    EXPECT_EQ(loadKeptProfileTable(QStringLiteral("/dev/zero")), std::nullopt);
    // A folder where the file should go: the save fails and says so.
    EXPECT_FALSE(saveKeptProfileTable(folder.path(), wholeTable()));
}

TEST(JostrelDefault, AdvancedTabKeepsTheRecord) {
    for (const MouseModel model :
         {MouseModel::Harvex3389, MouseModel::Harvex, MouseModel::HarvexPro, MouseModel::Jostrel}) {
        for (int page = MOUSE_PAGE_STATUS; page <= MOUSE_PAGE_UPDATE; ++page)
            EXPECT_EQ(defaultKeepsRecord(model, page),
                      model == MouseModel::Jostrel && page == MOUSE_PAGE_ADVANCED)
                << static_cast<int>(model) << " " << page;
    }
}

} // namespace
