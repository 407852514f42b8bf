// The native layer at work, on an Xvfb of the benchmark's own.
//
// Invoker round trip: a command run on a loop thread and waited for
// (CNativeThreadInvoker::InvokeAndWait), against the bare ideal of the same
// hand-over: two eventfds between the two threads, one write and one read
// each way.
//
// Knob to pixels: one 64 x 64 knob of a window changes (in a place of the
// grid of its own, as a knob of a real panel, so both sides draw the same
// pixels: the background and the knob's disc); its invalidation
// becomes the one coalesced refresh, the view draws it into its backing
// pixmap and the server has the pixels (XSync); against plain cairo drawing
// the same knob into an Xlib surface of a window and XSync (the ideal).
//
// Frame: a whole 1000 x 700 window of widgets (a background and 280
// knobs) drawn by the view and on the server; against the same frame drawn
// into an image surface. Aim: within 1.5 times.
#include "RatioReporter.h"

#include "Common/Korva/GUI/LightWidgetTestSupport.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/Native/CNativeThreadInvoker.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "X11BenchmarkDisplay.h"

#include <benchmark/benchmark.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

namespace {
using namespace Korva;
namespace NG = Platform::NativeGUI;
using Core::C2DPoint;
using Core::C2DSize;
using Core::CColor;
using GUI::Testing::CTestLight;

class CNoOp : public Core::ICommand
{
public:
  void Execute() override { benchmark::DoNotOptimize(this); }
};

// A thread running its loop for the benchmark.
class CLoopThread
{
public:
  CLoopThread()
  {
    std::promise<NG::CRunLoop*> started;
    m_thread = std::thread([&] {
      NG::CRunLoop& loop = NG::CRunLoop::GetCurrent();
      started.set_value(&loop);
      loop.Run();
    });
    m_loop = started.get_future().get();
  }
  ~CLoopThread()
  {
    m_loop->Stop();
    m_thread.join();
  }
  NG::CRunLoop& Loop() { return *m_loop; }

private:
  std::thread m_thread;
  NG::CRunLoop* m_loop = nullptr;
};

void InvokerRoundTripKorva(benchmark::State& state)
{
  CLoopThread loop;
  GUI::CNativeThreadInvoker invoker(&loop.Loop());
  CNoOp command;
  for (auto _ : state)
    benchmark::DoNotOptimize(invoker.InvokeAndWait(command, false));
}

void InvokerRoundTripStd(benchmark::State& state)
{
  const int request = eventfd(0, EFD_CLOEXEC);
  const int reply = eventfd(0, EFD_CLOEXEC);
  std::atomic<bool> running{true};
  std::thread peer([&] {
    uint64_t value = 0;
    while (read(request, &value, sizeof(value)) == sizeof(value) && running.load())
    {
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = write(reply, &one, sizeof(one));
    }
  });
  for (auto _ : state)
  {
    uint64_t value = 1;
    [[maybe_unused]] const ssize_t written = write(request, &value, sizeof(value));
    [[maybe_unused]] const ssize_t got = read(reply, &value, sizeof(value));
  }
  running = false;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(request, &one, sizeof(one));
  peer.join();
  close(request);
  close(reply);
}

// The measured knob, in two cells of the grid that nothing else covers.
constexpr int kKnobRow = 4;
constexpr int kKnobColumn = 13;
constexpr int kKnobSize = 64;
C2DPoint KnobPosition()
{
  return C2DPoint(8 + kKnobColumn * 35, 8 + kKnobRow * 68);
}

// The server, the back end and a window of widgets, made once per run.
class CScene
{
public:
  static CScene& Get()
  {
    static CScene scene;
    return scene;
  }
  bool IsReady() const
  {
    return m_display.IsReady() && m_adapter != nullptr && m_adapter->GetNativeView() != nullptr;
  }
  Platform::X11::CX11GUI& GUI() { return m_display.GUI(); }
  GUI::CLightWidgetAdapter& Adapter() { return *m_adapter; }
  CTestLight& Knob() { return *m_knob; }
  void Pump() { m_display.Pump(); }

private:
  CScene()
  {
    if (!m_display.IsReady())
      return;
    auto* root = new CTestLight(C2DPoint(0, 0), C2DSize(1000, 700), CColor(220, 224, 230));
    for (int row = 0; row < 10; ++row)
      for (int column = 0; column < 28; ++column)
      {
        // Two cells of the grid are the measured knob's place.
        if (row == kKnobRow && (column == kKnobColumn || column == kKnobColumn + 1))
          continue;
        auto* knob = new CTestLight(C2DPoint(8 + column * 35, 8 + row * 68), C2DSize(32, 64),
                                    CColor(40 + row * 20, 80, 200 - column * 5), column % 2 == 0);
        knob->SetParent(root, true, nullptr);
      }
    m_knob = new CTestLight(KnobPosition(), C2DSize(kKnobSize, kKnobSize), CColor(200, 60, 50), true);
    m_knob->SetParent(root, true, nullptr);
    m_adapter = std::make_unique<GUI::CLightWidgetAdapter>(root, true);
    m_adapter->SetUseRefreshTimer(true);
    m_window.SetSize(C2DSize(1000, 700));
    m_window.Create(static_cast<NG::INativeWindow*>(nullptr));
    m_adapter->Create(m_window);
    m_window.Show(true);
    for (int i = 0; i < 5; ++i)
      Pump();
  }

