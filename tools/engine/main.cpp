// zolbax-engine: the computer's levels on standard input and output, one command a line, for
// other programs (an analysis tool, a tournament manager, a test) to play against.
//
//   position POSITION     the position: "CxR" (the start of that size) or the rows joined by '/',
//                         then ':' and the side to move, as zolbax-perft reads them. No answer.
//                         The positions set one after another, each one or two moves on from
//                         the last, make a game: the search learns its earlier positions
//                         (repetitions); any other position starts a new one.
//   go level N [seed S]   searches as level N would (1 to the top level; 1 is the original
//                         computer) and answers "bestmove c,r-c,r" (source, then target; a clone
//                         names the lowest-index own stone next to its target), or "bestmove none"
//                         when the side to move has no move
//   go nodes N            searches the top level's way with a budget of N nodes
//   go movetime MS        searches the top level's way for about MS milliseconds
//   quit                  ends the program, as does the end of the input
//
// While a search runs it prints "info depth D score S nodes N" after each finished iteration
// (S for the side to move; a stone is worth rules::kStoneScore). An unknown or malformed line
// answers "error MESSAGE" and changes nothing. Every answer line is flushed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rules/engine.h"
#include "rules/reply_search.h"
#include "rules/rules.h"

namespace {

constexpr size_t kMaxLine = 4096;
constexpr uint64_t kMaxNodes = 1'000'000'000;
constexpr uint64_t kMaxMoveTime = 3'600'000;  // an hour
constexpr uint64_t kMovetimeNodes = 1'000'000'000'000;  // movetime: the clock decides

void say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The words of a line, split at spaces and tabs.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}


std::string moveText(const rules::Position& p, rules::Move m) {
  const int from = m.isJump() ? m.from : rules::lowest(rules::neighbours(m.to) & p.mine());
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "bestmove %d,%d-%d,%d", rules::colOf(from),
                rules::rowOf(from), rules::colOf(m.to), rules::rowOf(m.to));
  return buffer;
}

void printInfo(void*, int depth, int score, uint64_t nodes) {
  std::printf("info depth %d score %d nodes %" PRIu64 "\n", depth, score, nodes);
  std::fflush(stdout);
}

// The positions after `p` up to `next` when `next` follows from `p` by one legal move or two
// (the engine's move, then the other side's): {next} or {between, next}; empty otherwise.
std::vector<rules::Position> pathTo(const rules::Position& p, const rules::Position& next) {
  if (p.cols != next.cols || p.rows != next.rows) return {};
  rules::MoveList first, second;
  rules::generateMoves(p, first);
  for (const rules::Move m : first) {
    if (rules::makeMove(p, m) == next) return {next};
  }
  // Two moves give the turn back to the same side.
  if (p.toMove != next.toMove) return {};
  for (const rules::Move m : first) {
    const rules::Position between = rules::makeMove(p, m);
    rules::generateMoves(between, second);
    for (const rules::Move reply : second) {
      if (rules::makeMove(between, reply) == next) return {between, next};
    }
  }
  return {};
}

class Engine {
 public:
  Engine() : position_(rules::startPosition(7, 7)) { game_.push_back(rules::hashOf(position_)); }

  // False when the program should end.
  bool handle(const std::string& line) {
    const std::vector<std::string> w = words(line);
    if (w.empty()) {
      say("error empty line");
    } else if (w[0] == "quit" && w.size() == 1) {
      return false;
    } else if (w[0] == "position") {
      setPosition(w);
    } else if (w[0] == "go") {
      go(w);
    } else {
      say("error unknown command '" + w[0] + "'");
    }
    return true;
  }

 private:
  void setPosition(const std::vector<std::string>& w) {
    rules::Position p;
    if (w.size() != 2 || !rules::parsePosition(w[1], p)) {
      say("error position takes CxR (5 to 10 each) or rows of 0, 1 and 2 joined by '/', then "
          "':1' or ':2'");
      return;
    }
    const std::vector<rules::Position> path = pathTo(position_, p);
    if (path.empty()) game_.clear();
    for (const rules::Position& q : path) game_.push_back(rules::hashOf(q));
    if (path.empty()) game_.push_back(rules::hashOf(p));
    position_ = p;
  }

