// The computer's levels, its thinking at the strong levels, the hint and the take-back.
//
// Level 1 is the computer of game/computer.h, which answers in the tick it is asked. Levels 2
// and up search on the rules core (rules/engine.h); their budget is counted in nodes, and the
// move is committed in a tick that depends only on that count: the search is posted in a tick
// (tick 0 of the wait) and its move is played in the first tick e >= ceil(nodes / kNodesPerTick)
// (at least 1) in which the search is done. On the real screen a worker thread searches while
// the frame keeps its time; the tick that could be the one waits for the worker until it is done
// or has counted past that tick's share. Headless, the search runs at once in the posting tick,
// and the same rule picks the same tick.
//
// The hint is the top level's way of choosing with a budget of its own (kHintNodes, whatever
// the level), found and shown on the same schedule: within ceil(kHintNodes / kNodesPerTick) + 1
// ticks. The take-back puts back the board, the counts, the turn and the level-1 generator as
// they were before the last move (against the computer: before the player's last move); it
// first runs the animations under way to their end and abandons a search under way.
#pragma once

#include <cstdint>

#include "rules/engine.h"
#include "rules/rules.h"

// A tick's share of a search: the nodes it stands for. The top level's budget (600,000 nodes)
// then takes at most 38 ticks, about 1 s; the worker must search 16,000 nodes in a tick.
constexpr uint64_t kNodesPerTick = 16000;
// The hint's node budget: at most 7 ticks' share, under a fifth of a second on the clock.
constexpr uint64_t kHintNodes = 96000;
// The seed of the strong levels when none is given (the replay tool's choice).
constexpr uint64_t kDefaultSeed = 1;

enum class ThinkFor : uint8_t { Nothing, Computer, Hint };

struct LevelsState {
  int32_t level = 1;
  // A player chose the level (a key or the mouse): it shows beside the computer's face, 1 too.
  bool levelChosen = false;
  uint64_t seed = kDefaultSeed;
  // The search under way (or done and waiting for its tick).
  ThinkFor thinking = ThinkFor::Nothing;
  rules::Position posted;
  uint32_t ticksWaited = 0;  // ticks since the posting tick
};
extern LevelsState levels;
// Back to level 1 and the default seed, nothing thinking (the worker, if any, stays).
void resetLevels();

// ---- set-up ---------------------------------------------------------------------------------

// Searches on a worker thread from now on (the real game; on) or at once in the posting tick
// (the default; off). Either way the same moves come in the same ticks.
void useThinkingThread(bool on = true);
// Prepares the search's table (and the worker); at start-up, so that no tick allocates.
void prepareThinking();
// Ends a search under way; at shutdown.
void stopThinking();

// ---- every tick -----------------------------------------------------------------------------

// Counts the tick for a search under way and drops a search whose position has gone.
void thinkTick();
// The computer's turn: level 1 moves now; a strong level posts its search, then commits the
// move in its tick.
void computerTurn();
// Shows a hint whose tick has come.
void hintTick();
// Whether a search is under way (the board takes no click then).
inline bool thinkingNow() { return levels.thinking != ThinkFor::Nothing; }

// ---- keys -----------------------------------------------------------------------------------

// Chooses a level 1..kMaxLevel while no game runs. False when it did nothing.
bool chooseLevel(int32_t level);
// The next level after the current one, the top level followed by 1, while no game runs.
bool stepLevel();
// The nodes of the last search that ended (for the benchmark and the tests).
uint64_t lastSearchNodes();
// The H key: asks for a hint when a human is to move and nothing animates. False otherwise.
bool askHint();
// Backspace: runs the animations under way to their end at once and abandons a search under
// way, then takes back the last move through the match (against the computer, its reply and
// the player's move before it), redraws the squares it changed, lights them briefly and plays
// a short sound. False when there was nothing to take back.
bool takeBack();

// ---- the board ------------------------------------------------------------------------------

// A new board at (left, top): a search under way is dropped and the marks' own state forgotten,
// then the match resets the board (resetBoardState).
void newBoard(int32_t left, int32_t top);
// The seed of a strong level's search for this game and move.
uint64_t searchSeed(int32_t movesPlayed);
