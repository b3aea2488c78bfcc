// The host over a Unix-domain socket: one thread reads every connection
// with poll and answers the control functions; a second thread serves the
// library's calls in the order they arrived, so a call that takes its time
// stops neither the reading nor the controls. That thread sends each call's
// answer itself, which spares the caller a hop; the reading thread then
// learns of it from a queue and a pipe. A call that no fault holds, with
// none before it, the reading thread serves itself: the encoder answers it
// at once, and handing it over would cost more than the call.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "desk/channel.h"
#include "desk/host.h"
#include "desk/host_common.h"

namespace desk {
namespace {

// A program that sends requests and never reads the answers is cut off
// before its answers fill the host's memory.
constexpr std::size_t kMaxOutbox = 1 << 20;
constexpr std::size_t kMaxConnections = 256;

struct Peer : Caller {
  int fd = -1;
  FrameReader reader;
  bool call_pending = false;  // a call queued or being served
  // The outbox's bytes up to the end of the last answer: until they are
  // sent, the program cannot have the answer, so it may not call again.
  std::size_t answer_unsent = 0;
  // Gone, but its socket stays open until its call is answered, so the
  // answer cannot reach a socket that reuses the number.
  bool closing = false;
  std::string outbox;
};

struct Job : CallJob {
  std::uint64_t peer = 0;
  int fd = -1;
};

struct Answer {
  std::uint64_t peer = 0;
  std::string unsent;  // what the socket did not take at once
  bool port_open = false;
};

void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

struct Host::State : HostCore {
  int lock_fd = -1;
  int listen_fd = -1;
  std::array<int, 2> stop_pipe{-1, -1};
  std::array<int, 2> wake_pipe{-1, -1};

  std::deque<Job> jobs;
  bool serving = false;  // the worker has a job; under queue_mutex
  std::deque<Answer> answers;
  // Served calls for the watching monitors, encoded once for all of them.
  std::deque<std::string> broadcasts;

  std::map<std::uint64_t, Peer> peers;
  std::uint64_t next_peer = 1;
  // What the loop polls, and whose each entry is; kept between turns.
  std::vector<pollfd> watched;
  std::vector<std::uint64_t> watched_ids;

  explicit State(HostObserver& watcher) : HostCore(watcher) {}
  ~State() override {
    if (listen_fd >= 0) {
      close(listen_fd);
      unlink(socket_path.c_str());
    }
    for (int fd :
         {stop_pipe[0], stop_pipe[1], wake_pipe[0], wake_pipe[1], lock_fd}) {
      if (fd >= 0) close(fd);
    }
    for (auto& [id, peer] : peers) close(peer.fd);
  }

  void Drop(std::uint64_t id, std::string_view why) {
    observer.Logged(ClosedLine(peers.at(id), why));
    Retire(id);
  }

  // The program went away; a half-sent message goes with it.
  void Gone(std::uint64_t id) {
    if (peers.at(id).reader.pending() > 0) {
      Drop(id, "it stopped in the middle of a message");
    } else {
      Retire(id);
    }
  }

  void Retire(std::uint64_t id) {
    Peer& peer = peers.at(id);
    if (peer.watching) {
      peer.watching = false;
      --watchers;
    }
    if (peer.call_pending) {
      peer.closing = true;
      return;
    }
    close(peer.fd);
    peers.erase(id);
  }

  // False when the peer was dropped.
  bool Flush(std::uint64_t id) {
    Peer& peer = peers.at(id);
    while (!peer.outbox.empty()) {
      const ssize_t sent =
          send(peer.fd, peer.outbox.data(), peer.outbox.size(), MSG_NOSIGNAL);
      if (sent > 0) {
        peer.outbox.erase(0, static_cast<std::size_t>(sent));
        peer.answer_unsent -=
            std::min(peer.answer_unsent, static_cast<std::size_t>(sent));
      } else if (sent < 0 && errno == EINTR) {
        continue;
      } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        break;
      } else {
        Gone(id);
        return false;
      }
    }
    if (peer.outbox.size() > kMaxOutbox) {
      Drop(id, "it reads none of its answers");
      return false;
    }
    return true;
  }

  void Accept() {
    for (;;) {
      const int fd =
          accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      ucred credentials{};
      socklen_t size = sizeof(credentials);
      if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
          credentials.uid != getuid()) {
        observer.Logged("refused a connection of another user");
        close(fd);
        continue;
      }
      if (peers.size() >= kMaxConnections) {
        observer.Logged("refused a connection: too many programs");
        close(fd);
        continue;
      }
      Peer peer;
      peer.fd = fd;
      peer.pid = static_cast<std::int32_t>(credentials.pid);
      peers.emplace(next_peer++, std::move(peer));
    }
  }

