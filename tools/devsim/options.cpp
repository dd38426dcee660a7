/*
 * Turns the command line into Options. Parser walks the arguments once, in order, and stops at the
 * first error, which it keeps as the message. An argument not starting with "--" names a device;
 * any other argument is either a flag or an option whose value follows "=" or sits in the next
 * argument. Options that set a fault also mark faultsGiven, and once the walk is done, check
 * requires a bus and a device unless help was asked for. parseVersion and usageText are also used
 * outside the parser.
 */
#include "devsim/options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

namespace devsim {
namespace {

// Hexadecimal after "0x" or "0X", decimal otherwise. The whole text must be consumed and the value
// must be no more than maximum. For example, "0x1F" gives 31, and "12ms", "-1" and "" give
// nullopt. "0x" alone is read as decimal and fails at the 'x'. The prefix is stripped because
// from_chars does not accept it.
std::optional<std::uint64_t> parseNumber(std::string_view text, std::uint64_t maximum) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, base);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || value > maximum)
        return std::nullopt;
    return value;
}

std::optional<unsigned> hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

// Maps the --bootloader-kind words to the boot loader modes; any other word gives nullopt.
std::optional<Mode> bootLoaderKind(std::string_view text) {
    if (text == "standard")
        return Mode::BootLoader;
    if (text == "nano")
        return Mode::NanoBootLoader;
    if (text == "alt")
        return Mode::AltBootLoader;
    return std::nullopt;
}

class Parser {
public:
    // The span is not copied, so the argument views must outlive the Parser.
    explicit Parser(std::span<const std::string_view> arguments) : m_arguments(arguments) {}

    ParsedOptions run() {
        // m_index is also advanced inside argument when an option takes its value from the next
        // argument; the loop's ++ then steps past that value.
        for (m_index = 0; m_index < m_arguments.size() && m_result.error.empty(); ++m_index)
            argument(m_arguments[m_index]);
        // Skipped under --help, so "--help" alone succeeds with no bus or device.
        if (m_result.error.empty() && !m_result.options.help)
            check();
        return m_result;
    }

private:
    void argument(std::string_view text) {
        // Anything without a leading "--", "-h" included, is taken as a device name.
        if (text.rfind("--", 0) != 0) {
            device(text);
            return;
        }
        std::string_view name = text;
        std::optional<std::string_view> inlineValue;
        // Splits at the first '=', so "--bus=/tmp/a=b" gives the name "--bus" and the value
        // "/tmp/a=b".
        if (const auto equals = text.find('='); equals != std::string_view::npos) {
            name = text.substr(0, equals);
            inlineValue = text.substr(equals + 1);
        }
        Options& o = m_result.options;
        Faults& f = o.faults;
        // Both tables are rebuilt for each argument; their lambdas write through o and f into
        // m_result.
        const std::map<std::string_view, std::function<void()>> flags{
            {"--help", [&] { o.help = true; }},
            {"--bootloader", [&] { o.startInBootLoader = true; }},
            {"--no-reply", [&] { fault([&] { f.noReply = true; }); }},
            {"--wrong-echo", [&] { fault([&] { f.wrongEcho = true; }); }},
            {"--refuse-open", [&] { fault([&] { f.refuseVendorConnections = true; }); }},
            {"--strict-flash", [&] { fault([&] { f.refuseUnerasedWrites = true; }); }},
            {"--layout-in-place", [&] { fault([&] { f.layoutWrittenInPlace = true; }); }},
        };
        // Flags are matched first, so a value given with "=" to a flag is an error rather than
        // ignored.
        if (const auto flag = flags.find(name); flag != flags.end()) {
            if (inlineValue)
                fail(std::string(name) + " takes no value");
            else
                flag->second();
            return;
        }
        const std::map<std::string_view, std::function<void(std::string_view)>> valued{
            {"--bus", [&](std::string_view v) { o.busFolder = v; }},
            {"--state", [&](std::string_view v) { o.stateFolder = v; }},
            {"--transcript", [&](std::string_view v) { o.transcriptFile = v; }},
            {"--version", [&](std::string_view v) { version(v, o.version); }},
            {"--version-after-flash", [&](std::string_view v) { version(v, o.versionAfterFlash); }},
            {"--bootloader-kind",
             [&](std::string_view v) {
                 // A bad kind leaves bootLoader empty and records the error.
                 o.bootLoader = bootLoaderKind(v);
                 if (!o.bootLoader)
                     fail("--bootloader-kind takes standard, nano or alt");
             }},
            {"--reset-delay-ms", [&](std::string_view v) { o.resetDelay = milliseconds(v); }},
            {"--mouse-layout",
             [&](std::string_view v) {
                 if (const auto layout = mouseLayoutFromName(v))
                     o.mouseLayout = *layout;
                 else
                     fail("--mouse-layout takes vendor-on-mi01 or vendor-on-mi02");
             }},
            {"--reply-delay-ms", [&](std::string_view v) { fault([&] { f.replyDelay = milliseconds(v); }); }},
            {"--late-reply-ms", [&](std::string_view v) { fault([&] { f.lateReply = milliseconds(v); }); }},
            {"--vendor-collection-late-ms",
             [&](std::string_view v) { fault([&] { f.vendorCollectionLate = milliseconds(v); }); }},
            {"--no-reply-to",
             [&](std::string_view v) {
                 // Naming a code also turns on noReply, so this one option is enough to drop
                 // replies to that code.
                 fault([&] {
                     f.noReply = true;
                     f.noReplyCode = code(v);
                 });
             }},
            {"--late-reply-to", [&](std::string_view v) { fault([&] { f.lateReplyCode = code(v); }); }},
            {"--wrong-echo-to",
             [&](std::string_view v) {
                 // As with --no-reply-to, the code alone turns on wrongEcho.
                 fault([&] {
                     f.wrongEcho = true;
                     f.wrongEchoCode = code(v);
                 });
             }},
            {"--truncate-reply",
             [&](std::string_view v) { fault([&] { f.truncatedReplySize = number(v, 1, 64); }); }},
            {"--truncate-reply-to",
             [&](std::string_view v) { fault([&] { f.truncatedReplyCode = code(v); }); }},
            {"--refuse-write-piece",
             [&](std::string_view v) { fault([&] { f.refuseWritePiece = number(v, 1, UINT32_MAX); }); }},
            {"--refuse-write-pieces",
             [&](std::string_view v) { fault([&] { f.refuseWritePieceCount = number(v, 0, UINT32_MAX); }); }},
            {"--discard-writes",
             [&](std::string_view v) {
                 // Regions 1 to 4 only, so the narrowing cast cannot lose bits.
                 fault([&] { f.discardWritesToRegion = static_cast<std::uint8_t>(number(v, 1, 4)); });
             }},
            {"--disconnect-after",
             [&](std::string_view v) {
                 fault([&] { f.disconnectAfterReports = number(v, 1, UINT32_MAX); });
             }},
        };
        const auto option = valued.find(name);
        if (option == valued.end()) {
            fail("unknown option " + std::string(name));
            return;
        }
        // The next argument is taken as the value even if it starts with "--": "--bus --help" sets
        // the bus folder to "--help".
        if (!inlineValue) {
            if (m_index + 1 >= m_arguments.size()) {
                fail(std::string(name) + " needs a value");
                return;
            }
            inlineValue = m_arguments[++m_index];
        }
        // Stored before the setter runs so number and version can name the option in their error
        // messages.
        m_name = name;
        option->second(*inlineValue);
    }

