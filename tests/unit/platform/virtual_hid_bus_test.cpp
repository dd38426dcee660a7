/*
 * Tests the virtual HID bus, which lists devices as socket files in a folder and opens them as
 * Unix seqpacket connections, and also how the hidraw backend refuses an open. DeafDevice binds a
 * listening socket under the name the bus expects, so enumerate finds it and open connects to it.
 * The first test then runs the transport's open, write and read exchange against it under a
 * time-out. Other cases check how socket names carry and parse a serial number, and that a
 * permission failure is reported as a refusal whose message names the node and the udev rule.
 */
#include "platform/hidapi_backend.h"
#include "platform/virtual_hid_bus.h"
#include "support/user_without_access.h"

#include <cerrno>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The bus's transfer time-out, also passed to each write and read, so each step of a stalled
// exchange gives up after 200 ms.
constexpr auto kTimeout = 200ms;
// Far beyond the time-out: only a wait that never ends gets there.
constexpr auto kHung = 20s;

// A device socket on the bus that listens but never accepts. With a full queue of waiting
// connections, a new one cannot even be made.
class DeafDevice {
public:
    // Binds a listener under the socket name the bus derives from this vendor, product, interface
    // and usage, so enumerate(0x1C6C, 0xA002) lists it. With queueFull it keeps making
    // non-blocking connects until one fails with EAGAIN. Every socket made, the failed one too, is
    // kept in m_waiting for the destructor to close.
    DeafDevice(const std::string& folder, bool queueFull) {
        platform::HidInterfaceInfo info;
        info.vendorId = 0x1C6C;
        info.productId = 0xA002;
        info.interfaceNumber = 1;
        info.usagePage = 0xFF00;
        path = folder + "/" + platform::virtualHidSocketName(info);
        m_listener = socketFd();
        const sockaddr_un address = addressOf(path);
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // A backlog of 0 keeps the queue as short as the kernel allows, so only a few connects are
        // needed to fill it.
        EXPECT_EQ(::listen(m_listener, 0), 0);
        while (queueFull) {
            const int waiting = socketFd(SOCK_NONBLOCK);
            m_waiting.push_back(waiting);
            if (::connect(waiting, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                EXPECT_EQ(errno, EAGAIN) << std::strerror(errno);
                break;
            }
        }
    }
    // Closes the waiting clients first and then the listener; the socket file stays in the folder
    // until QTemporaryDir removes the folder.
    ~DeafDevice() {
        for (const int fd : m_waiting)
            ::close(fd);
        ::close(m_listener);
    }
    // Copying is deleted because two copies would close the same descriptors.
    DeafDevice(const DeafDevice&) = delete;
    DeafDevice& operator=(const DeafDevice&) = delete;

    // Full path of the socket file; the tests pass it to bus.open and chmod.
    std::string path;

private:
    // Each socket is a close-on-exec seqpacket Unix socket; flags adds SOCK_NONBLOCK for the
    // sockets that fill the queue.
    static int socketFd(int flags = 0) { return ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | flags, 0); }
    static sockaddr_un addressOf(const std::string& socketPath) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies the path together with its terminating NUL into sun_path.
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        return address;
    }

    // Listening descriptor, -1 until the constructor opens it.
    int m_listener = -1;
    std::vector<int> m_waiting;
};

// Both cases must end well within kHung. With a full queue, the failure message must say the
// connection was not taken. With room in the queue, the connect succeeds but nothing ever accepts
// or answers, so the test only requires some failure.
TEST(VirtualHidBus, ADeviceThatNeverAcceptsFailsWithinTheTransferTimeout) {
    struct Case {
        const char* what;
        bool queueFull;
    };
    const Case cases[] = {
        {"queue of connections full", true},
        {"room in the queue", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        DeafDevice device(folder.path().toStdString(), c.queueFull);
        platform::VirtualHidBus bus(folder.path().toStdString(), kTimeout);
        // The socket file alone gets the device listed, though it never answers.
        ASSERT_EQ(bus.enumerate(0x1C6C, 0xA002).size(), 1U);

        // One exchange as the transport makes it: open, send a report, wait for the reply.
        auto exchange = std::async(std::launch::async, [&] {
            // Runs on its own thread so that a hang shows up as a wait_for time-out below instead
            // of blocking the test. Each step returns a message with its own prefix on failure,
            // and an empty string means every step succeeded.
            platform::HidOpenResult opened = bus.open(device.path);
            if (!opened)
                return std::string("open: ") + opened.message().toStdString();
            platform::HidReport report{};
            if (const auto sent = opened.value()->write(report, kTimeout); !sent.ok())
                return std::string("write: ") + sent.message().toStdString();
            const auto got = opened.value()->read(report, kTimeout);
            return got.ok() ? std::string() : std::string("read: ") + got.message().toStdString();
        });
        ASSERT_EQ(exchange.wait_for(kHung), std::future_status::ready) << "the exchange never ends";
        const std::string failure = exchange.get();
        // An empty string would mean that an exchange with a device that never accepts had
        // succeeded.
        EXPECT_FALSE(failure.empty());
        if (c.queueFull) {
            EXPECT_NE(failure.find("did not take the connection"), std::string::npos) << failure;
        }
    }
}

// A socket the user may not open is refused, not taken for a device that went away: the
// message names it and says how to install the udev rule.
TEST(VirtualHidBus, ASocketTheUserMayNotOpenIsRefusedWithTheNodeAndTheRule) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const DeafDevice device(folder.path().toStdString(), false);
    platform::VirtualHidBus bus(folder.path().toStdString());
    // Mode 0 takes all access away from the socket, so connecting to it fails with a permission
    // error rather than not-found.
    ASSERT_EQ(::chmod(device.path.c_str(), 0), 0);
    // Holds the gone result only until the open below replaces it.
    platform::HidOpenResult opened = platform::hidOpenGone();
    {
        // The changed identity lasts only for this block, so the assertions after it run as
        // before.
        const testsupport::OpenFilesAs nobody(testsupport::kNobody);
        opened = bus.open(device.path);
    }
    ASSERT_FALSE(opened);
    // Refused, not gone, is the fault that marks a permission problem.
    EXPECT_EQ(*opened.detail(), platform::HidOpenFault::Refused);
    EXPECT_EQ(opened.message().toStdString(), platform::hidPermissionMessage(device.path));
    EXPECT_TRUE(opened.message().contains(QString::fromStdString(device.path)));
    EXPECT_TRUE(
        opened.message().contains(QLatin1String("/etc/udev/rules.d/70-tolvarn-control-center.rules")));
    EXPECT_TRUE(
        opened.message().contains(QLatin1String("sudo udevadm control --reload && sudo udevadm trigger")));
}

