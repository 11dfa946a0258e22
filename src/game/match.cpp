/*
 * Keeps one game and one set of animation tables per thread and changes them by the rules. A move
 * enters through commitMove, which notes the position in a ring of history before touching
 * anything; the animation ticks report back through settleStone, loseStone and landStone, and
 * endTurn passes the turn once turnDone is set. Counts can run ahead of the board: a growing stone
 * is counted when queued, but its square gets the owner only when it settles.
 */
#include "game/match.h"

thread_local GameState game;
thread_local EffectsState effects;

void resetGame() { game = GameState{}; }
void resetEffects() { effects = EffectsState{}; }

namespace {

// Notes the game as it is before a move is committed; the move may then be taken back.
void rememberBeforeMove() {
  // A full ring gives up its oldest note. With historyFirst 0, first becomes 1 and the count
  // kHistorySize - 1, so the new note lands in slot 0, the one just freed.
  if (game.historyCount == kHistorySize) {
    game.historyFirst = (game.historyFirst + 1) % kHistorySize;
    --game.historyCount;
  }
  HistoryEntry& e = game.history[(game.historyFirst + game.historyCount) % kHistorySize];
  e.position = positionToMove();
  e.pieces[0] = game.players[1].pieces;
  e.pieces[1] = game.players[2].pieces;
  // Level 1 draws from this generator to break ties, so a take-back has to restore it with the
  // board.
  e.rng = game.rng;
  e.movesPlayed = game.movesPlayed;
  ++game.historyCount;
}

// Forgets the last note (the move was not made after all).
void forgetLastNote() {
  if (game.historyCount > 0) --game.historyCount;
}

// Gives every empty square in play to `player`, column by column, without conversions.
void fillEmptySquares(int player) {
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) {
      // Owners stay 0 until the growths settle, so a second fill before then would queue and count
      // the same squares again.
      if (cellAt(c, r).owner == 0) queueGrow(c, r, player, 0);
    }
  }
}

Result winnerIs(int player) { return player == 1 ? Result::Player1Wins : Result::Player2Wins; }

}  // namespace

// ---- reading the game ---------------------------------------------------------------------------

rules::Position positionOnBoard(int toMove) {
  rules::Position p;
  p.cols = static_cast<int8_t>(game.boardCols);
  p.rows = static_cast<int8_t>(game.boardRows);
  p.toMove = static_cast<int8_t>(toMove);
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) {
      const int32_t owner = cellAt(c, r).owner;
      // A growing clone is still an empty square here, and a flipping stone belongs to its old
      // owner until its new growth settles.
      if (owner == 1 || owner == 2) p.stones[owner - 1] |= rules::bit(squareOn(c, r));
    }
  }
  return p;
}

bool isComputersTurn() { return game.currentPlayer == 2 && game.opponent == Opponent::Computer; }

bool anyGrowActive() {
  for (const GrowEffect& grow : effects.grows) {
    if (grow.frames > 0) return true;
  }
  return false;
}

bool settled() {
  // turnDone counts as unsettled because the board can be still before endTurn has passed the
  // turn.
  return game.gameRunning && !game.gameOver && !game.turnDone && !effects.jumpInFlight &&
         !effects.flipsActive && !anyGrowActive();
}

// ---- what changes the game ----------------------------------------------------------------------

bool commitMove(const rules::Move& move) {
  const int32_t toCol = rules::colOf(move.to), toRow = rules::rowOf(move.to);
  rememberBeforeMove();
  game.lastMove = move;
  if (!move.isJump()) {
    // The growth raises the mover's count; the turn passes only when a slot was free.
    if (!queueGrow(toCol, toRow, game.currentPlayer, 1)) {
      // The mover, the counts and movesPlayed are unchanged here, so the note would only repeat
      // the present position.
      forgetLastNote();
      return false;
    }
    game.turnDone = 1;
    game.movesPlayed += 1;
    return true;
  }
  // A jump counts as played when it takes off; the turn passes only when it lands.
  const int32_t fromCol = rules::colOf(move.from), fromRow = rules::rowOf(move.from);
  game.movesPlayed += 1;
  effects.jumpInFlight = 1;
  effects.jump = JumpFlight{fromCol, fromRow, toCol, toRow, kJumpSteps, game.currentPlayer};
  // In flight the stone is on no square and in no count; landStone restores both. A player jumping
  // with a last stone has 0 pieces meanwhile, which is why judgeEndOfGame waits for the landing.
  cellAt(fromCol, fromRow).owner = 0;
  game.players[game.currentPlayer].pieces -= 1;
  return true;
}