    // Names are matched exactly against the product table; each product may appear once.
    void device(std::string_view text) {
        const auto product = productFromName(text);
        if (!product) {
            fail("unknown device \"" + std::string(text) + "\"");
            return;
        }
        auto& devices = m_result.options.devices;
        if (std::find(devices.begin(), devices.end(), *product) != devices.end()) {
            fail("\"" + std::string(text) + "\" is given twice; two of a kind cannot share a bus");
            return;
        }
        devices.push_back(*product);
    }

    // Only one complaint is reported: a missing bus before a missing device.
    void check() {
        if (m_result.options.busFolder.empty())
            fail("--bus is required");
        else if (m_result.options.devices.empty())
            fail("name at least one device");
    }

    // faultsGiven makes serve replace every device's faults with this set, including those loaded
    // from a state folder.
    void fault(const std::function<void()>& set) {
        m_result.options.faultsGiven = true;
        set();
    }

    // On bad text the optional is left empty and the error names the option in m_name.
    void version(std::string_view text, std::optional<std::uint32_t>& into) {
        into = parseVersion(text);
        if (!into)
            fail(std::string(m_name) + " takes X.YZ or 0xMMmmpp");
    }

    // 0 to 3600000 ms, at most one hour.
    std::chrono::milliseconds milliseconds(std::string_view text) {
        return std::chrono::milliseconds(number(text, 0, 3600000));
    }

    std::uint8_t code(std::string_view text) { return static_cast<std::uint8_t>(number(text, 0, 0xFF)); }

    // On failure it records the error and returns 0; run stops before that 0 is used. maximum
    // never exceeds UINT32_MAX, so the cast keeps the value.
    std::uint32_t number(std::string_view text, std::uint64_t minimum, std::uint64_t maximum) {
        const auto value = parseNumber(text, maximum);
        if (!value || *value < minimum) {
            fail(std::string(m_name) + " takes a number from " + std::to_string(minimum) + " to " +
                 std::to_string(maximum));
            return 0;
        }
        return static_cast<std::uint32_t>(*value);
    }

