// Test helper: the largest single allocation made while a probe is armed.
#pragma once

#include <cstddef>

namespace nestseek_test {

void arm_allocation_probe();
std::size_t largest_allocation_since_armed();

}  // namespace nestseek_test
