#include "bench/response_table.h"

#include <cstdio>
#include <functional>

#include "bench/statistics.h"

namespace bench {
namespace {

// Clicks `name` `clicks` times; `before`, if set, runs untimed before each
// click to put the card back into the state the button expects.
Timings Measure(ButtonClicker& clicker, const char* name, int clicks,
                const std::function<void()>& before = {}) {
  Timings timings;
  for (int i = 0; i < clicks; ++i) {
    if (before) before();
    clicker.Settle();
    clicker.Click(name, &timings, i == 0);
  }
  return timings;
}

}  // namespace

std::map<std::string, Timings> MeasureEveryButton(ButtonClicker& clicker,
                                                  int clicks) {
  // The order follows the card: the start card gives the hotel id, then a
  // guest card is made, read back and inspected; every erase gets a fresh
  // guest card first (made untimed).
  std::map<std::string, Timings> results;
  for (const char* name :
       {"Button1", "Button3", "BitBtn1", "BitBtn6", "BitBtn2", "BitBtn3",
        "BitBtn7", "BitBtn8", "BitBtn9"}) {
    results[name] = Measure(clicker, name, clicks);
  }
  results["BitBtn5"] = Measure(clicker, "BitBtn5", clicks, [&clicker] {
    Timings ignored;
    clicker.Click("BitBtn2", &ignored, false);
  });
  return results;
}

bool PrintResponseTable(const std::map<std::string, Timings>& results,
                        int clicks) {
  std::printf(
      "button   (ms, %d clicks each)  to box shown: median    p95   first"
      "   to box painted: median    p95   outcome\n",
      clicks);
  bool all_met = true;
  for (const char* name :
       {"Button1", "BitBtn1", "BitBtn6", "Button3", "BitBtn3", "BitBtn2",
        "BitBtn5", "BitBtn7", "BitBtn8", "BitBtn9"}) {
    const Timings& t = results.at(name);
    const double p95 = Percentile(t.shown_ms, 0.95);
    all_met = all_met && p95 < 16.0;
    char painted[64];
    if (t.painted_ms.empty()) {
      std::snprintf(painted, sizeof painted, "%23s", "-      -");
    } else {
      std::snprintf(painted, sizeof painted, "%16.2f %6.2f",
                    Median(t.painted_ms), Percentile(t.painted_ms, 0.95));
    }
    std::printf("%-8s %35.2f %6.2f %7.2f %s   %s\n", name, Median(t.shown_ms),
                p95, t.shown_ms.front(), painted, t.outcome.c_str());
  }
  std::printf("click to box shown (p95) under one frame (16 ms): %s\n",
              all_met ? "met for every button" : "MISSED");
  return all_met;
}

}  // namespace bench
