#include "controls/ui/text_progress_ctrl.h"
#include "device/firmware_update_note.h"
#include "device/firmware_update_target.h"
#include "device/ui/update_dialog.h"
#include "e2e/firmware/dialog_run.h"
#include "e2e/firmware/firmware_fixture.h"
#include "e2e/firmware/update_server.h"
#include "platform/commands.h"
#include "support/scripted_prompts.h"
#include "support/text_fit/text_fit.h"

#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <tuple>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace firmwaretest;

namespace {

constexpr auto kPatience = std::chrono::seconds(10);

QByteArray bytesOf(const std::vector<BYTE>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

struct Route {
    const char* name;
    devsim::Product product;
    int kind;
    WORD productId;
    bool fromServer;
    bool ldromInstalled;
};

class FullUpdate : public ::testing::TestWithParam<Route> {};

// The whole way: file or download, boot loader checked or kept, hand-over, image written
// through the boot loader, reset, return, new version.
TEST_P(FullUpdate, EndsWithTheNewImageAndTheNewVersion) {
    const Route& route = GetParam();
    Bench bench;
    testsupport::ScopedScriptedPrompts prompts;
    devsim::Device& device = bench.simulator().addDevice(route.product);
    device.setFirmwareVersion(0x010209);
    device.setVersionAfterFlash(0x01020A);
    if (route.ldromInstalled)
        bench.installLdromImage(route.productId);
    const std::vector<BYTE> image = pattern(300, 5);
    const std::vector<BYTE> file = sufFileFor(image, HID_VID, route.productId);

    FirmwareUpdateTarget target = pageFields();
    std::unique_ptr<UpdateServer> server;
    if (route.fromServer) {
        server = std::make_unique<UpdateServer>();
        const QString name = QStringLiteral("fw 1.2A.suf"); // a space to be encoded
        const auto url = firmwareDownloadUrl(server->base(), firmwareDownloadFolder(route.kind), name);
        ASSERT_TRUE(url);
        server->serve(QUrl(*url).path(QUrl::FullyDecoded).toStdString(), bytesOf(file));
        target.strFirmwareUrl = *url;
        target.strFirmwarePath = bench.path(name);
    } else {
        // Nothing to download: the hidden OPEN button takes a file.
        prompts->expectFileDialog(writeFile(bench.path("picked.suf"), file));
    }

    CUpdate dialog(target);
    dialog.m_nUpdateKind = route.kind;
    dialog.m_dwDeviceId = makeDeviceId(HID_VID, route.productId);
    if (!route.fromServer) {
        dialog.Create(CUpdate::IDD, nullptr);
        platform::PostCommand(&dialog, CUpdate::IDC_OPEN);
    }
    const int result = runToEnd(dialog);
    const QStringList status = dialog.StatusHistory();
    const std::string log = status.join(" | ").toStdString();
    EXPECT_EQ(result, static_cast<int>(IDOK)) << log;
    EXPECT_TRUE(updated(target));
    // Done: the title no longer asks the user to wait.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("The firmware update is complete."));
    EXPECT_TRUE(device.waitForMode(devsim::Mode::Application, kPatience));
    EXPECT_EQ(device.readFlash(REGION_APROM, 0, static_cast<std::uint32_t>(image.size())), image);
    EXPECT_TRUE(status.contains(QStringLiteral("Firmware update completed. (Ver 1.2A)"))) << log;
    EXPECT_TRUE(status.contains(QStringLiteral("Update Start!"))) << log;

    const LdromImageChoice choice = ldromImageForProduct(route.productId);
    const auto packets = reportsToDevice(bench.simulator());
    if (route.ldromInstalled) {
        EXPECT_EQ(device.readFlash(REGION_LDROM, choice.layout.base, choice.size),
                  ldromImageFor(route.productId));
    } else {
        EXPECT_EQ(countPackets(packets, HIDCMD_WRITE, REGION_LDROM), 0u);
        EXPECT_EQ(countPackets(packets, HIDCMD_ERASE, REGION_LDROM), 0u);
        EXPECT_TRUE(status.filter(ldromImageFileName(choice.imageId) + " is not installed").size() == 1)
            << log;
    }
    // One reset into the boot loader, one back into the application.
    EXPECT_EQ(countPackets(packets, HIDCMD_RESET), 2u);
    if (route.fromServer) {
        QFile downloaded(target.strFirmwarePath);
        ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
        EXPECT_EQ(downloaded.readAll(), bytesOf(file));
    }
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_TRUE(prompts->texts().filter("ERROR").isEmpty()) << prompts->texts().join(" | ").toStdString();
    EXPECT_TRUE(device.protocolErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Routes, FullUpdate,
                         ::testing::Values(Route{"MainBootLoaderFromFile", devsim::Product::Split,
                                                 UPDKIND_DORLANITE, PID_DORLANITE, false, true},
                                           Route{"MainBootLoaderFromServer", devsim::Product::Split,
                                                 UPDKIND_DORLANITE, PID_DORLANITE, true, false},
                                           Route{"NanoBootLoaderFromFile", devsim::Product::Zephyk,
                                                 UPDKIND_ZEPHYK, PID_ZEPHYK, false, false},
                                           Route{"NanoBootLoaderFromServer", devsim::Product::Zephyk,
                                                 UPDKIND_ZEPHYK, PID_ZEPHYK, true, true}),
                         [](const ::testing::TestParamInfo<Route>& row) {
                             return std::string(row.param.name);
                         });

struct Waiting {
    const char* name;
    devsim::Product product;
    devsim::Mode mode;
    int kind;
    WORD productId;
};

const Waiting kWaitingBootLoaders[] = {
    {"Main", devsim::Product::Split, devsim::Mode::BootLoader, UPDKIND_DORLANITE, PID_DORLANITE},
    {"Nano", devsim::Product::Zephyk, devsim::Mode::NanoBootLoader, UPDKIND_ZEPHYK, PID_ZEPHYK},
};

class AlreadyInBootLoader : public ::testing::TestWithParam<Waiting> {};

// A device left in its boot loader (by an earlier attempt) is written without a hand-over.
TEST_P(AlreadyInBootLoader, IsWrittenWithoutAHandOver) {
    const Waiting& row = GetParam();
    Bench bench;
    testsupport::ScopedScriptedPrompts prompts;
    devsim::Device& device = bench.simulator().addDevice(row.product, row.mode);
    device.setVersionAfterFlash(0x01020A);
    bench.installLdromImage(row.productId);
    const std::vector<BYTE> image = pattern(200, 8);
    FirmwareUpdateTarget target = pageFields();
    offerFirmware(target, bench.path("fw.suf"), sufFileFor(image, HID_VID, row.productId));

    QStringList status;
    EXPECT_EQ(runUpdate(target, row.kind, row.productId, &status), static_cast<int>(IDOK))
        << status.join(" | ").toStdString();
    EXPECT_TRUE(updated(target));
    EXPECT_TRUE(device.waitForMode(devsim::Mode::Application, kPatience));
    EXPECT_EQ(device.readFlash(REGION_APROM, 0, 200), image);
    const auto packets = reportsToDevice(bench.simulator());
    EXPECT_EQ(countPackets(packets, HIDCMD_WRITE, REGION_LDROM), 0u);
    EXPECT_EQ(countPackets(packets, HIDCMD_RESET), 1u);
}

INSTANTIATE_TEST_SUITE_P(BootLoaders, AlreadyInBootLoader, ::testing::ValuesIn(kWaitingBootLoaders),
                         [](const ::testing::TestParamInfo<Waiting>& row) {
                             return std::string(row.param.name);
                         });

// The waiting boot loader, and whether its id block cannot be read (otherwise it names
// another device).
class NotThisDevicesBootLoader : public ::testing::TestWithParam<std::tuple<Waiting, bool>> {};

// A waiting boot loader whose id block names another device, or cannot be read, gets
// nothing written, and the dialog says which of the two it was.
TEST_P(NotThisDevicesBootLoader, GetsNothingWritten) {
    const auto& [row, unreadable] = GetParam();
    Bench bench;
    testsupport::ScopedScriptedPrompts prompts;
    devsim::Device& device = bench.simulator().addDevice(row.product, row.mode);
    bench.installLdromImage(row.productId);
    const std::vector<BYTE> before = device.readFlash(REGION_APROM, 0, 200);
    devsim::Faults faults;
    if (unreadable) {
        faults.wrongEcho = true;
        faults.wrongEchoCode = HIDCMD_READ;
    } else {
        device.setIdRecords({HID_VID, PID_HARVEX});
    }
    device.setFaults(faults);
    FirmwareUpdateTarget target = pageFields();
    offerFirmware(target, bench.path("fw.suf"), sufFileFor(pattern(200, 8), HID_VID, row.productId));

    QStringList status;
    EXPECT_NE(runUpdate(target, row.kind, row.productId, &status), static_cast<int>(IDOK));
    ASSERT_FALSE(status.isEmpty());
    const QString expected = unreadable ? bootLoaderUnreadableText()
                                        : QStringLiteral("The device waiting in its boot loader is not %1.")
                                              .arg(deviceIdsText(HID_VID, row.productId));
    EXPECT_TRUE(status.last().startsWith(expected)) << status.join(" | ").toStdString();
    EXPECT_TRUE(untouched(target));
    const auto packets = reportsToDevice(bench.simulator());
    EXPECT_EQ(countPackets(packets, HIDCMD_ERASE), 0u);
    EXPECT_EQ(countPackets(packets, HIDCMD_WRITE), 0u);
    EXPECT_EQ(device.readFlash(REGION_APROM, 0, 200), before);
    EXPECT_EQ(device.mode(), row.mode);
}

INSTANTIATE_TEST_SUITE_P(BootLoaders, NotThisDevicesBootLoader,
                         ::testing::Combine(::testing::ValuesIn(kWaitingBootLoaders), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Waiting, bool>>& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) ? "Unreadable" : "OtherDevice");
                         });

// An interface socket on the bus that no simulated device serves.
class StrayInterface {
public:
    explicit StrayInterface(const std::string& path) : m_path(path) {
        m_fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    ~StrayInterface() {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    StrayInterface(const StrayInterface&) = delete;
    StrayInterface& operator=(const StrayInterface&) = delete;

private:
    std::string m_path;
    int m_fd = -1;
};

// The device's second interface showing up first changes nothing; the update completes
// when the first one follows.
TEST(DeviceReturn, SecondInterfaceBeforeTheFirst) {
    Bench bench;
    testsupport::ScopedScriptedPrompts prompts;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Split);
    device.setVersionAfterFlash(0x01020A);
    const std::vector<BYTE> image = pattern(150, 2);
    FirmwareUpdateTarget target = pageFields();
    offerFirmware(target, bench.path("fw.suf"), sufFileFor(image, HID_VID, PID_DORLANITE));

    CUpdate dialog(target);
    dialog.m_nUpdateKind = UPDKIND_DORLANITE;
    dialog.m_dwDeviceId = makeDeviceId(HID_VID, PID_DORLANITE);
    dialog.Create(CUpdate::IDD, nullptr);
    dialog.show();
    // Once in its boot loader, the device stays away after the next reset until plugged in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.mode() == devsim::Mode::BootLoader && device.present(); },
                                10000));
    device.setResetDelay(std::chrono::hours(1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return device.mode() == devsim::Mode::Application && !device.present(); }, 10000))
        << dialog.StatusHistory().join(" | ").toStdString();

    {
        StrayInterface second(bench.simulator().busFolder() + "/1c6c_a002_01_ffff_0001.sock");
        QTest::qWait(platform::Clock::scaledMs(2000)); // several looks at the bus
        EXPECT_FALSE(dialog.IsEnded());
        EXPECT_TRUE(untouched(target));
        EXPECT_TRUE(dialog.StatusHistory().filter("completed").isEmpty());
        device.plugIn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.IsEnded(); }, 10000))
            << dialog.StatusHistory().join(" | ").toStdString();
    }
    EXPECT_EQ(dialog.Result(), static_cast<int>(IDOK));
    EXPECT_TRUE(updated(target));
    EXPECT_EQ(device.readFlash(REGION_APROM, 0, 150), image);
}

