// Starts the Windows program and the bare Win32 window in turn under Wine,
// many times each, and prints for each how long it took from its spawning
// to the first moment the X display shows its window's painted blue title,
// its peak resident memory 2 s after that, and how many separate updates of
// the window the display saw until then. The display is read from outside
// (screenshots of the window, as often as they can be taken), so the
// figures are what a person would see, whatever the program does inside.
//
//   wine_start_runner RUNS WINE PROGRAM_EXE REFERENCE_EXE
// with DISPLAY and WINEPREFIX set (scripts/bench gives both of its own).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/statistics.h"
#include "form/tform1.h"

namespace {

using bench::AlternateStarts;
using bench::Column;
using bench::Median;
using bench::Percentile;
using bench::PrintRatio;
using bench::RunsArgument;

constexpr double kSettleSeconds = 2.0;
// Between two looks at the display: often enough for a frame, seldom
// enough to leave the X server and Wine the processor.
constexpr useconds_t kPollMicroseconds = 2000;
constexpr double kPatienceSeconds = 60.0;
constexpr std::uint32_t kTitleBlue = 0x0000FF;
// The title label's rows, above the first group box's frame.
constexpr int kTitleRows = 47;

struct Run {
  double mapped_ms = 0;   // spawn to the window on the display
  double painted_ms = 0;  // spawn to the blue title on the display
  double peak_mib = 0;    // VmHWM, kSettleSeconds after the title
  int updates_to_title = 0;
  int updates = 0;  // until kSettleSeconds after the title
  long blue_pixels = 0;
};

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) +
         static_cast<double>(now.tv_nsec) / 1e9;
}

// Wine's windows come and go while the runner looks at them: a window gone
// between two requests is no error here.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

struct Frame {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The process that made `window`, as Wine notes it on its windows.
std::optional<long> WindowProcess(Display* display, Window window) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  std::optional<long> pid;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL,
                         &type, &format, &items, &left, &data) == Success &&
      data != nullptr && format == 32 && items == 1) {
    pid = *reinterpret_cast<long*>(data);
  }
  if (data != nullptr) XFree(data);
  return pid;
}

// The main window's X window: a viewable child of the root made by
// `process`, the size of TForm1's client area with a dialog frame around it.
std::optional<Frame> FindMainWindow(Display* display, pid_t process) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children,
                 &count) == 0) {
    return std::nullopt;
  }
  std::optional<Frame> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
        attributes.map_state != IsViewable) {
      continue;
    }
    const int border = attributes.width - form::kTForm1.client_width;
    const int caption = attributes.height - form::kTForm1.client_height;
    if (border >= 0 && border <= 40 && caption >= border && caption <= 80 &&
        WindowProcess(display, children[i]) == process) {
      found = Frame{attributes.x, attributes.y, attributes.width,
                    attributes.height};
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Screenshots of one area of the root window through shared memory.
class AreaGrabber {
 public:
  AreaGrabber(Display* display, const Frame& frame)
      : display_(display), frame_(frame) {
    const int screen = DefaultScreen(display);
    image_ = XShmCreateImage(display, DefaultVisual(display, screen),
                             DefaultDepth(display, screen), ZPixmap, nullptr,
                             &segment_, frame.width, frame.height);
    segment_.shmid = shmget(
        IPC_PRIVATE,
        static_cast<std::size_t>(image_->bytes_per_line) * image_->height,
        IPC_CREAT | 0600);
    segment_.shmaddr = image_->data =
        static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    XShmAttach(display, &segment_);
    XSync(display, False);
    // Gone once both sides have detached.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
  }
  ~AreaGrabber() {
    XShmDetach(display_, &segment_);
    XSync(display_, False);
    XDestroyImage(image_);
    shmdt(segment_.shmaddr);
  }
  AreaGrabber(const AreaGrabber&) = delete;
  AreaGrabber& operator=(const AreaGrabber&) = delete;

  // True when the area differs from the last grab.
  bool Grab() {
    XShmGetImage(display_, DefaultRootWindow(display_), image_, frame_.x,
                 frame_.y, AllPlanes);
    const std::size_t size =
        static_cast<std::size_t>(image_->bytes_per_line) * image_->height;
    const bool changed = last_.size() != size ||
                         std::memcmp(last_.data(), image_->data, size) != 0;
    if (changed) last_.assign(image_->data, image_->data + size);
    return changed;
  }

  // Pure blue pixels where the client area's title lies: the client area
  // sits at the bottom of the frame, its border as wide on every side.
  long TitleBluePixels() const {
    const int border = (frame_.width - form::kTForm1.client_width) / 2;
    const int top = frame_.height - form::kTForm1.client_height - border;
    long blue = 0;
    for (int row = top; row < top + kTitleRows && row < frame_.height; ++row) {
      for (int column = border; column < border + form::kTForm1.client_width;
           ++column) {
        if ((XGetPixel(image_, column, row) & 0xFFFFFF) == kTitleBlue) {
          ++blue;
        }
      }
    }
    return blue;
  }

 private:
  Display* display_;
  Frame frame_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  std::vector<char> last_;
};

double PeakResidentMib(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) {
      return std::strtod(line.c_str() + 6, nullptr) / 1024.0;  // KiB
    }
  }
  return 0;
}

