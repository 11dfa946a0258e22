// What the network game's tests share: child processes with their output, replay scripts of
// the two sides of a game, and the fields of a state line.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/types.h>

#include "rules/rules.h"

namespace netgame_test {

// A program run with its standard output on a pipe, its standard error into a file.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::string& errPath);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // The next line of its output, without the newline; false at its end.
  bool readLine(std::string& line);
  // Every line still to come.
  std::vector<std::string> readAll();
  void kill(int signal = SIGKILL);
  // Waits for it to end; its exit status (128 + the signal when a signal ended it).
  int wait();

 private:
  pid_t pid_ = -1;
  std::FILE* out_ = nullptr;
  int status_ = -1;
};

// A port nobody listens on now (the system's choice of a free one).
uint16_t freePort();
// Writes `text` into a new file under the test's temporary folder; its path.
std::string writeTemp(const std::string& name, const std::string& text);
std::string readFile(const std::string& path);

// The raw JSON value of `key` in a state line ("" when it has none).
std::string field(const std::string& line, const std::string& key);
// The fields of a state line that both sides of a game share, as one text.
std::string sharedFields(const std::string& line);
// The state lines (those that start with {"tick":) of an output.
std::vector<std::string> stateLines(const std::vector<std::string>& output);

// A game played out at random from the start position of cols x rows, one move after the
// other, until the side to move has no move; `seed` picks the moves.
struct PlayedGame {
  std::vector<rules::Move> moves;
  std::vector<rules::Position> before;  // the position before each move
  rules::Outcome outcome = rules::Outcome::Running;
  bool filled = false;  // the end gave empty squares to a player
};
PlayedGame playOut(int cols, int rows, uint32_t seed);
// The first seed from 1 on whose game ends with `outcome` (and a fill when asked).
PlayedGame findGame(int cols, int rows, rules::Outcome outcome, bool filled);

// The squares a move's clicks choose: the stone (a clone's: an own stone next to the target)
// and the target.
void moveSquares(const rules::Position& before, rules::Move move, int& fromCol, int& fromRow,
                 int& toCol, int& toRow);
// "click X Y" on the middle of a square of a board of cols x rows.
std::string clickSquare(int cols, int rows, int col, int row);

// Panel buttons as the replay clicks them.
constexpr const char* kStart = "click 179 169";
constexpr const char* kStop = "click 179 197";
constexpr const char* kColsDown = "click 56 168";
constexpr const char* kRowsDown = "click 39 182";
constexpr const char* kTwoHumans = "click 990 383";
constexpr const char* kRed2Up = "click 221 64";
constexpr const char* kRed1Up = "click 115 65";

}  // namespace netgame_test
