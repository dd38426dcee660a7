#pragma once

#include "fuzz_input.h"
#include "platform/hid_backend.h"

#include <array>
#include <cstdint>
#include <vector>

// A HID backend with one device whose every move comes from a script of bytes: whether it is
// listed, whether it opens, and for each transfer whether it goes through, times out, fails
// or is cut short, with the reply's length and bytes. Nothing waits. A used-up script
// answers every command well, with zero bytes, so every run ends.
//
// Each exchange (a write and the read after it) is kept, for the targets to work out what
// the program should have made of the replies.
class ScriptedHidBackend final : public platform::HidBackend {
public:
    struct Exchange {
        platform::HidReport written{};
        bool writeOk = false;
        bool readDone = false;
        bool readOk = false;         // the read returned bytes
        std::size_t received = 0;    // payload bytes of the reply (count minus the report id)
        platform::HidReport reply{}; // report id first
    };

    ScriptedHidBackend(FuzzInput& script, std::uint16_t vendorId, std::uint16_t productId)
        : m_script(script), m_vendorId(vendorId), m_productId(productId) {}

    std::vector<platform::HidInterfaceInfo> enumerate(std::uint16_t vendorId,
                                                      std::uint16_t productId) override;
    platform::HidOpenResult open(const std::string& path) override;

    const std::vector<Exchange>& exchanges() const { return m_exchanges; }

private:
    class Connection;
    friend class Connection;

    FuzzInput& m_script;
    std::uint16_t m_vendorId;
    std::uint16_t m_productId;
    std::vector<Exchange> m_exchanges;
};
