#include "game/levels.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "game/computer.h"
#include "game/effects.h"
#include "game/marks.h"
#include "game/match.h"
#include "io/sound.h"

thread_local LevelsState levels;

namespace {

// What a search is for: a level's move, or that level's way with a budget of its own (the
// hint's; 0 keeps the level's).
struct Job {
  int level = 0;
  uint64_t budget = 0;
};

rules::SearchResult runSearch(rules::Searcher& searcher, const rules::Position& position,
                              const Job& job, uint64_t seed, std::atomic<uint64_t>* progress,
                              const std::atomic<bool>* cancel) {
  if (job.budget == 0) return searcher.search(position, job.level, seed, progress, cancel);
  rules::LevelSettings settings = rules::levelSettings(job.level);
  settings.budget = job.budget;
  return searcher.searchWith(position, settings, seed ^ (static_cast<uint64_t>(job.level) << 56),
                             progress, cancel);
}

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
  Job job;
  uint64_t seed = 0;
  rules::SearchResult result;               // valid once done
  std::atomic<uint64_t> progress{0};        // nodes so far
  std::atomic<bool> done{false};            // the result is there
  std::atomic<bool> busy{false};            // a search runs or waits to run
  std::atomic<bool> cancel{false};          // the search was dropped: end it soon
};
thread_local Worker* worker = nullptr;
thread_local bool wantThread = false;
// A searcher that searches on its game's thread goes with that thread (a game that a test runs
// on a thread of its own); one with a thread of its own is kept, as above.
struct WorkerRelease {
  bool armed = false;
  ~WorkerRelease() {
    if (armed && worker != nullptr && !worker->thread.joinable()) delete worker;
  }
};
thread_local WorkerRelease workerRelease;

void workerLoop(Worker* w) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(w->mutex);
      w->wake.wait(lock, [w] { return w->posted; });
      w->posted = false;
    }
    w->result = runSearch(w->searcher, w->position, w->job, w->seed, &w->progress, &w->cancel);
    w->done.store(true, std::memory_order_release);
    w->busy.store(false, std::memory_order_release);
  }
}

// Waits (briefly) for a dropped search to end before the worker takes the next one.
void waitForIdleWorker() {
  while (worker->busy.load(std::memory_order_acquire)) std::this_thread::yield();
}

void post(ThinkFor what, const Job& job) {
  if (worker == nullptr) prepareThinking();
  levels.thinking = what;
  levels.posted = positionToMove();
  levels.ticksWaited = 0;
  const uint64_t seed = searchSeed(game.movesPlayed);
  if (!worker->threaded) {
    worker->result = runSearch(worker->searcher, levels.posted, job, seed, nullptr, nullptr);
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
    worker->job = job;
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

// The rules' seed mixer one generator step earlier: the generator's output for state `z`
// itself. The searches' seeds have always been made so.
uint64_t mix(uint64_t z) { return rules::mix(z - rules::detail::kSplitmixStep); }

}  // namespace

void resetLevels() {
  drop();
  levels.level = 1;
  levels.levelChosen = false;
  levels.seed = kDefaultSeed;
  levels.thinking = ThinkFor::Nothing;
  levels.ticksWaited = 0;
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
  if (worker == nullptr) {
    worker = new Worker;
    workerRelease.armed = true;
  }
  if (!wantThread) return;
  worker->threaded = true;
  if (!worker->thread.joinable()) {
    // Never joined: it waits for work for the life of the process.
    worker->thread = std::thread(workerLoop, worker);
  }
}

void stopThinking() { drop(); }

void newBoard(int32_t left, int32_t top) {
  drop();
  resetMarks();  // the board is drawn anew: no light, no hint left to put out
  resetBoardState(left, top);
}

uint64_t searchSeed(int32_t movesPlayed) {
  return mix(levels.seed ^ mix(0x5EED0000ull + game.boards) ^
             mix(0xAB000000ull + static_cast<uint64_t>(movesPlayed)));
}

void thinkTick() {
  if (levels.thinking == ThinkFor::Nothing) return;
  ++levels.ticksWaited;
  // A search whose position is gone (a new board, a stopped game) is dropped.
  if (!game.gameRunning || game.gameOver || !(positionToMove() == levels.posted)) drop();
}

void computerTurn() {
  if (levels.level <= 1) {
    computerMove();
    return;
  }
  if (levels.thinking == ThinkFor::Nothing) {
    post(ThinkFor::Computer, Job{levels.level, 0});
    return;
  }
  if (levels.thinking != ThinkFor::Computer || !resultDue()) return;
  levels.thinking = ThinkFor::Nothing;
  const rules::SearchResult& r = worker->result;
  if (r.found) playMove(r.move);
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
    const rules::Position p = positionToMove();
    from = rules::lowest(rules::neighbours(r.move.to) & p.mine());
  }
  const int fromCol = rules::colOf(from), fromRow = rules::rowOf(from);
  if (game.selectionActive || game.marksShown) clearMarks();
  // The stone selected and only the hinted target marked: a click there plays it, a click on
  // the stone or the right button lets it go.
  markHint(fromCol, fromRow, toCol - fromCol, toRow - fromRow);
}

bool chooseLevel(int32_t level) {
  if (game.gameRunning || level < 1 || level > rules::kMaxLevel) return false;
  levels.level = level;
  levels.levelChosen = true;
  return true;
}

bool stepLevel() { return chooseLevel(levels.level >= rules::kMaxLevel ? 1 : levels.level + 1); }

uint64_t lastSearchNodes() {
  return worker != nullptr && worker->done.load(std::memory_order_acquire) ? worker->result.nodes : 0;
}

bool askHint() {
  if (!settled() || !humanToMove() || thinkingNow()) return false;
  post(ThinkFor::Hint, Job{rules::kMaxLevel, kHintNodes});
  return true;
}

bool takeBack() {
  if (!game.gameRunning || game.gameOver || game.historyCount == 0) return false;
  // A search under way is abandoned (the worker is told to stop); what moves lands at once.
  drop();
  finishAnimations();
  endTurn();
  const rules::Position before = positionOnBoard(1);
  if (!takeBackMove()) return false;
  if (game.selectionActive || game.marksShown) clearMarks();
  bool changed[kMaxBoard][kMaxBoard] = {};
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) {
      if (cellAt(c, r).owner == before.ownerAt(c, r)) continue;
      drawSquare(c, r);
      changed[c][r] = true;
    }
  }
  flashSquares(changed);
  playEffect(soundBank.sndFlip);
  return true;
}