bool takeBackMove() {
  if (!settled() || game.historyCount == 0) return false;
  // Against the computer the player moves again: back to the last position with player 1 to
  // move (the computer's reply and the player's move before it).
  int32_t keep = game.historyCount - 1;
  // With notes to move 1, 2, 1, 2, keep starts at 3 and stops at 2, the player's latest move.
  if (game.opponent == Opponent::Computer) {
    while (keep >= 0 &&
           game.history[(game.historyFirst + keep) % kHistorySize].position.toMove != 1) {
      --keep;
    }
    if (keep < 0) return false;
  }
  const HistoryEntry& e = game.history[(game.historyFirst + keep) % kHistorySize];
  // Drops the chosen note and those after it. The slot itself is not wiped, so e stays readable
  // below.
  game.historyCount = keep;
  for (int c = 0; c < game.boardCols; ++c) {
    // Owners are written directly, without growths; settled() has ensured that no animation can
    // overwrite them later.
    for (int r = 0; r < game.boardRows; ++r) cellAt(c, r).owner = e.position.ownerAt(c, r);
  }
  game.players[1].pieces = e.pieces[0];
  game.players[2].pieces = e.pieces[1];
  game.currentPlayer = e.position.toMove;
  game.movesPlayed = e.movesPlayed;
  game.rng = e.rng;
  return true;
}

void resetBoardState(int32_t left, int32_t top) {
  game.gameOver = 0;
  game.movesPlayed = 0;
  game.historyFirst = 0;
  game.historyCount = 0;
  // searchSeed mixes this number into the seeds of the strong levels.
  ++game.boards;
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) {
      Cell& cell = cellAt(c, r);
      cell.x = left + kSquarePitch * c + 2;
      cell.y = top + kSquarePitch * r + 2;
      cell.owner = 0;
      cell.mark = Mark::None;
      cell.selected = 0;
    }
  }
  // Nothing of the previous board may survive: no selection, no animation.
  game.selectionActive = 0;
  game.marksShown = 0;
  // Zero frames marks a slot as free, so the corner stones below find room.
  for (GrowEffect& grow : effects.grows) grow.frames = 0;
  for (FlipEffect& flip : effects.flips) flip.frames = 0;
  // Must come before the corner stones, since queueGrow adds to these counts: each player starts
  // with 2.
  game.players[1].pieces = 0;
  game.players[2].pieces = 0;
  const int lastCol = game.boardCols - 1;
  const int lastRow = game.boardRows - 1;
  queueGrow(0, 0, 1, 0);
  queueGrow(lastCol, 0, 2, 0);
  queueGrow(lastCol, lastRow, 1, 0);
  queueGrow(0, lastRow, 2, 0);
}

void endTurn() {
  // Without a finished move this does nothing, so a repeated call cannot pass the turn twice.
  if (!game.turnDone) return;
  game.turnDone = 0;
  game.currentPlayer = otherPlayer(game.currentPlayer == 1 ? 1 : 2);
}

rules::ReplyChoice chooseLevelOneMove() { return rules::chooseByReply(positionOnBoard(2), game.rng); }

void keepWinsOnTally() {
  for (int player = 1; player <= 2; ++player) {
    // A tally of exactly kWinsOnTally stays; one more win turns it into 1.
    if (game.players[player].wins > kWinsOnTally) game.players[player].wins -= kWinsOnTally;
  }
}

