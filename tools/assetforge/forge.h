// The asset forge draws every picture and composes every sound of the game from code.
// Each writer puts its files into `dir` and returns false (after a line on stderr) on failure.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

bool writePictures(const std::string& dir);
bool writeAudio(const std::string& dir);
// One PNG that shows every picture enlarged on a neutral background with its name.
bool writeContactSheet(const std::string& dir, const std::string& pngPath);

// Writes `bytes` to `path`; false (after a line on stderr) when it can't be written whole.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace forge
