// The kept macro store: only a whole store is kept and taken back, and the list the macro
// manager holds is not replaced by a page's read while it is open.
#include "device/device_macro.h"
#include "device/kept_macro_store.h"
#include "e2e/firmware/firmware_fixture.h"
#include "platform/byte_order.h"
#include "platform/data_folder.h"
#include "platform/safe_file.h"

#include <cstring>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

DeviceMacro named(const char* name, std::size_t steps = 1) {
    DeviceMacro macro;
    std::memcpy(macro.name.data(), name, std::strlen(name));
    for (std::size_t i = 0; i < steps; ++i)
        macro.items.push_back({DMW_KEY_REPORT, 10, {0, 0, 4, 0, 0, 0}});
    macro.itemCount = static_cast<WORD>(macro.items.size());
    return macro;
}

class KeptMacroStore : public testing::Test {
protected:
    QString path() const { return keptMacroStorePath(m_folder.path(), makeDeviceId(0x1C6C, 0xC101)); }
    void writeFile(const QByteArray& bytes) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_folder;
};

TEST_F(KeptMacroStore, AKeptStoreComesBackAsItWasKept) {
    EXPECT_TRUE(path().endsWith(QStringLiteral("/MacroStore_1C6C_C101.bin")));
    EXPECT_FALSE(loadKeptMacroStore(path()).has_value());

    const std::vector<DeviceMacro> macros = {named("Alpha", 3), named("Beta", 40)};
    ASSERT_TRUE(keepMacroStore(path(), macros));
    EXPECT_EQ(loadKeptMacroStore(path()), macros);

    // A store kept empty is an empty list, not no store.
    ASSERT_TRUE(keepMacroStore(path(), {}));
    EXPECT_EQ(loadKeptMacroStore(path()), std::vector<DeviceMacro>{});
}

TEST_F(KeptMacroStore, AnythingButAWholeStoreIsNoKeptStore) {
    const std::vector<DeviceMacro> macros = {named("Alpha", 3), named("Beta", 40)};
    ASSERT_TRUE(keepMacroStore(path(), macros));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();

    QByteArray cut = whole;
    cut.truncate(whole.size() - 10); // the last macro's steps run past the end
    QByteArray noMagic = whole;
    noMagic[0] = 'X';
    QByteArray erasedHeader = whole;
    for (int i = 0; i < static_cast<int>(DEVICE_MACRO_HEADER_SIZE); ++i)
        erasedHeader[static_cast<int>(KRAM_FIRST_MACRO_OFFSET) + i] = char(0xFF);
    for (const QByteArray& bytes : {cut, noMagic, erasedHeader}) {
        writeFile(bytes);
        EXPECT_FALSE(loadKeptMacroStore(path()).has_value());
    }

    // A folder or a pipe in its place is never read.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    EXPECT_FALSE(loadKeptMacroStore(path()).has_value());
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir().mkpath(path()));
    EXPECT_FALSE(loadKeptMacroStore(path()).has_value());
    EXPECT_FALSE(keepMacroStore(path(), macros));
}

// A record of the older naming (the model's block alone, no unit fields) is not read: a whole
// store under it is read whole, with a serial number and without, and kept as the unit's.
TEST(KeptMacroStoreRead, AWholeStoreUnderARecordOfTheOlderNamingIsReadWholeAndKept) {
    const DeviceId id = makeDeviceId(HID_VID, PID_ZEPHYK);
    const QString record = QStringLiteral("%1/BlockWrite_%2.rec")
                               .arg(platform::documentsDataFolder(), blockFileKey(id, KRAM_TABLE_PLACE));
    const std::vector<DeviceMacro> macros = {named("Alpha", 3), named("Beta", 7)};
    std::vector<BYTE> store(KRAM_MAGIC_SIZE);
    platform::putU32(store, 0, KRAM_MAGIC);
    const std::vector<BYTE> image = buildKramImage(macros);
    store.insert(store.end(), image.begin(), image.end());
    for (const char* serial : {"Z1", ""}) {
        SCOPED_TRACE(serial);
        QTemporaryDir kept;
        const QString keptPath = keptMacroStorePath(kept.path(), id);
        ASSERT_TRUE(platform::saveFileWhole(record, QByteArrayLiteral("\n")).isEmpty());
        firmwaretest::Bench bench;
        devsim::Device& zephyk = bench.simulator().addUnpluggedDevice(devsim::Product::Zephyk);
        zephyk.setSerialNumber(serial);
        zephyk.writeFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, store);
        zephyk.plugIn();
        CDeviceUpdate device;
        device.SetTarget(id);

        const MacroStoreRead read = ReadMacroStore(device, KRAM_CAPACITY_KEYBOARD, keptPath);
        EXPECT_FALSE(read.damaged());
        EXPECT_EQ(read.macros, macros);
        EXPECT_EQ(read.serialNumber, QString::fromLatin1(serial));
        EXPECT_EQ(loadKeptMacroStore(unitFilePath(keptPath, read.serialNumber)), macros);
        QFile::remove(record);
    }
}

