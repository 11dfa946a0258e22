// A second program for the tests: joins the host at 127.0.0.1:PORT, sends one START, then waits
// until it is killed (or stopped, to fall silent). Exits 1 when the connection ends first.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "net/session.h"

int main(int argc, char** argv) {
  net::SessionSettings s;
  s.role = net::Role::Guest;
  s.gameVersion = "peer";
  if (argc != 2 || !net::parsePort(argv[1], s.address.port)) {
    std::fprintf(stderr, "usage: zolbax_net_peer PORT\n");
    return 2;
  }
  s.address.host = "127.0.0.1";
  net::Session session;
  if (!session.start(s)) return 1;
  bool sent = false;
  for (;;) {
    const net::State state = session.state();
    if (state == net::State::Lost) return 1;
    if (state == net::State::Connected && !sent) sent = session.send(net::startChange());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
