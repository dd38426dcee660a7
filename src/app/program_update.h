#pragma once

#include "platform/program_version.h"
#include "platform/win_types.h"

#include <optional>

#include <QByteArray>
#include <QString>

// The program's own version and what the update server says about newer ones.

// major << 16 | minor << 8 | patch; reads 1.29.
inline constexpr DWORD kProgramVersion = PROGRAM_VERSION;
// Anything above does not fit the three version bytes.
inline constexpr DWORD kMaxVersion = 0xFFFFFF;

inline constexpr char kProgramInfoPath[] =
    "/FW_SW_Download/TolvarnControlCenter/TolvarnControlCenterInfo.txt";
inline constexpr char kUpdaterPath[] = "/FW_SW_Download/TolvarnControlCenter/TolvarnControlCenterUpdate.exe";
inline constexpr char kUpdaterFileName[] = "TolvarnControlCenterUpdate.exe";

// "%X.%X%X" of the major, minor and patch bytes, as formatVersion gives it.
QString FormatSwVersion(DWORD version);
// The tray item that offers the newer version.
QString UpdateItemText(DWORD currentVersion, DWORD newVersion);

// The latest version in an info file: the decimal number after the first '=' of its
// second line. None when there is no second line, no '=', or the text after it (blanks
// around it aside) is not plain digits of a number up to 0xFFFFFF.
std::optional<DWORD> ParseProgramInfo(const QByteArray& content);

// What the hub keeps of the checks: the newer version found, once one is found.
struct ProgramUpdateState {
    DWORD m_nSwVersion = kProgramVersion;
    DWORD m_nNewSwVersion = 0;
    bool m_bNewSwVersion = false;

    // Takes a version found by a check; only one greater than every version known so far
    // changes anything. True when it did.
    bool Offer(DWORD version);
};

// Where a downloaded updater is kept in the data folder.
QString UpdaterLocalPath(const QString& dataFolder);

// Where the info file and the updater are on the update server.
QString ProgramInfoUrl();
QString UpdaterUrl();

// The updater is a program: it is fetched only over verified https. Plain http is
// accepted only from a loopback server named by TOLVARN_UPDATE_BASE (tests). Empty when
// allowed, else why not.
QString UpdaterUrlProblem(const QString& url);
