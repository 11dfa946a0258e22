#include "game/levels.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "game/board.h"
#include "game/computer.h"
#include "game/effects.h"
#include "game/moves.h"
#include "io/sound.h"

LevelsState levels;

namespace {

// The searcher and, on the real screen, the thread that runs it. Made once at start-up and
// kept for the life of the process (the worker may still be finishing a dropped search when
// the program ends, so nothing it uses is ever destroyed).
struct Worker {
  rules::Searcher searcher;
  bool threaded = false;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable wake;
  bool posted = false;  // under the mutex: a job waits for the worker
  rules::Position position;
  int level = 0;
  uint64_t seed = 0;
  rules::SearchResult result;               // valid once done
  std::atomic<uint64_t> progress{0};        // nodes so far
  std::atomic<bool> done{false};            // the result is there
  std::atomic<bool> busy{false};            // a search runs or waits to run
  std::atomic<bool> cancel{false};          // the search was dropped: end it soon
};
Worker* worker = nullptr;
bool wantThread = false;

void workerLoop(Worker* w) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(w->mutex);
      w->wake.wait(lock, [w] { return w->posted; });
      w->posted = false;
    }
    w->result = w->searcher.search(w->position, w->level, w->seed, &w->progress, &w->cancel);
    w->done.store(true, std::memory_order_release);
    w->busy.store(false, std::memory_order_release);
  }
}

// Waits (briefly) for a dropped search to end before the worker takes the next one.
void waitForIdleWorker() {
  while (worker->busy.load(std::memory_order_acquire)) std::this_thread::yield();
}

void post(ThinkFor what, int level) {
  if (worker == nullptr) prepareThinking();
  levels.thinking = what;
  levels.posted = boardPosition();
  levels.ticksWaited = 0;
  const uint64_t seed = searchSeed(game.movesPlayed);
  if (!worker->threaded) {
    worker->result = worker->searcher.search(levels.posted, level, seed);
    worker->done.store(true, std::memory_order_release);
    return;
  }
  // A dropped search still running would report into the new one's counters: let it end.
  waitForIdleWorker();
  worker->progress.store(0, std::memory_order_relaxed);
  worker->done.store(false, std::memory_order_relaxed);
  worker->cancel.store(false, std::memory_order_relaxed);
  worker->busy.store(true, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(worker->mutex);
    worker->position = levels.posted;
    worker->level = level;
    worker->seed = seed;
    worker->posted = true;
  }
  worker->wake.notify_one();
}

void drop() {
  if (levels.thinking == ThinkFor::Nothing) return;
  levels.thinking = ThinkFor::Nothing;
  if (worker != nullptr && worker->threaded) worker->cancel.store(true, std::memory_order_relaxed);
}

uint64_t ticksFor(uint64_t nodes) {
  const uint64_t ticks = (nodes + kNodesPerTick - 1) / kNodesPerTick;
  return ticks < 1 ? 1 : ticks;
}

// Whether this tick is the one in which the search's move is played. On the worker, a tick
// that could be the one waits until the search is done or has counted past this tick's share,
// so the answer depends on the final node count alone.
bool resultDue() {
  const uint64_t e = levels.ticksWaited;
  if (e == 0) return false;
  if (!worker->done.load(std::memory_order_acquire)) {
    const uint64_t share = e * kNodesPerTick;
    while (!worker->done.load(std::memory_order_acquire) &&
           worker->progress.load(std::memory_order_relaxed) <= share) {
      std::this_thread::yield();
    }
    if (!worker->done.load(std::memory_order_acquire)) return false;
  }
  return e >= ticksFor(worker->result.nodes);
}

bool humanToMove() { return !(game.currentPlayer == 2 && game.opponentMode == 1); }

bool settled() {
  return game.gameRunning && !game.gameOver && !game.turnDone && !effects.jumpInFlight &&
         !effects.flipsActive && !anyGrowActive();
}

uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void redrawSquare(int col, int row, int owner) {
  Cell& cell = cellAt(col, row);
  if (cell.owner == owner) return;
  cell.owner = owner;
  drawSquare(col, row);
}

}  // namespace

void resetLevels() {
  drop();
  levels.level = 1;
  levels.seed = kDefaultSeed;
  levels.boards = 0;
  levels.thinking = ThinkFor::Nothing;
  levels.ticksWaited = 0;
  levels.historyFirst = 0;
  levels.historyCount = 0;
}

void useThinkingThread(bool on) {
  wantThread = on;
  if (worker == nullptr) return;
  drop();
  waitForIdleWorker();
  worker->threaded = false;
  prepareThinking();
}

void prepareThinking() {
  if (worker == nullptr) worker = new Worker;
  if (!wantThread) return;
  worker->threaded = true;
  if (!worker->thread.joinable()) {
    // Never joined: it waits for work for the life of the process.
    worker->thread = std::thread(workerLoop, worker);
  }
}

void stopThinking() { drop(); }

