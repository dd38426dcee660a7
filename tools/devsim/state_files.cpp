/*
 * Saves a DeviceState into a folder and loads it back on top of a fresh state. Saving writes each
 * flash region, then each named block of the product, then device.txt, each through
 * writeFileAtomically. Loading reads region files first, then block files only for regions without
 * a region file, then device.txt through DescriptionParser, which edits the state in place and
 * throws at the first bad line. Loading works on a copy of the fresh state, so a throw leaves the
 * caller's state untouched.
 */
#include "devsim/state_files.h"

#include "devsim/named_blocks.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace devsim {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDeviceFile = "device.txt";

fs::path regionFile(const fs::path& folder, std::size_t index) {
    // Region files are numbered from 1: index 0 is region1.bin.
    return folder / ("region" + std::to_string(index + 1) + ".bin");
}

std::string hex(std::uint32_t value, int digits) {
    char text[16];
    // Zero-pads to at least digits lowercase digits and never cuts a longer value: hex(0x1c6c, 4)
    // gives "1c6c", hex(0x12345, 4) gives "12345".
    std::snprintf(text, sizeof text, "%0*x", digits, static_cast<unsigned>(value));
    return text;
}

std::string systemError(const std::string& what, const fs::path& path) {
    // Reads errno, so it must run before any other call that could change it; the write paths
    // below build their message before close or unlink for this reason.
    return what + " " + path.string() + ": " + std::strerror(errno);
}

std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(systemError("Cannot open", path));
    // The extra parentheses stop the declaration being read as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only bad() counts as failure: reading to the end sets eof and fail, which is expected.
    if (in.bad())
        throw std::runtime_error(systemError("Cannot read", path));
    return bytes;
}

// Writes the text DescriptionParser reads back; every key written here must be accepted by apply,
// or a saved folder cannot be loaded.
std::string describe(const DeviceState& state) {
    std::ostringstream out;
    out << "# tolvarn-devsim device state\n";
    out << "vendor=" << hex(state.applicationIds.vendorId, 4) << "\n";
    out << "product=" << hex(state.applicationIds.productId, 4) << "\n";
    out << "mode=" << modeName(state.mode) << "\n";
    out << "bootloader=" << modeName(state.bootLoader) << "\n";
    // Six digits after "0x" match the 0xFFFFFF limit of the parser, which reads it with base 0.
    out << "version=0x" << hex(state.firmwareVersion, 6) << "\n";
    if (state.versionAfterFlash)
        out << "version_after_flash=0x" << hex(*state.versionAfterFlash, 6) << "\n";
    out << "leds=";
    for (std::size_t i = 0; i < state.leds.size(); ++i)
        out << (i ? "," : "") << static_cast<unsigned>(state.leds[i]);
    out << "\n";
    out << "battery=" << static_cast<unsigned>(state.battery) << "\n";
    out << "layer=" << static_cast<unsigned>(state.layer) << "\n";
    out << "led_mode=" << static_cast<unsigned>(state.ledMode) << "\n";
    out << "finish_count=" << state.finishCount << "\n";
    out << "info=";
    for (const std::uint8_t byte : state.info)
        out << hex(byte, 2);
    out << "\n";
    // Register numbers are two hex digits, read back with base 16 up to 0xFF.
    for (const auto& [reg, value] : state.registers)
        out << "register_" << hex(reg, 2) << "=0x" << hex(value, 8) << "\n";
    return out.str();
}

// Parsing of one device.txt; every error names the file and line.
class DescriptionParser {
public:
    DescriptionParser(DeviceState& state, fs::path path) : m_state(state), m_path(std::move(path)) {}

