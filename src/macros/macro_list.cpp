/*
 * Keeps the program's one macro list and the name rules every list operation uses. Each lookup is
 * a linear, exact name search through FindMacroByName. Adding, copying, deleting and checking
 * names all build on it, so "first macro of that name" always means the lowest index.
 */
#include "macros/macro_list.h"

#include "macros/macro_strings.h"
#include "platform/string_table.h"

MacroList theMacros;

int FindMacroByName(const MacroList& list, int skip, const QString& name) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (static_cast<int>(i) != skip && list[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

int FindMacroByName(int skip, const QString& name) {
    return FindMacroByName(theMacros, skip, name);
}

// The loop always ends, because a list of k macros can hold at most k of the names prefix 1 to
// prefix k+1. For example, with "Macro 1" and "Macro 3" in the list, "Macro " gives "Macro 2".
QString FirstFreeMacroName(const MacroList& list, const char* prefix) {
    // Among n + 1 numbers one is always free.
    for (std::size_t n = 1;; ++n) {
        const QString name = QString::fromUtf8(prefix) + QString::number(n);
        if (FindMacroByName(list, -1, name) < 0)
            return name;
    }
}

int PutMacroByName(MacroList& list, const CMacro& macro) {
    const int found = FindMacroByName(list, -1, macro.name);
    // Only the first macro of that name is replaced; later duplicates stay as they are.
    if (found >= 0) {
        list[static_cast<std::size_t>(found)] = macro;
        return found;
    }
    list.push_back(macro);
    return static_cast<int>(list.size()) - 1;
}

int CopyMacroAt(MacroList& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return -1;
    CMacro copy = list[static_cast<std::size_t>(index)];
    // The free name is chosen while the original is still in the list, so the copy never takes a
    // name the list already has.
    copy.name = FirstFreeMacroName(list, kCopyMacroNamePrefix);
    list.push_back(std::move(copy));
    return static_cast<int>(list.size()) - 1;
}

bool DeleteMacroAt(MacroList& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return false;
    list.erase(list.begin() + index);
    return true;
}

MacroNameCheck CheckMacroName(const MacroList& list, int skip, const QString& name) {
    // Empty is tested first, so an empty name is reported as Empty even when another macro is also
    // unnamed.
    if (name.isEmpty())
        return MacroNameCheck::Empty;
    if (FindMacroByName(list, skip, name) >= 0)
        return MacroNameCheck::Taken;
    return MacroNameCheck::Accepted;
}

QString MacroNameCheckText(MacroNameCheck check) {
    switch (check) {
    case MacroNameCheck::Empty:
        return platform::loadUiString(IDS_MACRO_NO_NAME);
    case MacroNameCheck::Taken:
        return platform::loadUiString(IDS_MACRO_NAME_TAKEN);
    case MacroNameCheck::Accepted:
        break;
    }
    return {};
}

QString FitMacroName(const QString& name, platform::MacroNameCodePage codePage) {
    return platform::fitMacroName(name, codePage);
}

// Uses the code page of the current interface language.
QString FitMacroName(const QString& name) {
    return FitMacroName(name, platform::macroNameCodePage());
}