class HeldDeviceMacros : public testing::Test {
protected:
    ~HeldDeviceMacros() override { theDeviceMacros.clear(); }
};

TEST_F(HeldDeviceMacros, APageReadWaitsForTheManagerUnlessItWroteAfterIt) {
    theDeviceMacros = {named("Manager")};
    {
        DeviceMacroHold hold;
        EXPECT_TRUE(DeviceMacrosHeld());
        TakeDeviceMacros({named("Fresh")});
        EXPECT_EQ(theDeviceMacros, std::vector<DeviceMacro>{named("Manager")});
    }
    EXPECT_FALSE(DeviceMacrosHeld());
    EXPECT_EQ(theDeviceMacros, std::vector<DeviceMacro>{named("Fresh")});

    // A read before the manager's write is out of date; one after it is the device's.
    theDeviceMacros = {named("Manager")};
    DeviceMacroHold hold;
    TakeDeviceMacros({named("Stale")});
    hold.Written();
    hold.Release();
    EXPECT_EQ(theDeviceMacros, std::vector<DeviceMacro>{named("Manager")});
    hold.Release(); // once only
    TakeDeviceMacros({named("Now")});
    EXPECT_EQ(theDeviceMacros, std::vector<DeviceMacro>{named("Now")});

    DeviceMacroHold second;
    second.Written();
    TakeDeviceMacros({named("After")});
    second.Release();
    EXPECT_EQ(theDeviceMacros, std::vector<DeviceMacro>{named("After")});
}

// The reader hears of its list only when it is handed over at the manager's close: a list
// taken at once is the reader's own already, and one that a later read or the manager's
// write took the place of is never handed over.
TEST_F(HeldDeviceMacros, OnlyTheListHandedOverAtTheCloseIsTold) {
    std::vector<QString> told;
    const auto reader = [&told](const QString& name) { return [&told, name] { told.push_back(name); }; };

    TakeDeviceMacros({named("Now")}, reader(QStringLiteral("now")));
    EXPECT_TRUE(told.empty());
    {
        DeviceMacroHold hold;
        TakeDeviceMacros({named("Earlier")}, reader(QStringLiteral("earlier")));
        TakeDeviceMacros({named("Later")}, reader(QStringLiteral("later")));
        EXPECT_TRUE(told.empty());
    }
    EXPECT_EQ(told, std::vector<QString>{QStringLiteral("later")});
    EXPECT_EQ(theDeviceMacros, std::vector<DeviceMacro>{named("Later")});

    told.clear();
    DeviceMacroHold hold;
    TakeDeviceMacros({named("Stale")}, reader(QStringLiteral("stale")));
    hold.Written();
    hold.Release();
    EXPECT_TRUE(told.empty());

    // Two managers: the list waits for the last to close.
    DeviceMacroHold first;
    DeviceMacroHold second;
    TakeDeviceMacros({named("Both")}, reader(QStringLiteral("both")));
    first.Release();
    EXPECT_TRUE(told.empty());
    second.Release();
    EXPECT_EQ(told, std::vector<QString>{QStringLiteral("both")});
}

} // namespace
