#include "cli/replay.h"

#include <chrono>
#include <utility>

#include "cards/card_data.h"
#include "panel/call_trace.h"
#include "platform/local_clock.h"
#include "trace/call_report.h"
#include "trace/json_writer.h"
#include "trace/recorded_record.h"

namespace cli {
namespace {

using trace::RecordedCall;

// "FILE: " or "standard input: " before a message about the trace.
std::string Where(const std::string& path) {
  return (path == "-" ? std::string("standard input") : path) + ": ";
}

// The function's output that holds the card in the field, if it has one:
// the calls that read the card (ReadCard, and GuestCard and CardErase,
// which read it before they write).
std::optional<std::size_t> CardOutput(quabel::FunctionId id) {
  std::size_t output = 0;
  for (const quabel::Argument& argument : quabel::Describe(id).arguments) {
    if (argument.input()) continue;
    if (argument.name == "cardHexStr") return output;
    ++output;
  }
  return std::nullopt;
}

// Lays in the simulator's field the card the recorded encoder had there
// before each call that reads it: what the last card-reading call of the
// record read or wrote.
class CardLayer {
 public:
  explicit CardLayer(const cardlib::SimulatorControls& sim) : sim_(sim) {}

  // Before `call` is made again; a note when the card cannot be laid.
  std::optional<std::string> Before(const RecordedCall& call) {
    const std::optional<std::size_t> output = CardOutput(call.function);
    if (!output) return std::nullopt;
    if (call.function == quabel::FunctionId::ReadCard && call.status == 0) {
      known_ = call.outputs[*output].bytes;
    }
    if (!known_) return std::nullopt;
    if (!cards::CardInField(*known_)) {
      sim_.PutCard(-1);
      return std::nullopt;
    }
    if (const int status = sim_.PutData(*known_)) {
      std::string note =
          "the recorded card could not be laid: put-data "
          "returned " +
          std::to_string(status);
      if (auto meaning = sim_.StatusMeaning("QuabelSim_PutData", status)) {
        note += " (" + *meaning + ")";
      }
      return note;
    }
    return std::nullopt;
  }

  // After the call: a card written is the card now in the field.
  void After(const RecordedCall& call) {
    const std::optional<std::size_t> output = CardOutput(call.function);
    if (output && call.status == 0) known_ = call.outputs[*output].bytes;
  }

