#include "app/net_game.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/net_lines.h"
#include "app/net_screen.h"
#include "game/effects.h"
#include "game/levels.h"
#include "game/marks.h"
#include "game/match.h"
#include "game/moves.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/language.h"
#include "io/mouse.h"
#include "platform/platform.h"
#include "ui/drawing.h"
#include "ui/panel.h"

#ifndef ZOLBAX_VERSION
#define ZOLBAX_VERSION "1.0.0"
#endif

thread_local NetGame netGame;

void resetNetGame() { netGame = NetGame{}; }

// ---- the link over the network --------------------------------------------------------------

namespace {

class SessionLink final : public PeerLink {
 public:
  explicit SessionLink(const net::SessionSettings& settings) { session_.start(settings); }
  net::State state() const override { return session_.state(); }
  net::Ending ending() const override { return session_.status().ending; }
  bool send(const net::Change& change) override { return session_.send(change); }
  size_t poll(net::Change* out, size_t capacity) override { return session_.poll(out, capacity); }
  void end(net::ByeReason reason) override { session_.end(reason); }
  uint64_t received() const override { return session_.received(); }
  bool waitForChanges(uint64_t count, std::chrono::milliseconds timeout) override {
    return session_.waitForChanges(count, timeout);
  }
  uint16_t port() const override { return session_.port(); }
  bool keeps() const override { return session_.keeps(); }
  bool rejoin() override { return session_.rejoin(); }
  bool resumed() const override { return session_.resumed(); }
  void forget() override { session_.forget(); }

 private:
  net::Session session_;
};

}  // namespace

std::unique_ptr<PeerLink> makeSessionLink(const net::SessionSettings& settings) {
  return std::make_unique<SessionLink>(settings);
}

