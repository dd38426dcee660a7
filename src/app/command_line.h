#pragma once

#include <QString>
#include <QStringList>

// The program's command line: its arguments after the program's name, joined by single
// blanks.
QString commandLineFromArguments(const QStringList& arguments);

// Whether the command line only asks the hub to show itself (empty, or exactly "/hide").
bool isShowCommandLine(const QString& commandLine);

inline constexpr char kHideSwitch[] = "/hide";
