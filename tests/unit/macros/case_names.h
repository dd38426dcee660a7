#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace macrotest {

// A table row's "what" as the name of its test.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& row) const {
        std::string name = row.param.what;
        for (char& c : name) {
            if (std::isalnum(static_cast<unsigned char>(c)) == 0)
                c = '_';
        }
        return name;
    }
};

} // namespace macrotest
