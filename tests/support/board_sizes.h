// Every board size with where its grid lies: the top left square's line starts at (left, top).
#pragma once

namespace testsupport {

struct BoardSize {
  const char* name;
  int cols, rows;
  int left, top;
};
inline constexpr BoardSize kBoardSizes[] = {
    {"five", 5, 5, 437, 227},          {"six", 6, 6, 405, 195},       {"seven", 7, 7, 372, 162},
    {"eight", 8, 8, 340, 130},         {"nine", 9, 9, 307, 97},       {"ten", 10, 10, 275, 65},
    {"five by seven", 5, 7, 437, 162}, {"ten by five", 10, 5, 275, 227}, {"ten by six", 10, 6, 275, 195},
};

}  // namespace testsupport
