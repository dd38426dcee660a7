#pragma once

// What the firmware tests share: a virtual bus served by the simulator with the program
// pointed at it, the test clock, firmware files and boot-loader images of our own making.

#include "device/hid_protocol.h"
#include "device/ldrom_images.h"
#include "device/suf_file.h"
#include "devsim/simulator.h"
#include "platform/clock.h"
#include "platform/hid_backend.h"
#include "platform/virtual_hid_bus.h"

#include <memory>
#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace firmwaretest {

// Transfers wait 2000 ms of program time, 100 ms here: long enough for a loaded machine.
inline constexpr double kTimeScale = 0.05;

inline std::vector<BYTE> pattern(std::size_t size, unsigned seed) {
    std::vector<BYTE> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
    return bytes;
}

// A ".suf" file carrying image for the device vid:pid.
inline std::vector<BYTE> sufFileFor(const std::vector<BYTE>& image, WORD vid, WORD pid,
                                    const SufTag& tag = SufFamilyTags[SUF_COMPARED_TAG]) {
    std::vector<BYTE> file(SUF_HEADER_SIZE, 0);
    std::copy(tag.begin(), tag.end(), file.begin());
    file[SUF_PRODUCT_ID_OFFSET] = static_cast<BYTE>(pid);
    file[SUF_PRODUCT_ID_OFFSET + 1] = static_cast<BYTE>(pid >> 8);
    file[SUF_VENDOR_ID_OFFSET] = static_cast<BYTE>(vid);
    file[SUF_VENDOR_ID_OFFSET + 1] = static_cast<BYTE>(vid >> 8);
    std::vector<BYTE> body = image;
    unscrambleSufBody(body, kDefaultSufScrambleTable); // scrambling is the same step
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

inline QString writeFile(const QString& path, const std::vector<BYTE>& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
}

// A made-up boot-loader image of the size the device's image has.
inline std::vector<BYTE> ldromImageFor(WORD productId) {
    const LdromImageChoice choice = ldromImageForProduct(productId);
    return pattern(choice.size, choice.imageId);
}

inline void installLdromImage(const QString& folder, WORD productId) {
    QDir().mkpath(folder);
    writeFile(QDir(folder).filePath(ldromImageFileName(ldromImageForProduct(productId).imageId)),
              ldromImageFor(productId));
}

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// A temporary folder with the bus in it, the simulator serving it and the program using
// it; boot-loader images are looked for in ldromFolder(), which starts empty.
class Bench {
public:
    explicit Bench(double timeScale = kTimeScale)
        : m_busFolder(checkedFolder()), m_simulator(m_busFolder.toStdString()),
          m_ldromEnvironment("TOLVARN_LDROM_DIR", ldromFolder().toUtf8()) {
        // The program's settings go to the test's folder, never to the user's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path(QStringLiteral("config")));
        platform::Clock::setScaleForTesting(timeScale);
        platform::setHidBackendForTesting(
            std::make_shared<platform::VirtualHidBus>(m_busFolder.toStdString()));
    }
    ~Bench() {
        platform::setHidBackendForTesting(nullptr);
        platform::Clock::setScaleForTesting(1.0);
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    devsim::Simulator& simulator() { return m_simulator; }
    QString path(const QString& name) const { return QDir(m_root.path()).filePath(name); }
    QString ldromFolder() const { return path(QStringLiteral("ldrom")); }
    void installLdromImage(WORD productId) { firmwaretest::installLdromImage(ldromFolder(), productId); }

    // The packets that reached the device with this command code.
    std::vector<std::vector<BYTE>> sent(BYTE code) const {
        std::vector<std::vector<BYTE>> packets;
        for (const auto& entry : m_simulator.transcript()) {
            if (entry.toDevice && entry.size == devsim::kReportSize && entry.report[1] == code)
                packets.emplace_back(entry.report.begin() + 1, entry.report.end());
        }
        return packets;
    }

private:
    QString checkedFolder() {
        EXPECT_TRUE(m_root.isValid());
        const QString bus = QDir(m_root.path()).filePath(QStringLiteral("bus"));
        QDir().mkpath(bus);
        return bus;
    }

    QTemporaryDir m_root;
    QString m_busFolder;
    devsim::Simulator m_simulator;
    ScopedEnvironment m_ldromEnvironment;
};

} // namespace firmwaretest
