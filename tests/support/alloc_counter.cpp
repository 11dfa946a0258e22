/*
 * Puts counting versions of the C and C++ allocation functions in front of glibc's: a request adds
 * one to a shared total while the counter is armed and then goes on to glibc, and releases pass
 * through uncounted. A test resets the total, arms, runs the code it checks, disarms and reads the
 * total. Under the address sanitizer the replacements are left out, so the total stays at zero.
 */
#include "support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ZOLBAX_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOLBAX_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef ZOLBAX_COUNT_ALLOCATIONS
#define ZOLBAX_COUNT_ALLOCATIONS 1
#endif

namespace {
// Both start as compile-time constants, because malloc can be called before any constructor of the
// program has run.
std::atomic<bool> armed{false};
std::atomic<std::size_t> seen{0};

inline void note() {
  if (armed.load(std::memory_order_relaxed)) seen.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

namespace alloccount {
bool available() { return ZOLBAX_COUNT_ALLOCATIONS != 0; }
void arm() { armed = true; }
void disarm() { armed = false; }
std::size_t count() { return seen; }
void reset() { seen = 0; }
}  // namespace alloccount

#if ZOLBAX_COUNT_ALLOCATIONS

// glibc's own allocator under its internal names: the replacements below count and pass on.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
  note();
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  note();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  note();
  return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}

namespace {
// Calls __libc_malloc rather than malloc so that one new counts once, and counts before the loop
// so that retries add nothing. A size of 0 becomes 1 because new must not return null. After a
// failed try the new handler has to free memory, throw or end the program, or the loop goes on.
void* allocate(std::size_t size) {
  note();
  for (;;) {
    if (void* p = __libc_malloc(size == 0 ? 1 : size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}
void* allocateAligned(std::size_t size, std::align_val_t align) {
  note();
  if (void* p = __libc_memalign(static_cast<std::size_t>(align), size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  note();
  return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  note();
  return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
// Blocks from __libc_memalign go back through the same free as the others, so the alignment isn't
// needed.
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }

#endif
