// Test helper: the largest single allocation made while a probe is armed,
// and the bytes held by operator new at any moment.
#pragma once

#include <cstddef>

namespace nestseek_test {

void arm_allocation_probe();
std::size_t largest_allocation_since_armed();
std::size_t live_allocated_bytes();

}  // namespace nestseek_test
