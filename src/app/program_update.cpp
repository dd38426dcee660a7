/*
 * Formats version numbers as text, reads the latest version from the update server's info file and
 * keeps the newest version offered in the hub's state. It also builds the server and local paths
 * and decides whether an updater address may be downloaded from. A version read by
 * ParseProgramInfo is then given to ProgramUpdateState::Offer, and UpdaterUrlProblem is the test
 * an updater address must pass.
 */
#include "app/program_update.h"

#include "device/hid_protocol.h"
#include "platform/downloader.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <QList>
#include <QUrl>

QString FormatSwVersion(DWORD version) {
    return QString::fromStdString(formatVersion(version));
}

QString UpdateItemText(DWORD currentVersion, DWORD newVersion) {
    return QStringLiteral("UPDATE SW(%1)=>(%2)")
        .arg(FormatSwVersion(currentVersion), FormatSwVersion(newVersion));
}

// Example: "a\n v= 66050 \n" splits into "a", " v= 66050 " and "". After the '=' the second line
// gives " 66050 ", which is trimmed to "66050" and read digit by digit to 66050. A sign, a dot or
// an inner blank rejects the whole line.
std::optional<DWORD> ParseProgramInfo(const QByteArray& content) {
    const QList<QByteArray> lines = content.split('\n');
    if (lines.size() < 2)
        return std::nullopt;
    const QByteArray& second = lines.at(1);
    const qsizetype equals = second.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    const QByteArray text = second.mid(equals + 1).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    DWORD version = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        version = version * 10 + static_cast<DWORD>(digit - '0');
        // Checked at every digit, so the number never wraps.
        if (version > kMaxVersion)
            return std::nullopt;
    }
    return version;
}

bool ProgramUpdateState::Offer(DWORD version) {
    // The comparison is with the newest version offered so far, not only the program's own. If the
    // own version is 100, offering 120 stores 120; a later offer of 110 is refused because 110 <=
    // 120, and an equal version is refused too.
    const DWORD known = m_bNewSwVersion ? m_nNewSwVersion : m_nSwVersion;
    if (version <= known)
        return false;
    m_nNewSwVersion = version;
    m_bNewSwVersion = true;
    return true;
}

QString ProgramInfoUrl() {
    return platform::updateServerBase() + QLatin1String(kProgramInfoPath);
}

QString UpdaterUrl() {
    return platform::updateServerBase() + QLatin1String(kUpdaterPath);
}

QString UpdaterLocalPath(const QString& dataFolder) {
    return dataFolder + QLatin1Char('/') + QLatin1String(kUpdaterFileName);
}

namespace {

// 127.0.0.0/8, ::1, or an IPv4 loopback address written as IPv6.
bool isLoopbackAddress(const QString& host) {
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

} // namespace

QString UpdaterUrlProblem(const QString& url) {
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (parsed.isValid() && scheme == QLatin1String("https") && !parsed.host().isEmpty())
        return {};
    // The variable only has to be set; its value is not read here.
    if (parsed.isValid() && scheme == QLatin1String("http") &&
        qEnvironmentVariableIsSet("TOLVARN_UPDATE_BASE")) {
        const QString host = parsed.host();
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || isLoopbackAddress(host))
            return {};
    }
    return QStringLiteral("The updater is only downloaded over a verified https connection; %1 is not one.")
        .arg(url);
}
