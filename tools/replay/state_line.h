// The lines the replay tool prints are JSON text: the state line of `dump` (stateLine in
// replay.h) and the strings and lists it and the final line are made of.
#pragma once

#include <string>
#include <vector>

namespace replay {

// `s` as a JSON string, quoted, with quotes, backslashes and control characters escaped.
std::string jsonString(const std::string& s);
// The strings as a JSON list.
std::string jsonStrings(const std::vector<std::string>& items);
// A new run reports every sample started from its start on: the count of those reported by
// earlier state lines goes back to 0.
void forgetReportedSounds();

}  // namespace replay