// Enter reaches the dialog as IDOK: it must not end the dialog as a success, nor in the
// middle of a write, before the device is back with its new firmware.
TEST(DialogEnd, EnterEndsNothingBeforeTheUpdateCompleted) {
    Bench bench;
    testsupport::ScopedScriptedPrompts prompts;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Split);
    device.setVersionAfterFlash(0x01020A);
    const std::vector<BYTE> image = pattern(150, 3);
    FirmwareUpdateTarget target = pageFields();
    offerFirmware(target, bench.path("fw.suf"), sufFileFor(image, HID_VID, PID_DORLANITE));

    CUpdate dialog(target);
    dialog.m_nUpdateKind = UPDKIND_DORLANITE;
    dialog.m_dwDeviceId = makeDeviceId(HID_VID, PID_DORLANITE);
    QTimer enter;
    QObject::connect(&enter, &QTimer::timeout, [&] {
        if (dialog.isVisible() && !dialog.IsEnded())
            QTest::keyClick(&dialog, Qt::Key_Return);
    });
    enter.start(10);
    EXPECT_EQ(runToEnd(dialog), static_cast<int>(IDOK)) << dialog.StatusHistory().join(" | ").toStdString();
    EXPECT_TRUE(updated(target));
    EXPECT_TRUE(device.waitForMode(devsim::Mode::Application, kPatience));
    EXPECT_EQ(device.readFlash(REGION_APROM, 0, 150), image);
}

