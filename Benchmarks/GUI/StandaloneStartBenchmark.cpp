// The standalone program's start on an Xvfb of the benchmark's own: from
// the process's start to its window shown on the server, against the ideal,
// a bare Xlib program that makes and maps a window of the same size. The
// program runs on the device-less session with its test tone, so it also
// reports its first processed block; the peak memory of the running program
// (an empty grid) comes from the kernel's accounting of the child.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "RatioReporter.h"
#include "Support/CXvfb.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr const char* kIdealName = "Ideal Window";
constexpr int kWidth = 800;
constexpr int kHeight = 624;

std::string g_self;

// Whether a viewable top-level window of that name is on the server.
bool IsShown(Display* display, const char* name)
{
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  bool shown = false;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
    return false;
  for (unsigned index = 0; index < count && !shown; ++index)
  {
    char* title = nullptr;
    XWindowAttributes attributes{};
    if (XFetchName(display, children[index], &title) != 0 && title != nullptr)
    {
      shown = std::strstr(title, name) != nullptr && XGetWindowAttributes(display, children[index], &attributes) != 0 &&
              attributes.map_state == IsViewable;
      XFree(title);
    }
  }
  if (children != nullptr)
    XFree(children);
  return shown;
}

// A folder of the run's own for the program's setup: a first start already
// set up on no driver, so the device-less session and no alert.
class CProgramHome
{
public:
  CProgramHome()
  {
    char pattern[] = "/tmp/trellion-start.XXXXXX";
    m_root = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    const std::filesystem::path setup = std::filesystem::path(m_root) / "config" / "Vantrel Audio" / "Trellion";
    std::filesystem::create_directories(setup);
    std::filesystem::create_directories(std::filesystem::path(m_root) / "home");
    std::ofstream(setup / "audio-midi-setup.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Config configIndex=\"1\" subSystemName=\"\" "
         "inputDeviceName=\"\" outputDeviceName=\"\" bufferSize=\"256\" sampleRate=\"48000\" midiInputs=\"None\" "
         "midiOutputs=\"None\"/>";
  }
  ~CProgramHome() { std::filesystem::remove_all(m_root); }
  std::string Join(const char* name) const { return m_root + "/" + name; }

private:
  std::string m_root;
};

struct SRun
{
  double shownSeconds = 0;
  double firstBlockSeconds = 0;
  double peakMiB = 0;
};

// Starts the program (the path, or this benchmark as the ideal), waits for
// its window, lets it play a moment, asks it to quit and reads its report.
SRun RunOnce(const std::string& display, const char* program, const char* windowName, const CProgramHome& home)
{
  SRun run;
  const std::string log = home.Join("program.log");
  Display* observer = XOpenDisplay(display.c_str());
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0)
  {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("HOME", home.Join("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.Join("config").c_str(), 1);
    setenv("KORVA_TEST_SIGNAL_HZ", "440", 1);
    if (std::freopen(log.c_str(), "w", stderr) == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr)
      _exit(126);
    if (program == g_self.c_str())
      execl(program, program, "--ideal-window", static_cast<char*>(nullptr));
    else
      execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  const Clock::time_point deadline = start + std::chrono::seconds(20);
  while (observer != nullptr && !IsShown(observer, windowName) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  run.shownSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (observer != nullptr)
    XCloseDisplay(observer);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.peakMiB = usage.ru_maxrss / 1024.0;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string report = text.str();
  if (const size_t at = report.find("first block "); at != std::string::npos)
    run.firstBlockSeconds = std::strtod(report.c_str() + at + std::strlen("first block "), nullptr);
  return run;
}

class CServer
{
public:
  static Korva::Testing::CXvfb& Get()
  {
    static Korva::Testing::CXvfb server("1280x1024x24");
    return server;
  }
};

void Measure(benchmark::State& state, const char* program, const char* windowName)
{
  Korva::Testing::CXvfb& server = CServer::Get();
  if (!server.IsRunning())
  {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  CProgramHome home;
  SRun worst;
  for (auto _ : state)
  {
    const SRun run = RunOnce(server.GetDisplay(), program, windowName, home);
    state.SetIterationTime(run.shownSeconds);
    worst.firstBlockSeconds = std::max(worst.firstBlockSeconds, run.firstBlockSeconds);
    worst.peakMiB = std::max(worst.peakMiB, run.peakMiB);
  }
  state.counters["peak_MiB"] = worst.peakMiB;
  if (program != g_self.c_str())
    state.counters["first_block_s"] = worst.firstBlockSeconds;
}

void StartKorva(benchmark::State& state) { Measure(state, KORVA_TRELLION, "Trellion"); }
void StartStd(benchmark::State& state) { Measure(state, g_self.c_str(), kIdealName); }

// The ideal: a window of the program's size made, named, mapped and drawn
// once, then idle until asked to quit.
int RunIdealWindow()
{
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return 1;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0,
                                            BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window, kIdealName);
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  XEvent event{};
  do
    XNextEvent(display, &event);
  while (event.type != Expose);
  XFillRectangle(display, window, DefaultGC(display, screen), 0, 0, kWidth, 24);
  XFlush(display);
  pause();
  XCloseDisplay(display);
  return 0;
}

BENCHMARK(StartKorva)->Name("StartToWindow/Korva")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(StartStd)->Name("StartToWindow/Std")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  if (argc > 1 && std::strcmp(argv[1], "--ideal-window") == 0)
    return RunIdealWindow();
  g_self = std::filesystem::canonical("/proc/self/exe").string();
  unsetenv("DISPLAY");
  return Korva::Benchmarks::RunWithRatios(
    argc, argv,
    "Korva / Std: the standalone program from its start to its window shown, against a bare Xlib program "
    "mapping a window of the same size; first_block_s is the program's own report of its first processed "
    "block, peak_MiB its peak resident memory with an empty grid (aim: window and first block under 1 s).");
}
