// A short line in the game's font above the board, for a second or a few: the music or the
// sounds switched, a recording that could not be written. The strip above the board shows the
// background again when the time is up.
#pragma once

#include <cstdint>

// How long a line stands: a switch's word, and a failure.
constexpr int32_t kNoticeTicks = 40;          // about a second
constexpr int32_t kFailureNoticeTicks = 400;  // about ten seconds

struct NoticeState {
  char text[90] = {};
  int32_t ticksLeft = 0;
};
extern NoticeState notice;
void resetNotice();

// Shows `line` (upper-case letters, digits and the font's signs; anything else becomes a
// blank; cut to what the strip holds) for `ticks` ticks, in place of a line still shown.
void showNotice(const char* line, int32_t ticks);
// Counts a tick; the line goes when its time is up.
void noticeTick();
