// The computer's stronger levels: an iterative-deepening alpha-beta search (negamax with a null
// window for every move after the first) on rules::Position, with a transposition table, move
// ordering (the table's move, then captures by the stones they convert, killers and history) and
// the stone difference as its evaluation; levels 4 and 5 also count the stones the opponent can
// reach (below). The end of a game is scored as rules::verdict scores it, the fill of the empty
// squares included: a win is worth more than any count, a quicker win more than a slower one,
// and between two wins as quick the larger margin.
//
// Every level counts its budget in nodes (positions visited), never in time, so the same
// position, level and seed give the same move and the same node count on every machine. Each
// search starts from an empty table and empty killers and history (the table is emptied in O(1)
// by a generation number), so a search never depends on the ones before it.
//
// Root values are exact: every root move after the first is searched in a narrow window from
// the level's margin below the best value so far to one point above it, and searched again in
// full when it beats the best. A move is valued lost only when every line of the depth searched
// loses it, and the search stops deepening only on such a proven win or loss. A drawn end (and
// a repeated position) is worth the level's contempt; won and lost ends never carry it.
//
// Variety. Among the root moves that the deepest finished iteration values alike (at least the
// best value minus the level's margin) the seed picks one, mixed with the position's hash:
// another seed plays another of the equal moves, the same seed always the same one.
//
// Repetitions. Clones add a stone, so no position before a clone comes back after it; jumps can
// bring one back. Given the game's earlier positions (SearchControl::history), the search values
// a position that would stand on the board for the third time (kRepetitionsToDraw: the game has
// seen it twice) as a drawn end. A level that stands ahead in stones never plays a move into a
// position the game has already seen while it has another move; one that is behind may, and may
// value the repetition as its best.
//
// Standard library only, no globals, no I/O.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "rules/rules.h"

