// Counts heap allocations made while armed: operator new in every form and malloc, calloc,
// realloc, so that a test can prove a stretch of the program allocates nothing.
#pragma once

#include <cstddef>

namespace alloccount {

// False in builds where the allocator can't be replaced (the address sanitizer owns it).
bool available();
void arm();
void disarm();
// Allocations seen while armed since the last reset.
std::size_t count();
void reset();

}  // namespace alloccount
