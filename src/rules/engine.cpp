// The levels' settings. The search itself: engine_root.cpp (the root and the iterations) and
// engine_search.cpp (below the root), on engine_memory.h.
#include "rules/engine.h"

#include <algorithm>

namespace rules {

LevelSettings levelSettings(int level) {
  level = std::clamp(level, 2, kTopLevel);
  switch (level) {
    case 2:
      return LevelSettings{3, 20'000, 0};
    case 3:
      return LevelSettings{kMaxSearchPly - 4, 25'000, 0};
    case 4:
      // A draw is worth ten stones less to level 4: where the line it sees ends level, it plays
      // on for a win as long as it stays within nine stones of even. An exposed stone costs it a
      // quarter of a stone, and it plays what its last, unfinished iteration found.
      return LevelSettings{kMaxSearchPly - 4, 600'000, 0, 10, kStoneScore / 4, true};
    default: {
      // The top level, for the tools: level 4's way with kTopBudget nodes, but a draw worth only
      // a stone less (against the sparring partner, 20 games each on 6 x 6 at 150,000 nodes a
      // move, it scored 62.5% where ten stones scored 47.5%), values proven by the end of the
      // game kept for any depth, and the table's move searched before the rest is generated (or,
      // without one, the move that gains the most: the same tree in about 0.6 of the
      // instructions, since most nodes then cut before the moves are listed). Late moves are
      // searched shallower first: about three plies deeper in the same nodes (2.9 on 6 x 6, 3.4
      // on 10 x 10); at 600,000 nodes a move on 6 x 6, two plies less scored 69% against none,
      // and the rule kept (four less for the latest moves) 56% against two plies.
      LevelSettings s{kMaxSearchPly - 4, kTopBudget, 0, 1, kStoneScore / 4, true};
      s.exactEndings = true;
      s.stageTableMove = true;
      s.stageBestGain = true;
      s.reduceLateMoves = true;
      return s;
    }
  }
}

uint64_t Searcher::budget(int level) { return levelSettings(level).budget; }

}  // namespace rules
