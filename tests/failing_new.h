// Test helper: heap allocations refused after a number of them, for as long as a TNewBudget
// lives. Replaces the global operator new and delete of the test program: include it in exactly
// one source file of a test binary.
#pragma once

#include <cstdlib>
#include <new>

namespace failing_new {
inline long gBudget = -1;  // allocations left before they fail; negative: no limit
}

[[gnu::noinline]] void* operator new(std::size_t size) {
  if (failing_new::gBudget == 0) throw std::bad_alloc();
  if (failing_new::gBudget > 0) --failing_new::gBudget;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
// Every form that pairs with the deletes below is replaced, so that a checker of allocations
// (the address sanitizer) sees malloc and free on both sides.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
// Out of line: inlined, the compiler takes free() after a new for a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

class TNewBudget {
 public:
  explicit TNewBudget(long allocations) { failing_new::gBudget = allocations; }
  ~TNewBudget() { failing_new::gBudget = -1; }
  TNewBudget(const TNewBudget&) = delete;
  TNewBudget& operator=(const TNewBudget&) = delete;
};
