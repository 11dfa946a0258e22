// The game on the real platform.
#include "app/app.h"

int main() { return winMain(); }
