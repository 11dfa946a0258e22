// zolbax-match [--size CxR | --start POSITION] [--games N] [--seed S] PLAYER_A PLAYER_B: plays N
// games (N even) between two players of the computer and prints one JSON object per game, then a
// summary.
//
// A player is a level, 1 to rules::kTopLevel (1 is the original computer, one reply deep, with
// its own generator seeded from the seed; 2 and up are the search), or a level of the search
// with another node budget ("5:600000": level 5's way with 600,000 nodes a move), or a level of
// the search as it was before ("base4", see baseline.h), for measuring one against the other.
// Levels are written as numbers in the output, the other players as strings. "spar" is a small
// engine written apart from ours (spar.h) with level 4's budget of nodes, "spar:NODES" the same
// with that budget: our stand-in for engines written elsewhere. "PLAYER@MS" (a level 2 to
// rules::kTopLevel, or spar) searches its way until it has spent MS milliseconds of processor
// time on the move (then plays what its search found so far): two such players with the same MS
// play at equal time, whatever else the machine runs. After the summary, standard error gets
// each player's processor time in all its moves, for comparing budgets in time.
//
// Every pair of games starts from the same opening (a few random moves from the start position,
// drawn from the seed, that leave neither side far ahead) with the sides swapped: in the first of
// the pair PLAYER_A plays player 1. With --start every game starts from POSITION (zolbax-perft's
// notation), without an opening; in the first of each pair PLAYER_A plays the side to move. A move is written "c,r-c,r", the source square, then the
// target; a clone names as its source the lowest-index own stone next to the target. The counts
// are the final ones, the empty squares filled as at the end of a game. Each game says how it
// ended: "end":"rules" (a side without a move or without stones), "end":"repetition" (the same
// position, the same side to move, for the third time: a draw, the counts as they stand) or
// "end":"limit" (still running after kMoveLimit moves: the counts decide; also "limit":true).
// The players learn the game's earlier positions, so a level ahead in stones avoids repeating.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "baseline.h"
#include "spar.h"
#include "rules/engine.h"
#include "rules/reply_search.h"
#include "rules/rules.h"

