/*
 * Replaces the global scalar and array operator new and their matching deletes. After
 * arm_allocation_probe zeroes the record and arms it, each allocation raises the record when it is
 * larger than any seen so far. largest_allocation_since_armed reads that record.
 */
#include "client/protocol/allocation_probe.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> largest{0};
std::atomic<bool> armed{false};

void* take(std::size_t n) {
    if (armed.load(std::memory_order_relaxed)) {
        std::size_t seen = largest.load(std::memory_order_relaxed);
        // On failure compare_exchange_weak reloads seen with the current record, so the loop ends
        // once the record is at least n.
        while (n > seen && !largest.compare_exchange_weak(seen, n)) {
        }
    }
    // A zero-byte request is given one byte, so a usable pointer still comes back.
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return take(n); }
void* operator new[](std::size_t n) { return take(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace nestseek_test {

void arm_allocation_probe() {
    largest = 0;
    armed = true;
}

std::size_t largest_allocation_since_armed() { return largest.load(); }

}  // namespace nestseek_test