 private:
  const cardlib::SimulatorControls& sim_;
  std::optional<std::string> known_;
};

struct Difference {
  std::string name;  // "status" or an output's name
  std::string recorded;
  std::string now;
};

std::string StatusText(const cardlib::CallRecord& record,
                       const std::optional<std::string>& meaning) {
  if (!record.called) return "not called";
  std::string text = std::to_string(record.status);
  if (meaning) text += "  (" + *meaning + ")";
  return text;
}

std::string OutputText(const cardlib::TracedValue& output) {
  std::string text = panel::QuotedText(output);
  if (!output.terminated) {
    text += "  no NUL within " + std::to_string(output.buffer_size) + " bytes";
  }
  if (output.overran) text += "  wrote past the end of its buffer";
  return text;
}

std::vector<Difference> Compare(const cardlib::CallRecord& recorded,
                                const cardlib::CallRecord& now,
                                const Library& library) {
  std::vector<Difference> differences;
  if (!now.called || now.status != recorded.status) {
    differences.push_back(
        {"status",
         StatusText(recorded, StatusMeaningOf(library.simulator, recorded)),
         StatusText(now, StatusMeaningOf(library.simulator, now))});
  }
  for (std::size_t i = 0; i < recorded.outputs.size(); ++i) {
    const cardlib::TracedValue& was = recorded.outputs[i];
    const cardlib::TracedValue* is =
        i < now.outputs.size() ? &now.outputs[i] : nullptr;
    if (is != nullptr && is->bytes == was.bytes &&
        is->terminated == was.terminated && is->overran == was.overran) {
      continue;
    }
    differences.push_back({was.name, OutputText(was),
                           is != nullptr ? OutputText(*is) : "nothing"});
  }
  return differences;
}

std::string DifferencesAsText(const RecordedCall& call,
                              const std::vector<Difference>& differences,
                              const std::optional<std::string>& note) {
  std::string text = trace::LineLabel(call.line) +
                     std::string(quabel::Describe(call.function).name) +
                     " answered otherwise\n";
  if (note) text += "    " + *note + "\n";
  for (const Difference& difference : differences) {
    text += "    " + difference.name + " recorded: " + difference.recorded +
            "\n    " + difference.name + " now:      " + difference.now + "\n";
  }
  return text;
}

std::string CallAsJson(const RecordedCall& call,
                       const cardlib::CallRecord& recorded,
                       const cardlib::CallRecord& now,
                       const std::vector<Difference>& differences,
                       const std::optional<std::string>& note,
                       const Library& library, double ms) {
  std::string out;
  {
    trace::JsonObject object(out);
    object.Number("line", static_cast<std::int64_t>(call.line));
    object.String("function", quabel::Describe(call.function).name);
    object.Bool("same", differences.empty());
    std::string& names = object.Key("differences");
    names += '[';
    for (std::size_t i = 0; i < differences.size(); ++i) {
      if (i > 0) names += ',';
      trace::AppendJsonString(names, differences[i].name);
    }
    names += ']';
    if (note) object.String("note", *note);
    {
      trace::JsonObject recorded_object(object.Key("recorded"));
      trace::AddCallMembers(recorded_object,
                            {recorded,
                             {},
                             0,
                             StatusMeaningOf(library.simulator, recorded),
                             false,
                             std::nullopt});
    }
    {
      trace::JsonObject now_object(object.Key("now"));
      trace::AddCallMembers(
          now_object,
          {now, platform::LocalNow(), ms,
           StatusMeaningOf(library.simulator, now), false, std::nullopt});
    }
  }
  return out + "\n";
}

std::string SkippedAsJson(const RecordedCall& call) {
  std::string out;
  {
    trace::JsonObject object(out);
    object.Number("line", static_cast<std::int64_t>(call.line));
    if (!call.control) {
      object.String("function", quabel::Describe(call.function).name);
    }
    object.String("skipped", call.skipped);
  }
  return out + "\n";
}

std::string SkippedAsText(const RecordedCall& call) {
  std::string text = trace::LineLabel(call.line);
  if (!call.control) {
    text += std::string(quabel::Describe(call.function).name) + " ";
  }
  return text + "skipped: " + call.skipped + "\n";
}

}  // namespace

std::variant<std::vector<RecordedCall>, int> ReadReplay(
    const ReplayRequest& request, const System& system) {
  const std::string where = Where(request.path);
  InputFile input = system.open_input(request.path);
  if (!input.stream) {
    system.err("quabel replay: cannot read " + where + input.error + "\n");
    return kExitUsage;
  }
  const auto refuse = [&](std::size_t line, const std::string& why) {
    system.err("quabel replay: " + where + trace::LineLabel(line) + why +
               "; nothing was called\n");
    return kExitUsage;
  };
  std::vector<RecordedCall> calls;
  bool any_of_the_process = false;
  const std::optional<trace::LineRefusal> refused = trace::ForEachObject(
      *input.stream,
      [&](const nlohmann::json& object,
          std::size_t line) -> std::optional<std::string> {
        auto call = trace::ReadCall(object, line);
        if (const auto* why = std::get_if<std::string>(&call)) return *why;
        auto& recorded = std::get<RecordedCall>(call);
        if (request.process && recorded.pid != request.process) {
          return std::nullopt;
        }
        any_of_the_process = true;
        if (calls.size() == kMaxReplayCalls) {
          return "more than " + std::to_string(kMaxReplayCalls) +
                 " rows; replay one process (--process PID) or a part of "
                 "the trace";
        }
        calls.push_back(std::move(recorded));
        return std::nullopt;
      });
  if (refused) return refuse(refused->line, refused->why);
  if (input.stream->bad()) {
    system.err("quabel replay: cannot read " + where + "a read failed\n");
    return kExitUsage;
  }
  if (request.process && !any_of_the_process) {
    system.err("quabel replay: " + where + "no call of process " +
               std::to_string(*request.process) + "\n");
    return kExitUsage;
  }
  return calls;
}

int Replay(const ReplayRequest& request, const std::vector<RecordedCall>& calls,
           const Library& library, const System& system) {
  if (request.cards && !library.simulator) {
    system.err("quabel replay: the library " + library.path +
               " has no simulator controls: --cards works on the simulated "
               "encoder only\n");
    return kExitLoad;
  }
  std::optional<CardLayer> cards;
  if (request.cards) cards.emplace(*library.simulator);
  cardlib::CardLibrary calls_made(library.table);
  const bool json = request.format == Format::kJson;
  std::size_t same = 0;
  std::size_t different = 0;
  std::size_t skipped = 0;
  for (const RecordedCall& call : calls) {
    if (!call.skipped.empty()) {
      ++skipped;
      system.out(json ? SkippedAsJson(call) : SkippedAsText(call));
      continue;
    }
    std::optional<std::string> note;
    if (cards) note = cards->Before(call);
    const auto started = std::chrono::steady_clock::now();
    const cardlib::CallRecord now = calls_made.Call(call.function, call.inputs);
    const std::chrono::duration<double, std::milli> took =
        std::chrono::steady_clock::now() - started;
    if (cards) cards->After(call);
    const cardlib::CallRecord recorded = trace::RecordOf(call);
    const std::vector<Difference> differences = Compare(recorded, now, library);
    if (differences.empty()) {
      ++same;
    } else {
      ++different;
    }
    if (json) {
      system.out(CallAsJson(call, recorded, now, differences, note, library,
                            took.count()));
    } else if (!differences.empty()) {
      system.out(DifferencesAsText(call, differences, note));
    }
  }
  const std::string count =
      "quabel replay: " + std::to_string(same) + " of " +
      std::to_string(same + different) + " calls answered as recorded" +
      (different > 0 ? ", " + std::to_string(different) + " otherwise" : "") +
      (skipped > 0 ? "; " + std::to_string(skipped) + " rows skipped" : "") +
      "\n";
  if (json) {
    system.err(count);
  } else {
    system.out(count);
  }
  return different > 0 ? kExitCallFailed : kExitSuccess;
}

std::string ReplayHelp() {
  return "usage: quabel replay [--cards] [--process PID] [--json] "
         "[--library PATH] FILE|-\n"
         "\nCalls the calls of a saved trace again, in their order, on the "
         "library quabel\nloads, with the recorded arguments byte for byte, "
         "and prints every answer\nthat differs from the record: the line of "
         "the trace, the function, and the\nstatus or output with what was "
         "recorded and what came now, as text and\nbytes. Reads the JSON "
         "Lines of quabel --json, quabel watch --json, the\nmonitor's Save "
         "and the spy's log. Rows that record no call into the\nlibrary "
         "(controls, calls the spy did not forward) are shown as skipped.\n"
         "The whole file is read and checked first: a bad line is named and "
         "nothing\nis called. At most " +
         std::to_string(kMaxReplayCalls) +
         " rows, each line at most 1 MiB.\n"
         "\n  --cards        on the simulated encoder, lay the card the record "
         "read in\n                 the field before each call that reads the "
         "card\n"
         "  --process PID  only the calls of process PID\n"
         "  --json         one JSON object per call, with what was recorded "
         "and what\n                 came now\n"
         "\nExit status: 0 every call answered as recorded, 1 one or more "
         "otherwise,\n2 a mistake in the command or the trace (nothing "
         "called), 3 the library.\n";
}

}  // namespace cli
