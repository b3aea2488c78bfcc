// The click-to-report measurement that both front ends' probes share: the
// order in which the library buttons are clicked, so that each finds the
// card it needs, and the table printed from the timings.
#ifndef BENCH_RESPONSE_TABLE_H_
#define BENCH_RESPONSE_TABLE_H_

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cardlib/library_loader.h"

namespace bench {

struct Timings {
  std::vector<double> shown_ms;  // to the box's showing, or the click's return
  std::vector<double> painted_ms;  // to the box's first frame; empty if none
  std::string outcome;             // the first click's box text, UTF-8
};

// Adds one click's times to `timings`: from `clicked` to the box's showing
// and first frame where a box came, or else to the click's `returned`.
void AddClickTimes(std::chrono::steady_clock::time_point clicked,
                   std::chrono::steady_clock::time_point returned,
                   std::optional<std::chrono::steady_clock::time_point> shown,
                   std::optional<std::chrono::steady_clock::time_point> painted,
                   Timings* timings);

// Loads the simulated encoder `name` into `loaded` and puts it back at its
// start; false, after saying why on standard error, where it is not there
// or not ours.
bool LoadSimulatorAtStart(const std::string& name, cardlib::LoadResult& loaded);

// One front end's window, clicked for real.
class ButtonClicker {
 public:
  virtual ~ButtonClicker() = default;
  // Loads the simulated encoder, back at its start, and shows the window;
  // false where it could not.
  virtual bool Start() = 0;
  // Closes the window and lets the library go.
  virtual void Finish() = 0;
  // Clicks the button named `name` once and adds its times to `timings`;
  // `keep_outcome`: also notes what the box said, or "(no box)".
  virtual void Click(const char* name, Timings* timings, bool keep_outcome) = 0;
  // Lets the last box go away and the window repaint, as it would between
  // two clicks of an operator.
  virtual void Settle() = 0;
};

// Each library button clicked `clicks` times, by name. Where `bare` is
// set, its button of the same name is clicked right after each click of
// `clicker`'s, so that a busy moment of the machine hits both alike; its
// times go to `bare_results`.
std::map<std::string, Timings> MeasureEveryButton(
    ButtonClicker& clicker, int clicks, ButtonClicker* bare = nullptr,
    std::map<std::string, Timings>* bare_results = nullptr);

// A probe's whole run: starts `clicker`, clicks every button as often as
// the first command-line argument says (`default_clicks` without one),
// finishes and prints the table. The exit status.
int RunButtonProbe(ButtonClicker& clicker, int argc, char** argv,
                   int default_clicks);

// The table of medians and 95th percentiles; true when every button's box
// showed within one frame (16 ms) at the 95th percentile.
bool PrintResponseTable(const std::map<std::string, Timings>& results,
                        int clicks);

// Per button, the program's median click to box shown beside the bare
// window's and their ratio against `limit`; true when every ratio met it.
bool PrintBareComparison(const std::map<std::string, Timings>& program,
                         const std::map<std::string, Timings>& bare,
                         const char* bare_name, int clicks, double limit);

}  // namespace bench

#endif  // BENCH_RESPONSE_TABLE_H_