namespace {

using net::State;

int localPlayer() { return netGame.role == net::Role::Host ? 1 : 2; }
int farPlayer() { return 3 - localPlayer(); }

// The connection as the game may take it now. Gated (the replay tool), the connection counts as
// up only once a wait-net has seen it up; until then the side waits or joins, whatever the
// network has done meanwhile.
// Joining found nobody waiting (yet): the replay tool's wait-net tries again.
bool joinRefused() {
  return netGame.role == net::Role::Guest && netGame.link->state() == State::Lost &&
         netGame.link->ending().kind == net::EndKind::CannotConnect;
}

// A loss the replay tool's ticks may see: one this side caused, a port it could not wait on, or
// one a `wait-lost` saw.
bool lossSeenByTicks() {
  return netGame.endedHere || netGame.lostByWait ||
         netGame.link->ending().kind == net::EndKind::CannotListen;
}

State linkState() {
  if (!netGame.link) return State::Off;
  State s = netGame.link->state();
  if (netGame.gated) {
    if (s == State::Lost && !lossSeenByTicks()) s = netGame.upByWait ? State::Connected : State::Waiting;
    if (!netGame.upByWait && s != State::Lost) {
      s = netGame.role == net::Role::Host ? State::Waiting : State::Connecting;
    }
  }
  // A kept game: the host waits again unasked; until W, or the other side's return, it is lost.
  if (netGame.kept && !netGame.rejoinAsked && s != State::Connected) s = State::Lost;
  return s;
}

void send(const net::Change& change) {
  if (netGame.link) netGame.link->send(change);
}

// ---- what the screen shows ----------------------------------------------------------------

std::string shownAddress() {
  if (netGame.role == net::Role::Host) {
    const uint16_t port = netGame.link ? netGame.link->port() : netGame.address.port;
    return net::addressToShare(port != 0 ? port : netGame.address.port);
  }
  const bool v6 = netGame.address.host.find(':') != std::string::npos;
  return (v6 ? "[" + netGame.address.host + "]" : netGame.address.host) + ":" +
         std::to_string(netGame.address.port);
}

void showWaiting() { showNetWaiting(netGame.role == net::Role::Host, shownAddress()); }

void showLost(const net::Ending& ending, bool kept = false) {
  showNetLost(netGame.role == net::Role::Host, ending, kept);
}

// The far player's mark, drawn again whenever the board (and with it the faces) was.
void drawFarMark() {
  if (netGame.markBoards == game.boards) return;
  netGame.markBoards = game.boards;
  drawFarPlayerMark(farPlayer());
}

void removeFarMark() {
  removeFarPlayerMark(farPlayer());
  netGame.markBoards = 0xFFFFFFFF;
}

// ---- the connection's news --------------------------------------------------------------------

void beginLink(bool keepSeen = false) {
  if (!keepSeen) netGame.seen = State::Off;
  netGame.endedHere = false;
  netGame.taken = 0;
  netGame.pendingHead = netGame.pendingCount = 0;
  netGame.upByWait = false;
  netGame.lostByWait = false;
  netGame.kept = false;
  netGame.rejoinAsked = false;
  if (netGame.gated) netGame.allowance = 0;
  netGame.link.reset();
  if (netGame.makeLink) {
    netGame.link = netGame.makeLink(netGame);
  } else {
    net::SessionSettings settings;
    settings.role = netGame.role;
    settings.address = netGame.address;
    settings.gameVersion = ZOLBAX_VERSION;
    netGame.link = makeSessionLink(settings);
  }
}

// Both sides start from the same shared settings when the connection comes up: no game, two
// players with an empty tally, the board and the colours the program starts with.
void becomeConnected() {
  if (netGame.record) netGame.record("peer connected");
  netGame.seen = State::Connected;
  eraseCursor();
  game.gameRunning = 0;
  game.gameOver = 0;
  game.opponent = Opponent::Human;
  game.players[1].wins = game.players[2].wins = 0;
  game.boardCols = netGame.startCols;
  game.boardRows = netGame.startRows;
  for (int p = 1; p <= 2; ++p) {
    game.players[p].red = netGame.startColours[p][0];
    game.players[p].green = netGame.startColours[p][1];
    game.players[p].blue = netGame.startColours[p][2];
  }
  resetBoard();
  captureUnderCursor();
}

// The kept game's link waits or joins again; the replay tool's gate closes until a wait sees it.
void rejoinNow() {
  netGame.link->rejoin();
  netGame.upByWait = false;
  netGame.lostByWait = false;
}

// The kept game is gone (its minute is over, or the local player started something else).
void dropKept() {
  netGame.kept = false;
  netGame.rejoinAsked = false;
  netGame.link->forget();
  netGame.lostByWait = true;  // the loss was seen long ago
  netGame.pendingHead = netGame.pendingCount = 0;
}

void becomeLost() {
  const net::Ending ending = netGame.link->ending();
  if (!netGame.endedHere && netGame.record) {
    netGame.record(peerLostLine(ending.kind == net::EndKind::None ? net::EndKind::PeerClosed : ending.kind));
  }
  const bool wasConnected = netGame.seen == State::Connected;
  // A game that was up and lost because the other side vanished is kept; a rejoin that fails
  // keeps it still.
  const bool keep = (wasConnected || netGame.kept) && netGame.link->keeps();
  if (keep && !netGame.kept) {
    netGame.keptRunning = game.gameRunning != 0;
    netGame.keptTicks = kNetKeptTicks;
    netGame.keptEnding = ending;
  }
  netGame.kept = keep;
  netGame.rejoinAsked = false;
  netGame.seen = State::Lost;
  if (!keep) netGame.pendingHead = netGame.pendingCount = 0;
  // The game stops as STOP stops it; the board stays as it was.
  if (game.selectionActive) clearMarks();
  game.gameRunning = 0;
  if (wasConnected) removeFarMark();
  showLost(ending, keep);
  if (keep && netGame.role == net::Role::Host && netGame.link->state() == State::Lost) rejoinNow();
}

// The other side is back with the kept game: it goes on where it was.
void becomeRejoined() {
  if (netGame.record) netGame.record("peer rejoined");
  netGame.seen = State::Connected;
  netGame.kept = false;
  netGame.rejoinAsked = false;
  hideNetNotices();
  game.gameRunning = netGame.keptRunning ? 1 : 0;
  netGame.markBoards = 0xFFFFFFFF;
}

// Every tick while a game is kept: its minute runs; the host waits again when a try ended.
void keptTick() {
  if (--netGame.keptTicks == 0) {
    dropKept();
    hideNetNotices();
    showLost(netGame.keptEnding);
    return;
  }
  if (netGame.role == net::Role::Host && netGame.link->state() == State::Lost) rejoinNow();
}

// ---- the local player's buttons -----------------------------------------------------------

bool sharedButton(int32_t id) {
  return id == Start || (id >= ColsDown && id <= RowsUp) || (id >= Red1 && id <= Blue2) ||
         id == TwoHumans || id == VersusComputer;
}

int32_t& colourStep(int player, int channel) {
  PlayerRecord& p = game.players[player];
  return channel == 0 ? p.red : (channel == 1 ? p.green : p.blue);
}

// The panel's buttons under the local mouse (left: press, right: lower a colour).
void localPress(int32_t id, bool lower) {
  auto act = [&] {
    if (lower) lowerButton(id); else pressButton(id);
  };
  if (netGame.seen == State::Lost || !netGame.link) {
    // A change here of what both sides share gives up the kept game.
    if (netGame.kept && (sharedButton(id) || id == Stop)) dropKept();
    return act();
  }
  if (netGame.seen != State::Connected) {
    // Waiting: nothing of the game to come changes before both sides are there.
    if (!sharedButton(id) && !(netGame.kept && id == Stop)) act();
    return;
  }
  if (id == TwoHumans || id == VersusComputer) return;
  if (id >= Red1 && id <= Blue2) {
    const int player = id <= Blue1 ? 1 : 2;
    const int channel = (id - Red1) % 3;
    if (player != localPlayer() || game.gameRunning) return;
    const int32_t before = colourStep(player, channel);
    act();
    if (colourStep(player, channel) != before) send(net::colourChange(player, channel, lower ? -1 : 1));
    return;
  }
  if (lower) return;
  const bool running = game.gameRunning;
  act();
  switch (id) {
    case Start: if (!running) send(net::startChange()); break;
    case Stop: send(net::stopChange()); break;
    case ColsDown: if (!running) send(net::boardSizeChange(0, -1)); break;
    case ColsUp: if (!running) send(net::boardSizeChange(0, 1)); break;
    case RowsDown: if (!running) send(net::boardSizeChange(1, -1)); break;
    case RowsUp: if (!running) send(net::boardSizeChange(1, 1)); break;
    default: break;
  }
}

}  // namespace

