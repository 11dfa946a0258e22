// zolbax-match [--size CxR] [--games N] [--seed S] LEVEL_A LEVEL_B: plays N games (N even)
// between two levels of the computer and prints one JSON object per game, then a summary.
//
// Every pair of games starts from the same opening (a few random moves from the start position,
// drawn from the seed, that leave neither side far ahead) with the sides swapped: in the first of the pair LEVEL_A plays player 1.
// Level 1 is the original computer (one reply deep, with its own generator seeded from the seed);
// levels 2 and up are the search. A move is written "c,r-c,r", the source square, then the target;
// a clone names as its source the lowest-index own stone next to the target. The counts are the
// final ones, the empty squares filled as at the end of a game. A game still running after
// kMoveLimit moves (stones jumping back and forth) is ended by the counts and marked "limit".
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rules/engine.h"
#include "rules/reply_search.h"
#include "rules/rules.h"

namespace {

constexpr int kMoveLimit = 1000;
constexpr int kOpeningPlies = 2;

int usage() {
  std::fprintf(stderr,
               "usage: zolbax-match [--size CxR] [--games N] [--seed S] LEVEL_A LEVEL_B\n"
               "  CxR from 5x5 to 10x10 (7x7 by default); N even, at least 2 (2 by default);\n"
               "  S a number (1 by default); levels 1 to %d (1 is the original computer)\n",
               rules::kMaxLevel);
  return 2;
}

bool parseNumber(const char* text, uint64_t& out) {
  const std::string s = text;
  if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  out = std::strtoull(s.c_str(), nullptr, 10);
  return true;
}

uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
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
    uint64_t state = mix(seed ^ mix(attempt));
    rules::Position p = start;
    std::vector<rules::Move> moves;
    rules::MoveList list;
    for (int i = 0; i < kOpeningPlies && running(p); ++i) {
      rules::generateMoves(p, list);
      state = mix(state);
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
  uint64_t games = 2, seed = 1;
  std::vector<int> levels;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--size" && i + 1 < argc) {
      rules::Position p;
      const std::string size = argv[++i];
      if (size.find('x') == std::string::npos || !rules::parsePosition(size, p)) return usage();
      cols = p.cols;
      rows = p.rows;
    } else if (arg == "--games" && i + 1 < argc) {
      if (!parseNumber(argv[++i], games) || games < 2 || games % 2 != 0 || games > 1000000) {
        return usage();
      }
    } else if (arg == "--seed" && i + 1 < argc) {
      if (!parseNumber(argv[++i], seed)) return usage();
    } else {
      uint64_t level = 0;
      if (!parseNumber(argv[i], level) || level < 1 || level > rules::kMaxLevel) return usage();
      levels.push_back(static_cast<int>(level));
    }
  }
  if (levels.size() != 2) return usage();

  rules::Searcher searcher;
  const rules::Position start = rules::startPosition(cols, rows);
  uint64_t wins[2] = {0, 0}, draws = 0;
  for (uint64_t game = 0; game < games; ++game) {
    const bool swapped = game % 2 == 1;
    const int side[2] = {levels[swapped ? 1 : 0], levels[swapped ? 0 : 1]};
    const std::vector<rules::Move> opening = makeOpening(searcher, start, mix(seed) ^ (game / 2));
    rules::Position p = start;
    std::vector<std::string> openingText, moveTexts, times;
    for (const rules::Move m : opening) {
      openingText.push_back(moveText(p, m));
      p = rules::makeMove(p, m);
    }
    uint32_t replyState = static_cast<uint32_t>(mix(seed ^ mix(game + 1)));
    bool limit = false;
    while (running(p)) {
      if (static_cast<int>(moveTexts.size()) >= kMoveLimit) {
        limit = true;
        break;
      }
      const int level = side[p.toMove - 1];
      const auto begin = std::chrono::steady_clock::now();
      rules::Move m;
      if (level == 1) {
        m = rules::chooseByReply(p, replyState).candidate.move();
      } else {
        m = searcher.search(p, level, mix(seed ^ mix(game) ^ moveTexts.size())).move;
      }
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
              .count();
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.2f", ms);
      times.push_back(buffer);
      moveTexts.push_back(moveText(p, m));
      p = rules::makeMove(p, m);
    }
    int counts[2];
    int winner = 0;
    if (limit) {
      counts[0] = p.count(1);
      counts[1] = p.count(2);
      winner = counts[0] > counts[1] ? 1 : counts[1] > counts[0] ? 2 : 0;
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
      // The level that played the winning side: A is player 1 in the unswapped games.
      const bool aWon = (winner == 1) != swapped;
      ++wins[aWon ? 0 : 1];
    }
    std::printf(
        "{\"game\":%" PRIu64 ",\"side1\":%d,\"side2\":%d,\"opening\":%s,\"moves\":%s,"
        "\"counts\":[%d,%d],\"winner\":%d,\"msPerMove\":%s%s}\n",
        game + 1, side[0], side[1], join(openingText).c_str(), join(moveTexts).c_str(), counts[0],
        counts[1], winner, join(times).c_str(), limit ? ",\"limit\":true" : "");
    std::fflush(stdout);
  }
  std::printf("{\"games\":%" PRIu64 ",\"levels\":[%d,%d],\"wins\":[%" PRIu64 ",%" PRIu64
              "],\"draws\":%" PRIu64 "}\n",
              games, levels[0], levels[1], wins[0], wins[1], draws);
  return 0;
}