pid_t Spawn(const char* wine, const char* program) {
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execl(wine, wine, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

void End(pid_t child) {
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// One start. `blue_needed` 0: a calibration start, which waits for the
// title to settle and gives its blue pixel count.
std::optional<Run> RunOnce(Display* display, const char* wine,
                           const char* program, long blue_needed) {
  const double spawned = Now();
  const pid_t child = Spawn(wine, program);
  if (child < 0) return std::nullopt;
  Run run;
  std::optional<Frame> frame;
  while (!(frame = FindMainWindow(display, child))) {
    if (Now() - spawned > kPatienceSeconds ||
        waitpid(child, nullptr, WNOHANG) == child) {
      std::fprintf(stderr, "%s: no main window\n", program);
      End(child);
      return std::nullopt;
    }
    usleep(kPollMicroseconds);
  }
  run.mapped_ms = (Now() - spawned) * 1000;
  AreaGrabber grabber(display, *frame);
  std::optional<double> painted;
  const double settle = blue_needed == 0 ? 5 : kSettleSeconds;
  while (!painted || Now() - *painted < settle) {
    if (grabber.Grab()) {
      ++run.updates;
      if (!painted) run.updates_to_title = run.updates;
    }
    const long blue = grabber.TitleBluePixels();
    if (!painted && blue > 0 && blue >= blue_needed) {
      painted = Now();
      run.painted_ms = (*painted - spawned) * 1000;
    }
    run.blue_pixels = blue;
    if (Now() - spawned > kPatienceSeconds) {
      std::fprintf(stderr, "%s: the title never showed\n", program);
      End(child);
      return std::nullopt;
    }
    usleep(kPollMicroseconds);
  }
  run.peak_mib = PeakResidentMib(child);
  End(child);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs =
      RunsArgument(argc, argv, 4, "RUNS WINE PROGRAM_EXE REFERENCE_EXE");
  if (runs < 0) return 2;
  const char* wine = argv[2];
  const char* probes[2] = {argv[3], argv[4]};
  XSetErrorHandler(IgnoreXError);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || XShmQueryExtension(display) == False) {
    std::fprintf(stderr, "%s: no X display with shared memory\n", argv[0]);
    return 1;
  }

  // The start that warms the caches also counts the settled title's blue
  // pixels; the timed starts then wait for nine tenths of them.
  long blue_needed[2] = {0, 0};
  std::vector<Run> results[2];
  const bool ran = AlternateStarts(
      runs,
      [&](int which, bool warming) {
        std::optional<Run> run =
            RunOnce(display, wine, probes[which], blue_needed[which]);
        if (run && warming) {
          blue_needed[which] = std::max(1L, run->blue_pixels * 9 / 10);
        }
        return run;
      },
      results);
  XCloseDisplay(display);
  if (!ran) return 1;

  double painted[2];
  double painted_p95[2];
  double mapped[2];
  double peak[2];
  double updates_to_title[2];
  double updates[2];
  for (int which = 0; which < 2; ++which) {
    painted[which] = Median(Column(results[which], &Run::painted_ms));
    painted_p95[which] =
        Percentile(Column(results[which], &Run::painted_ms), 0.95);
    mapped[which] = Median(Column(results[which], &Run::mapped_ms));
    peak[which] = Median(Column(results[which], &Run::peak_mib));
    updates_to_title[which] =
        Median(Column(results[which], &Run::updates_to_title));
    updates[which] = Median(Column(results[which], &Run::updates));
  }
  PrintRatio("start-up", runs, "ms", painted[0], "bare Win32", painted[1],
             1.10);
  PrintRatio("peak RSS", runs, "MiB", peak[0], "bare Win32", peak[1], 1.10);
  std::printf(
      "  start-up p95             program %6.1f ms   bare Win32 %6.1f ms\n"
      "  spawn to mapped (median) program %6.1f ms   bare Win32 %6.1f ms\n"
      "  updates seen (median)    program %4.0f to the title, %4.0f in all   "
      "bare Win32 %4.0f to the title, %4.0f in all\n",
      painted_p95[0], painted_p95[1], mapped[0], mapped[1], updates_to_title[0],
      updates[0], updates_to_title[1], updates[1]);
  return 0;
}