  void go(const std::vector<std::string>& w) {
    const auto bad = [] {
      say("error go takes 'level N [seed S]' (N 1 to " + std::to_string(rules::kTopLevel) +
          "), 'nodes N' (1 to " + std::to_string(kMaxNodes) + ") or 'movetime MS' (1 to " +
          std::to_string(kMaxMoveTime) + ")");
    };
    uint64_t value = 0, seed = 1;
    if (w.size() < 3 || !rules::parseUnsigned(w[2], value)) return bad();
    rules::SearchControl control;
    control.history = game_.data();
    control.historySize = game_.size() - 1;
    control.onIteration = printInfo;
    if (w[1] == "level") {
      if (value < 1 || value > static_cast<uint64_t>(rules::kTopLevel)) return bad();
      if (w.size() == 5 && w[3] == "seed") {
        if (!rules::parseUnsigned(w[4], seed)) return bad();
      } else if (w.size() != 3) {
        return bad();
      }
      if (value == 1) {
        uint32_t state = static_cast<uint32_t>(rules::mix(seed));
        const rules::ReplyChoice choice = rules::chooseByReply(position_, state);
        return answer(choice.found ? std::optional<rules::Move>(choice.candidate.move())
                                   : std::nullopt);
      }
      const rules::SearchResult r =
          searcher_.search(position_, static_cast<int>(value), seed, control);
      return answer(r.found ? std::optional<rules::Move>(r.move) : std::nullopt);
    }
    if (w.size() != 3) return bad();
    rules::LevelSettings settings = rules::levelSettings(rules::kTopLevel);
    if (w[1] == "nodes") {
      if (value < 1 || value > kMaxNodes) return bad();
      settings.budget = value;
      const rules::SearchResult r = searcher_.searchWith(position_, settings, seed, control);
      return answer(r.found ? std::optional<rules::Move>(r.move) : std::nullopt);
    }
    if (w[1] == "movetime") {
      if (value < 1 || value > kMaxMoveTime) return bad();
      settings.budget = kMovetimeNodes;
      std::atomic<bool> stop{false};
      std::mutex mutex;
      std::condition_variable wake;
      bool done = false;
      // The search stops a little before MS (a tenth, at most 50 ms), so that the answer, the
      // thread's end and the pipe still fit within it.
      const uint64_t stopAfter = value - std::min<uint64_t>(value / 10, 50);
      std::thread clock([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!wake.wait_for(lock, std::chrono::milliseconds(stopAfter), [&] { return done; })) {
          stop.store(true, std::memory_order_relaxed);
        }
      });
      control.stop = &stop;
      const rules::SearchResult r = searcher_.searchWith(position_, settings, seed, control);
      {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
      }
      wake.notify_one();
      clock.join();
      return answer(r.found ? std::optional<rules::Move>(r.move) : std::nullopt);
    }
    bad();
  }

  void answer(std::optional<rules::Move> m) {
    say(m ? moveText(position_, *m) : "bestmove none");
  }

  rules::Position position_;
  std::vector<uint64_t> game_;  // the hashes of the game's positions, the current one last
  rules::Searcher searcher_;
};

}  // namespace

int main() {
  Engine engine;
  std::string line;
  while (true) {
    line.clear();
    int c;
    bool tooLong = false;
    while ((c = std::getchar()) != EOF && c != '\n') {
      if (line.size() < kMaxLine) {
        line.push_back(static_cast<char>(c));
      } else {
        tooLong = true;
      }
    }
    if (c == EOF && line.empty()) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (tooLong) {
      say("error line longer than " + std::to_string(kMaxLine) + " characters");
    } else if (!engine.handle(line)) {
      break;
    }
    if (c == EOF) break;
  }
  return 0;
}