// The same for a hidraw node; a node that is gone is no permission problem.
TEST(HidapiBackend, ANodeTheUserMayNotOpenIsRefusedWithTheNodeAndTheRule) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ::chmod(folder.path().toLocal8Bit().constData(), 0755);
    const std::string node = folder.filePath(QStringLiteral("hidraw7")).toStdString();
    {
        // An empty regular file stands in for the hidraw node; the cases change only its mode and
        // whether the opened path exists.
        QFile file(QString::fromStdString(node));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    platform::HidapiBackend backend;
    struct Case {
        const char* name;
        std::string path;
        mode_t mode;
        bool refused;
    };
    // Both cases set mode 0 on the node, so the only difference between them is whether the opened
    // path exists.
    const Case cases[] = {
        {"no permission", node, 0, true},
        {"gone", node + "-gone", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(node.c_str(), c.mode);
        platform::HidOpenResult opened = platform::hidOpenGone();
        {
            const testsupport::OpenFilesAs nobody(testsupport::kNobody);
            opened = backend.open(c.path);
        }
        ASSERT_FALSE(opened);
        // Compares the fault with Refused, so the gone case passes with any other fault.
        EXPECT_EQ(*opened.detail() == platform::HidOpenFault::Refused, c.refused);
        if (c.refused) {
            EXPECT_EQ(opened.message().toStdString(), platform::hidPermissionMessage(c.path));
        }
    }
}

// A unit with a serial number shows it after its usage; the serial is letters and digits only,
// so that a name is never more than a file name.
TEST(VirtualHidBus, ASocketNameCarriesTheUnitsSerialNumber) {
    // Each name is parsed, and every name that parses must come back unchanged from
    // virtualHidSocketName.
    struct Case {
        const char* name;
        std::optional<std::string> serial; // nothing: the name does not parse
    };
    // The serial follows a final underscore and is 1 to 32 letters and digits. An empty serial, a
    // hyphen in place of that underscore, a hyphen or dot inside the serial, and a 33-character
    // serial all fail to parse. A name with no serial parses to an empty one.
    const Case cases[] = {
        {"1c6c_e002_01_ff00_0000.sock", std::string()},
        {"1c6c_e002_01_ff00_0000_A1b2.sock", std::string("A1b2")},
        {"1c6c_e002_01_ff00_0000_.sock", std::nullopt},
        {"1c6c_e002_01_ff00_0000-A1.sock", std::nullopt},
        {"1c6c_e002_01_ff00_0000_A-1.sock", std::nullopt},
        {"1c6c_e002_01_ff00_0000_A.1.sock", std::nullopt},
        {"1c6c_e002_01_ff00_0000_01234567890123456789012345678901.sock",
         std::string("01234567890123456789012345678901")},
        {"1c6c_e002_01_ff00_0000_012345678901234567890123456789012.sock", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = platform::parseVirtualHidSocketName(c.name);
        ASSERT_EQ(parsed.has_value(), c.serial.has_value());
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->serialNumber, *c.serial);
        EXPECT_EQ(parsed->productId, 0xE002);
        EXPECT_EQ(platform::virtualHidSocketName(*parsed), c.name);
    }
    // A serial with characters other than letters and digits is left out of the name, so "../x"
    // cannot lead the name out of the folder.
    platform::HidInterfaceInfo unsafe;
    unsafe.serialNumber = "../x";
    EXPECT_EQ(platform::virtualHidSocketName(unsafe), "0000_0000_ff_0000_0000.sock");
}

// Two units of one model are both listed, each with its serial number, as two interfaces.
TEST(VirtualHidBus, TwoUnitsOfOneModelAreListedApart) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Empty plain files are enough to be listed; nothing connects to them here.
    for (const char* name : {"1c6c_e002_01_ff00_0000_A1.sock", "1c6c_e002_01_ff00_0000_B2.sock"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    platform::VirtualHidBus bus(folder.path().toStdString());
    const auto listed = bus.enumerate(0x1C6C, 0xE002);
    // Both names share vendor, product, interface and usage, so only the serial keeps them apart;
    // they are listed in name order, A1 then B2, with different interface keys.
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_EQ(listed[0].serialNumber, "A1");
    EXPECT_EQ(listed[1].serialNumber, "B2");
    EXPECT_NE(listed[0].interfaceKey, listed[1].interfaceKey);
}

} // namespace
