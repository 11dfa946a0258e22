/*
 * Replaces the program's global operator new and delete, so that allocations made through them can
 * be counted. The plain, array and nothrow forms go through allocate, the aligned forms through
 * allocateAligned, and both raise one shared counter while the armed flag is set. Memory comes
 * from malloc or aligned_alloc, so every delete form here can hand it to free.
 */
#include "new_hook.h"

#include <cstdlib>
#include <new>

namespace {
bool armed = false;
std::size_t seen = 0;

void* allocate(std::size_t size) {
  if (armed) ++seen;
  for (;;) {
    // Asks for one byte when size is 0, because malloc(0) may return null, which would look like
    // exhaustion here.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    // The handler may free memory, install another handler or throw; if it returns, malloc is
    // tried again.
    handler();
  }
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
  if (armed) ++seen;
  const std::size_t a = static_cast<std::size_t>(align);
  // Rounds up to a multiple of the alignment for aligned_alloc: size 20 with alignment 16 gives 35
  // / 16 * 16 = 32.
  const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace newhook {
void arm() {
  seen = 0;
  armed = true;
}
// Leaves the counter alone, so count() can still be read after disarming.
void disarm() { armed = false; }
std::size_t count() { return seen; }
}  // namespace newhook

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
