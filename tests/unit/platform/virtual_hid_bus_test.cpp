#include "platform/hidapi_backend.h"
#include "platform/virtual_hid_bus.h"
#include "support/user_without_access.h"

#include <cerrno>
#include <cstring>
#include <future>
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

constexpr auto kTimeout = 200ms;
// Far beyond the time-out: only a wait that never ends gets there.
constexpr auto kHung = 20s;

// A device socket on the bus that listens but never accepts. With a full queue of waiting
// connections, a new one cannot even be made.
class DeafDevice {
public:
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
    ~DeafDevice() {
        for (const int fd : m_waiting)
            ::close(fd);
        ::close(m_listener);
    }
    DeafDevice(const DeafDevice&) = delete;
    DeafDevice& operator=(const DeafDevice&) = delete;

    std::string path;

private:
    static int socketFd(int flags = 0) { return ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | flags, 0); }
    static sockaddr_un addressOf(const std::string& socketPath) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        return address;
    }

    int m_listener = -1;
    std::vector<int> m_waiting;
};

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
        ASSERT_EQ(bus.enumerate(0x1C6C, 0xA002).size(), 1U);

        // One exchange as the transport makes it: open, send a report, wait for the reply.
        auto exchange = std::async(std::launch::async, [&] {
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
    ASSERT_EQ(::chmod(device.path.c_str(), 0), 0);
    platform::HidOpenResult opened = platform::hidOpenGone();
    {
        const testsupport::OpenFilesAs nobody(testsupport::kNobody);
        opened = bus.open(device.path);
    }
    ASSERT_FALSE(opened);
    EXPECT_EQ(*opened.detail(), platform::HidOpenFault::Refused);
    EXPECT_EQ(opened.message().toStdString(), platform::hidPermissionMessage(device.path));
    EXPECT_TRUE(opened.message().contains(QString::fromStdString(device.path)));
    EXPECT_TRUE(opened.message().contains(
        QLatin1String("sudo cp resources/linux/70-tolvarn-control-center.rules /etc/udev/rules.d/")));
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
        EXPECT_EQ(*opened.detail() == platform::HidOpenFault::Refused, c.refused);
        if (c.refused) {
            EXPECT_EQ(opened.message().toStdString(), platform::hidPermissionMessage(c.path));
        }
    }
}

} // namespace
