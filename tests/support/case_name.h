#pragma once

#include <gtest/gtest.h>

#include <string>

namespace quorel::testing {

// Names each case of a parameterised test after its `name` member (the last argument of INSTANTIATE_TEST_SUITE_P),
// so that the test lists show what a case is about, the same in every build.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

}  // namespace quorel::testing
