#include "game/computer.h"

#include "game/moves.h"
#include "io/sound.h"

ComputerState computer;

void resetComputer() { computer = ComputerState{}; }

int32_t drawFrom(uint32_t& state) { return rules::drawFrom(state); }

int32_t drawRandom() { return drawFrom(computer.rng); }

void copyOwners(OwnerGrid& grid) {
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) grid.owner[c][r] = cellAt(c, r).owner;
  }
}

namespace {

rules::Position positionOf(const OwnerGrid& grid, int32_t cols, int32_t rows) {
  rules::Position p;
  p.cols = static_cast<int8_t>(cols);
  p.rows = static_cast<int8_t>(rows);
  p.toMove = 2;
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      const int32_t owner = grid.owner[c][r];
      if (owner == 1 || owner == 2) p.stones[owner - 1] |= rules::bit(rules::squareOf(c, r));
    }
  }
  return p;
}

}  // namespace

void searchCandidates(const OwnerGrid& grid, int32_t cols, int32_t rows, CandidateList& list) {
  rules::CandidateList found;
  rules::searchCandidates(positionOf(grid, cols, rows), found);
  list.count = found.count;
  list.generated = found.generated;
  for (int i = 0; i < found.count; ++i) {
    const rules::Candidate& f = found.moves[i];
    CandidateMove& m = list.moves[i];
    m.fromCol = rules::colOf(f.from);
    m.fromRow = rules::rowOf(f.from);
    m.toCol = rules::colOf(f.to);
    m.toRow = rules::rowOf(f.to);
    m.gain = f.gain;
    m.reply = f.reply;
    m.net = f.net;
    m.isJump = f.isJump ? 1 : 0;
  }
}

int32_t chooseCandidate(const CandidateList& list, uint32_t& rng, int32_t& draws) {
  // Only the nets and the kinds decide.
  rules::CandidateList scored;
  scored.count = list.count;
  scored.generated = list.generated;
  for (int i = 0; i < list.count; ++i) {
    scored.moves[i].net = static_cast<int8_t>(list.moves[i].net);
    scored.moves[i].isJump = list.moves[i].isJump != 0;
  }
  int draws32 = 0;
  const int chosen = rules::chooseCandidate(scored, rng, draws32);
  draws = draws32;
  return chosen;
}

void computerMove() {
  const rules::ReplyChoice choice = rules::chooseByReply(positionOnBoard(2), computer.rng);
  if (!choice.found) return;
  const rules::Candidate& m = choice.candidate;
  const int32_t toCol = rules::colOf(m.to), toRow = rules::rowOf(m.to);
  if (m.isJump) {
    startJump(toCol, toRow, rules::colOf(m.from), rules::rowOf(m.from));
    playEffect(soundBank.sndJump);
  } else {
    commitClone(toCol, toRow);
    playEffect(soundBank.sndClone);
  }
}
