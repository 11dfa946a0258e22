// Counts calls of the global operator new while armed, so that a test can show that a stretch
// of the program allocates nothing. Disarmed it only passes the request on.
#pragma once

#include <cstddef>

namespace newhook {

void arm();
void disarm();
// Calls of operator new (every form) seen while armed since the last arm().
std::size_t count();

}  // namespace newhook
