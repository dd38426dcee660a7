/*
 * Keeps the manager's list of device macro records within what the device store can take. Names
 * are compared the way the 20-byte field would hold them. An addition is tried on a copy of the
 * list, so a refused one leaves the list as it was. AddDeviceMacro replaces the record with the
 * same stored name or appends, then checks the copy with kramTableSize and kramWriteProblem before
 * moving it into place. The overloads without a list or code page work on theDeviceMacros with the
 * interface language's code page.
 */
#include "macros/device_macro_list.h"

#include "macros/macro_strings.h"
#include "platform/string_table.h"

#include <algorithm>

namespace {

// The name as a record would keep it.
QString storedName(const QString& name, platform::MacroNameCodePage codePage) {
    // The name is encoded and then decoded again, so a long name, or one with characters the code
    // page lacks, compares the way the record would show it.
    return platform::decodeMacroName(platform::encodeMacroName(name, codePage), codePage);
}

// A linear scan that returns the first match, so with duplicate names the lowest index wins. A
// skip of -1 skips nothing.
int findByStoredName(const std::vector<DeviceMacro>& list, int skip, const QString& stored,
                     platform::MacroNameCodePage codePage) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (static_cast<int>(i) != skip && DeviceMacroName(list[i], codePage) == stored)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

UINT MacroStoreLimit(int deviceKind) {
    switch (deviceKind) {
    case MACRO_DEVICE_KEYPAD:
        return KRAM_CAPACITY_KEYPAD;
    case MACRO_DEVICE_KEYBOARD:
        return KRAM_CAPACITY_KEYBOARD;
    default:
        return KRAM_CAPACITY_MOUSE;
    }
}

QString DeviceMacroName(const DeviceMacro& macro, platform::MacroNameCodePage codePage) {
    return platform::decodeMacroName(macro.name, codePage);
}

QString DeviceMacroName(const DeviceMacro& macro) {
    return DeviceMacroName(macro, platform::macroNameCodePage());
}

int FindDeviceMacroByName(const std::vector<DeviceMacro>& list, int skip, const QString& name,
                          platform::MacroNameCodePage codePage) {
    return findByStoredName(list, skip, storedName(name, codePage), codePage);
}

int FindDeviceMacroByName(int skip, const QString& name) {
    return FindDeviceMacroByName(theDeviceMacros, skip, name, platform::macroNameCodePage());
}

DeviceMacroAdd AddDeviceMacro(std::vector<DeviceMacro>& list, const DeviceMacro& converted, UINT storeLimit,
                              platform::MacroNameCodePage codePage) {
    const auto refused = [](DeviceMacroAddStatus status) {
        return DeviceMacroAdd{status, -1, platform::loadUiString(IDS_MACRO_DEVICE_FULL)};
    };
    // This is checked before any name lookup, so even a replacement is refused once
    // DEVICE_MACROS_MAX records are held.
    if (list.size() >= DEVICE_MACROS_MAX)
        return refused(DeviceMacroAddStatus::TooMany);

    // The work is done on a copy, so the caller's list stays untouched on either refusal.
    std::vector<DeviceMacro> candidate = list;
    const int found = findByStoredName(candidate, -1, DeviceMacroName(converted, codePage), codePage);
    int index = found;
    if (found >= 0) {
        candidate[static_cast<std::size_t>(found)] = converted;
    } else {
        candidate.push_back(converted);
        index = static_cast<int>(candidate.size()) - 1;
    }
    // What the list takes must also be what the store can be written with.
    if (kramTableSize(candidate) >= storeLimit || kramWriteProblem(candidate, storeLimit))
        return refused(DeviceMacroAddStatus::TooLarge);

    // The caller's list changes only here. index is the replaced slot, or the new last slot for an
    // append.
    list = std::move(candidate);
    return {found >= 0 ? DeviceMacroAddStatus::Replaced : DeviceMacroAddStatus::Added, index, {}};
}

DeviceMacroAdd AddDeviceMacro(const CMacro& macro, int deviceKind) {
    const DeviceMacroConversion conversion = DeviceMacroConversion::FromSettings();
    return AddDeviceMacro(theDeviceMacros, ConvertToDeviceMacro(macro, conversion),
                          MacroStoreLimit(deviceKind), conversion.codePage);
}

bool RemoveDeviceMacro(std::vector<DeviceMacro>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return false;
    list.erase(list.begin() + index);
    return true;
}

UINT DeviceMacroStoreUse(const std::vector<DeviceMacro>& list, int deviceKind) {
    // Clamped so the gauge stops at its end even when the list's image is larger than the store.
    return std::min(kramTableSize(list), MacroStoreLimit(deviceKind));
}
