/*
 * Carries library calls and control functions to the host, or tells the caller that its own
 * encoder serves them. Call and Control pack a request and hand it to Serve, which locks their
 * line, lets Join find the host and trades messages through Exchange. The two lines have separate
 * locks and connections but share joined_once_, which helps decide what a missing host means. A
 * failed exchange drops the connection, so the next request on that line joins afresh.
 */
#include "desk/client.h"

#include "abi/quabel_outputs.h"
#include "abi/quabel_sim.h"

namespace desk {
namespace {

// What the program sends for its arguments: inputs as they are, outputs
// as their room (bytes with what the caller left in them, since the library
// may leave them as they were).
Message CallRequest(quabel::FunctionId id,
                    std::span<const quabel::RawArgument> raw) {
  const quabel::Function& function = quabel::Describe(id);
  Message request{MessageKind::kCall, 0, std::string(function.name), {}};
  // One value goes in for each argument, null buffers included, so positions in the request match
  // those in `raw`.
  for (std::size_t i = 0; i < function.arguments.size(); ++i) {
    const quabel::Argument& argument = function.arguments[i];
    const auto size = static_cast<std::uint32_t>(argument.size);
    if (argument.number()) {
      request.values.push_back(Value::Number(raw[i].number));
    } else if (argument.input()) {
      request.values.push_back(Value::Text(raw[i].text));
    } else if (raw[i].buffer == nullptr) {
      request.values.push_back(Value::NullBuffer());
    } else if (argument.text_output()) {
      request.values.push_back(Value::Buffer(size));
    } else {
      // Reads argument.size bytes, so the caller's buffer must be at least that long.
      request.values.push_back(
          Value::Buffer(size, std::string(raw[i].buffer, argument.size)));
    }
  }
  return request;
}

// A reply holds values for outputs alone, so `output` counts apart from `i`: for an input followed
// by two outputs, values[0] goes to raw[1] and values[1] to raw[2]. The count moves on for a null
// buffer too, which keeps later values in step. Call runs CheckCallReply first, as the indexing
// relies on a value for each output.
void CopyOutputs(quabel::FunctionId id,
                 std::span<const quabel::RawArgument> raw,
                 const Message& reply) {
  const quabel::Function& function = quabel::Describe(id);
  std::size_t output = 0;
  for (std::size_t i = 0; i < function.arguments.size(); ++i) {
    const quabel::Argument& argument = function.arguments[i];
    if (argument.input()) continue;
    const Value& value = reply.values[output++];
    char* buffer = raw[i].buffer;
    if (buffer == nullptr || value.kind != Value::Kind::kBuffer) continue;
    quabel::WriteOutput(argument, value.bytes, buffer);
  }
}

}  // namespace

Client::Client(EncoderChoice choice) : choice_(std::move(choice)) {}

Client::Route Client::Join(Line& line) {
  if (choice_.mode == EncoderChoice::Mode::kPrivate) return Route::kOwn;
  if (!line.connection) {
    // Looks without making the folder, so a program that finds no host leaves none behind.
    const Place socket = SocketPath(choice_.host_name, Making::kLookOnly);
    if (socket.ok()) line.connection = Connection::Open(socket.path);
    if (line.connection &&
        !Exchange(
            line,
            {MessageKind::kHello, CurrentProcessId(), CurrentProgramName(), {}},
            MessageKind::kWelcome, kJoinLimit)) {
      line.connection.reset();
    }
    if (line.connection) joined_once_ = true;
  }
  if (line.connection) return Route::kHost;
  // Until a host was seen, the default is the library's own encoder; once
  // the desk had one, losing it is an unplugged encoder.
  const bool own =
      choice_.mode == EncoderChoice::Mode::kDefault && !joined_once_;
  // With the default choice and no join so far this gives kOwn; a named host that is missing gives
  // kNotConnected from the first call. A join on either line counts for both.
  return own ? Route::kOwn : Route::kNotConnected;
}

std::optional<Message> Client::Exchange(Line& line, const Message& request,
                                        MessageKind reply_kind,
                                        std::chrono::milliseconds limit) {
  std::optional<Message> reply;
  if (line.connection->Send(Encode(request), limit)) {
    reply = line.connection->Receive(limit);
  }
  // The connection goes even when a reply of the wrong kind came: an answer arriving late on it
  // could be taken for the reply to the next request.
  if (!reply || reply->kind != reply_kind) {
    line.connection.reset();
    return std::nullopt;
  }
  return reply;
}

std::optional<int> Client::Serve(
    Line& line, const Message& request, MessageKind reply_kind,
    const std::function<bool(const Message&)>& take_outputs) {
  // Held until the outputs are copied. Replies are matched to requests by order and kind alone, so
  // two requests must not overlap on one line.
  std::lock_guard lock(line.mutex);
  switch (Join(line)) {
    case Route::kOwn:
      return std::nullopt;
    case Route::kNotConnected:
      return QUABEL_SIM_NOT_CONNECTED;
    case Route::kHost:
      break;
  }
  std::optional<Message> reply = Exchange(line, request, reply_kind, kNoLimit);
  // The request is not sent again, since the host may have served it before the connection broke.
  if (!reply || !take_outputs(*reply)) {
    line.connection.reset();
    return QUABEL_SIM_NOT_CONNECTED;
  }
  return reply->number;
}

std::optional<int> Client::Call(quabel::FunctionId id,
                                std::span<const quabel::RawArgument> raw) {
  return Serve(calls_, CallRequest(id, raw), MessageKind::kCallReply,
               [&](const Message& reply) {
                 // A reply that fails the check is turned down before the caller's buffers are
                 // touched.
                 if (CheckCallReply(id, reply)) return false;
                 CopyOutputs(id, raw, reply);
                 return true;
               });
}

std::optional<int> Client::Control(std::string_view name,
                                   std::span<const ControlArgument> arguments) {
  return Serve(controls_, PackControl(name, arguments),
               MessageKind::kControlReply, [&](const Message& reply) {
                 return UnpackControlReply(reply, arguments);
               });
}

}  // namespace desk
