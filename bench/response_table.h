// The click-to-report measurement that both front ends' probes share: the
// order in which the library buttons are clicked, so that each finds the
// card it needs, and the table printed from the timings.
#ifndef BENCH_RESPONSE_TABLE_H_
#define BENCH_RESPONSE_TABLE_H_

#include <map>
#include <string>
#include <vector>

namespace bench {

struct Timings {
  std::vector<double> shown_ms;  // to the box's showing, or the click's return
  std::vector<double> painted_ms;  // to the box's first frame; empty if none
  std::string outcome;             // the first click's box text, UTF-8
};

// One front end's window, clicked for real.
class ButtonClicker {
 public:
  virtual ~ButtonClicker() = default;
  // Clicks the button named `name` once and adds its times to `timings`;
  // `keep_outcome`: also notes what the box said, or "(no box)".
  virtual void Click(const char* name, Timings* timings, bool keep_outcome) = 0;
  // Lets the last box go away and the window repaint, as it would between
  // two clicks of an operator.
  virtual void Settle() = 0;
};

// Each library button clicked `clicks` times, by name.
std::map<std::string, Timings> MeasureEveryButton(ButtonClicker& clicker,
                                                  int clicks);

// The table of medians and 95th percentiles; true when every button's box
// showed within one frame (16 ms) at the 95th percentile.
bool PrintResponseTable(const std::map<std::string, Timings>& results,
                        int clicks);

}  // namespace bench

#endif  // BENCH_RESPONSE_TABLE_H_
