#include "device/firmware_update_target.h"
#include "device/ui/update_dialog.h"
#include "e2e/firmware/dialog_run.h"
#include "e2e/firmware/firmware_fixture.h"
#include "support/scripted_prompts.h"

#include <gtest/gtest.h>

using namespace firmwaretest;

namespace {

// One update of the split keyboard from a file: its boot loader rewritten (58 pieces), the
// application flash erased and written (3 pieces). A fault is put at one piece of it.
constexpr std::size_t kImageSize = 120;
constexpr auto kPatience = std::chrono::seconds(10);

enum class Phase { LdromErase, Ldrom, ApromErase, Aprom };
enum class Fault { NoReply, Refused, Disconnect };

struct Row {
    Phase phase;
    Fault fault;
    std::uint32_t report;     // the faulty report, counted from 1 over the whole update
    std::uint32_t writePiece; // its number among the write pieces, for Refused
};

std::vector<BYTE> image() {
    return pattern(kImageSize, 6);
}

// The device, and the page's fields offering the image as 1.2A, which it then runs.
FirmwareUpdateTarget prepare(Bench& bench, devsim::Device& device) {
    bench.installLdromImage(PID_DORLANITE);
    device.setVersionAfterFlash(0x01020A);
    FirmwareUpdateTarget target = pageFields();
    offerFirmware(target, bench.path("fw.suf"), sufFileFor(image(), HID_VID, PID_DORLANITE));
    return target;
}

// Every boot-loader piece goes through the same bounded resend; the table takes the first
// two, the middle one and the last two of them unless TOLVARN_EVERY_LDROM_PIECE is set.
bool ldromPieceSampled(std::uint32_t piece, std::uint32_t pieces) {
    if (qEnvironmentVariableIsSet("TOLVARN_EVERY_LDROM_PIECE"))
        return true;
    return piece <= 2 || piece == (pieces + 1) / 2 || piece + 1 >= pieces;
}

// The reports of a clean update, from which every row takes the place of its fault.
std::vector<Row> rows() {
    static const std::vector<Row> table = [] {
        Bench bench;
        testsupport::ScopedScriptedPrompts prompts;
        FirmwareUpdateTarget target = prepare(bench, bench.simulator().addDevice(devsim::Product::Split));
        EXPECT_EQ(runUpdate(target, UPDKIND_DORLANITE, PID_DORLANITE), static_cast<int>(IDOK));
        std::vector<Row> result;
        std::uint32_t report = 0;
        std::uint32_t writePiece = 0;
        const auto packets = reportsToDevice(bench.simulator());
        const auto ldromPieces =
            static_cast<std::uint32_t>(countPackets(packets, HIDCMD_WRITE, REGION_LDROM));
        for (const auto& packet : packets) {
            ++report;
            std::optional<Phase> phase;
            if (packet[0] == HIDCMD_ERASE)
                phase = packet[1] == REGION_LDROM ? Phase::LdromErase : Phase::ApromErase;
            if (packet[0] == HIDCMD_WRITE) {
                ++writePiece;
                phase = packet[2] == REGION_LDROM ? Phase::Ldrom : Phase::Aprom;
            }
            if (!phase || (*phase == Phase::Ldrom && !ldromPieceSampled(writePiece, ldromPieces)))
                continue;
            for (const Fault fault : {Fault::NoReply, Fault::Refused, Fault::Disconnect}) {
                // An erase is either answered or not: it has no refusal of its own.
                if (fault == Fault::Refused && packet[0] == HIDCMD_ERASE)
                    continue;
                result.push_back({*phase, fault, report, packet[0] == HIDCMD_WRITE ? writePiece : 0});
            }
        }
        return result;
    }();
    return table;
}

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    static const char* const phases[] = {"LdromErase", "Ldrom", "ApromErase", "Aprom"};
    static const char* const faults[] = {"NoReply", "Refused", "Disconnect"};
    return std::string(phases[static_cast<int>(info.param.phase)]) + "_" +
           faults[static_cast<int>(info.param.fault)] + "_" + std::to_string(info.param.report);
}

