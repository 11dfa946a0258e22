// The desktop's transport: WebSocket over TCP through Boost.Beast on Boost.Asio, on one thread
// of its own. Beast does the framing, the upgrade, the keep-alive pings and the timeouts; this
// file bounds what a peer can make it do: the size of a message, the time to greet, the
// messages per second, the messages waiting to go out and the time one may wait to go out.
// Boost 1.74's Asio uses std::exchange without including <utility> itself.
#include <utility>

#include <condition_variable>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "net/transport.h"

namespace net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;
using Socket = websocket::stream<beast::tcp_stream>;

// The kernel's own send buffer is kept small: a peer that reads nothing then shows at once as a
// write that does not finish, instead of after megabytes of buffered moves.
constexpr int kSendBuffer = 16 * 1024;
// Beast fails a connection whose message grows beyond this (a frame header announcing more, for
// one); the read below already closes it at kMaxMessageSize + 1 bytes of a smaller one.
constexpr uint64_t kFrameLimit = 1024;

uint32_t wholeSeconds(std::chrono::milliseconds ms) {
  return static_cast<uint32_t>((ms.count() + 999) / 1000);
}

// One message waiting to go out.
struct Outgoing {
  uint8_t bytes[kMaxMessageSize];
  size_t size = 0;
};

void configure(Socket& ws, const TransportSettings& s) {
  beast::get_lowest_layer(ws).expires_never();  // the websocket stream keeps the time itself
  websocket::stream_base::timeout t{};
  t.handshake_timeout = s.handshake;
  t.idle_timeout = s.heartbeat;
  t.keep_alive_pings = true;
  ws.set_option(t);
  ws.read_message_max(kFrameLimit);
  ws.binary(true);
  ws.auto_fragment(false);
  ErrorCode ignored;
  beast::get_lowest_layer(ws).socket().set_option(asio::socket_base::send_buffer_size(kSendBuffer), ignored);
  beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
}

class WebSocketTransport final : public Transport {
 public:
  explicit WebSocketTransport(const TransportSettings& settings)
      : settings_(settings), acceptor_(io_), resolver_(io_), work_(asio::make_work_guard(io_)) {
    outgoing_.reset(new Outgoing[settings_.sendQueue ? settings_.sendQueue : 1]);
  }

  // Lets a connection still open say goodbye (bounded by the handshake's time), then stops.
  ~WebSocketTransport() override {
    close(Ending{EndKind::LocalStop});
    {
      std::unique_lock lock(mutex_);
      if (thread_.joinable()) done_.wait_for(lock, settings_.handshake, [this] { return finished_; });
    }
    work_.reset();
    io_.stop();
    if (thread_.joinable()) thread_.join();
  }

  bool listen(uint16_t port, TransportEvents& events, std::string& error) override {
    events_ = &events;
    ErrorCode ec;
    // Every interface: IPv6 and IPv4 on one socket where the system allows it, else IPv4 alone.
    if (!openAcceptor(tcp::v6(), port, ec)) {
      ErrorCode ignored;
      acceptor_.close(ignored);
      if (!openAcceptor(tcp::v4(), port, ec)) {
        error = ec.message();
        return false;
      }
    }
    port_ = acceptor_.local_endpoint(ec).port();
    accept();
    run();
    return true;
  }

  void connect(const std::string& host, uint16_t port, TransportEvents& events) override {
    events_ = &events;
    port_ = port;
    host_ = host;
    auto link = std::make_shared<Link>(io_);
    link_ = link;
    resolver_.async_resolve(host, std::to_string(port), [this, link](ErrorCode ec, tcp::resolver::results_type found) {
      if (link != link_) return;
      if (ec) return cannotConnect(link, ec);
      beast::get_lowest_layer(link->ws).expires_after(settings_.handshake);
      beast::get_lowest_layer(link->ws).async_connect(found, [this, link](ErrorCode ec2, const tcp::endpoint&) {
        if (link != link_) return;
        if (ec2) return cannotConnect(link, ec2);
        configure(link->ws, settings_);
        startGreetTimer(link);
        link->ws.async_handshake(host_ + ":" + std::to_string(port_), "/", [this, link](ErrorCode ec3) {
          if (ec3) return failed(link, ec3, /*upgrading=*/true);
          open(link);
        });
      });
    });
    run();
  }

