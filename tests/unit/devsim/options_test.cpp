/*
 * Tests the simulator's command-line parsing: parseVersion on version text, a full command line
 * setting every path, mode and fault option, and the error text parseOptions gives for each kind
 * of mistake.
 */
#include "devsim/options.h"

#include <vector>

#include <gtest/gtest.h>

namespace devsim {
namespace {

// Takes the vector by value so a test can pass a brace list of string literals.
ParsedOptions parse(std::vector<std::string_view> arguments) {
    return parseOptions(arguments);
}

TEST(DevsimOptions, Versions) {
    struct Case {
        std::string_view text;
        std::optional<std::uint32_t> version;
    };
    // The dotted form is hex digits, a dot, then exactly two hex digits, each put in a byte of its
    // own, so "1.2A" gives 0x01, 0x02, 0x0A. The 0x form must fit in 24 bits, so 0x1000000 is
    // refused.
    const Case cases[] = {
        {"1.23", 0x010203},          {"1.2A", 0x01020A},      {"1F.00", 0x1F0000},   {"0x010209", 0x010209},
        {"1.2", std::nullopt},       {"1.234", std::nullopt}, {".23", std::nullopt}, {"1.2G", std::nullopt},
        {"0x1000000", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseVersion(c.text), c.version) << c.text;
}

TEST(DevsimOptions, FullCommandLine) {
    // Values are given both as the next argument and as --name=value; the arguments left over name
    // the devices, in order.
    const auto parsed = parse({"--bus",
                               "/tmp/bus",
                               "--state=/tmp/state",
                               "--version",
                               "1.23",
                               "--bootloader",
                               "--bootloader-kind",
                               "alt",
                               "--reply-delay-ms",
                               "1",
                               "--reset-delay-ms",
                               "5",
                               "--mouse-layout",
                               "vendor-on-mi02",
                               "--transcript",
                               "/tmp/t.txt",
                               "--no-reply-to",
                               "0xF0",
                               "--late-reply-ms",
                               "20",
                               "--vendor-collection-late-ms",
                               "300",
                               "--wrong-echo-to",
                               "243",
                               "--truncate-reply",
                               "10",
                               "--refuse-write-piece",
                               "3",
                               "--refuse-write-pieces",
                               "0",
                               "--discard-writes",
                               "1",
                               "--disconnect-after",
                               "7",
                               "--refuse-open",
                               "--strict-flash",
                               "--layout-in-place",
                               "zephyk",
                               "harvex"});
    // An empty error means the whole command line was accepted.
    ASSERT_EQ(parsed.error, "");
    const Options& o = parsed.options;
    EXPECT_EQ(o.busFolder, "/tmp/bus");
    EXPECT_EQ(o.stateFolder, "/tmp/state");
    EXPECT_EQ(o.transcriptFile, "/tmp/t.txt");
    EXPECT_EQ(o.devices, (std::vector{Product::Zephyk, Product::Harvex}));
    EXPECT_EQ(o.version, 0x010203u);
    EXPECT_TRUE(o.startInBootLoader);
    EXPECT_EQ(o.bootLoader, Mode::AltBootLoader);
    EXPECT_EQ(o.resetDelay, std::chrono::milliseconds(5));
    EXPECT_EQ(o.mouseLayout, MouseLayout::VendorOnMi02);
    // faultsGiven is set because fault options appear on the command line.
    ASSERT_TRUE(o.faultsGiven);
    Faults expected;
    expected.noReply = true;
    // The two fault codes show both number forms: 0xF0 given in hex, and 243 given in decimal,
    // which is 0xF3.
    expected.noReplyCode = 0xF0;
    expected.lateReply = std::chrono::milliseconds(20);
    expected.vendorCollectionLate = std::chrono::milliseconds(300);
    expected.wrongEcho = true;
    expected.wrongEchoCode = 0xF3;
    expected.truncatedReplySize = 10;
    expected.refuseWritePiece = 3;
    // A count of 0 is kept as given.
    expected.refuseWritePieceCount = 0;
    expected.discardWritesToRegion = 1;
    expected.disconnectAfterReports = 7;
    // The delay from --reply-delay-ms is stored among the faults, not in Options itself.
    expected.replyDelay = std::chrono::milliseconds(1);
    expected.refuseVendorConnections = true;
    expected.refuseUnerasedWrites = true;
    expected.layoutWrittenInPlace = true;
    EXPECT_EQ(o.faults, expected);
}

TEST(DevsimOptions, MistakesAreNamed) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string_view mentions;
    };
    // Each error text must contain the listed words, so every message points at the argument or
    // rule at fault.
    const Case cases[] = {
        {{"zephyk"}, "--bus"},
        {{"--bus", "/b"}, "device"},
        {{"--bus", "/b", "keyboard"}, "keyboard"},
        {{"--bus", "/b", "numpad", "numpad"}, "twice"},
        {{"--bus"}, "needs a value"},
        {{"--bus", "/b", "--truncate-reply", "65", "split"}, "--truncate-reply"},
        {{"--bus", "/b", "--version", "1.2", "split"}, "--version"},
        {{"--bus", "/b", "--loud", "split"}, "--loud"},
        {{"--bus", "/b", "--no-reply=1", "split"}, "no value"},
        {{"--bus", "/b", "--mouse-layout", "mi02", "harvex"}, "--mouse-layout"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.arguments);
        EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << parsed.error;
    }
    // help is set even though no --bus is given, which every other command line here needs.
    EXPECT_TRUE(parse({"--help"}).options.help);
    // Without --mouse-layout a mouse gets VendorOnMi01.
    EXPECT_EQ(parse({"--bus", "/b", "harvex"}).options.mouseLayout, MouseLayout::VendorOnMi01);
}

} // namespace
} // namespace devsim