class Interruption : public ::testing::TestWithParam<Row> {};

TEST_P(Interruption, EndsWithoutSuccessAndASecondUpdateCompletes) {
    const Row& row = GetParam();
    Bench bench;
    testsupport::ScopedScriptedPrompts prompts;
    prompts->allowMessages();
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Split);
    FirmwareUpdateTarget target = prepare(bench, device);

    devsim::Faults faults;
    switch (row.fault) {
    case Fault::NoReply:
        faults.silentAfterReports = row.report - 1;
        break;
    case Fault::Refused:
        faults.refuseWritePiece = row.writePiece;
        faults.refuseWritePieceCount = 0; // and every piece after it
        break;
    case Fault::Disconnect:
        faults.disconnectAfterReports = row.report - 1;
        break;
    }
    device.setFaults(faults);
    bench.simulator().clearTranscript();

    QStringList status;
    EXPECT_NE(runUpdate(target, UPDKIND_DORLANITE, PID_DORLANITE, &status), static_cast<int>(IDOK));
    const std::string log = status.join(" | ").toStdString();
    EXPECT_TRUE(untouched(target));
    ASSERT_FALSE(status.isEmpty());
    EXPECT_FALSE(status.last().isEmpty());

    const auto packets = reportsToDevice(bench.simulator());
    const bool applicationPhase = row.phase == Phase::ApromErase || row.phase == Phase::Aprom;
    if (applicationPhase) {
        // Only the reset into the boot loader: none back into the half-written application.
        EXPECT_EQ(countPackets(packets, HIDCMD_RESET), 1u) << log;
        EXPECT_TRUE(status.last().contains("Update Failed!")) << log;
        // Where the device is, as the failure left it.
        EXPECT_EQ(status.last().contains("was unplugged"), row.fault == Fault::Disconnect) << log;
        // The dialog tells what the device layer handed back, then its own word.
        const QStringList told = prompts->texts();
        const qsizetype failed = told.indexOf("Update Failed!");
        ASSERT_GT(failed, 0) << told.join(" | ").toStdString();
        EXPECT_TRUE(told[failed - 1].startsWith("Error Update")) << told.join(" | ").toStdString();
    } else {
        // The device keeps running its application; its boot loader is rewritten next time.
        EXPECT_EQ(countPackets(packets, HIDCMD_RESET), 0u) << log;
        EXPECT_EQ(countPackets(packets, HIDCMD_ERASE, REGION_APROM), 0u);
        EXPECT_TRUE(status.last().contains("boot loader could not be updated")) << log;
    }

    // The user plugs the device in again; it is where the failure left it.
    device.setFaults({});
    if (!device.present())
        device.plugIn();
    const devsim::Mode leftIn = applicationPhase ? devsim::Mode::BootLoader : devsim::Mode::Application;
    EXPECT_TRUE(device.waitForMode(leftIn, kPatience));

    prompts->allowMessages(false);
    QStringList second;
    EXPECT_EQ(runUpdate(target, UPDKIND_DORLANITE, PID_DORLANITE, &second), static_cast<int>(IDOK))
        << second.join(" | ").toStdString();
    EXPECT_TRUE(updated(target));
    EXPECT_TRUE(device.waitForMode(devsim::Mode::Application, kPatience));
    EXPECT_EQ(device.readFlash(REGION_APROM, 0, kImageSize), image());
    const LdromImageChoice choice = ldromImageForProduct(PID_DORLANITE);
    EXPECT_EQ(device.readFlash(REGION_LDROM, choice.layout.base, choice.size), ldromImageFor(PID_DORLANITE));
}

INSTANTIATE_TEST_SUITE_P(EveryPiece, Interruption, ::testing::ValuesIn(rows()), rowName);

} // namespace
