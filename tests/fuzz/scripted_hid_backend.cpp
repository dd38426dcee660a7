#include "scripted_hid_backend.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr char kPath[] = "scripted/0";

} // namespace

class ScriptedHidBackend::Connection final : public platform::HidConnection {
public:
    explicit Connection(ScriptedHidBackend& backend) : m_backend(backend) {}

    platform::HidTransfer write(const platform::HidReport& report, std::chrono::milliseconds) override {
        Exchange exchange;
        exchange.written = report;
        int count = 0;
        int error = 0;
        switch (m_backend.m_script.byte() & 7) {
        case 7:
            error = ETIMEDOUT;
            break;
        case 6:
            error = ENODEV;
            break;
        case 5:
            break; // nothing moved, no error code: the transport must refuse it
        default:
            count = static_cast<int>(platform::kHidReportSize);
            exchange.writeOk = true;
        }
        m_backend.m_exchanges.push_back(exchange);
        return error != 0 ? platform::hidTransferFailed(error) : platform::HidTransfer(count);
    }

    platform::HidTransfer read(platform::HidReport& report, std::chrono::milliseconds) override {
        FuzzInput& script = m_backend.m_script;
        // A read without a write before it still gets a record of its own.
        if (m_backend.m_exchanges.empty() || m_backend.m_exchanges.back().readDone)
            m_backend.m_exchanges.push_back(Exchange{});
        Exchange& exchange = m_backend.m_exchanges.back();
        exchange.readDone = true;
        const std::uint8_t command = exchange.written[1];
        const std::uint8_t asked = exchange.written[2];

        platform::HidReport reply{};
        int count = 0;
        int error = 0;
        switch (script.byte() & 7) {
        case 0: // the answer a sound device gives: the echo, a set status, the bytes asked for
        case 1: {
            reply[1] = command;
            reply[2] = 1;
            const auto data = script.bytes(std::min<std::size_t>(asked, platform::kHidPayloadSize - 2));
            std::copy(data.begin(), data.end(), reply.begin() + 3);
            count = static_cast<int>(platform::kHidReportSize);
            break;
        }
        case 2:
            error = ETIMEDOUT;
            break;
        case 3:
            error = script.byte() & 1 ? ENODEV : EIO;
            break;
        case 4: // the echo with the status cleared: a refusal
            reply[1] = command;
            count = static_cast<int>(platform::kHidReportSize);
            break;
        case 5: { // the echo, cut short
            reply[1] = command;
            count = script.byte() % (platform::kHidReportSize + 1);
            const auto data = script.bytes(count > 2 ? static_cast<std::size_t>(count - 2) : 0);
            std::copy(data.begin(), data.end(), reply.begin() + 2);
            break;
        }
        default: { // anything, of any length, a count past the report's size included
            count = script.byte() % (platform::kHidReportSize + 8);
            const auto data = script.bytes(std::min<std::size_t>(count, platform::kHidReportSize));
            std::copy(data.begin(), data.end(), reply.begin());
        }
        }
        // The count goes over as it is, none and past the report's size included: the
        // transport is what must cope with it.
        const platform::HidTransfer transfer =
            error != 0 ? platform::hidTransferFailed(error) : platform::HidTransfer(count);
        if (error == 0)
            report = reply;
        exchange.readOk = platform::hidTransferError(transfer) == 0;
        exchange.received =
            exchange.readOk
                ? std::min<std::size_t>(static_cast<std::size_t>(count), platform::kHidReportSize) - 1
                : 0;
        exchange.reply = reply;
        return transfer;
    }

private:
    ScriptedHidBackend& m_backend;
};

std::vector<platform::HidInterfaceInfo> ScriptedHidBackend::enumerate(std::uint16_t vendorId,
                                                                      std::uint16_t productId) {
    std::vector<platform::HidInterfaceInfo> found;
    const std::uint8_t choice = m_script.byte() & 7;
    if (choice == 7 || (vendorId != 0 && vendorId != m_vendorId) ||
        (productId != 0 && productId != m_productId))
        return found;
    platform::HidInterfaceInfo info;
    info.vendorId = m_vendorId;
    info.productId = m_productId;
    info.interfaceNumber = 0;
    info.path = kPath;
    // 6: only a collection that carries no commands is listed.
    info.usage = choice == 6 ? 1 : 0;
    found.push_back(info);
    return found;
}

platform::HidOpenResult ScriptedHidBackend::open(const std::string& path) {
    if (path != kPath)
        return platform::hidOpenGone();
    switch (m_script.byte() & 7) {
    case 7:
        return platform::hidOpenRefused(QStringLiteral("Permission denied"));
    case 6: // gone in the meantime
        return platform::hidOpenGone();
    default:
        return std::unique_ptr<platform::HidConnection>(std::make_unique<Connection>(*this));
    }
}
