/*
 * Runs the simulator executable as a child process and checks it from outside. The child must
 * print "ready" once it is serving, with a socket file for each collection on the bus folder. On
 * SIGTERM or SIGINT it must exit with status 0, empty the bus folder, and leave its state and
 * transcript files. A later run has to start from that saved state. Command-line flags select the
 * boot loader mode and faults, and an unknown product name makes the child exit with status 2.
 * DevsimProcess spawns the child with stdout on a pipe, firstLine reads that pipe, and stop
 * signals and reaps the child.
 */
#include "devsim/flash_store.h"
#include "devsim_test_support.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

// Passed to posix_spawn so the child gets the test's own environment.
extern char** environ;

namespace devsim::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// tolvarn-devsim as a child process with its standard output on a pipe.
class DevsimProcess {
public:
    // The executable path becomes argv[0]; argv holds pointers into arguments, which stays alive
    // until posix_spawn has copied them.
    explicit DevsimProcess(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), TOLVARN_DEVSIM_EXECUTABLE);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int pipeFds[2];
        // O_CLOEXEC keeps the spare pipe ends out of the child; the dup2 action gives the child a
        // plain stdout on the write end.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        const int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        m_output = pipeFds[0];
        if (failed != 0)
            m_pid = -1;
    }
    // Kills and reaps a child still running, so no simulator outlives its test.
    ~DevsimProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_output);
    }

    // The first line it prints, or "" when none comes in time.
    std::string firstLine() {
        // Polls in 100 ms steps for up to 30 s and reads one byte at a time; it stops at a
        // newline, which is not kept, or at end of file or a read error.
        std::string line;
        char c = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd entry{m_output, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0)
                continue;
            if (::read(m_output, &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
        return line;
    }

    // Sends the signal and returns the exit status.
    int stop(int signal) {
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        // A death by signal gives -1, so a 0 here means the child caught the signal and exited
        // normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Signal 0 delivers nothing, so this only reaps a child that exits by itself.
    int wait() { return stop(0); }

private:
    pid_t m_pid = -1;
    int m_output = -1;
};

// A missing file gives an empty string, which then fails the substring checks.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DevsimExecutable, ServesUntilSignalledThenRemovesItsSocketsAndSavesState) {
    TempFolder folder;
    const std::string bus = folder / "bus";
    const std::string state = folder / "state";
    DevsimProcess process({"--bus", bus, "--state", state, "--version", "1.23", "--transcript",
                           folder / "transcript.txt", "zephyk", "numpad"});
    // The socket listing right below depends on "ready" being printed only after the sockets
    // exist.
    ASSERT_EQ(process.firstLine(), "ready");

    std::vector<std::string> sockets;
    for (const auto& entry : std::filesystem::directory_iterator(bus))
        sockets.push_back(entry.path().filename().string());
    // Each of the two products shows two collections, and the ff00 usage page marks the vendor
    // one.
    EXPECT_THAT(sockets, UnorderedElementsAre("1c6c_e002_00_0001_0006.sock", "1c6c_e002_01_ff00_0000.sock",
                                              "1c6c_c001_00_0001_0006.sock", "1c6c_c001_01_ff00_0000.sock"));

    platform::VirtualHidBus hidBus(bus);
    Link link(hidBus, "1c6c_e002_01_ff00_0000.sock");
    const auto version = link.exchange(commandPacket(HIDCMD_GET_VERSION));
    // "--version 1.23" comes back as the bytes 1, 2, 3 after the 0xF0 in payload byte 0.
    EXPECT_EQ(version[1], 1);
    EXPECT_EQ(version[3], 3);
    const std::vector<std::uint8_t> data{0x4B, 0x52, 0x41, 0x4D};
    // Status 1 in payload byte 1 means the write was accepted.
    EXPECT_EQ(link.exchange(writePacket(REGION_DATAFLASH, KRAM_TABLE_ADDR, data))[1], 1);

    EXPECT_EQ(process.stop(SIGTERM), 0);
    // Stopping removes every socket the child made.
    EXPECT_TRUE(std::filesystem::is_empty(bus));

    EXPECT_THAT(readText(folder.path() / "state/1c6c_e002/device.txt"), HasSubstr("version=0x010203"));
    const auto region = readText(folder.path() / "state/1c6c_e002/region3.bin");
    // The saved region file, decoded, holds the four bytes at the address where they were written.
    const auto flash = decodeFlashFile(std::vector<std::uint8_t>(region.begin(), region.end()));
    EXPECT_EQ(flash.read(KRAM_TABLE_ADDR, 4), data);
    // The transcript logs the reply in hex, report id included, after the socket name.
    EXPECT_THAT(readText(folder.path() / "transcript.txt"),
                HasSubstr("1c6c_e002_01_ff00_0000.sock < 00f0010203"));

    // The next run starts from the saved state, and SIGINT stops it as well.
    DevsimProcess again({"--bus", bus, "--state", state, "zephyk"});
    ASSERT_EQ(again.firstLine(), "ready");
    Link second(hidBus, "1c6c_e002_01_ff00_0000.sock");
    const auto piece = second.exchange(readPacket(REGION_DATAFLASH, KRAM_TABLE_ADDR, 4));
    // Data from the second run start at report index 3, after the report id and two payload header
    // bytes.
    EXPECT_EQ(std::vector(piece.report.begin() + 3, piece.report.begin() + 7), data);
    EXPECT_EQ(again.stop(SIGINT), 0);
}

TEST(DevsimExecutable, StartsInTheBootLoaderWithFaultsFromTheCommandLine) {
    TempFolder folder;
    // In boot loader mode the product shows a single vendor collection, and --wrong-echo spoils
    // the echo of the read reply.
    DevsimProcess process({"--bus", folder / "bus", "--bootloader", "--wrong-echo", "harvex"});
    ASSERT_EQ(process.firstLine(), "ready");
    platform::VirtualHidBus bus(folder / "bus");
    const auto reply =
        Link(bus, "060b_2320_00_ff00_0000.sock").exchange(readPacket(REGION_DATAFLASH, ID_PAIR_ADDR, 4));
    ASSERT_TRUE(reply.transfer.ok());
    EXPECT_FALSE(replyEchoes(reply.payload(), 64, HIDCMD_READ));
    EXPECT_EQ(process.stop(SIGTERM), 0);
}

TEST(DevsimExecutable, ABadCommandLineIsRefused) {
    TempFolder folder;
    DevsimProcess process({"--bus", folder / "bus", "trackball"});
    // An unknown product name exits with status 2 before any bus folder is made.
    EXPECT_EQ(process.wait(), 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "bus"));
}

} // namespace
} // namespace devsim::testing
