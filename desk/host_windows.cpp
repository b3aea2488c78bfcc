// The host over named pipes: one thread waits for programs and gives each
// connection a thread of its own, which reads its messages, answers the
// controls at once and hands the library's calls to one worker, which
// serves them in the order they arrived. Every wait also ends on the stop
// event, so Stop() from any thread (a console's Ctrl+C included) ends it.
#include <windows.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "desk/channel.h"
#include "desk/client.h"
#include "desk/host.h"
#include "desk/host_common.h"
#include "desk/pipe_windows.h"

namespace desk {
namespace {

constexpr int kMaxConnections = 256;
constexpr DWORD kPipeBufferBytes = 65536;
constexpr std::size_t kMaxWatchBacklog = 512 * 1024;
// A program that leaves its answers unread this long is cut off.
constexpr DWORD kSendLimitMs = 15000;

// A connection's call, waiting for the worker, and its answer once served.
struct Turn {
  CallJob job;
  std::optional<CallAnswer> answer;
  bool taken = false;  // by the worker
  bool served = false;
};

// One program's connection, as its thread keeps it.
struct Conversation {
  HANDLE pipe = nullptr;
  Caller caller;
  FrameReader reader;
  std::uint64_t resets_seen = 0;  // the encoder's resets it knows of
  bool ending = false;            // the host stops
  std::string replies;            // for the program, not yet sent
};

// A watching monitor's share of the served calls, not yet sent.
struct WatchQueue {
  std::deque<std::string> frames;
  std::size_t bytes = 0;
  OwnedHandle ready;  // set when frames came
};

// One more instance of the host's pipe for the next program; the first
// one is the host's claim on the name.
HANDLE MakePipe(const std::string& name, SECURITY_DESCRIPTOR* descriptor,
                bool first) {
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  return CreateNamedPipeA(name.c_str(),
                          PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED |
                              (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                          PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT |
                              PIPE_REJECT_REMOTE_CLIENTS,
                          PIPE_UNLIMITED_INSTANCES, kPipeBufferBytes,
                          kPipeBufferBytes, 0, &attributes);
}

std::string SystemError(DWORD code) {
  return "system error " + std::to_string(code);
}

// Who serves the name already: the host says so in its welcome.
std::string ServingProcess(const std::string& pipe_name) {
  std::optional<Connection> connection = Connection::Open(pipe_name);
  if (!connection || !connection->Send(Encode({MessageKind::kHello,
                                               CurrentProcessId(),
                                               CurrentProgramName(),
                                               {}}),
                                       kJoinLimit)) {
    return "?";
  }
  std::optional<Message> welcome = connection->Receive(kJoinLimit);
  if (!welcome || welcome->kind != MessageKind::kWelcome) return "?";
  return std::to_string(welcome->number);
}

}  // namespace

struct Host::State : HostCore {
  HANDLE stop_event = nullptr;
  HANDLE claim = nullptr;      // a named mutex: the name is ours
  HANDLE listening = nullptr;  // the instance the next program gets
  PSECURITY_DESCRIPTOR descriptor = nullptr;

  std::deque<Turn*> turns;

  // A reset closes every program's port; each connection learns of it
  // before its next call.
  std::atomic<std::uint64_t> resets{0};

  std::mutex watches_mutex;
  std::vector<WatchQueue*> watches;

  std::mutex connections_mutex;
  std::condition_variable connections_changed;
  int connections = 0;

  explicit State(HostObserver& watcher) : HostCore(watcher) {}
  ~State() override {
    for (HANDLE handle : {listening, claim, stop_event}) {
      if (handle != nullptr) CloseHandle(handle);
    }
    if (descriptor != nullptr) LocalFree(descriptor);
  }

  // Waits for the worker to serve `turn`; false when the host stops first.
  bool Await(Turn& turn) {
    {
      std::lock_guard lock(queue_mutex);
      if (stopping) return false;
      turns.push_back(&turn);
    }
    // The connections wait on it too.
    queue_changed.notify_all();
    std::unique_lock lock(queue_mutex);
    // A call the worker took is waited for even as the host stops: the
    // worker reads it until it is served or abandoned.
    queue_changed.wait(
        lock, [&] { return turn.served || (stopping && !turn.taken); });
    return turn.served && turn.answer.has_value();
  }

  void Work() override {
    for (;;) {
      Turn* turn = nullptr;
      {
        std::unique_lock lock(queue_mutex);
        queue_changed.wait(lock, [&] { return stopping || !turns.empty(); });
        if (stopping) return;
        turn = turns.front();
        turns.pop_front();
        turn->taken = true;
      }
      std::optional<CallAnswer> answer = ServeCall(*this, turn->job);
      // None: the host stops, and the call is never answered.
      const bool abandoned = !answer.has_value();
      {
        std::lock_guard lock(queue_mutex);
        turn->answer = std::move(answer);
        turn->served = true;
      }
      // `turn` is its connection's again, and may be gone.
      queue_changed.notify_all();
      if (abandoned) return;
    }
  }