// ---- set-up -----------------------------------------------------------------------------------

void configureNetGame(net::Role role, const net::Address& address) {
  netGame.on = true;
  netGame.role = role;
  netGame.address = address;
}

void startNetGame() {
  if (!netGame.on) return;
  panel.localPress = localPress;
  netGame.startCols = game.boardCols;
  netGame.startRows = game.boardRows;
  for (int p = 1; p <= 2; ++p) {
    netGame.startColours[p][0] = game.players[p].red;
    netGame.startColours[p][1] = game.players[p].green;
    netGame.startColours[p][2] = game.players[p].blue;
  }
  beginLink();
}

void stopNetGame() { netGame.link.reset(); }

// ---- every tick -------------------------------------------------------------------------------

void netTick() {
  if (!netGame.on || !netGame.link) return;
  // No computer in a network game: the two-players face from the first tick on.
  if (game.opponent != Opponent::Human && netGame.seen != State::Lost) {
    eraseCursor();
    game.opponent = Opponent::Human;
    resetBoard();
    captureUnderCursor();
  }
  if (netGame.kept && netGame.seen != State::Connected) keptTick();
  if (linkState() == State::Connected && netGame.seen != State::Connected) {
    if (netGame.kept && netGame.link->resumed()) {
      becomeRejoined();
    } else {
      if (netGame.kept) {
        // Somebody else, or the kept game was gone on the other side: a new game.
        netGame.kept = false;
        netGame.taken = 0;
        netGame.pendingHead = netGame.pendingCount = 0;
      }
      becomeConnected();
    }
  }
  if (netGame.seen == State::Connected) {
    takeNetChanges();
    applyNetPending();
  }
  const State now = linkState();
  if (now != netGame.seen && now != State::Connected) {
    if (now == State::Lost) {
      becomeLost();
    } else {
      // Waiting and greeting a peer that has just arrived look the same on the screen.
      const bool shown = netGame.seen == State::Waiting || netGame.seen == State::Connecting;
      netGame.seen = now;
      if (!shown) showWaiting();
    }
  }
  if (netGame.seen == State::Connected) drawFarMark();
}