// A download that fails leaves nothing where the file should be, says why, touches no device
// and leaves the page's fields alone. A server that trickles (a byte every few milliseconds,
// which moves every deadline) fails as one that stalls.
TEST(Download, NotFoundAndStalledAreReported) {
    struct Case {
        const char* name;
        bool stall;
        bool trickle;
        const char* reason;
    };
    for (const Case& c : {Case{"404", false, false, "404"}, Case{"stall", true, false, "stalled"},
                          Case{"trickle", false, true, "stalled"}}) {
        SCOPED_TRACE(c.name);
        Bench bench(0.01); // the first deadline, 60 s, passes in 0.6 s
        testsupport::ScopedScriptedPrompts prompts;
        devsim::Device& device = bench.simulator().addDevice(devsim::Product::Split);
        UpdateServer server;
        const std::string path = "/FW_SW_Download/FW_SW_Download/SplitKeyboard/fw.suf";
        if (c.stall) {
            server.serve(path, bytesOf(sufFileFor(pattern(5000, 1), HID_VID, PID_DORLANITE)));
            server.stallAfter(path, 100);
        }
        if (c.trickle) {
            server.serve(path, bytesOf(sufFileFor(pattern(5000, 1), HID_VID, PID_DORLANITE)));
            server.trickle(path, 1, std::chrono::milliseconds(5));
        }
        FirmwareUpdateTarget target = pageFields();
        target.strFirmwareUrl = server.base() + QString::fromStdString(path);
        QDir().mkpath(bench.path("downloads"));
        target.strFirmwarePath = bench.path("downloads/fw.suf");

        QStringList status;
        EXPECT_EQ(runUpdate(target, UPDKIND_DORLANITE, PID_DORLANITE, &status), static_cast<int>(IDCANCEL));
        ASSERT_FALSE(status.isEmpty());
        EXPECT_TRUE(status.last().contains(c.reason)) << status.last().toStdString();
        EXPECT_TRUE(QDir(bench.path("downloads")).isEmpty()) << "a partial or temporary file was left";
        EXPECT_TRUE(untouched(target));
        EXPECT_TRUE(reportsToDevice(bench.simulator()).empty());
        EXPECT_EQ(device.mode(), devsim::Mode::Application);
    }
}

