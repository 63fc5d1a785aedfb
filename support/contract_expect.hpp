// Test helper: run a call and check that it breaks the expected contract.
#pragma once

#include "support/contracts.hpp"

#include <gtest/gtest.h>

#include <string>

namespace support::testing {

template <class F>
void expect_violation(F&& call, support::violation_kind kind, const std::string& tag) {
    try {
        call();
        ADD_FAILURE() << "no violation, expected tag \"" << tag << "\"";
    } catch (const support::contract_violation& v) {
        EXPECT_EQ(v.kind(), kind) << v.what();
        EXPECT_EQ(v.tag(), tag) << v.what();
    }
}

template <class F>
void expect_precondition(F&& call, const std::string& tag) {
    expect_violation(call, support::violation_kind::precondition, tag);
}

}  // namespace support::testing