namespace rules {

// The levels of the search the game offers (1 is the original computer, in reply_search.h).
constexpr int kMaxLevel = 4;
// The strongest level: level 4's way with 6,000,000 nodes a move (about a second, at most 1.3 s,
// on a 10 x 10 board under load, within the second and a half a player may wait). Offered by the
// tools (zolbax-engine, zolbax-match), not by the game, whose clock pays each tick a share of the
// budget and whose keys choose 1 to kMaxLevel.
constexpr int kTopLevel = 5;
constexpr uint64_t kTopBudget = 6'000'000;  // the top level's nodes a move
// The deepest line a search follows, in plies.
constexpr int kMaxSearchPly = 64;

struct SearchResult {
  bool found = false;  // false when the side to move has no move (or no stones)
  Move move;
  int score = 0;       // the chosen move's value for the side to move (kWinScore and up: a win),
                       // from the unfinished iteration where that one counts
  int depth = 0;       // the deepest iteration finished
  uint64_t nodes = 0;  // positions visited, the root included
  bool exact = false;  // with LevelSettings::exactEndings: every line that decided the last
                       // iteration reached the end of the game, so the score is the game's exact
                       // value (a draw at the level's contempt)
};

// Values: one stone is worth kStoneScore (eight points, so that the top level's evaluation can
// weigh less than a stone). A won end of the game is worth kWinScore, less
// kPlyScore for each ply to it from the root, plus the final margin (a point per stone): the
// quickest win first, and between wins as quick the larger margin.
constexpr int kStoneScore = 8;
constexpr int kPlyScore = 128;
constexpr int kWinScore = 20000;

// What a level does: how deep at most, how many nodes at most, how far below the best value a
// root move may be and still be played for variety (in stones), and what a drawn end is worth
// to the side that searches (in stones, taken off: a level with contempt plays on for a win
// where the line it sees ends level; 0 values a draw as even), what an exposed stone costs (in
// points; an exposed stone stands next to an empty square that the other side can reach by a
// clone or a jump, so the other side can take it; 0 counts the stones alone), and whether the
// moves of an iteration cut off by the budget count (the first move of the iteration, the last
// one's best, searched deeper, and any move that proved at least as good; otherwise the last
// finished iteration decides).
struct LevelSettings {
  int maxDepth = 0;
  uint64_t budget = 0;
  int margin = 0;
  int contempt = 0;
  int exposure = 0;
  bool useUnfinished = false;
  // Values that every line under them proved by the end of the game are kept for any depth, and
  // the search stops deepening once the root's are all proven (SearchResult::exact).
  bool exactEndings = false;
  // The table's move is searched before the other moves are generated (the same values, fewer
  // moves generated where it proves the bound; the order of the rest then learns from it).
  bool stageTableMove = false;
  // Where the table has no move, the move that gains the most stones is searched before the
  // others are generated (found from the neighbour counts, without listing the moves).
  bool stageBestGain = false;
  // Late moves are searched shallower first: a move after the first three of a node at least
  // four plies from the horizon is tried two plies less deep (four less past the tenth move,
  // six plies or more from the horizon) in the null window, and again at the full depth only
  // where it beats the best so far. Always an even number of plies, so that the horizon falls
  // on the same side to move as the full search's, whose evaluation favours the side to move.
  bool reduceLateMoves = false;
};
LevelSettings levelSettings(int level);  // 2 to kTopLevel; anything else clamps into that range

// Optional companions of a search. history: the hashes (hashOf) of the game's positions before
// the one searched, oldest first (only those since the last clone matter; the rest are skipped).
// progress: receives the nodes searched so far at least every 4096 nodes (relaxed stores) and
// the total at the end. stop: when set, ends the search early with the best move so far.
// onIteration: called after each finished iteration with its depth, the best value and the nodes
// so far (context passed through).
struct SearchControl {
  const uint64_t* history = nullptr;
  size_t historySize = 0;
  std::atomic<uint64_t>* progress = nullptr;
  const std::atomic<bool>* stop = nullptr;
  void (*onIteration)(void* context, int depth, int score, uint64_t nodes) = nullptr;
  void* context = nullptr;
};

// Owns the transposition table and all search memory, allocated once in the constructor;
// search() allocates nothing. Not thread-safe: one search at a time per object.
class Searcher {
 public:
  explicit Searcher(size_t tableBytes = 16u << 20);
  ~Searcher();
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  // The move of the side to move at `level` (2..kTopLevel; level 1 is the original computer in
  // reply_search.h and is not served here: lower values are treated as 2, higher as kTopLevel).
  // Deterministic for the same position, level, seed and table size. `progress`, when given,
  // receives the nodes searched so far at least every 4096 nodes (relaxed stores) and the total
  // at the end. `stop`, when given and set, ends the search early with the best move so far.
  // At most budget(level) + kMaxMoves + 1 nodes: the first iteration (one ply) always finishes.
  SearchResult search(const Position& p, int level, uint64_t seed,
                      std::atomic<uint64_t>* progress = nullptr,
                      const std::atomic<bool>* stop = nullptr);

  // The same with explicit settings (for tools and tests; the levels use levelSettings).
  SearchResult searchWith(const Position& p, const LevelSettings& settings, uint64_t seed,
                          std::atomic<uint64_t>* progress = nullptr,
                          const std::atomic<bool>* stop = nullptr);

  // Both with the game's history and the other companions (SearchControl).
  SearchResult search(const Position& p, int level, uint64_t seed, const SearchControl& control);
  SearchResult searchWith(const Position& p, const LevelSettings& settings, uint64_t seed,
                          const SearchControl& control);

  // The node budget of a level (for the caller's commit schedule).
  static uint64_t budget(int level);

  // Forget the table (a new game). Searches never depend on earlier ones anyway; this only
  // returns the memory to its start-up state.
  void clear();

 private:
  struct Memory;
  std::unique_ptr<Memory> m_;
};

}  // namespace rules