  uint16_t port() const override { return port_; }

  size_t queued() const override {
    std::lock_guard lock(mutex_);
    return queued_;
  }

  bool send(const uint8_t* data, size_t size) override {
    bool full = false;
    {
      std::lock_guard lock(mutex_);
      if (closing_ || size > kMaxMessageSize) return false;
      full = queued_ == settings_.sendQueue;
      if (!full) {
        Outgoing& slot = outgoing_[(first_ + queued_) % settings_.sendQueue];
        std::copy(data, data + size, slot.bytes);
        slot.size = size;
        ++queued_;
      }
    }
    if (full) {
      Ending e{EndKind::NotReading};
      e.seconds = wholeSeconds(settings_.heartbeat);
      asio::post(io_, [this, e] { failLink(link_, e); });
      return false;
    }
    asio::post(io_, [this] { writeNext(link_); });
    return true;
  }

  void close(const Ending& why) override {
    {
      std::lock_guard lock(mutex_);
      if (closing_) return;
      closing_ = true;
    }
    asio::post(io_, [this, why] { beginClose(why); });
  }

  void greeted() override {
    asio::post(io_, [this] {
      if (!link_) return;
      link_->greeted = true;
      link_->greetTimer.cancel();
    });
  }

 private:
  // The one peer of a game.
  struct Link {
    explicit Link(asio::io_context& io) : ws(io), greetTimer(io), writeTimer(io), closeTimer(io) {}
    Link(asio::io_context& io, tcp::socket socket)
        : ws(std::move(socket)), greetTimer(io), writeTimer(io), closeTimer(io) {}
    Socket ws;
    uint8_t incoming[kMaxMessageSize + 1];
    size_t have = 0;
    asio::steady_timer greetTimer, writeTimer, closeTimer;
    bool open = false, greeted = false, writing = false, closing = false, finished = false;
    double tokens = 0;
    Clock::time_point refilled;
  };

  bool openAcceptor(const tcp& protocol, uint16_t port, ErrorCode& ec) {
    acceptor_.open(protocol, ec);
    if (ec) return false;
    acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (protocol == tcp::v6()) acceptor_.set_option(asio::ip::v6_only(false), ec);
    acceptor_.bind(tcp::endpoint(protocol, port), ec);
    if (ec) return false;
    acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    return !ec;
  }

  // Starts the transport's thread. Nothing thrown on it (an allocation that fails) may end the
  // program: the connection is cut and reported instead, and the thread runs on.
  void run() {
    if (thread_.joinable()) return;
    thread_ = std::thread([this] {
      for (;;) {
        try {
          io_.run();
          return;
        } catch (...) {
          if (link_) finish(link_, Ending{EndKind::PeerClosed});
          report(Ending{EndKind::PeerClosed});
        }
      }
    });
  }

  void accept() {
    acceptor_.async_accept([this](ErrorCode ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
      if (!ec) {
        if (link_ && !link_->finished) {
          refuseBusy(std::move(socket));
        } else {
          auto link = std::make_shared<Link>(io_, std::move(socket));
          link_ = link;
          configure(link->ws, settings_);
          startGreetTimer(link);
          link->ws.async_accept([this, link](ErrorCode ec2) {
            if (ec2) return failed(link, ec2, /*upgrading=*/true);
            open(link);
          });
        }
      }
      accept();
    });
  }

  // A second player while the first plays: told Busy in a few bytes, then closed. One such
  // refusal at a time; further ones are closed at once.
  void refuseBusy(tcp::socket socket) {
    if (refusing_) {
      ErrorCode ignored;
      socket.close(ignored);
      return;
    }
    refusing_ = true;
    auto link = std::make_shared<Link>(io_, std::move(socket));
    configure(link->ws, settings_);
    link->greetTimer.expires_after(settings_.handshake);
    link->greetTimer.async_wait([link](ErrorCode ec) {
      if (!ec) beast::get_lowest_layer(link->ws).close();
    });
    link->ws.async_accept([this, link](ErrorCode ec) {
      if (ec) return endRefusal(link);
      auto refusal = std::make_shared<Outgoing>();
      refusal->size = encodeMessage(refuseMessage(RefuseReason::Busy), refusal->bytes);
      link->ws.async_write(asio::buffer(refusal->bytes, refusal->size), [this, link, refusal](ErrorCode ec2, size_t) {
        if (ec2) return endRefusal(link);
        link->ws.async_close(websocket::close_code::try_again_later, [this, link](ErrorCode) { endRefusal(link); });
      });
    });
  }

