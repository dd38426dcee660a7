// The program as a process: a second copy, and LED switches from the command line.
#include "e2e/hub/program_process.h"
#include "keypads/keypad_model.h"
#include "keypads/keypad_reprogram_block.h"
#include "support/simulated_bus.h"

#include <algorithm>
#include <csignal>
#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <gmock/gmock.h>

namespace {

using Leds = std::array<std::uint8_t, 6>;

using processtest::kStartMs;
using processtest::ProgramCopy;
using processtest::ProgramProcess;

// The first copy logs this each time it shows itself, so counting it shows whether a later copy
// made it show again.
const QString kShown = QStringLiteral("show, devices:");

class SecondCopy : public ProgramProcess, public testing::WithParamInterface<const char*> {};

TEST_P(SecondCopy, MakesTheFirstShowAndEnds) {
    bus.simulator().addDevice(devsim::Product::NumPad);
    bus.simulator().addDevice(devsim::Product::Zephyk);
    auto first = start();
    ASSERT_TRUE(first->waitForLog(kShown)) << first->log().toStdString();

    QStringList arguments;
    // An empty parameter starts the second copy with no arguments at all, not with one empty
    // argument.
    if (*GetParam() != '\0')
        arguments << QString::fromUtf8(GetParam());
    auto second = start(arguments);
    ASSERT_TRUE(second->waitForEnd());
    EXPECT_EQ(second->exitCode(), 0);
    // A second occurrence of the text in the first copy's log is what shows that the second copy
    // reached it.
    EXPECT_TRUE(first->waitForLog(kShown, 2)) << first->log().toStdString();
    // The second copy made no hub of its own, and no device heard from either copy.
    EXPECT_FALSE(second->log().contains(QStringLiteral("tray icon added"))) << second->log().toStdString();
    // Every transcript entry must come from a device, so neither copy sent any report.
    for (const devsim::TranscriptEntry& entry : bus.simulator().transcript())
        EXPECT_FALSE(entry.toDevice) << entry.socketName;
}

INSTANTIATE_TEST_SUITE_P(CommandLines, SecondCopy, testing::Values("", "/hide"));

TEST_F(ProgramProcess, LedSwitchesInTheFirstCopyReachTheSplitKeyboardAndEndIt) {
    devsim::Device& split = bus.simulator().addDevice(devsim::Product::Split);
    split.setLeds({1, 0, 1, 0, 0, 1});
    // An updater left by an earlier run.
    const QString dataFolder = home() + QStringLiteral("/Documents/TOLVARNCONTROLCENTER");
    // The leftover updater is an empty file; the test only checks that it is gone afterwards.
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    QFile leftOver(dataFolder + QStringLiteral("/TolvarnControlCenterUpdate.exe"));
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    leftOver.close();

    auto copy = start(
        {QStringLiteral("led2"), QStringLiteral("on"), QStringLiteral("led5"), QStringLiteral("controloff")});
    ASSERT_TRUE(copy->waitForEnd()) << copy->log().toStdString();
    EXPECT_EQ(copy->exitCode(), 0);
    // Traced from the starting values {1,0,1,0,0,1}: "led2 on" turns the second value from 0 to 1,
    // "led5 controloff" turns the fifth from 0 to 2, and the other values keep their starting
    // values.
    const Leds expected{1, 1, 1, 0, 2, 1};
    EXPECT_EQ(split.leds(), expected);
    EXPECT_FALSE(copy->log().contains(QStringLiteral("tray icon added"))) << copy->log().toStdString();
    // The first copy has written where it lives and cleared its data folder of the old updater.
    const QSettings profile(home() +
                                QStringLiteral("/config/TOLVARNCONTROLCENTER/tolvarn-control-center.conf"),
                            QSettings::IniFormat);
    // The profile has to hold the canonical path of the executable, so a path reached through a
    // link would not match.
    EXPECT_EQ(profile.value(QStringLiteral("TOLVARNCONTROLCENTER/ExecuteFile")).toString(),
              QFileInfo(QStringLiteral(TOLVARN_APP_EXECUTABLE)).canonicalFilePath());
    // exists() checks the path again on disk, so it sees the deletion done by the program.
    EXPECT_FALSE(leftOver.exists());

    std::vector<devsim::TranscriptEntry> sent;
    for (const devsim::TranscriptEntry& entry : bus.simulator().transcript()) {
        if (entry.toDevice)
            sent.push_back(entry);
    }
    // Exactly two reports reach the device. The first carries 0x06 and then 0x00. The second
    // starts 0x00 0x06 0x01, then holds the six LED values in order, and is filled out with 0xCC
    // to its end.
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[0].report[1], 0x06);
    EXPECT_EQ(sent[0].report[2], 0x00);
    const std::array<std::uint8_t, 9> head{0x00, 0x06, 0x01, 1, 1, 1, 0, 2, 1};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), sent[1].report.begin()));
    EXPECT_TRUE(std::all_of(sent[1].report.begin() + 9, sent[1].report.end(),
                            [](auto byte) { return byte == 0xCC; }));
}

