#pragma once

#include "platform/win_types.h"

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringView>

// The update server's firmware information for one model: a text file, one firmware per
// line, fields separated by TAB. Every page reads it with these rules:
// - the first field (the text before the first TAB) is not read;
// - the device id is the first non-empty field after it: hexadecimal, an optional 0x,
//   vendor id << 16 | product id; only the product id is compared;
// - the version is the next non-empty field: a.b.c, where a is the number before the first
//   ".", b the number between the first and the second "." (or the end), c the number after
//   the last "."; each is read as a decimal number and keeps its low 8 bits, so 1.2 reads as
//   1.2.2 and 1.2.300 as 1.2.44;
// - the file name is the text after the last TAB, a field of its own after the version.
// The file is code page 949 text; a line ends at LF, and a CR before it is dropped.
struct FirmwareInfoLine {
    int lineNumber = 0; // 1-based, in the file
    DWORD deviceId = 0; // vendor id << 16 | product id, as the file writes it
    DWORD version = 0;  // major << 16 | minor << 8 | patch
    QString fileName;   // a bare name: nothing that leads out of the firmware folder
    WORD productId() const { return static_cast<WORD>(deviceId & 0xFFFF); }
};

// A line that the reading passed over, and why.
struct FirmwareInfoProblem {
    int lineNumber = 0;
    QString reason;
};

class FirmwareUpdateInfo {
public:
    // Never fails: lines that break the rules are passed over and listed in Problems();
    // empty lines are passed over silently.
    static FirmwareUpdateInfo Parse(const QByteArray& contents);

    // The line a page with this product id takes: the first usable one in scan order. Lines
    // are scanned in ascending order of their text, case ignored (lines equal but for case
    // keep the file's order), so the answer does not depend on how the server arranges its
    // lines; when two lines name the same product, the one that sorts first wins.
    const FirmwareInfoLine* Find(WORD productId) const;

    // The usable lines and the passed-over ones, each in scan order.
    const std::vector<FirmwareInfoLine>& Lines() const { return m_lines; }
    const std::vector<FirmwareInfoProblem>& Problems() const { return m_problems; }

private:
    std::vector<FirmwareInfoLine> m_lines;
    std::vector<FirmwareInfoProblem> m_problems;
};

// The rules for one field each; nullopt for a field that does not read.
// A device id: white space, an optional 0x, at least one hexadecimal digit, at most 32 bits;
// reading stops at the first character that is no digit.
std::optional<DWORD> parseInfoDeviceId(QStringView field);
// A version: needs a "."; each part reads as a decimal number the way a C library's atoi
// does (white space, a sign, digits up to the first other character; none gives 0; values
// beyond the int range stop at its ends).
std::optional<DWORD> parseInfoVersion(QStringView field);