    // Keeps the first error only, so a later failure cannot hide the one that stopped parsing.
    void fail(std::string text) {
        if (m_result.error.empty())
            m_result.error = std::move(text);
    }

    std::span<const std::string_view> m_arguments;
    // Shared by run and argument; argument advances it to consume an option's value.
    std::size_t m_index = 0;
    // The option being handled, used by the helpers for their messages.
    std::string_view m_name;
    ParsedOptions m_result;
};

} // namespace

// Either "0x" and up to 0xFFFFFF, or one or two hex digits, a dot, and exactly two hex digits. For
// example, "1.23" gives 0x010203 and "12.3A" gives 0x12030A. The major part is read as
// hexadecimal, so "10.00" gives 0x100000. "1.2", ".23" and "123.45" give nullopt.
std::optional<std::uint32_t> parseVersion(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const auto value = parseNumber(text, 0xFFFFFF);
        return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
    }
    const auto dot = text.find('.');
    // The dot must be at index 1 or 2 and be followed by exactly two characters.
    if (dot == std::string_view::npos || dot == 0 || dot > 2 || text.size() != dot + 3)
        return std::nullopt;
    std::uint32_t major = 0;
    for (std::size_t i = 0; i < dot; ++i) {
        const auto digit = hexDigit(text[i]);
        if (!digit)
            return std::nullopt;
        major = major * 16 + *digit;
    }
    const auto minor = hexDigit(text[dot + 1]);
    const auto patch = hexDigit(text[dot + 2]);
    if (!minor || !patch)
        return std::nullopt;
    // Major in bits 16 and up, minor in bits 8 to 11, patch in bits 0 to 3.
    return major << 16 | *minor << 8 | *patch;
}

// The text printed for --help, to stdout.
std::string usageText() {
    return R"(Usage: tolvarn-devsim --bus DIR [options] DEVICE...
Serves simulated devices on a virtual HID bus folder until SIGTERM or SIGINT.
DEVICE: split numpad blenumpad marrowin zephyk jostrel harvex harvexpro harvex3389
Prints "ready" once the sockets exist.

  --bus DIR                  bus folder (created when missing)
  --state DIR                load the devices' state from DIR when it exists; save it there at exit
                             (a folder per device: its flash, and each block as a file of its own)
  --transcript FILE          write every report to FILE, one line each, and a note for each write
                             over flash not erased since it was last written
  --version V                firmware version, X.YZ or 0xMMmmpp
  --version-after-flash V    version after an application image was written
  --bootloader               start in the boot loader
  --bootloader-kind K        boot loader of a reset: standard (060B:2320), nano (060B:E000), alt (0483:2320)
  --reset-delay-ms N         time away when restarting into the other mode (default 50)
  --reply-delay-ms N         delay before every reply (1 models a USB frame)
  --mouse-layout L           where a mouse shows its vendor collection: vendor-on-mi01 (default; MI_00
                             mouse, MI_01 vendor, MI_02 consumer and system control) or vendor-on-mi02
                             (MI_00 mouse, MI_01 keyboard, MI_02 consumer control and vendor)
Faults:
  --no-reply                 answer nothing
  --no-reply-to CODE         drop reports with this command code
  --late-reply-ms N          answer N ms late
  --late-reply-to CODE       only replies to this command code are late
  --wrong-echo               invert reply byte 0
  --wrong-echo-to CODE       only for this command code
  --truncate-reply N         send only N bytes (1 to 64) of each input report
  --truncate-reply-to CODE   only for this command code
  --refuse-write-piece N     refuse the Nth write piece (0xF2)
  --refuse-write-pieces C    refuse C pieces from the Nth on (0: all; default 1)
  --discard-writes REGION    confirm writes to this region without storing them
  --disconnect-after N       go away after answering N reports
  --refuse-open              the vendor collection's socket cannot be connected to
  --vendor-collection-late-ms N
                             on coming into application mode, show a consumer-control collection on
                             the vendor interface first (unless it has one) and the vendor collection
                             N ms later
  --strict-flash             refuse (status 0, nothing stored) a write piece over bytes not erased since
                             their last write
  --layout-in-place          the split layout's prepare erases nothing; its pieces replace the bytes
                             they reach
  --help                     this text
)";
}

// The Parser is a temporary; its result is returned by value.
ParsedOptions parseOptions(std::span<const std::string_view> arguments) {
    return Parser(arguments).run();
}

} // namespace devsim
