// A program on the desk, driven line by line: each command on standard
// input is one call of the simulated library, answered on standard output
// as "STATUS TEXT". It lives as long as its input, so a test can stop and
// start the host in the middle of its session. A few commands speak to the
// host directly instead, with bytes the library would never send.
#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "abi/quabel.h"
#include "abi/quabel_sim.h"
#include "desk/channel.h"

namespace {

constexpr int kPort = 1;
constexpr int kDemoHotel = 74565;
// Only guards against a hang; nothing here is measured.
constexpr std::chrono::seconds kPatience{60};

// Connections opened by "hold" and not yet dropped.
std::vector<desk::Connection> held;

std::optional<desk::Connection> Connect() {
  const desk::EncoderChoice choice =
      desk::ChooseEncoder(std::getenv("QUABEL_ENCODER"));
  const desk::Place place =
      desk::SocketPath(choice.host_name, desk::Making::kLookOnly);
  if (!place.ok()) return std::nullopt;
  return desk::Connection::Open(place.path);
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// "raw HEX": sends the bytes on a connection of their own and reads what
// the host answers until it closes the connection ("0 closed") or the
// patience runs out ("1 open").
std::string SendRaw(const std::string& hex) {
  std::optional<desk::Connection> connection = Connect();
  if (!connection) return "2 no host";
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  if (connection->Send(FromHex(hex), kPatience)) {
    while (connection->Receive(kPatience)) {
    }
  }
  return std::chrono::steady_clock::now() < deadline ? "0 closed" : "1 open";
}

// "hold HEX": sends the bytes on a connection that stays open; "drop"
// closes the last one held.
std::string Hold(const std::string& hex) {
  std::optional<desk::Connection> connection = Connect();
  if (!connection || !connection->Send(FromHex(hex), kPatience)) {
    return "2 no host";
  }
  held.push_back(std::move(*connection));
  return "0 held";
}

std::string Answer(const std::string& line);

// A command answered on a thread of its own, so the program can do other
// things while the call waits: "begin COMMAND" starts it, "end" waits for
// its answer, as a window's call runner does.
class Background {
 public:
  // A call never ended goes with the program, as it would with any other.
  ~Background() {
    if (thread_.joinable()) thread_.detach();
  }
  bool Start(const std::string& command) {
    if (thread_.joinable()) return false;
    thread_ = std::thread([this, command] { answer_ = Answer(command); });
    return true;
  }
  std::string Finish() {
    if (!thread_.joinable()) return "2 nothing begun";
    thread_.join();
    return answer_;
  }

 private:
  std::thread thread_;
  std::string answer_;
};

Background background;

std::string Answer(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  std::string argument;
  words >> command >> argument;
  // The id the host knows this process by (Windows has ids of its own).
  if (command == "pid") return "0 " + std::to_string(desk::CurrentProcessId());
  if (command == "raw") return SendRaw(argument);
  if (command == "hold") return Hold(argument);
  if (command == "drop") {
    if (held.empty()) return "2 none held";
    held.pop_back();
    return "0 dropped";
  }
  if (command == "begin") {
    return background.Start(line.substr(line.find(' ') + 1)) ? "0 begun"
                                                             : "2 busy";
  }
  if (command == "end") return background.Finish();
  // A read the "no answer" fault holds, and the fault cleared from this same
  // program meanwhile, as a tester does from the demo's panel.
  if (command == "hold-read") {
    QuabelSim_SetNoAnswer(1);
    return background.Start("read") ? "0 begun" : "2 busy";
  }
  if (command == "release-read") {
    QuabelSim_SetNoAnswer(0);
    return background.Finish();
  }
  std::array<char, QUABEL_TEXT_BUFFER_SIZE> text{};
  int status = QUABEL_SIM_NO_SUCH_FUNCTION;
  if (command == "open") {
    status = initializeUSB(kPort);
  } else if (command == "read") {
    status = ReadCard(kPort, text.data());
  } else if (command == "guest") {
    status = GuestCard(kPort, kDemoHotel, 0, 1, 0, 0, "2612151200",
                       "2612201200", argument.c_str(), text.data());
  } else if (command == "lockno") {
    std::array<char, QUABEL_CARD_DATA_BUFFER_SIZE> card{};
    status = ReadCard(kPort, card.data());
    if (status == QUABEL_OK) {
      status =
          GetGuestLockNoByCardDataStr(kDemoHotel, card.data(), text.data());
    }
  } else if (command == "put") {
    status = QuabelSim_PutCard(std::stoi(argument));
  }
  return std::to_string(status) + " " + text.data();
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::cout << Answer(line) << std::endl;
  }
  return 0;
}
