#include "game/board.h"

GameState game;

void resetGame() { game = GameState{}; }

void resetBoard() {}
void checkEndOfGame() {}
void announceResult(int) {}
