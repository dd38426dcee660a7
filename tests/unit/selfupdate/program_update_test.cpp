/*
 * Tests the self-update check: parsing the version out of the info file, the version text, the
 * rule that only a greater version is offered, and CProgramUpdateCheck against a loopback update
 * server. A check writes into a ProgramUpdateState and reports through its finished signal, which
 * runCheck waits on; stalled, trickling, missing or malformed files all end with false and offer
 * nothing.
 */
#include "app/program_update.h"
#include "app/program_update_check.h"
#include "e2e/firmware/update_server.h"
#include "platform/clock.h"
#include "support/scripted_prompts.h"

#include <optional>

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(ProgramUpdate, VersionLineOfTheInfoFile) {
    struct Case {
        const char* content;
        std::optional<DWORD> version;
    };
    // Only the second line is read; its text after the first '=' is trimmed and must be plain
    // decimal digits, leading zeros allowed, no sign. The value must fit in three bytes, at most
    // 16,777,215. The first line may be empty, as in the "v=7" case.
    const Case cases[] = {
        {"[TolvarnControlCenter]\nVersion=66058\n", 66058},
        {"[TolvarnControlCenter]\r\nVersion=66058\r\n", 66058},
        {"x\nVersion=66057", 66057},
        {"x\nVersion= 66058 ", 66058},
        {"x\nVersion=0066058", 66058},
        {"\nv=7", 7},
        {"x\nv=66058\nv=99999\n", 66058}, // further lines do not count
        {"x\nVersion=16777215", 0xFFFFFF},
        {"x\nVersion=16777216", std::nullopt}, // beyond three version bytes
        {"x\nVersion=99999999999999999999", std::nullopt},
        {"x\nVersion=-1", std::nullopt},
        {"x\nVersion=+5", std::nullopt},
        {"x\nVersion=abc", std::nullopt},
        {"x\nVersion=12abc", std::nullopt},
        {"x\nVersion=1 2", std::nullopt},
        {"x\nVersion=", std::nullopt},
        {"x\nA=B=66058", std::nullopt},     // only the text after the first '=' counts
        {"x\nVersion 66058", std::nullopt}, // no '='
        {"Version=66058", std::nullopt},    // one line only
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseProgramInfo(QByteArray(c.content)), c.version) << '"' << c.content << '"';
}

TEST(ProgramUpdate, VersionTexts) {
    // Each byte prints as one hexadecimal digit, the first before the point: 0x010209 gives 1.29,
    // and 66058, which is 0x01020A, gives 1.2A.
    EXPECT_EQ(FormatSwVersion(0x010209), "1.29");
    EXPECT_EQ(FormatSwVersion(0x01020A), "1.2A");
    EXPECT_EQ(FormatSwVersion(0x0A0B0C), "A.BC");
    EXPECT_EQ(FormatSwVersion(0), "0.00");
    EXPECT_EQ(UpdateItemText(kProgramVersion, 66058), "UPDATE SW(1.29)=>(1.2A)");
}

TEST(ProgramUpdate, OnlyAGreaterVersionIsOffered) {
    // Offer succeeds only for a version above both the running one and any offered before; a
    // refused offer keeps the earlier flag and number.
    ProgramUpdateState state;
    EXPECT_FALSE(state.Offer(kProgramVersion));
    EXPECT_FALSE(state.Offer(kProgramVersion - 1));
    EXPECT_FALSE(state.m_bNewSwVersion);
    EXPECT_EQ(state.m_nNewSwVersion, 0u);

    EXPECT_TRUE(state.Offer(66058));
    EXPECT_TRUE(state.m_bNewSwVersion);
    EXPECT_EQ(state.m_nNewSwVersion, 66058u);

    // A later check with an equal or lower version keeps what was offered.
    EXPECT_FALSE(state.Offer(66058));
    EXPECT_FALSE(state.Offer(kProgramVersion));
    EXPECT_EQ(state.m_nNewSwVersion, 66058u);
    EXPECT_TRUE(state.m_bNewSwVersion);

    EXPECT_TRUE(state.Offer(66060));
    EXPECT_EQ(state.m_nNewSwVersion, 66060u);
}

class ProgramUpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TOLVARN_UPDATE_BASE", m_server.base().toUtf8());
        platform::Clock::setScaleForTesting(0.01); // the 60 s deadline becomes 600 ms
    }
    void TearDown() override {
        platform::Clock::setScaleForTesting(1.0);
        qunsetenv("TOLVARN_UPDATE_BASE");
    }

    // Runs one check to its end; what it reported.
    std::optional<bool> runCheck(CProgramUpdateCheck& check) {
        QSignalSpy finished(&check, &CProgramUpdateCheck::finished);
        if (!check.Start())
            return std::nullopt;
        if (!finished.wait(30000))
            return std::nullopt;
        return finished.at(0).at(0).toBool();
    }

    firmwaretest::UpdateServer m_server;
    ProgramUpdateState m_state;
};