// After a failure the status line shows the whole of its text, however long, the buttons
// below it, and the title no longer asks the user to wait.
TEST(FailureLook, TheWholeReasonShowsAndTheTitleStopsAskingToWait) {
    struct Case {
        const char* picture;
        bool download;
        const char* reason;
    };
    for (const Case& c : {Case{"update_dialog_download_failed", true, "404"},
                          Case{"update_dialog_file_refused", false, "Nothing was sent"}}) {
        SCOPED_TRACE(c.picture);
        Bench bench;
        testsupport::ScopedScriptedPrompts prompts;
        bench.simulator().addDevice(devsim::Product::Split);
        UpdateServer server;
        FirmwareUpdateTarget target = pageFields();
        QDir().mkpath(bench.path("downloads"));
        if (c.download) {
            target.strFirmwareUrl =
                server.base() + QStringLiteral("/FW_SW_Download/FW_SW_Download/SplitKeyboard/fw.suf");
            target.strFirmwarePath = bench.path("downloads/fw.suf");
        } else {
            offerFirmware(target, bench.path("fw.suf"), sufFileFor(pattern(300, 4), HID_VID, PID_HARVEX));
        }
        CUpdate dialog(target);
        dialog.m_nUpdateKind = UPDKIND_DORLANITE;
        dialog.m_dwDeviceId = makeDeviceId(HID_VID, PID_DORLANITE);
        QTimer look;
        bool looked = false;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (looked || !dialog.Failed() || !dialog.CloseButton().isVisible())
                return;
            looked = true;
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("The update did not complete."));
            EXPECT_THAT(dialog.StatusText().toStdString(), testing::HasSubstr(c.reason));
            testsupport::TextFitCheck check;
            EXPECT_THAT(check.faults(dialog), testing::IsEmpty());
            const auto* status = dialog.findChild<QLabel*>(QStringLiteral("1001"));
            ASSERT_NE(status, nullptr);
            EXPECT_GT(status->height(), 23) << "a reason this long takes more than one line";
            EXPECT_GE(dialog.CloseButton().y(), status->geometry().bottom());
            EXPECT_LE(dialog.CloseButton().geometry().bottom(), dialog.height());
            EXPECT_TRUE(testsupport::TextFitCheck::saveScreenshot(dialog, QString::fromLatin1(c.picture)));
        });
        look.start(5);
        EXPECT_EQ(runToEnd(dialog), static_cast<int>(IDCANCEL));
        EXPECT_TRUE(looked);
    }
}