namespace {

constexpr int kMoveLimit = 1000;
constexpr int kOpeningPlies = 2;
constexpr uint64_t kMaxNodes = 1'000'000'000;
constexpr uint64_t kMaxMoveMs = 600'000;
constexpr uint64_t kTimedNodes = 1'000'000'000'000;  // a timed player: the clock decides

int usage() {
  std::fprintf(stderr,
               "usage: zolbax-match [--size CxR | --start POSITION] [--games N] [--seed S] "
               "PLAYER_A PLAYER_B\n"
               "  CxR from 5x5 to 10x10 (7x7 by default); POSITION as zolbax-perft reads it;\n"
               "  N even, at least 2 (2 by default);\n"
               "  S a number from 0 to 18446744073709551615 (1 by default); a player is a\n"
               "  level 1 to %d (1 is the original computer), LEVEL:NODES (a level 2 to %d with\n"
               "  that budget, 1 to %" PRIu64 " nodes), base2 to base4 (the former search),\n"
               "  spar or spar:NODES (an engine written apart), or LEVEL@MS or spar@MS (a level\n"
               "  2 to %d or spar, MS 1 to %" PRIu64 " ms of processor time a move)\n",
               rules::kTopLevel, rules::kTopLevel, kMaxNodes, rules::kTopLevel, kMaxMoveMs);
  return 2;
}


struct Player {
  std::string name;  // as the output writes it
  int level = 1;
  bool baseline = false;
  bool spar = false;
  uint64_t sparNodes = 0;
  uint64_t moveMs = 0;  // processor time a move, for a timed player; 0 for a budget in nodes
  rules::LevelSettings settings;  // for the search of today
};

bool parsePlayer(const std::string& text, Player& out);

// "PLAYER@MS": a level 2 and up or spar, stopped by processor time.
bool parseTimedPlayer(const std::string& text, Player& out) {
#ifdef __EMSCRIPTEN__
  // A timed player is stopped by a watcher thread, and the web build of this tool has none.
  (void)text;
  (void)out;
  return false;
#endif
  const size_t at = text.find('@');
  const std::string base = text.substr(0, at);
  uint64_t ms = 0;
  Player p;
  if (base.find(':') != std::string::npos || base.rfind("base", 0) == 0 ||
      !rules::parseUnsigned(text.substr(at + 1), ms, 7) || ms < 1 || ms > kMaxMoveMs ||
      !parsePlayer(base, p) || (!p.spar && p.level < 2)) {
    return false;
  }
  p.moveMs = ms;
  p.sparNodes = kTimedNodes;
  p.settings.budget = kTimedNodes;
  p.name = "\"" + text + "\"";
  out = p;
  return true;
}

// Sets `stop` once the thread that made it has spent `ms` of processor time from then on.
class ProcessorDeadline {
 public:
  ProcessorDeadline(uint64_t ms, std::atomic<bool>& stop) {
    clockid_t clock = CLOCK_PROCESS_CPUTIME_ID;
#ifndef __EMSCRIPTEN__
    if (pthread_getcpuclockid(pthread_self(), &clock) != 0) clock = CLOCK_PROCESS_CPUTIME_ID;
#endif
    const int64_t end = now(clock) + static_cast<int64_t>(ms) * 1'000'000;
    watcher_ = std::thread([this, clock, end, &stop] {
      while (!done_.load(std::memory_order_relaxed)) {
        if (now(clock) >= end) {
          stop.store(true, std::memory_order_relaxed);
          return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    });
  }
  ~ProcessorDeadline() {
    done_.store(true, std::memory_order_relaxed);
    watcher_.join();
  }
  ProcessorDeadline(const ProcessorDeadline&) = delete;
  ProcessorDeadline& operator=(const ProcessorDeadline&) = delete;

 private:
  static int64_t now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  }
  std::atomic<bool> done_{false};
  std::thread watcher_;
};

bool parsePlayer(const std::string& text, Player& out) {
  if (text.find('@') != std::string::npos) return parseTimedPlayer(text, out);
  Player p;
  uint64_t level = 0;
  if (text == "spar" || text.rfind("spar:", 0) == 0) {
    p.sparNodes = rules::levelSettings(4).budget;
    if (text.size() > 4 && (!rules::parseUnsigned(text.substr(5), p.sparNodes, 10) ||
                            p.sparNodes < 1 || p.sparNodes > kMaxNodes)) {
      return false;
    }
    p.spar = true;
    p.name = "\"" + text + "\"";
    out = p;
    return true;
  }
  if (text.rfind("base", 0) == 0) {
    if (!rules::parseUnsigned(text.substr(4), level, 1) || level < 2 || level > baseline::kMaxLevel) {
      return false;
    }
    p.baseline = true;
    p.name = "\"" + text + "\"";
  } else if (const size_t colon = text.find(':'); colon != std::string::npos) {
    uint64_t nodes = 0;
    if (!rules::parseUnsigned(text.substr(0, colon), level, 1) || level < 2 ||
        level > static_cast<uint64_t>(rules::kTopLevel) ||
        !rules::parseUnsigned(text.substr(colon + 1), nodes, 10) || nodes < 1 || nodes > kMaxNodes) {
      return false;
    }
    p.settings = rules::levelSettings(static_cast<int>(level));
    p.settings.budget = nodes;
    p.name = "\"" + text + "\"";
  } else {
    if (!rules::parseUnsigned(text, level, 1) || level < 1 ||
        level > static_cast<uint64_t>(rules::kTopLevel)) {
      return false;
    }
    p.name = text;
    if (level >= 2) p.settings = rules::levelSettings(static_cast<int>(level));
  }
  p.level = static_cast<int>(level);
  out = p;
  return true;
}

std::string moveText(const rules::Position& p, rules::Move m) {
  const int from = m.isJump() ? m.from : rules::lowest(rules::neighbours(m.to) & p.mine());
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "\"%d,%d-%d,%d\"", rules::colOf(from), rules::rowOf(from),
                rules::colOf(m.to), rules::rowOf(m.to));
  return buffer;
}

bool running(const rules::Position& p) {
  return rules::verdict(p).outcome == rules::Outcome::Running;
}

// A few random moves from the start, after which neither side is far ahead: a short search
// values the position within kBalance stones (random moves on a small board can hand one side
// the other's stones at once, and such a pair of games would measure nothing).
constexpr int kBalance = 2;
std::vector<rules::Move> makeOpening(rules::Searcher& searcher, rules::Position start,
                                     uint64_t seed) {
  for (uint64_t attempt = 0;; ++attempt) {
    uint64_t state = rules::mix(seed ^ rules::mix(attempt));
    rules::Position p = start;
    std::vector<rules::Move> moves;
    rules::MoveList list;
    for (int i = 0; i < kOpeningPlies && running(p); ++i) {
      rules::generateMoves(p, list);
      state = rules::mix(state);
      const rules::Move m = list.moves[state % static_cast<uint64_t>(list.size)];
      moves.push_back(m);
      p = rules::makeMove(p, m);
    }
    if (!running(p)) continue;
    const rules::SearchResult r = searcher.searchWith(p, rules::LevelSettings{4, 50'000, 0}, 0);
    if (r.score >= -kBalance * rules::kStoneScore && r.score <= kBalance * rules::kStoneScore) {
      return moves;
    }
  }
}

std::string join(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ",";
    out += items[i];
  }
  return out + "]";
}

}  // namespace

int main(int argc, char** argv) {
  int cols = 7, rows = 7;
  bool fromPosition = false, sized = false;
  rules::Position given;
  uint64_t games = 2, seed = 1;
  std::vector<Player> players;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--size" && i + 1 < argc) {
      rules::Position p;
      const std::string size = argv[++i];
      if (size.find('x') == std::string::npos || !rules::parsePosition(size, p)) return usage();
      cols = p.cols;
      rows = p.rows;
      sized = true;
    } else if (arg == "--start" && i + 1 < argc) {
      const std::string text = argv[++i];
      if (text.find('x') != std::string::npos || !rules::parsePosition(text, given) ||
          !running(given)) {
        return usage();
      }
      fromPosition = true;
    } else if (arg == "--games" && i + 1 < argc) {
      if (!rules::parseUnsigned(argv[++i], games, 7) || games < 2 || games % 2 != 0 || games > 1000000) {
        return usage();
      }
    } else if (arg == "--seed" && i + 1 < argc) {
      if (!rules::parseUnsigned(argv[++i], seed, 20)) return usage();
    } else {
      Player player;
      if (!parsePlayer(arg, player)) return usage();
      players.push_back(player);
    }
  }
  if (players.size() != 2 || (sized && fromPosition)) return usage();

  rules::Searcher searcher;
  std::unique_ptr<baseline::Searcher> former;
  if (players[0].baseline || players[1].baseline) former = std::make_unique<baseline::Searcher>();
  std::unique_ptr<spar::Engine> sparring;
  if (players[0].spar || players[1].spar) sparring = std::make_unique<spar::Engine>();
  double processorMs[2] = {0, 0};
  uint64_t nodesSearched[2] = {0, 0};  // level 1 counts none
  const rules::Position start = fromPosition ? given : rules::startPosition(cols, rows);
  // The side PLAYER_A plays in the first game of each pair.
  const int firstSide = start.toMove;
  uint64_t wins[2] = {0, 0}, draws = 0;
  for (uint64_t game = 0; game < games; ++game) {
    const bool swapped = (game % 2 == 1) != (firstSide == 2);
    const Player* side[2] = {&players[swapped ? 1 : 0], &players[swapped ? 0 : 1]};
    const std::vector<rules::Move> opening =
        fromPosition ? std::vector<rules::Move>{}
                     : makeOpening(searcher, start, rules::mix(seed) ^ (game / 2));
    rules::Position p = start;
    std::vector<uint64_t> seen{rules::hashOf(p)};  // every position of the game, in order
    rules::RepetitionCount times;
    times.add(p);
    std::vector<std::string> openingText, moveTexts, msPerMove;
    bool repetition = false;
    const auto play = [&](rules::Move m) {
      p = rules::makeMove(p, m);
      seen.push_back(rules::hashOf(p));
      if (times.add(p) >= rules::kRepetitionsToDraw) repetition = true;
    };
    for (const rules::Move m : opening) {
      openingText.push_back(moveText(p, m));
      play(m);
    }
    uint32_t replyState = static_cast<uint32_t>(rules::mix(seed ^ rules::mix(game + 1)));
    bool limit = false;
    while (running(p) && !repetition) {
      if (static_cast<int>(moveTexts.size()) >= kMoveLimit) {
        limit = true;
        break;
      }
      const Player& player = *side[p.toMove - 1];
      const uint64_t moveSeed = rules::mix(seed ^ rules::mix(game) ^ moveTexts.size());
      const auto begin = std::chrono::steady_clock::now();
      const std::clock_t cpuBegin = std::clock();
      rules::Move m;
      uint64_t nodes = 0;
      std::atomic<bool> stop{false};
      std::optional<ProcessorDeadline> deadline;
      if (player.moveMs > 0) deadline.emplace(player.moveMs, stop);
      if (player.spar) {
        const spar::Result r = sparring->think(p, player.sparNodes, moveSeed, &stop);
        m = r.move;
        nodes = r.nodes;
      } else if (player.baseline) {
        const baseline::SearchResult r = former->search(p, player.level, moveSeed);
        m = r.move;
        nodes = r.nodes;
      } else if (player.level == 1) {
        m = rules::chooseByReply(p, replyState).candidate.move();
      } else {
        rules::SearchControl control;
        control.history = seen.data();
        control.historySize = seen.size() - 1;  // the positions before this one
        control.stop = &stop;
        const rules::SearchResult r = searcher.searchWith(
            p, player.settings, moveSeed ^ (static_cast<uint64_t>(player.level) << 56), control);
        m = r.move;
        nodes = r.nodes;
      }
      deadline.reset();
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
              .count();
      processorMs[&player == &players[0] ? 0 : 1] +=
          1000.0 * static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC;
      nodesSearched[&player == &players[0] ? 0 : 1] += nodes;
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.2f", ms);
      msPerMove.push_back(buffer);
      moveTexts.push_back(moveText(p, m));
      play(m);
    }
    int counts[2];
    int winner = 0;
    const char* end = "rules";
    if (limit || repetition) {
      counts[0] = p.count(1);
      counts[1] = p.count(2);
      winner = !limit ? 0 : counts[0] > counts[1] ? 1 : counts[1] > counts[0] ? 2 : 0;
      end = limit ? "limit" : "repetition";
    } else {
      const rules::Verdict v = rules::verdict(p);
      counts[0] = v.stones1;
      counts[1] = v.stones2;
      winner = v.outcome == rules::Outcome::Player1Wins   ? 1
               : v.outcome == rules::Outcome::Player2Wins ? 2
                                                          : 0;
    }
    if (winner == 0) {
      ++draws;
    } else {
      // The player of the winning side: A is player 1 in the unswapped games.
      const bool aWon = (winner == 1) != swapped;
      ++wins[aWon ? 0 : 1];
    }
    std::printf(
        "{\"game\":%" PRIu64 ",\"side1\":%s,\"side2\":%s,\"opening\":%s,\"moves\":%s,"
        "\"counts\":[%d,%d],\"winner\":%d,\"msPerMove\":%s,\"end\":\"%s\"%s}\n",
        game + 1, side[0]->name.c_str(), side[1]->name.c_str(), join(openingText).c_str(),
        join(moveTexts).c_str(), counts[0], counts[1], winner, join(msPerMove).c_str(), end,
        limit ? ",\"limit\":true" : "");
    std::fflush(stdout);
  }
  std::printf("{\"games\":%" PRIu64 ",\"levels\":[%s,%s],\"wins\":[%" PRIu64 ",%" PRIu64
              "],\"draws\":%" PRIu64 "}\n",
              games, players[0].name.c_str(), players[1].name.c_str(), wins[0], wins[1], draws);
  std::fprintf(stderr,
               "processor time in all moves: %.0f ms (%s), %.0f ms (%s); nodes %" PRIu64
               ", %" PRIu64 "\n",
               processorMs[0], players[0].name.c_str(), processorMs[1], players[1].name.c_str(),
               nodesSearched[0], nodesSearched[1]);
  return 0;
}
