/*
 * Joins the arguments after the first with blanks, so no arguments give an empty line, which
 * counts as a show request.
 */
#include "app/command_line.h"

QString commandLineFromArguments(const QStringList& arguments) {
    return arguments.mid(1).join(QLatin1Char(' '));
}

bool isShowCommandLine(const QString& commandLine) {
    return commandLine.isEmpty() || commandLine == QLatin1String(kHideSwitch);
}