struct Refusal {
    const char* name;
    int kind;
    WORD pagePid;
    std::size_t bodySize;
    WORD filePid;
    bool wrongTag;
    const char* reason;
    std::size_t truncateTo = 0;
};

class FileRefused : public ::testing::TestWithParam<Refusal> {};

// Files that must not reach a device are refused before anything is written to it.
TEST_P(FileRefused, BeforeAnythingIsWritten) {
    const Refusal& row = GetParam();
    Bench bench;
    testsupport::ScopedScriptedPrompts prompts;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Split);
    bench.installLdromImage(PID_DORLANITE);
    const SufTag tag = row.wrongTag ? SufFamilyTags[0] : SufFamilyTags[SUF_COMPARED_TAG];
    std::vector<BYTE> file = sufFileFor(pattern(row.bodySize, 4), HID_VID, row.filePid, tag);
    if (row.truncateTo != 0)
        file.resize(row.truncateTo);
    FirmwareUpdateTarget target = pageFields();
    offerFirmware(target, bench.path("fw.suf"), file);

    QStringList status;
    EXPECT_EQ(runUpdate(target, row.kind, row.pagePid, &status), static_cast<int>(IDCANCEL));
    ASSERT_FALSE(status.isEmpty());
    EXPECT_TRUE(status.last().contains(row.reason)) << status.last().toStdString();
    EXPECT_TRUE(untouched(target));
    const auto packets = reportsToDevice(bench.simulator());
    EXPECT_EQ(countPackets(packets, HIDCMD_ERASE), 0u);
    EXPECT_EQ(countPackets(packets, HIDCMD_WRITE), 0u);
    EXPECT_EQ(countPackets(packets, HIDCMD_RESET), 0u);
    EXPECT_EQ(device.mode(), devsim::Mode::Application);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileRefused,
    ::testing::Values(
        Refusal{"ForAnotherDevice", UPDKIND_DORLANITE, PID_DORLANITE, 300, PID_HARVEX, false,
                "is for the device 0x1C6C:0xC804"},
        Refusal{"HundredBytes", UPDKIND_DORLANITE, PID_DORLANITE, 0, PID_DORLANITE, false, "too short", 100},
        Refusal{"EmptyBody", UPDKIND_DORLANITE, PID_DORLANITE, 0, PID_DORLANITE, false, "holds no firmware"},
        Refusal{"WrongTag", UPDKIND_DORLANITE, PID_DORLANITE, 300, PID_DORLANITE, true,
                "not a firmware update file for this device family"}),
    [](const ::testing::TestParamInfo<Refusal>& row) { return std::string(row.param.name); });

// Clicks the Close button once it shows, as the user would.
class CloseWhenShown {
public:
    explicit CloseWhenShown(CUpdate& dialog) {
        QObject::connect(&m_timer, &QTimer::timeout, [&dialog] {
            if (!dialog.IsEnded() && dialog.CloseButton().isVisible() && dialog.CloseButton().isEnabled())
                dialog.CloseButton().click();
        });
        m_timer.start(5);
    }

private:
    QTimer m_timer;
};