  // Serves `call` of `talk`'s program once the worker gets to it; its
  // reply goes with the program's other replies.
  std::optional<std::string> QueueCall(Conversation& talk, Message call,
                                       quabel::FunctionId function) {
    Caller& caller = talk.caller;
    if (talk.resets_seen != resets.load()) {
      talk.resets_seen = resets.load();
      caller.port_open = false;
    }
    Turn turn;
    turn.job = {function, std::move(call), caller.port_open, caller.pid,
                caller.program};
    if (!Await(turn)) {
      talk.ending = true;
      return std::nullopt;
    }
    caller.port_open = turn.answer->port_open;
    talk.replies += Encode(turn.answer->reply);
    return std::nullopt;
  }

  // Takes every whole message read so far; what is wrong, if anything.
  std::optional<std::string> TakeFrames(Conversation& talk,
                                        const MessageHandlers& handlers) {
    for (;;) {
      FrameReader::Result next = talk.reader.Next();
      if (std::holds_alternative<FrameReader::NeedMore>(next)) {
        return std::nullopt;
      }
      if (auto* malformed = std::get_if<Malformed>(&next)) {
        return malformed->reason;
      }
      std::optional<std::string> wrong =
          TakeMessage(*this, talk.caller, std::move(std::get<Message>(next)),
                      talk.replies, handlers);
      if (wrong || talk.ending) return wrong;
    }
  }

  // Reads what the program sent next and answers it. False when the
  // connection is done; `wrong` then says why, if that is for the log.
  bool Exchange(Conversation& talk, const MessageHandlers& handlers,
                std::optional<std::string>& wrong) {
    std::array<char, 4096> chunk{};
    DWORD got = 0;
    const PipeIo read = TransferPipe(talk.pipe, false, chunk.data(),
                                     chunk.size(), got, INFINITE, stop_event);
    if (read == PipeIo::kStopped) return false;
    if (read != PipeIo::kDone || got == 0) {
      wrong = Gone(talk.reader);
      return false;
    }
    talk.reader.Feed({chunk.data(), got});
    wrong = TakeFrames(talk, handlers);
    if (wrong || talk.ending) return false;
    if (!talk.replies.empty()) {
      const PipeIo sent = SendAll(talk.pipe, talk.replies);
      talk.replies.clear();
      if (sent == PipeIo::kTimedOut) wrong = "it reads none of its answers";
      if (sent == PipeIo::kFailed) wrong = Gone(talk.reader);
      if (sent != PipeIo::kDone) return false;
    }
    if (!talk.caller.watching) return true;
    Watch(talk);
    return false;
  }

  void Broadcast(std::string frame) override {
    std::lock_guard lock(watches_mutex);
    for (WatchQueue* watch : watches) {
      // A monitor that falls behind misses calls; it never holds up the
      // programs it watches.
      if (watch->bytes + frame.size() > kMaxWatchBacklog) continue;
      watch->bytes += frame.size();
      watch->frames.push_back(frame);
      SetEvent(watch->ready.get());
    }
  }

  // Sends `talk`'s monitor every call served from now on, until it goes or
  // the host stops.
  void Watch(const Conversation& talk) {
    WatchQueue queue;
    queue.ready.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!queue.ready) return;
    {
      std::lock_guard lock(watches_mutex);
      watches.push_back(&queue);
    }
    const std::array<HANDLE, 2> events = {queue.ready.get(), stop_event};
    while (WaitForMultipleObjects(2, events.data(), FALSE, INFINITE) ==
           WAIT_OBJECT_0) {
      std::string frames;
      {
        std::lock_guard lock(watches_mutex);
        for (const std::string& frame : queue.frames) frames += frame;
        queue.frames.clear();
        queue.bytes = 0;
      }
      if (SendAll(talk.pipe, frames) != PipeIo::kDone) break;
    }
    std::lock_guard lock(watches_mutex);
    std::erase(watches, &queue);
  }

  // Reads and answers one program until it goes, errs or the host stops.
  void Converse(HANDLE pipe) {
    Conversation talk;
    talk.pipe = pipe;
    ULONG pid = 0;
    if (GetNamedPipeClientProcessId(pipe, &pid) != 0) {
      talk.caller.pid = static_cast<std::int32_t>(pid);
    }
    talk.resets_seen = resets.load();
    const MessageHandlers handlers{
        [&](Caller& /*caller*/, Message call, quabel::FunctionId function) {
          return QueueCall(talk, std::move(call), function);
        },
        [this] { ++resets; }};
    std::optional<std::string> wrong;
    while (Exchange(talk, handlers, wrong)) {
    }
    if (talk.caller.watching) --watchers;
    if (wrong) observer.Logged(ClosedLine(talk.caller, *wrong));
  }

  // The program went away; a half-sent message goes with it, and is
  // logged.
  static std::optional<std::string> Gone(const FrameReader& reader) {
    if (reader.pending() == 0) return std::nullopt;
    return "it stopped in the middle of a message";
  }

