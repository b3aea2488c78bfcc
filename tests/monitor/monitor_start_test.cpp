// How quabel-monitor's command line and QUABEL_ENCODER decide its start,
// the same on every system.
#include "monitor/monitor_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace monitor {
namespace {

using Action = StartDecision::Action;

// Every row compares the whole decision, so the rows also fix which rule wins. Help beats an
// unknown argument before it, a private encoder, and even its place as the file of --open. A
// private encoder refuses a host but not --open, and an unset and an empty encoder both host as
// "desk".
TEST(DecideStartTest, EachCommandLineAndEncoderToItsStart) {
  const struct {
    std::vector<std::string> arguments;
    const char* encoder;
    Action action;
    // For the host and open rows this is 0 because nothing has run yet; CarryOut later returns
    // what the way itself gives.
    int status;
    // An empty string is the start of any text, so the host and open rows leave the text
    // unchecked.
    const char* text;  // begins the decision's text
    const char* host_name;
    const char* path;
  } cases[] = {
      {{}, nullptr, Action::kHost, 0, "", "desk", ""},
      {{}, "", Action::kHost, 0, "", "desk", ""},
      {{}, "front-desk", Action::kHost, 0, "", "front-desk", ""},
      {{},
       "private",
       Action::kRefuse,
       kUsageStatus,
       "QUABEL_ENCODER=private keeps a program on its own encoder",
       "",
       ""},
      {{"--help"},
       "private",
       Action::kTell,
       0,
       "usage: quabel-monitor",
       "",
       ""},
      {{"--bogus", "-h"},
       nullptr,
       Action::kTell,
       0,
       "usage: quabel-monitor",
       "",
       ""},
      {{"/?"}, nullptr, Action::kTell, 0, "usage: quabel-monitor", "", ""},
      {{"--version"}, nullptr, Action::kTell, 0, "quabel-monitor", "", ""},
      {{"--bogus"},
       nullptr,
       Action::kRefuse,
       kUsageStatus,
       "unknown argument --bogus\nusage: quabel-monitor",
       "",
       ""},
      {{"trace.jsonl"},
       nullptr,
       Action::kRefuse,
       kUsageStatus,
       "unknown argument trace.jsonl",
       "",
       ""},
      {{"--open", "trace.jsonl"},
       nullptr,
       Action::kOpen,
       0,
       "",
       "",
       "trace.jsonl"},
      // A saved trace needs no encoder, so private does not stand in its way.
      {{"--open", "trace.jsonl"},
       "private",
       Action::kOpen,
       0,
       "",
       "",
       "trace.jsonl"},
      {{"--open", "--help"},
       nullptr,
       Action::kTell,
       0,
       "usage: quabel-monitor",
       "",
       ""},
      {{"--open"},
       nullptr,
       Action::kRefuse,
       kUsageStatus,
       "--open needs the saved trace's file",
       "",
       ""},
      {{"--open", ""},
       nullptr,
       Action::kRefuse,
       kUsageStatus,
       "--open needs a file name",
       "",
       ""},
      {{"--open", "a.jsonl", "b.jsonl"},
       nullptr,
       Action::kRefuse,
       kUsageStatus,
       "unknown argument b.jsonl",
       "",
       ""},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const std::string& argument : c.arguments) label += argument + " ";
    // A null pointer must not be appended to a std::string; the word in its place also tells an
    // unset variable from an empty one in a failure's label.
    label += c.encoder != nullptr ? c.encoder : "(unset)";
    const StartDecision decision = DecideStart(c.arguments, c.encoder);
    EXPECT_EQ(decision.action, c.action) << label;
    EXPECT_EQ(decision.status, c.status) << label;
    // Matching the start keeps the rows free of the full usage text. The row for --bogus alone
    // reaches past the newline, so it also pins that the usage follows the complaint.
    EXPECT_TRUE(decision.text.starts_with(c.text)) << label << "\n"
                                                   << decision.text;
    EXPECT_EQ(decision.host_name, c.host_name) << label;
    EXPECT_EQ(decision.path, c.path) << label;
  }
}

TEST(DecideStartTest, HelpNamesTheOpenOptionAndTheExitStatuses) {
  const std::string help = DecideStart({"--help"}, nullptr).text;
  EXPECT_NE(help.find("--open FILE"), std::string::npos) << help;
  EXPECT_NE(help.find("Exit status"), std::string::npos) << help;
  EXPECT_NE(help.find("Hosts the desk's simulated encoder"), std::string::npos)
      << help;
}

TEST(DecideStartTest, ANonSimulatedLibraryIsNamed) {
  EXPECT_EQ(NotSimulatedText("/opt/maker/libQuabel.so"),
            "/opt/maker/libQuabel.so has no simulator controls: the monitor "
            "hosts the simulated encoder only");
}

// Each decision goes to its one way, with what it decided; the status is
// the way's, or the refusal's, or 0 after telling.
TEST(CarryOutTest, EachDecisionTakesItsOneWay) {
  const struct {
    std::vector<std::string> arguments;
    const char* encoder;
    const char* way;  // and what it was given
    // 7 and 9 are what the open and host ways below return. DecideStart gives 0 for both, so
    // seeing 7 or 9 shows that CarryOut hands back the way's status and not the decision's.
    int status;
  } cases[] = {
      {{"--version"}, nullptr, "tell", 0},
      {{"--bogus"}, nullptr, "refuse", kUsageStatus},
      {{"--open", "day.jsonl"}, nullptr, "open day.jsonl", 7},
      {{}, "front-desk", "host front-desk", 9},
  };
  for (const auto& c : cases) {
    std::vector<std::string> taken;
    // Telling and refusing return nothing, so the 0 and kUsageStatus expected for them cannot come
    // from the way.
    const StartWays ways{
        .tell = [&](const std::string&) { taken.emplace_back("tell"); },
        .refuse = [&](const std::string&) { taken.emplace_back("refuse"); },
        .open =
            [&](const std::string& path) {
              taken.push_back("open " + path);
              return 7;
            },
        .host =
            [&](const std::string& host_name) {
              taken.push_back("host " + host_name);
              return 9;
            },
    };
    EXPECT_EQ(CarryOut(DecideStart(c.arguments, c.encoder), ways), c.status)
        << c.way;
    // One exact entry is expected: an empty list, a second way or a wrong argument all fail. For
    // --open day.jsonl the path goes through the decision into the open way, which leaves "open
    // day.jsonl".
    EXPECT_EQ(taken, std::vector<std::string>{c.way});
  }
}

}  // namespace
}  // namespace monitor