rules::Position boardPosition() {
  rules::Position p;
  p.cols = static_cast<int8_t>(game.boardCols);
  p.rows = static_cast<int8_t>(game.boardRows);
  p.toMove = static_cast<int8_t>(game.currentPlayer == 2 ? 2 : 1);
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) {
      const int owner = cellAt(c, r).owner;
      if (owner != 0) p.stones[owner - 1] |= rules::bit(rules::squareOf(c, r));
    }
  }
  return p;
}

uint64_t searchSeed(int32_t movesPlayed) {
  return mix(levels.seed ^ mix(0x5EED0000ull + levels.boards) ^
             mix(0xAB000000ull + static_cast<uint64_t>(movesPlayed)));
}

void thinkTick() {
  if (levels.thinking == ThinkFor::Nothing) return;
  ++levels.ticksWaited;
  // A search whose position is gone (a new board, a stopped game) is dropped.
  if (!game.gameRunning || game.gameOver || !(boardPosition() == levels.posted)) drop();
}

void computerTurn() {
  if (levels.level <= 1) {
    computerMove();
    return;
  }
  if (levels.thinking == ThinkFor::Nothing) {
    post(ThinkFor::Computer, levels.level);
    return;
  }
  if (levels.thinking != ThinkFor::Computer || !resultDue()) return;
  levels.thinking = ThinkFor::Nothing;
  const rules::SearchResult& r = worker->result;
  if (!r.found) return;
  const int toCol = rules::colOf(r.move.to), toRow = rules::rowOf(r.move.to);
  if (r.move.isJump()) {
    startJump(toCol, toRow, rules::colOf(r.move.from), rules::rowOf(r.move.from));
    playEffect(soundBank.sndJump);
  } else {
    commitClone(toCol, toRow);
    playEffect(soundBank.sndClone);
  }
}

void hintTick() {
  if (levels.thinking != ThinkFor::Hint || !resultDue()) return;
  levels.thinking = ThinkFor::Nothing;
  const rules::SearchResult& r = worker->result;
  if (!r.found) return;
  const int toCol = rules::colOf(r.move.to), toRow = rules::rowOf(r.move.to);
  int from = r.move.from;
  if (!r.move.isJump()) {
    // A clone grows from any own stone next to its target: the first one in the board's order.
    const rules::Position p = boardPosition();
    from = rules::lowest(rules::neighbours(r.move.to) & p.mine());
  }
  const int fromCol = rules::colOf(from), fromRow = rules::rowOf(from);
  if (game.selectionActive || game.marksShown) clearMarks();
  // The stone selected and only the hinted target marked: a click there plays it, a click on
  // the stone or the right button lets it go.
  cellAt(fromCol, fromRow).selected = 1;
  game.selectedCol = fromCol;
  game.selectedRow = fromRow;
  game.selectionActive = 1;
  markTargets(fromCol, fromRow, toCol - fromCol, toRow - fromRow);
}

bool chooseLevel(int32_t level) {
  if (game.gameRunning || level < 1 || level > rules::kMaxLevel) return false;
  levels.level = level;
  return true;
}

bool askHint() {
  if (!settled() || !humanToMove() || thinkingNow()) return false;
  post(ThinkFor::Hint, rules::kMaxLevel);
  return true;
}

bool takeBack() {
  if (!settled() || !humanToMove() || thinkingNow() || levels.historyCount == 0) return false;
  // Against the computer the player moves again: back to the last position with player 1 to
  // move (the computer's reply and the player's move before it).
  int32_t keep = levels.historyCount - 1;
  if (game.opponentMode == 1) {
    while (keep >= 0 &&
           levels.history[(levels.historyFirst + keep) % kHistorySize].position.toMove != 1) {
      --keep;
    }
    if (keep < 0) return false;
  }
  const HistoryEntry& e = levels.history[(levels.historyFirst + keep) % kHistorySize];
  levels.historyCount = keep;
  if (game.selectionActive || game.marksShown) clearMarks();
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) redrawSquare(c, r, e.position.ownerAt(c, r));
  }
  game.players[1].pieces = e.pieces[0];
  game.players[2].pieces = e.pieces[1];
  game.currentPlayer = e.position.toMove;
  game.movesPlayed = e.movesPlayed;
  computer.rng = e.rng;
  return true;
}

void rememberBeforeMove() {
  if (levels.historyCount == kHistorySize) {
    levels.historyFirst = (levels.historyFirst + 1) % kHistorySize;
    --levels.historyCount;
  }
  HistoryEntry& e = levels.history[(levels.historyFirst + levels.historyCount) % kHistorySize];
  e.position = boardPosition();
  e.pieces[0] = game.players[1].pieces;
  e.pieces[1] = game.players[2].pieces;
  e.rng = computer.rng;
  e.movesPlayed = game.movesPlayed;
  ++levels.historyCount;
}

void forgetLastNote() {
  if (levels.historyCount > 0) --levels.historyCount;
}

void clearHistory() {
  drop();
  levels.historyFirst = 0;
  levels.historyCount = 0;
  ++levels.boards;
}