  // What is wrong with `message` from `id`, if anything.
  std::optional<std::string> Take(std::uint64_t id, Message message) {
    Peer& peer = peers.at(id);
    return TakeMessage(*this, peer, std::move(message), peer.outbox,
                       {[this, id](Caller& /*caller*/, Message call,
                                   quabel::FunctionId function) {
                          return QueueCall(id, std::move(call), function);
                        },
                        [this] {
                          for (auto& [other_id, other] : peers)
                            other.port_open = false;
                        }});
  }

  std::optional<std::string> QueueCall(std::uint64_t id, Message call,
                                       quabel::FunctionId function) {
    // Its last answer may have left before the reading thread heard of it.
    if (peers.at(id).call_pending) DeliverAnswers();
    Peer& peer = peers.at(id);
    if (peer.call_pending || peer.answer_unsent > 0) {
      return "a call before the last was answered";
    }
    Job job{{function, std::move(call), peer.port_open, peer.pid, peer.program},
            id,
            peer.fd};
    if (std::optional<CallAnswer> answer = ServeNow(job)) {
      peer.port_open = answer->port_open;
      peer.outbox += Encode(answer->reply);
      peer.answer_unsent = peer.outbox.size();
      return std::nullopt;
    }
    peer.call_pending = true;
    {
      std::lock_guard lock(queue_mutex);
      jobs.push_back(std::move(job));
    }
    queue_changed.notify_one();
    return std::nullopt;
  }

  // Serves `job` on this thread where the worker has nothing before it and
  // no fault holds it; none otherwise. Only this thread queues jobs, so an
  // idle worker stays idle meanwhile.
  std::optional<CallAnswer> ServeNow(const Job& job) {
    {
      std::lock_guard lock(queue_mutex);
      if (serving || !jobs.empty()) return std::nullopt;
    }
    return ServeCallAtOnce(*this, job);
  }

  // One read per turn of the loop: a program that sends without end gets
  // its turn like every other, and what it sent is judged before more is
  // read, so no more than one frame waits in memory.
  void Read(std::uint64_t id) {
    Peer& peer = peers.at(id);
    std::array<char, 4096> chunk;  // recv fills what it returns
    const ssize_t got = recv(peer.fd, chunk.data(), chunk.size(), 0);
    // A program that leaves answers unread resets its socket as it goes.
    if (got == 0 || (got < 0 && errno == ECONNRESET)) {
      Gone(id);
      return;
    }
    if (got < 0) {
      if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        Drop(id, std::string("it cannot be read: ") + std::strerror(errno));
      }
      return;
    }
    peer.reader.Feed({chunk.data(), static_cast<std::size_t>(got)});
    for (;;) {
      FrameReader::Result next = peers.at(id).reader.Next();
      if (std::holds_alternative<FrameReader::NeedMore>(next)) break;
      if (auto* malformed = std::get_if<Malformed>(&next)) {
        Drop(id, malformed->reason);
        return;
      }
      if (std::optional<std::string> wrong =
              Take(id, std::move(std::get<Message>(next)))) {
        Drop(id, *wrong);
        return;
      }
    }
    Flush(id);
  }

  // From either thread.
  void Broadcast(std::string frame) override {
    {
      std::lock_guard lock(queue_mutex);
      broadcasts.push_back(std::move(frame));
    }
    Wake();
  }

  void Wake() {
    const char wake = 1;
    // A full pipe wakes the loop as well, so a failed write changes
    // nothing.
    [[maybe_unused]] const ssize_t woken = write(wake_pipe[1], &wake, 1);
  }

  void DeliverAnswers() {
    std::array<char, 64> drain{};
    while (read(wake_pipe[0], drain.data(), drain.size()) > 0) {
    }
    std::deque<Answer> ready;
    std::deque<std::string> served;
    {
      std::lock_guard lock(queue_mutex);
      ready.swap(answers);
      served.swap(broadcasts);
    }
    for (auto& [id, peer] : peers) {
      if (!peer.watching || peer.closing) continue;
      for (const std::string& frame : served) {
        // A monitor that falls behind misses calls; it never holds up the
        // programs it watches.
        if (peer.outbox.size() < kMaxOutbox / 2) peer.outbox += frame;
      }
    }
    for (Answer& answer : ready) {
      Peer& peer = peers.at(answer.peer);
      peer.call_pending = false;
      if (peer.closing) {
        Retire(answer.peer);
        continue;
      }
      peer.port_open = answer.port_open;
      // The loop sends it when the socket takes more; flushing here could
      // drop a peer whose message is being read.
      peer.outbox += answer.unsent;
      if (!answer.unsent.empty()) peer.answer_unsent = peer.outbox.size();
    }
  }

  void Work() override {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(queue_mutex);
        queue_changed.wait(lock, [&] { return stopping || !jobs.empty(); });
        if (stopping) return;
        job = std::move(jobs.front());
        jobs.pop_front();
        serving = true;
      }
      std::optional<CallAnswer> served = ServeCall(*this, job);
      if (!served) return;
      Answer answer{job.peer, {}, served->port_open};
      // The program waits for nothing else from us, so its socket is ours
      // alone now; what it does not take at once, the reading thread sends.
      // Sent and queued under one lock: when the program's next call comes,
      // the reading thread finds this answer queued.
      const std::string frame = Encode(served->reply);
      {
        std::lock_guard lock(queue_mutex);
        const ssize_t sent = send(job.fd, frame.data(), frame.size(),
                                  MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent >= 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
          answer.unsent =
              frame.substr(sent > 0 ? static_cast<std::size_t>(sent) : 0);
        }
        answers.push_back(std::move(answer));
        serving = false;
      }
      Wake();
    }
  }

  // Every program hears at once that the host is gone.
  void Finish() override {
    for (auto& [id, peer] : peers) close(peer.fd);
    peers.clear();
  }

  void Loop() override {
    for (;;) {
      watched.assign({{stop_pipe[0], POLLIN, 0},
                      {wake_pipe[0], POLLIN, 0},
                      {listen_fd, POLLIN, 0}});
      watched_ids.clear();
      for (const auto& [id, peer] : peers) {
        if (peer.closing) continue;
        const short events =
            peer.outbox.empty() ? POLLIN : static_cast<short>(POLLIN | POLLOUT);
        watched.push_back({peer.fd, events, 0});
        watched_ids.push_back(id);
      }
      if (poll(watched.data(), watched.size(), -1) < 0) {
        if (errno == EINTR) continue;
        observer.Logged(std::string("poll failed: ") + std::strerror(errno));
        return;
      }
      if (watched[0].revents != 0) return;
      if (watched[1].revents != 0) DeliverAnswers();
      if (watched[2].revents != 0) Accept();
      ServePeers(std::span(watched).subspan(3), watched_ids);
    }
  }

  // The peers `ids` that poll found ready in `ready`, one entry each.
  void ServePeers(std::span<const pollfd> ready,
                  const std::vector<std::uint64_t>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const short events = ready[i].revents;
      if (events == 0 || !peers.contains(ids[i])) continue;
      if ((events & POLLOUT) != 0 && !Flush(ids[i])) continue;
      if ((events & (POLLIN | POLLHUP | POLLERR)) != 0) Read(ids[i]);
    }
  }
};