  void endRefusal(const std::shared_ptr<Link>& link) {
    link->greetTimer.cancel();
    beast::get_lowest_layer(link->ws).close();
    refusing_ = false;
  }

  void startGreetTimer(const std::shared_ptr<Link>& link) {
    link->greetTimer.expires_after(settings_.handshake);
    link->greetTimer.async_wait([this, link](ErrorCode ec) {
      if (ec || link->greeted) return;
      Ending e{EndKind::HandshakeTimeout};
      e.seconds = wholeSeconds(settings_.handshake);
      failLink(link, e);
    });
  }

  void open(const std::shared_ptr<Link>& link) {
    if (link != link_ || link->finished) return;
    link->open = true;
    link->tokens = settings_.burst;
    link->refilled = Clock::now();
    // Pings and pongs count against the peer's budget like its messages.
    link->ws.control_callback([this, weak = std::weak_ptr<Link>(link)](websocket::frame_type, beast::string_view) {
      auto l = weak.lock();
      if (l && !spend(*l)) {
        asio::post(io_, [this, l] { failLink(l, Ending{EndKind::Flood}); });
      }
    });
    events_->opened();
    read(link);
    writeNext(link);
  }

  // Takes one message from the peer's budget, refilled at perSecond up to burst.
  bool spend(Link& link) {
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - link.refilled).count();
    link.refilled = now;
    link.tokens = std::min<double>(settings_.burst, link.tokens + seconds * settings_.perSecond);
    if (link.tokens < 1) return false;
    link.tokens -= 1;
    return true;
  }

  // Reads a message into the link's own 65 bytes: one byte more than a message may have, and
  // the connection is closed at once (Beast's own limit, read_message_max, stops larger frames).
  void read(const std::shared_ptr<Link>& link) {
    const size_t room = sizeof link->incoming - link->have;
    link->ws.async_read_some(asio::buffer(link->incoming + link->have, room), [this, link](ErrorCode ec, size_t n) {
      if (link != link_ || link->finished) return;
      if (ec) return failed(link, ec, /*upgrading=*/false);
      link->have += n;
      if (link->have > kMaxMessageSize) {
        Ending e{EndKind::Malformed};
        e.fault = MessageFault::TooLong;
        return failLink(link, e);
      }
      if (!link->ws.is_message_done()) return read(link);
      const size_t size = link->have;
      link->have = 0;
      if (!link->ws.got_binary()) {
        Ending e{EndKind::Malformed};
        e.fault = MessageFault::UnknownType;
        return failLink(link, e);
      }
      if (!spend(*link)) return failLink(link, Ending{EndKind::Flood});
      events_->received(link->incoming, size);
      if (!link->finished) read(link);
    });
  }

  void writeNext(const std::shared_ptr<Link>& link) {
    if (!link || link != link_ || !link->open || link->writing || link->finished) return;
    Outgoing* next = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (queued_ > 0) next = &outgoing_[first_];
    }
    if (!next) {
      if (link->closing) closeHandshake(link);
      return;
    }
    link->writing = true;
    link->writeTimer.expires_after(settings_.heartbeat);
    link->writeTimer.async_wait([this, link](ErrorCode ec) {
      if (ec || !link->writing) return;
      Ending e{EndKind::NotReading};
      e.seconds = wholeSeconds(settings_.heartbeat);
      failLink(link, e);
    });
    link->ws.async_write(asio::buffer(next->bytes, next->size), [this, link](ErrorCode ec, size_t) {
      link->writing = false;
      link->writeTimer.cancel();
      if (link != link_ || link->finished) return;
      if (ec) return failed(link, ec, /*upgrading=*/false);
      {
        std::lock_guard lock(mutex_);
        first_ = (first_ + 1) % settings_.sendQueue;
        --queued_;
      }
      writeNext(link);
    });
  }

  // The session asked to close: what is queued goes out first (a goodbye, a refusal), then the
  // WebSocket close; a peer that does not answer in time is cut off.
  void beginClose(const Ending& why) {
    ErrorCode ignored;
    acceptor_.close(ignored);
    resolver_.cancel();
    closeWhy_ = why;
    const std::shared_ptr<Link> link = link_;
    if (!link || link->finished) {
      if (!link) finishNoLink(why);
      return;
    }
    if (!link->open) return finish(link, why);
    link->closing = true;
    link->closeTimer.expires_after(settings_.handshake);
    link->closeTimer.async_wait([this, link](ErrorCode ec) {
      if (!ec) finish(link, closeWhy_);
    });
    writeNext(link);
  }

  void closeHandshake(const std::shared_ptr<Link>& link) {
    if (link->finished || link->ws.is_open() == false) return finish(link, closeWhy_);
    link->ws.async_close(websocket::close_code::normal, [this, link](ErrorCode) { finish(link, closeWhy_); });
  }

  // What an error of Beast or of the socket means for the game.
  void failed(const std::shared_ptr<Link>& link, ErrorCode ec, bool upgrading) {
    if (link != link_ || link->finished) return;
    if (link->closing) return finish(link, closeWhy_);
    Ending e{EndKind::PeerClosed};
    if (ec == beast::error::timeout) {
      e = Ending{upgrading ? EndKind::HandshakeTimeout : EndKind::Silent};
      e.seconds = wholeSeconds(upgrading ? settings_.handshake : settings_.heartbeat);
    } else if (upgrading) {
      e = Ending{EndKind::NotThisGame};
    } else if (ec == asio::error::bad_descriptor || ec == asio::error::operation_aborted ||
               (ec != websocket::error::closed &&
                ec.category() == websocket::make_error_code(websocket::error::closed).category())) {
      // The peer broke the WebSocket rules (a frame beyond read_message_max, a bad mask, a bad
      // opcode): Beast fails the connection itself. When the peer does not answer its close in
      // time, its timer cuts the socket and the read ends with the socket's error instead; our
      // own timers and closes never reach this point (the link is finished first).
      e = Ending{EndKind::BadWebSocket};
    }
    finish(link, e);
  }

  void failLink(const std::shared_ptr<Link>& link, const Ending& e) {
    if (!link || link != link_ || link->finished) return;
    finish(link, e);
  }

  void cannotConnect(const std::shared_ptr<Link>& link, ErrorCode ec) {
    if (link != link_ || link->finished) return;
    Ending e{EndKind::CannotConnect};
    e.detail = host_ + ":" + std::to_string(port_) + ": " + ec.message();
    if (ec == beast::error::timeout) e.detail = host_ + ":" + std::to_string(port_) + ": no answer";
    finish(link, e);
  }

  void finish(const std::shared_ptr<Link>& link, const Ending& why) {
    if (link->finished) return;
    link->finished = true;
    link->greetTimer.cancel();
    link->writeTimer.cancel();
    link->closeTimer.cancel();
    ErrorCode ignored;
    beast::get_lowest_layer(link->ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(link->ws).close();
    acceptor_.close(ignored);
    resolver_.cancel();
    {
      std::lock_guard lock(mutex_);
      closing_ = true;  // nothing more goes out
      queued_ = 0;
    }
    report(why);
  }

  void finishNoLink(const Ending& why) { report(why); }

  void report(const Ending& why) {
    if (reported_ || !events_) return;
    reported_ = true;
    events_->closed(why);
    std::lock_guard lock(mutex_);
    finished_ = true;
    done_.notify_all();
  }

  TransportSettings settings_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  tcp::resolver resolver_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread thread_;
  TransportEvents* events_ = nullptr;
  std::string host_;
  uint16_t port_ = 0;

  // On the transport's thread only.
  std::shared_ptr<Link> link_;
  bool refusing_ = false, reported_ = false;
  Ending closeWhy_;

  // Shared with the game's thread.
  mutable std::mutex mutex_;
  std::unique_ptr<Outgoing[]> outgoing_;
  size_t first_ = 0, queued_ = 0;
  bool closing_ = false;
  bool finished_ = false;  // closed() has been reported
  std::condition_variable done_;
};

}  // namespace

std::unique_ptr<Transport> makeWebSocketTransport(const TransportSettings& settings) {
  return std::make_unique<WebSocketTransport>(settings);
}

}  // namespace net
