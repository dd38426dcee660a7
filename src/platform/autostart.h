#pragma once

#include <QString>

namespace platform {

// Autorun as an XDG autostart entry: "Dorlanite.desktop" in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart), whose Exec line runs the program with "/hide".

inline constexpr char kAutostartFileName[] = "Dorlanite.desktop";

QString autostartEntryPath();

// The Exec value that runs programPath with "/hide", quoted and escaped as desktop
// entries require.
QString autostartExecLine(const QString& programPath);

// The Exec value of the entry; empty when there is no entry, it has no Exec line, or it
// is switched off (Hidden=true).
QString readAutostartEntry();

// The program that the entry's Exec line starts, its quoting and escapes undone; empty when
// the line names none.
QString autostartExecProgram(const QString& execLine);

// Whether the entry would start programPath when the user logs in: it is there, not switched
// off by the desktop (Hidden=true, X-GNOME-Autostart-enabled=false) and its Exec line starts
// that program (the same file, also through another path to it).
bool autostartEntryStartsProgram(const QString& programPath);

// Written through a temporary file; false (with error set) when it could not be written.
bool writeAutostartEntry(const QString& programPath, QString* error = nullptr);
// True when there is no entry afterwards.
bool removeAutostartEntry();

} // namespace platform