std::variant<std::unique_ptr<Host>, std::string> Host::Start(
    std::string_view name, HostObserver& observer) {
  const Place socket = SocketPath(name, Making::kMake);
  if (!socket.ok()) return socket.error;
  auto state = std::make_unique<State>(observer);
  state->socket_path = socket.path;

  // The lock file says who serves the name; the lock goes with its
  // process, however that ends.
  const std::string lock_path =
      socket.path.substr(0, socket.path.size() - 7) + ".lock";
  state->lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (state->lock_fd < 0) {
    return "cannot open " + lock_path + ": " + std::strerror(errno);
  }
  if (flock(state->lock_fd, LOCK_EX | LOCK_NB) != 0) {
    std::array<char, 32> pid{};
    const ssize_t got = pread(state->lock_fd, pid.data(), pid.size() - 1, 0);
    const std::string serving =
        got > 0 ? std::string(pid.data(), static_cast<std::size_t>(got))
                : std::string("?");
    return "the encoder host '" + std::string(name) +
           "' is already served by process " + serving;
  }
  const std::string pid = std::to_string(CurrentProcessId());
  if (ftruncate(state->lock_fd, 0) != 0 ||
      pwrite(state->lock_fd, pid.data(), pid.size(), 0) !=
          static_cast<ssize_t>(pid.size())) {
    return "cannot write " + lock_path;
  }

  // A socket left by a host that died is ours to replace: we hold the lock.
  unlink(socket.path.c_str());
  state->listen_fd =
      ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket.path.c_str(), socket.path.size() + 1);
  if (state->listen_fd < 0 ||
      bind(state->listen_fd, reinterpret_cast<const sockaddr*>(&address),
           sizeof(address)) != 0 ||
      listen(state->listen_fd, SOMAXCONN) != 0) {
    return "cannot listen at " + socket.path + ": " + std::strerror(errno);
  }
  if (pipe2(state->stop_pipe.data(), O_CLOEXEC) != 0 ||
      pipe2(state->wake_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    return std::string("cannot make a pipe: ") + std::strerror(errno);
  }
  SetNonBlocking(state->stop_pipe[1]);
  return std::unique_ptr<Host>(new Host(std::move(state)));
}

Host::Host(std::unique_ptr<State> state) : state_(std::move(state)) {}

Host::~Host() = default;

const std::string& Host::socket_path() const { return state_->socket_path; }

void Host::Run() { state_->Run(); }

void Host::Stop() {
  const char stop = 1;
  [[maybe_unused]] const ssize_t stopped =
      write(state_->stop_pipe[1], &stop, 1);
}

void Host::WithDevice(const std::function<void(simulator::Device&)>& change) {
  state_->WithDevice(change);
}

}  // namespace desk