  Benchmarks::CX11BenchmarkDisplay m_display{"1280x1024x24", false};
  Benchmarks::CTitledWindow m_window;
  std::unique_ptr<GUI::CLightWidgetAdapter> m_adapter;
  CTestLight* m_knob = nullptr;
};

void KnobToPixelsKorva(benchmark::State& state)
{
  CScene& scene = CScene::Get();
  if (!scene.IsReady())
  {
    state.SkipWithError("no X server");
    return;
  }
  int turn = 0;
  for (auto _ : state)
  {
    scene.Knob().Graphics().SetColour(CColor(static_cast<uint8_t>(turn++ & 0xFF), 60, 50));
    // The one coalesced refresh runs at the loop's turn; then the server has it.
    NG::CRunLoop::GetMain().DispatchPending();
    XSync(scene.GUI().GetDisplay(), False);
  }
}

void KnobToPixelsStd(benchmark::State& state)
{
  CScene& scene = CScene::Get();
  if (!scene.IsReady())
  {
    state.SkipWithError("no X server");
    return;
  }
  Display* display = scene.GUI().GetDisplay();
  const Window window = static_cast<Window>(scene.Adapter().GetNativeView()->GetNativeHandle());
  cairo_surface_t* surface = cairo_xlib_surface_create(display, window, scene.GUI().GetVisual(), 1000, 700);
  int turn = 0;
  for (auto _ : state)
  {
    cairo_t* context = cairo_create(surface);
    const C2DPoint at = KnobPosition();
    cairo_rectangle(context, at.x, at.y, kKnobSize, kKnobSize);
    cairo_clip(context);
    cairo_set_source_rgb(context, 220 / 255.0, 224 / 255.0, 230 / 255.0);
    cairo_paint(context);
    cairo_arc(context, at.x + kKnobSize / 2.0, at.y + kKnobSize / 2.0, kKnobSize / 2.0, 0, 6.283185307);
    cairo_set_source_rgb(context, (turn++ & 0xFF) / 255.0, 60 / 255.0, 50 / 255.0);
    cairo_fill(context);
    cairo_destroy(context);
    cairo_surface_flush(surface);
    XSync(display, False);
  }
  cairo_surface_destroy(surface);
}

void FrameKorva(benchmark::State& state)
{
  CScene& scene = CScene::Get();
  if (!scene.IsReady())
  {
    state.SkipWithError("no X server");
    return;
  }
  for (auto _ : state)
  {
    scene.Adapter().Invalidate();
    scene.Adapter().RedrawNow();
    XSync(scene.GUI().GetDisplay(), False);
  }
}

void FrameStd(benchmark::State& state)
{
  CScene& scene = CScene::Get();
  if (!scene.IsReady())
  {
    state.SkipWithError("no X server");
    return;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1000, 700);
  for (auto _ : state)
  {
    cairo_t* context = cairo_create(surface);
    {
      Graphics::CairoDrawSurface drawSurface(context);
      scene.Adapter().GetLightWidgetHost()->Draw(drawSurface);
    }
    cairo_destroy(context);
    cairo_surface_flush(surface);
  }
  cairo_surface_destroy(surface);
}

BENCHMARK(InvokerRoundTripKorva)->Name("InvokerRoundTrip/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK(InvokerRoundTripStd)->Name("InvokerRoundTrip/Std")->Unit(benchmark::kMicrosecond);
BENCHMARK(KnobToPixelsKorva)->Name("KnobToPixels/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK(KnobToPixelsStd)->Name("KnobToPixels/Std")->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameKorva)->Name("Frame1000x700/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(FrameStd)->Name("Frame1000x700/Std")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  unsetenv("DISPLAY");
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: the invoker's round trip against a bare eventfd round trip; one knob from its invalidation "
      "to pixels on the server against plain cairo on an Xlib surface; a 1000 x 700 window of widgets on the "
      "server against the same frame drawn into an image surface (aim: 1.5 or less).");
}