// Calls action with each object that an event of that type reaches, in the whole application.
class EventWatch : public QObject {
public:
    EventWatch(QEvent::Type type, std::function<void(QObject&)> action)
        : m_type(type), m_action(std::move(action)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EventWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    EventWatch(const EventWatch&) = delete;
    EventWatch& operator=(const EventWatch&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == m_type)
            m_action(*watched);
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    std::function<void(QObject&)> m_action;
};

// The failed dialog as the user sees it: the whole reason fits; a picture of it is saved
// under name, if one is given.
void lookAtFailure(CUpdate& dialog, const QString& name) {
    testsupport::TextFitCheck check;
    EXPECT_THAT(check.faults(dialog), testing::IsEmpty());
    if (!name.isEmpty()) {
        EXPECT_TRUE(testsupport::TextFitCheck::saveScreenshot(dialog, name));
    }
}

// Without both an address and a local path the dialog downloads nothing, loads nothing and
// asks for no file: it says so and offers its Close button.
TEST(Download, WithoutAnAddressAndAPathNothingHappens) {
    for (const bool withAddress : {false, true}) {
        SCOPED_TRACE(withAddress ? "address without path" : "path without address");
        Bench bench;
        testsupport::ScopedScriptedPrompts prompts; // a file dialog would be unexpected
        devsim::Device& device = bench.simulator().addDevice(devsim::Product::Split);
        UpdateServer server;
        const std::string path = "/FW_SW_Download/FW_SW_Download/SplitKeyboard/fw.suf";
        server.serve(path, bytesOf(sufFileFor(pattern(150, 1), HID_VID, PID_DORLANITE)));
        FirmwareUpdateTarget target = pageFields();
        if (withAddress)
            target.strFirmwareUrl = server.base() + QString::fromStdString(path);
        else
            target.strFirmwarePath =
                writeFile(bench.path("fw.suf"), sufFileFor(pattern(150, 1), HID_VID, PID_DORLANITE));

        CUpdate dialog(target);
        dialog.m_nUpdateKind = UPDKIND_DORLANITE;
        dialog.m_dwDeviceId = makeDeviceId(HID_VID, PID_DORLANITE);
        CloseWhenShown close(dialog);
        EXPECT_EQ(runToEnd(dialog), static_cast<int>(IDCANCEL));
        EXPECT_EQ(dialog.StatusHistory(),
                  QStringList{QStringLiteral("No firmware file was named for this device.")});
        EXPECT_EQ(server.requests(), 0);
        EXPECT_TRUE(reportsToDevice(bench.simulator()).empty());
        EXPECT_TRUE(untouched(target));
        EXPECT_EQ(device.mode(), devsim::Mode::Application);
    }
}

// The writer sends each percentage to the bar and waits until it shows: while the
// user-interface thread handles nothing, at most the one piece after the percentage shown
// goes out. The dialog still ends.
TEST(Progress, EachPercentageShowsBeforeTheNextPieceGoesOut) {
    Bench bench;
    testsupport::ScopedScriptedPrompts prompts;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Split);
    device.setVersionAfterFlash(0x01020A);
    const std::vector<BYTE> image = pattern(300, 7); // six pieces, each a new percentage
    FirmwareUpdateTarget target = pageFields();
    offerFirmware(target, bench.path("fw.suf"), sufFileFor(image, HID_VID, PID_DORLANITE));

