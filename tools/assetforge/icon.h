// The game's icon for desktop menus: a corner of the board with a red and a blue stone.
#pragma once
#include <string>

namespace forge {

// Writes the icon as a `size` x `size` RGBA PNG; false (after a line on stderr) on failure.
bool writeIcon(const std::string& pngPath, int size);
// Writes the icon as a C++ header (kWindowIconSize, kWindowIconRgba) that the game's window
// backend compiles in, so the window has its icon whatever is in data/.
bool writeIconSource(const std::string& headerPath, int size);

}  // namespace forge