TEST_F(ProgramProcess, LedSwitchesOfASecondCopyAreSentByItAlone) {
    devsim::Device& split = bus.simulator().addDevice(devsim::Product::Split);
    bus.simulator().addDevice(devsim::Product::NumPad);
    bus.simulator().addDevice(devsim::Product::Zephyk);
    split.setLeds({0, 0, 0, 0, 0, 0});
    auto first = start();
    ASSERT_TRUE(first->waitForLog(kShown)) << first->log().toStdString();

    auto second = start({QStringLiteral("led3"), QStringLiteral("on")});
    ASSERT_TRUE(second->waitForEnd());
    EXPECT_EQ(second->exitCode(), 0);
    // Only the third value changes, from 0 to 1, as "led3 on" asks.
    const Leds expected{0, 0, 1, 0, 0, 0};
    EXPECT_EQ(split.leds(), expected);
    // The first copy heard nothing.
    EXPECT_EQ(first->log().count(kShown), 1) << first->log().toStdString();
}

TEST_F(ProgramProcess, ASecondCopyShowsTheHubWhenNoPageWasEverOpened) {
    bus.simulator().addDevice(devsim::Product::NumPad);
    bus.simulator().addDevice(devsim::Product::Zephyk);
    // Started with /hide, the first copy never logs kShown, so the wait is on its start-up line.
    auto first = start({QStringLiteral("/hide")});
    ASSERT_TRUE(first->waitForLog(QStringLiteral("devices at start:"))) << first->log().toStdString();

    auto second = start();
    ASSERT_TRUE(second->waitForEnd());
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(first->waitForLog(QStringLiteral("show the hub"))) << first->log().toStdString();
}

// Gives 0 when stat fails, and the test asserts a nonzero inode before relying on it. A rewrite
// that replaces the file gives it a new inode, while an untouched file keeps its old one.
ino_t inodeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

class EndingSignal : public ProgramProcess, public testing::WithParamInterface<int> {};

TEST_P(EndingSignal, EndsTheProgramAsItsExitDoes) {
    bus.simulator().addDevice(devsim::Product::NumPad);
    bus.simulator().addDevice(devsim::Product::Zephyk);
    // A profile from an earlier run, which start-up has no reason to write again.
    {
        QSettings profile(profileFile(), QSettings::IniFormat);
        profile.setValue(QStringLiteral("TOLVARNCONTROLCENTER/ExecuteFile"),
                         QFileInfo(QStringLiteral(TOLVARN_APP_EXECUTABLE)).canonicalFilePath());
    }
    const ino_t profileBefore = inodeOf(profileFile());
    ASSERT_NE(profileBefore, 0U);

    auto copy = start();
    ASSERT_TRUE(copy->waitForLog(kShown)) << copy->log().toStdString();
    // The icon follows the first paint; the end is to take it away again.
    ASSERT_TRUE(copy->waitForLog(QStringLiteral("tray icon added"))) << copy->log().toStdString();
    ASSERT_TRUE(QFile::exists(lockFile()));
    // Nothing is saved on the way up: the settings wait for the end.
    EXPECT_EQ(inodeOf(profileFile()), profileBefore);
    EXPECT_FALSE(QFile::exists(settingsFile()));

    // Each of SIGTERM, SIGINT and SIGHUP must lead to a normal exit with code 0. The program must
    // remove its tray icon, write its settings and delete its lock file.
    copy->signal(GetParam());
    ASSERT_TRUE(copy->waitForEnd()) << copy->log().toStdString();
    EXPECT_EQ(copy->exitCode(), 0) << copy->log().toStdString();
    EXPECT_TRUE(copy->log().contains(QStringLiteral("tray icon removed"))) << copy->log().toStdString();
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Initialization"));
    // The settings file did not exist before the signal, so these keys were all written during the
    // shutdown.
    EXPECT_EQ(settings.childKeys().size(), 23);
    EXPECT_EQ(settings.value(QStringLiteral("RecOptions")).toInt(), 183);
    EXPECT_FALSE(QFile::exists(lockFile()));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::Values(SIGTERM, SIGINT, SIGHUP));

