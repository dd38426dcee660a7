#pragma once

#include "devsim/faults.h"
#include "devsim/product.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace devsim {

// The command line of tolvarn-devsim.
struct Options {
    std::string busFolder;
    std::string stateFolder;
    std::string transcriptFile;
    std::vector<Product> devices;
    std::optional<std::uint32_t> version;
    std::optional<std::uint32_t> versionAfterFlash;
    bool startInBootLoader = false;
    std::optional<Mode> bootLoader;
    std::optional<std::chrono::milliseconds> resetDelay;
    MouseLayout mouseLayout = MouseLayout::VendorOnMi01;
    bool faultsGiven = false;
    Faults faults;
    bool help = false;
};

struct ParsedOptions {
    Options options;
    std::string error; // empty when the command line is fine
};

// arguments without the program name.
ParsedOptions parseOptions(std::span<const std::string_view> arguments);
std::string usageText();

// "1.23" (major, then one hexadecimal digit each for minor and patch, as the program shows
// versions) or "0x010203".
std::optional<std::uint32_t> parseVersion(std::string_view text);

} // namespace devsim