TEST_F(ProgramUpdateCheck, NewerVersionOnTheServerIsOffered) {
    m_server.serve(kProgramInfoPath, "[TolvarnControlCenter]\r\nVersion=66058\r\n");
    CProgramUpdateCheck check(m_state);
    EXPECT_EQ(runCheck(check), true);
    EXPECT_TRUE(m_state.m_bNewSwVersion);
    EXPECT_EQ(UpdateItemText(m_state.m_nSwVersion, m_state.m_nNewSwVersion), "UPDATE SW(1.29)=>(1.2A)");

    // The same version again, and then a lower one: nothing changes.
    EXPECT_EQ(runCheck(check), false);
    m_server.serve(kProgramInfoPath, "x\nVersion=66057\n");
    EXPECT_EQ(runCheck(check), false);
    EXPECT_EQ(m_state.m_nNewSwVersion, 66058u);
    // Each run asks the server again: three runs, three requests.
    EXPECT_EQ(m_server.requests(), 3);
}

TEST_F(ProgramUpdateCheck, OneCheckAtATime) {
    m_server.serve(kProgramInfoPath, "x\nVersion=66058\n");
    // After 2 bytes the server stalls, so the first check stays busy while both later Start calls
    // are refused, the second even on another object.
    m_server.stallAfter(kProgramInfoPath, 2);
    CProgramUpdateCheck first(m_state);
    CProgramUpdateCheck second(m_state);
    QSignalSpy finished(&first, &CProgramUpdateCheck::finished);
    ASSERT_TRUE(first.Start());
    EXPECT_FALSE(first.Start());
    EXPECT_FALSE(second.Start());
    ASSERT_TRUE(finished.wait(30000));
    // The stalled download is abandoned at the scaled deadline, so nothing is offered.
    EXPECT_FALSE(m_state.m_bNewSwVersion);
}

TEST_F(ProgramUpdateCheck, StalledServerIsAbandonedAtTheDeadline) {
    m_server.serve(kProgramInfoPath, "x\nVersion=66058\n");
    m_server.stallAfter(kProgramInfoPath, 0);
    CProgramUpdateCheck check(m_state);
    EXPECT_EQ(runCheck(check), false);
    EXPECT_FALSE(m_state.m_bNewSwVersion);
    EXPECT_EQ(m_state.m_nNewSwVersion, 0u);
}

// A server that sends a byte now and then, less than 1 KiB in a minute (600 ms here), ends
// the check as any failed download: silently, offering nothing.
TEST_F(ProgramUpdateCheck, ATricklingServerEndsTheCheckSilently) {
    // At one byte per 20 ms the 5000 filler bytes would need 100 s, so the check ends long before
    // the version line; the scripted prompts show no message was raised.
    m_server.serve(kProgramInfoPath, QByteArray(5000, ';') + "\nVersion=66058\n");
    m_server.trickle(kProgramInfoPath, 1, std::chrono::milliseconds(20));
    testsupport::ScopedScriptedPrompts prompts;
    CProgramUpdateCheck check(m_state);
    EXPECT_EQ(runCheck(check), false);
    EXPECT_FALSE(m_state.m_bNewSwVersion);
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_F(ProgramUpdateCheck, MissingOrMalformedFileOffersNothing) {
    CProgramUpdateCheck check(m_state);
    EXPECT_EQ(runCheck(check), false); // 404
    m_server.serve(kProgramInfoPath, "x\nVersion=-1\n");
    EXPECT_EQ(runCheck(check), false);
    EXPECT_FALSE(m_state.m_bNewSwVersion);
}

TEST_F(ProgramUpdateCheck, CheckOwnerGoingAwayStopsTheCheck) {
    m_server.serve(kProgramInfoPath, "x\nVersion=66058\n");
    m_server.stallAfter(kProgramInfoPath, 0);
    {
        CProgramUpdateCheck check(m_state);
        ASSERT_TRUE(check.Start());
    } // cancels and joins; nothing arrives afterwards
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_state.m_bNewSwVersion);
    // A new check starts at once, so the destroyed one no longer blocks the one-at-a-time rule.
    CProgramUpdateCheck next(m_state);
    EXPECT_TRUE(next.Start());
}

} // namespace