    CUpdate dialog(target);
    dialog.m_nUpdateKind = UPDKIND_DORLANITE;
    dialog.m_dwDeviceId = makeDeviceId(HID_VID, PID_DORLANITE);
    const auto pieces = [&] {
        return countPackets(reportsToDevice(bench.simulator()), HIDCMD_WRITE, REGION_APROM);
    };
    // The pieces whose percentage the bar may show at percent.
    const auto piecesShownAt = [&image](int percent) {
        std::size_t shown = 0;
        const auto total = static_cast<DWORD>(image.size());
        for (const FlashPiece& piece : flashPieces(total))
            if (static_cast<int>((piece.offset + piece.length) * 100 / total) <= percent)
                ++shown;
        return shown;
    };
    struct Hold {
        int shownPercent = 0;
        std::size_t allowed = 0; // the pieces shown and the one that may follow them
        std::size_t out = 0;
        std::optional<int> noted;
    };
    std::optional<Hold> hold;
    bool holdPosted = false;
    int lastPainted = -1;
    // The hold begins on the user-interface thread right after the first percentage short of
    // the end is painted, whenever the writer gets that far: no timer decides when. A new
    // position is painted within the call that sets it, and the writer can only send the next
    // percentage once that call has returned, so that one is queued behind the hold.
    EventWatch painted(QEvent::Paint, [&](QObject& painting) {
        if (&painting != dialog.findChild<CTextProgressCtrl*>() || dialog.Progress().GetPos() == lastPainted)
            return;
        const int shown = lastPainted = dialog.Progress().GetPos();
        if (holdPosted || shown <= 0 || shown >= 100)
            return;
        holdPosted = true;
        QMetaObject::invokeMethod(
            &dialog,
            [&, shown] {
                Hold now;
                now.shownPercent = shown;
                now.allowed = piecesShownAt(shown) + 1;
                // Bounded: a writer that only posts its progress goes past the allowed piece
                // meanwhile, and that ends the wait early.
                QElapsedTimer clock;
                clock.start();
                while (clock.elapsed() < 1000 && pieces() <= now.allowed)
                    QThread::msleep(5);
                now.out = pieces();
                // Were the program ended now, its next start would name the device.
                now.noted = notedFirmwareUpdate();
                hold = now;
            },
            Qt::QueuedConnection);
    });
    EXPECT_EQ(runToEnd(dialog), static_cast<int>(IDOK)) << dialog.StatusHistory().join(" | ").toStdString();
    ASSERT_TRUE(hold.has_value());
    EXPECT_LE(hold->out, hold->allowed) << "percentage shown while held: " << hold->shownPercent;
    EXPECT_EQ(hold->noted, std::optional<int>(UPDKIND_DORLANITE));
    EXPECT_FALSE(notedFirmwareUpdate()); // the device runs its new firmware
    EXPECT_EQ(dialog.Progress().GetPos(), 100);
    EXPECT_EQ(device.readFlash(REGION_APROM, 0, static_cast<std::uint32_t>(image.size())), image);
}

// Only a page's request starts the write: the dialog does not write a boot loader that
// waited already when the page did not ask for the update.
TEST(Start, WithoutThePagesRequestAWaitingBootLoaderIsNotWritten) {
    Bench bench;
    testsupport::ScopedScriptedPrompts prompts;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Split, devsim::Mode::BootLoader);
    device.setVersionAfterFlash(0x01020A);
    FirmwareUpdateTarget target = pageFields();
    target.bUpdatePending = false;
    offerFirmware(target, bench.path("fw.suf"), sufFileFor(pattern(150, 5), HID_VID, PID_DORLANITE));

    QStringList status;
    EXPECT_EQ(runUpdate(target, UPDKIND_DORLANITE, PID_DORLANITE, &status), static_cast<int>(IDCANCEL));
    EXPECT_TRUE(untouched(target));
    const auto packets = reportsToDevice(bench.simulator());
    EXPECT_EQ(countPackets(packets, HIDCMD_ERASE), 0u) << status.join(" | ").toStdString();
    EXPECT_EQ(countPackets(packets, HIDCMD_WRITE), 0u);
    EXPECT_EQ(device.mode(), devsim::Mode::BootLoader);
}

struct VersionBack {
    const char* name;
    std::optional<DWORD> versionAfterFlash; // unset: the device keeps 1.29
    DWORD offered;                          // 0: neither the server nor the file named one
    bool completes;
    const char* lastStatus;
};

class VersionAfterTheWrite : public ::testing::TestWithParam<VersionBack> {};