// A fresh NumPad holds no key map, so its page writes an empty one right after its first
// read: 17 pieces, slowed down here so that the program can be ended on the way.
class WriteAtTheEnd : public ProgramProcess {
protected:
    // Device replies to HIDCMD_WRITE come 80 ms late, so the 17 pieces take at least 1.36 s in
    // all. That leaves time to signal the program halfway through.
    devsim::Device& slowNumPad() {
        devsim::Device& numPad = bus.simulator().addDevice(devsim::Product::NumPad);
        devsim::Faults faults;
        faults.lateReply = std::chrono::milliseconds(80);
        faults.lateReplyCode = HIDCMD_WRITE;
        numPad.setFaults(faults);
        return numPad;
    }
    std::size_t piecesWritten() {
        std::size_t count = 0;
        for (const devsim::TranscriptEntry& entry : bus.simulator().transcript()) {
            // The size check comes before report[1] is read, so a one-byte report is never indexed
            // past its data.
            if (entry.toDevice && entry.size > 1 && entry.report[1] == HIDCMD_WRITE)
                ++count;
        }
        return count;
    }
    // Polls the transcript every 5 ms for up to kStartMs, 30 s.
    bool waitForPieces(std::size_t count) {
        const QDeadlineTimer deadline(kStartMs);
        while (!deadline.hasExpired()) {
            if (piecesWritten() >= count)
                return true;
            QThread::msleep(5);
        }
        return false;
    }
    // Reads layer 0 from the device's data flash, one block long, at the first layer address of
    // the NumPad model.
    static std::vector<std::uint8_t> layer0(const devsim::Device& numPad) {
        return numPad.readFlash(REGION_DATAFLASH, keypadModel(KeypadKind::NumPad).layerAddresses[0],
                                KEYPAD_BLOCK_SIZE);
    }
    // The bytes an empty NumPad block encodes to, which is what a finished write leaves in layer
    // 0.
    static std::vector<std::uint8_t> emptyMap() {
        const KeypadBlockImage image = emptyKeypadBlock(KeypadKind::NumPad).encode();
        return {image.begin(), image.end()};
    }
};

TEST_F(WriteAtTheEnd, SigtermDuringAKeyMapWriteEndsTheProgramOnlyAfterTheWholeBlock) {
    devsim::Device& numPad = slowNumPad();
    auto copy = start();
    // Between 5 and 16 pieces written means the signal lands inside the block write.
    ASSERT_TRUE(waitForPieces(5)) << copy->log().toStdString();
    ASSERT_LT(piecesWritten(), 17U);
    copy->signal(SIGTERM);
    ASSERT_TRUE(copy->waitForEnd()) << copy->log().toStdString();
    EXPECT_EQ(copy->exitCode(), 0);
    EXPECT_TRUE(copy->log().contains(QStringLiteral("waiting for a block write to end")))
        << copy->log().toStdString();
    // All 17 pieces went out after the signal, and the device saw one finish.
    EXPECT_EQ(piecesWritten(), 17U);
    EXPECT_EQ(layer0(numPad), emptyMap());
    EXPECT_EQ(numPad.finishCount(), 1U);
}

TEST_F(WriteAtTheEnd, AStartAfterAKilledWriteFindsTheCutKeyMapAndSaysSo) {
    devsim::Device& numPad = slowNumPad();
    {
        auto killed = start();
        ASSERT_TRUE(waitForPieces(5)) << killed->log().toStdString();
        // SIGKILL cannot be caught, so the write stops where it was, with no finish sent.
        killed->signal(SIGKILL);
        // The result is ignored: a killed process does not end normally, so waitForEnd gives
        // false.
        killed->waitForEnd();
    }
    ASSERT_TRUE(IsCutKeyMapBlock(layer0(numPad), keypadKeyMapLayout(KeypadKind::NumPad)));
    EXPECT_EQ(numPad.finishCount(), 0U);

    // With the faults cleared, the next start writes at full speed.
    numPad.setFaults({});
    auto next = start();
    ASSERT_TRUE(next->waitForLog(QStringLiteral("is damaged"))) << next->log().toStdString();
    // The keypad then gets its empty map in place of the cut one.
    const QDeadlineTimer deadline(kStartMs);
    // Polls every 20 ms until layer 0 holds the empty map or the 30 s run out.
    while (!deadline.hasExpired() && layer0(numPad) != emptyMap())
        QThread::msleep(20);
    EXPECT_EQ(layer0(numPad), emptyMap());
    next->signal(SIGTERM);
    EXPECT_TRUE(next->waitForEnd()) << next->log().toStdString();
}

} // namespace
