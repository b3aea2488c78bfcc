// Runs commands against a loaded library, one after the other, as one
// session: the port is opened once, before the first command that needs
// it, and every call is printed as it returns.
#ifndef CLI_SESSION_H_
#define CLI_SESSION_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cardlib/card_calls.h"
#include "cardlib/library_table.h"
#include "cardlib/simulator_controls.h"
#include "cli/sim_report.h"
#include "cli/steps.h"

namespace cli {

// What the session calls: the library's nine functions and, for the
// simulated encoder, its controls.
struct Library {
  cardlib::CardLibraryTable table;
  std::optional<cardlib::SimulatorControls> simulator;
  std::string path;  // the file loaded, for messages
};

// What the status of `record` means: the simulator's meaning where it has
// one, else the program's own; none for a call not made.
std::optional<std::string> StatusMeaningOf(
    const std::optional<cardlib::SimulatorControls>& simulator,
    const cardlib::CallRecord& record);

struct StepOutcome {
  bool ok = true;
  // When not ok: which call returned what, in one line.
  std::string failure;
  // When not ok: the command's own word was wrong (a card data string the
  // encoder does not take), a mistake like a misspelt argument.
  bool mistake = false;
};

class Session {
 public:
  // `open_port` false leaves opening the port to the commands. `write`
  // receives each call's report as soon as it returns.
  Session(const Library& library, Format format, bool open_port,
          std::function<void(std::string_view)> write);

  StepOutcome Run(const Step& step, std::optional<std::size_t> line = {});

 private:
  StepOutcome RunCall(const CallStep& step, std::optional<std::size_t> line);
  StepOutcome RunSim(const SimStep& step, std::optional<std::size_t> line);
  // Why the control `control` refused a sim `action` with `status`.
  std::string SimRefusal(std::string_view action, std::string_view control,
                         int status) const;
  // Makes the call, prints it as soon as it returns, and notes an opened
  // port.
  cardlib::CallRecord Call(quabel::FunctionId function,
                           std::span<const cardlib::CallInput> inputs,
                           bool automatic, std::optional<std::size_t> line);
  std::optional<std::string> Meaning(const cardlib::CallRecord& record) const;
  std::string Failure(const cardlib::CallRecord& record) const;

  cardlib::CardLibrary calls_;
  std::optional<cardlib::SimulatorControls> simulator_;
  Format format_;
  bool open_port_;
  std::function<void(std::string_view)> write_;
  bool port_open_ = false;
};

}  // namespace cli

#endif  // CLI_SESSION_H_