// The update completes only when the device comes back with the version it was to get;
// otherwise the dialog says what runs instead and the page's fields stay as they were.
TEST_P(VersionAfterTheWrite, DecidesTheOutcome) {
    const VersionBack& row = GetParam();
    Bench bench;
    testsupport::ScopedScriptedPrompts prompts;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Split);
    device.setFirmwareVersion(0x010209);
    device.setVersionAfterFlash(row.versionAfterFlash);
    const std::vector<BYTE> image = pattern(150, 9);
    FirmwareUpdateTarget target = pageFields();
    target.dwAvailableVersion = row.offered;
    offerFirmware(target, bench.path("fw.suf"), sufFileFor(image, HID_VID, PID_DORLANITE));

    CUpdate dialog(target);
    dialog.m_nUpdateKind = UPDKIND_DORLANITE;
    dialog.m_dwDeviceId = makeDeviceId(HID_VID, PID_DORLANITE);
    bool looked = false;
    const int result = runToEnd(dialog, kDialogLimit, [&] {
        looked = true;
        lookAtFailure(dialog, QStringLiteral("update_dialog_version_") + QString::fromLatin1(row.name));
    });
    EXPECT_EQ(looked, !row.completes);
    const QStringList status = dialog.StatusHistory();
    const std::string log = status.join(" | ").toStdString();
    EXPECT_EQ(device.readFlash(REGION_APROM, 0, static_cast<std::uint32_t>(image.size())), image);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last(), QString::fromLatin1(row.lastStatus)) << log;
    if (row.completes) {
        EXPECT_EQ(result, static_cast<int>(IDOK)) << log;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("The firmware update is complete."));
        EXPECT_EQ(target.dwCurrentVersion, row.versionAfterFlash.value_or(0x010209));
        EXPECT_FALSE(target.bUpdateAvailable);
    } else {
        EXPECT_EQ(result, static_cast<int>(IDCANCEL)) << log;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("The update did not complete."));
        EXPECT_EQ(target.dwCurrentVersion, 0x010209u);
        EXPECT_TRUE(target.bUpdateAvailable);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionAfterTheWrite,
    ::testing::Values(VersionBack{"TheOneOffered", 0x01020A, 0x01020A, true,
                                  "Firmware update completed. (Ver 1.2A)"},
                      VersionBack{"TheOldOne", std::nullopt, 0x01020A, false,
                                  "The firmware was written, but the device runs version 1.29, not 1.2A. The "
                                  "update did not take effect; start it again."},
                      VersionBack{"AnotherOne", 0x010300, 0x01020A, false,
                                  "The firmware was written, but the device runs version 1.30, not 1.2A. The "
                                  "update did not take effect; start it again."},
                      VersionBack{"NoneNamed", 0x010300, 0, true, "Firmware update completed. (Ver 1.30)"}),
    [](const ::testing::TestParamInfo<VersionBack>& row) { return std::string(row.param.name); });

// The boot loader 0x0483:0x2320 is named for what it is, whether the device waited in it from
// the start or restarted into it when handed over; nothing is sent to it.
TEST(UnwrittenBootLoader, IsNamedAndGetsNothing) {
    for (const bool handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "handed over" : "waiting from the start");
        // The boot-loader wait (60 s) lasts 30 s here: far longer than a loaded machine takes
        // to name the boot loader at once, so the bound below tells the two apart.
        Bench bench(0.5);
        testsupport::ScopedScriptedPrompts prompts;
        devsim::Device& device = bench.simulator().addDevice(
            devsim::Product::Split, handedOver ? devsim::Mode::Application : devsim::Mode::AltBootLoader);
        device.setBootLoader(devsim::Mode::AltBootLoader);
        FirmwareUpdateTarget target = pageFields();
        offerFirmware(target, bench.path("fw.suf"), sufFileFor(pattern(150, 4), HID_VID, PID_DORLANITE));

        QElapsedTimer clock;
        clock.start();
        CUpdate dialog(target);
        dialog.m_nUpdateKind = UPDKIND_DORLANITE;
        dialog.m_dwDeviceId = makeDeviceId(HID_VID, PID_DORLANITE);
        bool looked = false;
        const int result = runToEnd(dialog, kDialogLimit, [&] {
            looked = true;
            lookAtFailure(dialog,
                          handedOver ? QStringLiteral("update_dialog_unwritten_boot_loader") : QString());
        });
        EXPECT_EQ(result, static_cast<int>(IDCANCEL));
        EXPECT_TRUE(looked);
        const QStringList status = dialog.StatusHistory();
        const std::string log = status.join(" | ").toStdString();
        ASSERT_FALSE(status.isEmpty());
        EXPECT_EQ(status.last(), unwrittenBootLoaderText()) << log;
        EXPECT_THAT(log, testing::HasSubstr("waits in a boot loader this program does not write"));
        // Not after the wait for a boot loader of our own.
        EXPECT_LT(clock.elapsed(), platform::Clock::scaledMs(CUpdate::kBootWaitMs)) << log;
        EXPECT_TRUE(untouched(target));
        EXPECT_EQ(device.mode(), devsim::Mode::AltBootLoader);
        for (const auto& entry : bench.simulator().transcript())
            EXPECT_FALSE(entry.toDevice && entry.socketName.rfind("0483_2320", 0) == 0) << entry.socketName;
        // Only the hand-over's reset reached the device.
        EXPECT_EQ(countPackets(reportsToDevice(bench.simulator()), HIDCMD_RESET), handedOver ? 1u : 0u);
    }
}

} // namespace
