#pragma once

#include <QString>

// The program's udev rule, which lets the user at the seat open the family's devices.
namespace platform {

// The rule as `cmake --install` put it for a program in programFolder; empty when there is
// none there (a program run from its build folder).
QString installedUdevRule(const QString& programFolder);

// How to put the rule in place: a copy of the installed one, or, without one, its text.
QString udevRuleSteps(const QString& installedRule);

} // namespace platform
