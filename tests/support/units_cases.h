#pragma once
// Two units of one model: with serial numbers or without, and with the program started again
// over its data folder between the steps or not.
#include <array>
#include <ostream>

namespace testsupport {

struct UnitsCase {
    const char* name;
    bool serialNumbers;
    bool restart; // the program ends after the cut and after B, and starts again over its data
};

inline constexpr std::array<UnitsCase, 4> kUnitsCases{{{"Serials", true, false},
                                                       {"Serials_Restart", true, true},
                                                       {"NoSerials", false, false},
                                                       {"NoSerials_Restart", false, true}}};

inline std::ostream& operator<<(std::ostream& out, const UnitsCase& each) {
    return out << each.name;
}

} // namespace testsupport