Result judgeEndOfGame() {
  if (anyGrowActive() || effects.jumpInFlight) return Result::Running;
  const int mover = game.currentPlayer;
  const int other = otherPlayer(mover);
  if (game.players[mover].pieces == 0) {
    // A player without stones loses whatever the counts would say.
    fillEmptySquares(other);
    recordResult(winnerIs(other));
    return winnerIs(other);
  }
  if (rules::hasMove(positionOnBoard(mover), mover)) return Result::Running;
  // Example: player 1 is stuck with 45 stones against 40 on 100 squares. The 15 empty ones go to
  // player 2, who wins 55 to 45.
  fillEmptySquares(other);
  // The counts already include the fill that has just been queued.
  const int32_t first = game.players[1].pieces;
  const int32_t second = game.players[2].pieces;
  const Result result =
      first > second ? Result::Player1Wins : (second > first ? Result::Player2Wins : Result::Draw);
  recordResult(result);
  return result;
}

void recordResult(Result result) {
  game.gameRunning = 0;
  game.gameOver = 1;
  if (result == Result::Player1Wins || result == Result::Player2Wins) {
    // Relies on Player1Wins being 0 and Player2Wins 1; reordering the enum would credit the wrong
    // player.
    game.players[static_cast<int32_t>(result) + 1].wins += 1;
    keepWinsOnTally();
  }
}

void chooseDefaultOpponent() { game.opponent = Opponent::Computer; }

bool setOpponent(Opponent opponent) {
  if (game.opponent == opponent) return false;
  game.opponent = opponent;
  // The tally belongs to the pairing, so it starts again with a new opponent; choosing the same
  // one keeps it.
  game.players[1].wins = 0;
  game.players[2].wins = 0;
  return true;
}

void startGame() {
  game.gameRunning = 1;
  game.currentPlayer = 1;
}

void stopGame(bool putResultAway) {
  game.gameRunning = 0;
  // Otherwise gameOver stays as it was and a finished game's result remains.
  if (putResultAway) game.gameOver = 0;
}

void setBoardSize(int32_t cols, int32_t rows) {
  // Only the size changes here; resetBoardState must follow to place and empty the cells.
  game.boardCols = cols;
  game.boardRows = rows;
}

void stepBoardSize(bool columns, bool more) {
  int32_t& size = columns ? game.boardCols : game.boardRows;
  // At either limit the size stays as it is.
  if (more ? size < kMaxBoard : size > kMinBoard) size += more ? 1 : -1;
}

// ---- what the animations report -----------------------------------------------------------------

bool queueGrow(int32_t col, int32_t row, int32_t player, int32_t convertAfter) {
  for (GrowEffect& grow : effects.grows) {
    if (grow.frames != 0) continue;
    grow = GrowEffect{col, row, kGrowFrames, player, convertAfter};
    // Counted only once a slot is taken, so a false return leaves the count alone.
    game.players[player].pieces += 1;
    return true;
  }
  return false;
}

void queueFlip(int32_t col, int32_t row, int32_t newOwner) {
  for (FlipEffect& flip : effects.flips) {
    // With no free slot the flip is dropped: the stone keeps its owner and no count changes.
    if (flip.frames != 0) continue;
    flip = FlipEffect{col, row, kGrowFrames, newOwner};
    effects.flipsActive = 1;
    return;
  }
}

void settleStone(int32_t col, int32_t row, int32_t player) { cellAt(col, row).owner = player; }

// Called as the shrink ends, just before the new owner's growth is queued: 5 against 3 becomes 6
// against 2.
void loseStone(int32_t player) { game.players[player].pieces -= 1; }

void landStone(int32_t col, int32_t row, int32_t player) {
  game.players[player].pieces += 1;
  // The owner must be set before landJump calls convertNeighbours, which reads the board.
  cellAt(col, row).owner = player;
  game.turnDone = 1;
}