  // Done, or why not: the program does not take `bytes` in time, is gone,
  // or the host stops.
  PipeIo SendAll(HANDLE pipe, std::string& bytes) const {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
      DWORD sent = 0;
      const PipeIo end = TransferPipe(pipe, true, bytes.data() + offset,
                                      static_cast<DWORD>(bytes.size() - offset),
                                      sent, kSendLimitMs, stop_event);
      if (end != PipeIo::kDone) return end;
      if (sent == 0) return PipeIo::kFailed;
      offset += sent;
    }
    return PipeIo::kDone;
  }

  // Starts a thread for the program on `pipe`, which it then owns.
  void Welcome(HANDLE pipe) {
    {
      std::lock_guard lock(connections_mutex);
      if (connections >= kMaxConnections) {
        observer.Logged("refused a connection: too many programs");
        CloseHandle(pipe);
        return;
      }
      ++connections;
    }
    std::thread([this, pipe] {
      Converse(pipe);
      CloseHandle(pipe);
      // The last this thread does with the state: Run() waits for it.
      std::lock_guard lock(connections_mutex);
      --connections;
      connections_changed.notify_all();
    }).detach();
  }

  void Loop() override {
    Listen();
    // Every connection's thread ends on it too, whyever listening ended.
    SetEvent(stop_event);
  }

  // Each connection's thread is done with the state.
  void Finish() override {
    std::unique_lock lock(connections_mutex);
    connections_changed.wait(lock, [&] { return connections == 0; });
  }

  void Listen() {
    const OwnedHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) {
      observer.Logged("cannot make an event: " + SystemError(GetLastError()));
      return;
    }
    for (;;) {
      OVERLAPPED overlapped{};
      overlapped.hEvent = event.get();
      ResetEvent(event.get());
      bool connected = ConnectNamedPipe(listening, &overlapped) != 0 ||
                       GetLastError() == ERROR_PIPE_CONNECTED;
      if (!connected && GetLastError() == ERROR_IO_PENDING) {
        const std::array<HANDLE, 2> events = {event.get(), stop_event};
        if (WaitForMultipleObjects(2, events.data(), FALSE, INFINITE) !=
            WAIT_OBJECT_0) {
          CancelIoEx(listening, &overlapped);
        }
        DWORD unused = 0;
        connected =
            GetOverlappedResult(listening, &overlapped, &unused, TRUE) != 0;
      }
      if (WaitForSingleObject(stop_event, 0) == WAIT_OBJECT_0) {
        if (connected) DisconnectNamedPipe(listening);
        return;
      }
      // The next instance first, so a program never finds none.
      HANDLE next = MakePipe(
          socket_path, static_cast<SECURITY_DESCRIPTOR*>(descriptor), false);
      if (next == INVALID_HANDLE_VALUE) {
        observer.Logged("cannot make the next pipe: " +
                        SystemError(GetLastError()));
        return;
      }
      HANDLE taken = std::exchange(listening, next);
      if (connected) {
        Welcome(taken);
      } else {
        CloseHandle(taken);
      }
    }
  }
};

std::variant<std::unique_ptr<Host>, std::string> Host::Start(
    std::string_view name, HostObserver& observer) {
  const Place pipe = SocketPath(name, Making::kMake);
  if (!pipe.ok()) return pipe.error;
  auto state = std::make_unique<State>(observer);
  state->socket_path = pipe.path;
  state->descriptor = UserOnlyDescriptor();
  if (state->descriptor == nullptr) {
    return "cannot make the pipe's access list: " + SystemError(GetLastError());
  }
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), state->descriptor, FALSE};
  // The claim goes with its process, however that ends.
  const std::string claim_name =
      "Local\\quabel-host-" + UserSid() + "-" + std::string(name);
  state->claim = CreateMutexA(&attributes, FALSE, claim_name.c_str());
  if (state->claim == nullptr) {
    return "cannot claim the name: " + SystemError(GetLastError());
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    return "the encoder host '" + std::string(name) +
           "' is already served by process " + ServingProcess(pipe.path);
  }
  // Also refused when anyone else made a pipe of the name first.
  state->listening = MakePipe(
      pipe.path, static_cast<SECURITY_DESCRIPTOR*>(state->descriptor), true);
  if (state->listening == INVALID_HANDLE_VALUE) {
    state->listening = nullptr;
    return "cannot make the pipe " + pipe.path + ": " +
           SystemError(GetLastError());
  }
  state->stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (state->stop_event == nullptr) {
    return "cannot make an event: " + SystemError(GetLastError());
  }
  return std::unique_ptr<Host>(new Host(std::move(state)));
}

Host::Host(std::unique_ptr<State> state) : state_(std::move(state)) {}

Host::~Host() = default;

const std::string& Host::socket_path() const { return state_->socket_path; }

void Host::Run() { state_->Run(); }

void Host::Stop() { SetEvent(state_->stop_event); }

void Host::WithDevice(const std::function<void(simulator::Device&)>& change) {
  state_->WithDevice(change);
}

}  // namespace desk
