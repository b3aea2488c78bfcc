/*
 * Drives a ButtonClicker through a fixed sequence of clicks, gathers a Timings per button name,
 * and turns the samples into printed tables and pass or fail results. MeasureEveryButton fills the
 * maps that both print functions read back with at(), so a name in kShownOrder that was never
 * clicked would throw. The clickers do the timing themselves and can hand their time points to
 * AddClickTimes. Clicks depend on the card state left by earlier ones, so the measuring order
 * matters and differs from the order shown.
 */
#include "bench/response_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench/statistics.h"
#include "cardlib/simulator_controls.h"

namespace bench {
namespace {

// The buttons in the order the table shows them.
constexpr const char* kShownOrder[] = {
    "Button1", "BitBtn1", "BitBtn6", "Button3", "BitBtn3",
    "BitBtn2", "BitBtn5", "BitBtn7", "BitBtn8", "BitBtn9"};

// Clicks `name` `clicks` times, and `bare`'s `name` after each where set;
// `before`, if set, runs untimed before each click to put the card back
// into the state the button expects.
void Measure(ButtonClicker& clicker, ButtonClicker* bare, const char* name,
             int clicks, Timings* timings, Timings* bare_timings,
             const std::function<void()>& before = {}) {
  for (int i = 0; i < clicks; ++i) {
    // The preparation comes before Settle, so whatever its own click leaves on screen is cleared
    // before the timed click starts.
    if (before) before();
    clicker.Settle();
    // Only the first click keeps its outcome text; later ones add times alone.
    clicker.Click(name, timings, i == 0);
    if (bare != nullptr) {
      bare->Settle();
      bare->Click(name, bare_timings, i == 0);
    }
  }
}

double Milliseconds(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

}  // namespace

bool LoadSimulatorAtStart(const std::string& name,
                          cardlib::LoadResult& loaded) {
  loaded = cardlib::LoadCardLibrary(name);
  if (!loaded.library) {
    std::fprintf(stderr, "%s\n", loaded.error->Message().c_str());
    return false;
  }
  // The library is already in `loaded` here, so a false return from this check leaves it loaded
  // with the caller.
  const auto controls = cardlib::SimulatorControls::Of(*loaded.library);
  if (!controls) {
    std::fprintf(stderr, "%s is not the simulated encoder\n", name.c_str());
    return false;
  }
  controls->Reset();
  return true;
}

void AddClickTimes(std::chrono::steady_clock::time_point clicked,
                   std::chrono::steady_clock::time_point returned,
                   std::optional<std::chrono::steady_clock::time_point> shown,
                   std::optional<std::chrono::steady_clock::time_point> painted,
                   Timings* timings) {
  // Without a box the click's return stands in for the showing, and no painted sample is added. So
  // painted_ms can hold fewer samples than shown_ms, and the two must not be paired by index.
  if (!shown) {
    timings->shown_ms.push_back(Milliseconds(returned - clicked));
    return;
  }
  timings->shown_ms.push_back(Milliseconds(*shown - clicked));
  if (painted) timings->painted_ms.push_back(Milliseconds(*painted - clicked));
}

std::map<std::string, Timings> MeasureEveryButton(
    ButtonClicker& clicker, int clicks, ButtonClicker* bare,
    std::map<std::string, Timings>* bare_results) {
  // The order follows the card: the start card gives the hotel id, then a
  // guest card is made, read back and inspected; every erase gets a fresh
  // guest card first (made untimed).
  std::map<std::string, Timings> results;
  // Takes the entries made for the bare window when the caller wants none, so the calls below need
  // no null check.
  std::map<std::string, Timings> unused;
  std::map<std::string, Timings>& bare_timings =
      bare_results != nullptr ? *bare_results : unused;
  for (const char* name :
       {"Button1", "Button3", "BitBtn1", "BitBtn6", "BitBtn2", "BitBtn3",
        "BitBtn7", "BitBtn8", "BitBtn9"}) {
    Measure(clicker, bare, name, clicks, &results[name], &bare_timings[name]);
  }
  // The preparing click goes to `clicker` alone; `bare` gets no extra click, and the times land in
  // a throwaway Timings.
  Measure(clicker, bare, "BitBtn5", clicks, &results["BitBtn5"],
          &bare_timings["BitBtn5"], [&clicker] {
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
  for (const char* name : kShownOrder) {
    const Timings& t = results.at(name);
    const double p95 = Percentile(t.shown_ms, 0.95);
    // The limit is strict: exactly 16.0 ms misses. With 30 clicks the percentile picks index 28 of
    // 0 to 29, so one slow click alone does not fail a button.
    all_met = all_met && p95 < 16.0;
    char painted[64];
    if (t.painted_ms.empty()) {
      // Both forms are 23 characters wide (16 + 1 + 6), which keeps the outcome column aligned.
      std::snprintf(painted, sizeof painted, "%23s", "-      -");
    } else {
      std::snprintf(painted, sizeof painted, "%16.2f %6.2f",
                    Median(t.painted_ms), Percentile(t.painted_ms, 0.95));
    }
    // front() is the first click, since samples stay in click order; it needs at least one sample
    // per button.
    std::printf("%-8s %35.2f %6.2f %7.2f %s   %s\n", name, Median(t.shown_ms),
                p95, t.shown_ms.front(), painted, t.outcome.c_str());
  }
  std::printf("click to box shown (p95) under one frame (16 ms): %s\n",
              all_met ? "met for every button" : "MISSED");
  return all_met;
}

bool PrintBareComparison(const std::map<std::string, Timings>& program,
                         const std::map<std::string, Timings>& bare,
                         const char* bare_name, int clicks, double limit) {
  std::printf("click to box shown (median of %d, clicks alternating)\n",
              clicks);
  bool all_met = true;
  for (const char* name : kShownOrder) {
    const double ours = Median(program.at(name).shown_ms);
    const double floor = Median(bare.at(name).shown_ms);
    const double ratio = ours / floor;
    // A ratio equal to the limit passes, as in Verdict: 6 ms against 4 ms gives 1.50 and meets
    // 1.5.
    all_met = all_met && ratio <= limit;
    std::printf(
        "%-8s program %7.2f ms   %s %7.2f ms   ratio %5.2f   target <= "
        "%.2f: %s%s\n",
        name, ours, bare_name, floor, ratio, limit, Verdict(ratio, limit),
        program.at(name).outcome == "(no box)" ? "   (no box)" : "");
  }
  return all_met;
}

int RunButtonProbe(ButtonClicker& clicker, int argc, char** argv,
                   int default_clicks) {
  // Text that is not a number reads as 0 and is raised to 1, so each button gets a sample.
  const int clicks =
      argc > 1 ? std::max(1, std::atoi(argv[1])) : default_clicks;
  if (!clicker.Start()) return 1;
  const std::map<std::string, Timings> results =
      MeasureEveryButton(clicker, clicks);
  clicker.Finish();
  // The table's result is dropped: a missed target still exits with 0, and only a failed start
  // gives 1.
  PrintResponseTable(results, clicks);
  return 0;
}

}  // namespace bench
