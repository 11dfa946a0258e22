/*
 * Starts replay programs as child processes, reads what they print and picks values out of it, and
 * plays out repeatable games from which tests build click scripts. A test writes a script with
 * writeTemp, hands its path to a Child, filters the output through stateLines and compares single
 * values with field. Read a child's output to its end before waiting for it: a child that fills
 * the pipe blocks in its write and does not exit.
 */
#include "support.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gfx/layout.h"

namespace netgame_test {

Child::Child(const std::vector<std::string>& args, const std::string& errPath) {
  // Everything the child needs is made before the fork: between the fork and exec it only
  // calls what is safe there.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  // On failure pid_ stays -1 and out_ null, so readLine reports the end at once and wait returns
  // -1. O_CLOEXEC keeps these descriptors out of other children; the copies dup2 makes do not
  // carry the flag, so they survive execv.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(fds[1], 1);
    if (err >= 0) dup2(err, 2);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, which exit would run and flush a second time.
    _exit(127);
  }
  if (err >= 0) close(err);
  // The parent must drop its write end, or reading would never meet the end of the output after
  // the child has gone.
  close(fds[1]);
  out_ = fdopen(fds[0], "r");
}

Child::~Child() {
  if (pid_ > 0 && status_ < 0) {
    kill();
    wait();
  }
  if (out_) std::fclose(out_);
}

bool Child::readLine(std::string& line) {
  line.clear();
  if (!out_) return false;
  int c;
  while ((c = std::fgetc(out_)) != EOF) {
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  // A last line without a newline still counts as a line; an empty rest is the end.
  return !line.empty();
}

std::vector<std::string> Child::readAll() {
  std::vector<std::string> lines;
  for (std::string line; readLine(line);) lines.push_back(line);
  return lines;
}

void Child::kill(int signal) {
  // Once wait has reaped the child its pid may belong to another process, so no signal is sent
  // then.
  if (pid_ > 0 && status_ < 0) ::kill(pid_, signal);
}

int Child::wait() {
  if (status_ >= 0 || pid_ <= 0) return status_;
  int raw = 0;
  waitpid(pid_, &raw, 0);
  // The status is kept, so later calls return it without waiting again. A child ended by SIGKILL
  // (9) gives 137.
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return status_;
}

uint16_t freePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t length = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // bind does not write the chosen port back into the address, so it is asked for here.
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
  close(s);
  return ntohs(a.sin_port);
}

std::string writeTemp(const std::string& name, const std::string& text) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("zolbax_net_game_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  std::ofstream(path) << text;
  return path;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string field(const std::string& line, const std::string& key) {
  const std::string tag = "\"" + key + "\":";
  const size_t at = line.find(tag);
  if (at == std::string::npos) return "";
  size_t i = at + tag.size();
  const size_t start = i;
  // Commas and brackets count only outside strings, and commas only at depth 0: in
  // {"pieces":[2,2],"net":"lost"} pieces gives [2,2] and net gives "lost" with its quotes.
  int depth = 0;
  bool inString = false;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') ++depth;
    else if (c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0) {
      break;
    }
  }
  return line.substr(start, i - start);
}

std::string sharedFields(const std::string& line) {
  std::string out;
  for (const char* key : {"gameRunning", "gameOver", "currentPlayer", "opponentMode", "turnDone",
                          "boardCols", "boardRows", "owners", "pieces", "wins", "levels", "grows",
                          "flips", "jumpInFlight", "movesPlayed"}) {
    out += std::string(key) + "=" + field(line, key) + " ";
  }
  return out;
}

std::vector<std::string> stateLines(const std::vector<std::string>& output) {
  std::vector<std::string> lines;
  for (const std::string& l : output) {
    if (l.rfind("{\"tick\":", 0) == 0) lines.push_back(l);
  }
  return lines;
}

PlayedGame playOut(int cols, int rows, uint32_t seed) {
  PlayedGame g;
  rules::Position p = rules::startPosition(cols, rows);
  uint32_t state = seed * 2654435761u + 12345u;
  rules::MoveList list;
  for (;;) {
    const rules::Verdict v = rules::verdict(p);
    if (v.outcome != rules::Outcome::Running) {
      g.outcome = v.outcome;
      g.filled = v.stones1 + v.stones2 > p.count(1) + p.count(2) && p.count(1) > 0 && p.count(2) > 0;
      return g;
    }
    rules::generateMoves(p, list);
    // Unsigned arithmetic wraps, so a seed gives the same game each time.
    state = state * 1664525u + 1013904223u;
    // Clones four times as often as jumps: shorter games.
    int clones = 0;
    while (clones < list.size && !list.moves[clones].isJump()) ++clones;
    const uint32_t r = state >> 8;
    // With 6 clones among 10 moves, r = 23 takes a clone (23 % 5 = 3) at index 4 % 6 = 4; r = 25
    // takes a jump at 6 + 5 % 4 = 7. This relies on the list holding its clones before its jumps.
    const bool clone = clones > 0 && (clones == list.size || r % 5 != 0);
    const int index = clone ? static_cast<int>((r / 5) % clones)
                            : clones + static_cast<int>((r / 5) % (list.size - clones));
    g.before.push_back(p);
    g.moves.push_back(list.moves[index]);
    p = rules::makeMove(p, list.moves[index]);
  }
}

PlayedGame findGame(int cols, int rows, rules::Outcome outcome, bool filled) {
  for (uint32_t seed = 1; seed < 5000; ++seed) {
    PlayedGame g = playOut(cols, rows, seed);
    if (g.outcome == outcome && g.filled == filled && g.moves.size() < 90) return g;
  }
  // No seed matched: the result has no moves and its outcome is still Running.
  return PlayedGame{};
}

void moveSquares(const rules::Position& before, rules::Move move, int& fromCol, int& fromRow,
                 int& toCol, int& toRow) {
  toCol = rules::colOf(move.to);
  toRow = rules::rowOf(move.to);
  int from = move.from;
  if (!move.isJump()) {
    const rules::Bits next = rules::neighbours(move.to) & before.mine();
    from = rules::lowest(next);
  }
  fromCol = rules::colOf(from);
  fromRow = rules::rowOf(from);
}

std::string clickSquare(int cols, int rows, int col, int row) {
  return "click " + std::to_string(layout::boardLeft(cols) + layout::kSquarePitch * col + 25) + " " +
         std::to_string(layout::boardTop(rows) + layout::kSquarePitch * row + 25);
}

}  // namespace netgame_test