void netMoveInput() {
  if (!netGame.on || netGame.seen != State::Connected) return handleMoveInput();
  if (game.currentPlayer != localPlayer()) {
    if (mouse.rightButtonDown && game.selectionActive) clearMarks();
    return;
  }
  const rules::Position before = positionOnBoard(game.currentPlayer);
  const int32_t fromCol = game.selectedCol, fromRow = game.selectedRow;
  const int32_t played = game.movesPlayed;
  handleMoveInput();
  if (game.movesPlayed == played) return;
  const rules::Move move = game.lastMove;
  const int toCol = rules::colOf(move.to), toRow = rules::rowOf(move.to);
  const int sourceCol = move.isJump() ? rules::colOf(move.from) : fromCol;
  const int sourceRow = move.isJump() ? rules::rowOf(move.from) : fromRow;
  send(net::moveChange(sourceCol, sourceRow, toCol, toRow, rules::hashOf(rules::makeMove(before, move))));
}

bool netKey(int key) {
  if (!netGame.on) return false;
  if (key == 'W') {
    if (netGame.seen == State::Lost && netGame.kept) {
      netGame.rejoinAsked = true;
      if (netGame.link->state() == State::Lost) rejoinNow();
      return true;
    }
    if (netGame.seen == State::Lost) {
      if (game.selectionActive) clearMarks();
      game.gameRunning = 0;
      beginLink();
    }
    return true;
  }
  // A kept game changes only with the other side: no taking back, no levels.
  if (netGame.kept && (key == platform::kKeyBackspace || (key >= '1' && key <= '9'))) return true;
  if (netGame.seen != State::Connected) return false;
  if (key == platform::kKeyBackspace || (key >= '1' && key <= '9')) return true;
  return key == 'H' && game.currentPlayer != localPlayer();
}

// ---- what the replay tool reads ---------------------------------------------------------------

const char* netStateName() { return net::stateName(netGame.on ? linkState() : State::Off); }

bool netWaitForChanges(uint64_t count, std::chrono::milliseconds timeout) {
  if (!netGame.on || !netGame.link) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (netGame.link->waitForChanges(count, left)) break;
    // A guest that came before its host joins again until the host is there.
    if (!netGame.gated || netGame.upByWait || !joinRefused()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (netGame.kept) {
      rejoinNow();
    } else {
      beginLink(true);
    }
  }
  netGame.upByWait = true;
  if (netGame.gated) {
    // A new game where a kept one was offered counts its changes from the start again.
    const bool anew = netGame.kept && !netGame.link->resumed();
    netGame.allowance = anew ? count : std::max(netGame.allowance, count);
  }
  return true;
}

bool netWaitForEnd(std::chrono::milliseconds timeout) {
  if (!netGame.on || !netGame.link) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (netGame.link->state() != State::Lost) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // A link whose events come only when asked (node's WebSocket) takes them here.
    netGame.link->waitForChanges(UINT64_MAX, std::chrono::milliseconds(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  netGame.lostByWait = true;
  // The changes that came before the end are the next tick's, as wait-net would count them;
  // not when the end keeps the game: they may as well come after it is joined again, and wait
  // for a wait-net then.
  if (netGame.gated && !netGame.link->keeps()) {
    netGame.allowance = std::max(netGame.allowance, netGame.link->received());
  }
  return true;
}
