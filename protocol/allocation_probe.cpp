/*
 * Replaces the program-wide operator new and delete with malloc and free wrappers that keep a
 * running total of usable bytes held and, while armed, the largest size requested. Arming resets
 * that maximum; nothing turns recording off again.
 */
#include "protocol/allocation_probe.hpp"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {
std::atomic<std::size_t> largest{0};
std::atomic<bool> armed{false};
std::atomic<std::size_t> live{0};

void give(void* p) noexcept {
    if (p == nullptr) return;
    // Subtracts the usable size rather than the requested one, so each free removes exactly what
    // its malloc added.
    live.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

void* take(std::size_t n) {
    if (armed.load(std::memory_order_relaxed)) {
        std::size_t seen = largest.load(std::memory_order_relaxed);
        // Raises `largest` only for a bigger n; a failed exchange reloads `seen`, and the loop
        // also stops once another thread has stored a value of n or more.
        while (n > seen && !largest.compare_exchange_weak(seen, n)) {
        }
    }
    // Asks for at least one byte, so new(0) still gets a distinct non-null pointer.
    if (void* p = std::malloc(n == 0 ? 1 : n)) {
        live.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
        return p;
    }
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return take(n); }
void* operator new[](std::size_t n) { return take(n); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }

namespace nestseek_test {

void arm_allocation_probe() {
    largest = 0;
    armed = true;
}

std::size_t largest_allocation_since_armed() { return largest.load(); }

std::size_t live_allocated_bytes() { return live.load(); }

}  // namespace nestseek_test