    void parse(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        // The first register line clears the fresh registers, so a file with register lines
        // replaces the whole set and one without keeps the fresh set.
        bool registersSeen = false;
        while (std::getline(in, line)) {
            ++m_line;
            // Strips the carriage return of CRLF files before the empty and comment checks.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            const auto equals = line.find('=');
            if (equals == std::string::npos)
                fail("a line without '='");
            const std::string key = line.substr(0, equals);
            // Only the first '=' splits, so the value may itself contain '='.
            const std::string value = line.substr(equals + 1);
            if (key.rfind("register_", 0) == 0) {
                if (!registersSeen)
                    m_state.registers.clear();
                registersSeen = true;
                // 9 is the length of "register_", leaving only the hex register number.
                const auto reg = number(key.substr(9), 16, 0xFF);
                m_state.registers[static_cast<std::uint8_t>(reg)] =
                    static_cast<std::uint32_t>(number(value, 0, 0xFFFFFFFF));
            } else {
                apply(key, value);
            }
        }
    }

private:
    void apply(const std::string& key, const std::string& value) {
        if (key == "vendor" || key == "product") {
            const auto id = number(value, 16, 0xFFFF);
            const auto expected =
                key == "vendor" ? m_state.applicationIds.vendorId : m_state.applicationIds.productId;
            // Vendor and product are only checked against the fresh state's ids, never applied.
            if (id != expected)
                fail(key + " id " + value + " belongs to another device");
        } else if (key == "mode" || key == "bootloader") {
            const auto mode = modeFromName(value);
            // The boot loader may be any known mode except Application.
            if (!mode || (key == "bootloader" && *mode == Mode::Application))
                fail("unknown " + key + " \"" + value + "\"");
            (key == "mode" ? m_state.mode : m_state.bootLoader) = *mode;
        } else if (key == "version") {
            // Versions are limited to 24 bits.
            m_state.firmwareVersion = static_cast<std::uint32_t>(number(value, 0, 0xFFFFFF));
        } else if (key == "version_after_flash") {
            m_state.versionAfterFlash = static_cast<std::uint32_t>(number(value, 0, 0xFFFFFF));
        } else if (key == "leds") {
            leds(value);
        } else if (key == "battery") {
            m_state.battery = byte(value);
        } else if (key == "layer") {
            m_state.layer = byte(value);
        } else if (key == "led_mode") {
            m_state.ledMode = byte(value);
        } else if (key == "finish_count") {
            m_state.finishCount = static_cast<std::uint32_t>(number(value, 10, 0xFFFFFFFF));
        } else if (key == "info") {
            info(value);
        } else {
            fail("unknown key \"" + key + "\"");
        }
    }

    void leds(const std::string& value) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < m_state.leds.size(); ++i) {
            const auto comma = value.find(',', start);
            const bool last = i + 1 == m_state.leds.size();
            // Each field but the last must end at a comma and the last must have none: with six
            // states "1,2,3" fails at its third field and "1,2,3,4,5,6,7" at its sixth.
            if (last != (comma == std::string::npos))
                fail("leds needs six comma-separated states");
            m_state.leds[i] = byte(value.substr(start, last ? std::string::npos : comma - start));
            // After the last field comma is npos and start wraps to 0, but the loop ends before it
            // is used.
            start = comma + 1;
        }
    }

    void info(const std::string& value) {
        // Two hex digits per byte, exactly filling info.
        if (value.size() != 2 * m_state.info.size())
            fail("info needs " + std::to_string(2 * m_state.info.size()) + " hexadecimal digits");
        for (std::size_t i = 0; i < m_state.info.size(); ++i)
            m_state.info[i] = static_cast<std::uint8_t>(number(value.substr(2 * i, 2), 16, 0xFF));
    }

    std::uint8_t byte(const std::string& value) { return static_cast<std::uint8_t>(number(value, 10, 0xFF)); }

    // base 0: decimal, or hexadecimal after "0x".
    std::uint64_t number(std::string text, int base, std::uint64_t maximum) {
        if (base == 0) {
            base = 10;
            if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
                text.erase(0, 2);
                base = 16;
            }
        }
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto result = std::from_chars(text.data(), end, value, base);
        // ptr != end rejects trailing characters, and text.empty() rejects a bare "0x"; "0x1f"
        // becomes "1f" in base 16, giving 31.
        if (text.empty() || result.ec != std::errc() || result.ptr != end || value > maximum)
            fail("\"" + text + "\" is not a number up to " + std::to_string(maximum));
        return value;
    }

    [[noreturn]] void fail(const std::string& what) const {
        // m_line counts every line, blank and comment lines included, so it matches the line shown
        // in an editor.
        throw std::runtime_error(m_path.string() + ":" + std::to_string(m_line) + ": " + what);
    }

    DeviceState& m_state;
    fs::path m_path;
    int m_line = 0;
};

} // namespace

void writeFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
    // The hidden temporary sits in the target's folder so the rename stays within one file system;
    // mkstemp needs the writable buffer that data() gives, replacing the XXXXXX.
    std::string pattern = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw std::runtime_error(systemError("Cannot create a temporary file for", path));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        // A write interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is treated as a failure too, so the loop cannot spin.
        if (n <= 0) {
            const std::string message = systemError("Cannot write", path);
            ::close(fd);
            ::unlink(pattern.c_str());
            throw std::runtime_error(message);
        }
        written += static_cast<std::size_t>(n);
    }
    // fsync runs before the rename, so the new name only ever points at data already on disk; a
    // failing close also counts.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string message = systemError("Cannot write", path);
        ::unlink(pattern.c_str());
        throw std::runtime_error(message);
    }
    // On success the rename replaces any existing file under that name in one step; on failure the
    // temporary is removed.
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        const std::string message = systemError("Cannot replace", path);
        ::unlink(pattern.c_str());
        throw std::runtime_error(message);
    }
}

void saveDeviceState(const DeviceState& state, std::optional<Product> product, const fs::path& folder) {
    std::error_code error;
    // create_directories also succeeds when the folder already exists.
    fs::create_directories(folder, error);
    if (error)
        throw std::runtime_error("Cannot create " + folder.string() + ": " + error.message());
    for (std::size_t i = 0; i < state.flash.size(); ++i)
        writeFileAtomically(regionFile(folder, i), encodeFlashFile(state.flash[i]));
    // Block files are cut from the same flash as the region files; loading ignores them when their
    // region file is present.
    for (const auto& block : namedBlocks(product))
        writeFileAtomically(folder / block.fileName,
                            state.region(block.region)->read(block.address, block.length));
    const std::string text = describe(state);
    // device.txt is written last, after all flash files.
    writeFileAtomically(folder / kDeviceFile,
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

DeviceState loadDeviceState(const DeviceState& fresh, std::optional<Product> product,
                            const fs::path& folder) {
    // All changes go to this copy, so fresh stays as given even when a file throws.
    DeviceState state = fresh;
    std::array<bool, kFlashRegionCount> regionFileFound{};
    for (std::size_t i = 0; i < state.flash.size(); ++i) {
        const fs::path path = regionFile(folder, i);
        // A missing region file leaves that region as in the fresh state.
        if (!fs::exists(path))
            continue;
        regionFileFound[i] = true;
        const auto bytes = readFile(path);
        try {
            state.flash[i] = decodeFlashFile(bytes);
        } catch (const std::runtime_error& problem) {
            // Decoding errors are prefixed with the file's path.
            throw std::runtime_error(path.string() + ": " + problem.what());
        }
    }
    for (const auto& block : namedBlocks(product)) {
        const fs::path path = folder / block.fileName;
        // A block is skipped when its region came from a region file, which already holds the
        // whole region.
        if (regionFileFound[block.region - 1] || !fs::exists(path))
            continue;
        const auto bytes = readFile(path);
        // The image must be exactly the block's length, neither shorter nor longer.
        if (bytes.size() != block.length)
            throw std::runtime_error(path.string() + ": " + std::to_string(bytes.size()) +
                                     " bytes where the block has " + std::to_string(block.length));
        // Blocks are written in namedBlocks order, so where two overlap the later one wins.
        state.region(block.region)->write(block.address, bytes);
    }
    const fs::path description = folder / kDeviceFile;
    // device.txt is optional; without it every key keeps the fresh value.
    if (fs::exists(description)) {
        const auto bytes = readFile(description);
        DescriptionParser(state, description).parse(std::string(bytes.begin(), bytes.end()));
    }
    return state;
}

} // namespace devsim
