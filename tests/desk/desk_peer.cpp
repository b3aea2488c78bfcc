// A program on the desk, driven line by line: each command on standard
// input is one call of the simulated library, answered on standard output
// as "STATUS TEXT". It lives as long as its input, so a test can stop and
// start the host in the middle of its session.
#include <array>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "abi/quabel.h"
#include "abi/quabel_sim.h"

namespace {

constexpr int kPort = 1;
constexpr int kDemoHotel = 74565;

// A read the "no answer" fault holds on a thread of its own, and the fault
// cleared from this same program meanwhile, as a tester does from the
// demo's panel.
class HeldRead {
 public:
  void Start() {
    QuabelSim_SetNoAnswer(1);
    reader_ = std::thread([this] { status_ = ReadCard(kPort, card_.data()); });
  }
  // The read's status once it returns.
  int Release() {
    QuabelSim_SetNoAnswer(0);
    reader_.join();
    return status_;
  }

 private:
  std::thread reader_;
  std::array<char, QUABEL_CARD_DATA_BUFFER_SIZE> card_{};
  int status_ = QUABEL_SIM_NOT_CONNECTED;
};

HeldRead held_read;

std::string Answer(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  std::string argument;
  words >> command >> argument;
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
  } else if (command == "hold-read") {
    held_read.Start();
    status = QUABEL_OK;
  } else if (command == "release-read") {
    status = held_read.Release();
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
