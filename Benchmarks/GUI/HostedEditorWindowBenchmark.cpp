// A hosted plug-in's editor opened and closed in our editor window 20 times,
// on an Xvfb of the benchmark's own: each cycle makes the window, opens the
// editor in it, pumps until the editor's first frame is on the server (a
// pixel of its picture reads back as it did when the editor had settled),
// then closes the window. Against the ideal of the same editor opened into
// a bare X11 window made directly with Xlib and adopted as a foreign view,
// the plug-in driven through the same host adapter. Plug-ins: the
// JUCE-built VST3 peer, and Debian's 3 Band EQ (VST2) when installed.
// "kB_per_cycle" is what each cycle after the second adds to the resident
// size, "heap_kB_per_cycle" to the bytes the C heap has handed out (aim: 0
// for both; the resident size also moves with the heap's free pages, the
// heap's count does not).
#include "ProcessMemory.h"
#include "RatioReporter.h"

#include "Korva/AppEngine/HostingGUI/CPluginEditorWindow.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Editor/IPluginEditor.h"
#include "Korva/Audio/VST3Host/Module/CVST3Module.h"
#include "Korva/Audio/VST3Host/Values/CVST3PluginAdapter.h"
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"
#include "KorvaExt/StandAlonePlugin/CXlibErrorsReturn.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "X11BenchmarkDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {
using namespace Korva;
using Benchmarks::ResidentKilobytes;
namespace NG = Platform::NativeGUI;

constexpr int kCycles = 20;
constexpr int kProbe = 8; // the pixel read, from the editor's top-left corner
constexpr const char kDebianVST2[] = "/usr/lib/vst/3BandEQ-vst.so";

double HeapKilobytes()
{
  return static_cast<double>(mallinfo2().uordblks) / 1024.0;
}

// One Xvfb and our X11 back end on it for the whole program; the plug-ins
// connect to it through DISPLAY.
class CScene
{
public:
  static CScene& Get()
  {
    static CScene scene;
    return scene;
  }
  bool IsReady() const { return m_display.IsReady(); }
  Display* GetUser() const { return m_display.User(); }

  void Pump() { m_display.Pump(); }
  unsigned long Pixel(Window window) { return m_display.Pixel(window, kProbe, kProbe); }
  // Pumps until the window's probe shows the expected pixel (about 3 s at most).
  bool PumpUntil(Window window, unsigned long expected)
  {
    for (int i = 0; i < 3000; ++i)
    {
      Pump();
      if (Pixel(window) == expected)
        return true;
      usleep(1000);
    }
    return false;
  }
  void PumpFor(int milliseconds)
  {
    const double until = NG::CRunLoop::NowMs() + milliseconds;
    while (NG::CRunLoop::NowMs() < until)
    {
      Pump();
      NG::CRunLoop::GetMain().RunOnce(NG::kRunLoopDefaultMode, 5);
    }
  }

private:
  CScene()
  {
    if (m_display.IsReady())
      setenv("DISPLAY", m_display.GetName().c_str(), 1);
  }

  // A host's program owns its process, as the standalone does: a failed X
  // request of a hosted editor (the JUCE peer's, on a server without a
  // window manager's atoms) must not end it.
  KorvaExt::StandAlonePlugin::CXlibErrorsReturn m_xlibErrors;
  Benchmarks::CX11BenchmarkDisplay m_display;
};

// A plug-in and its editor's settled picture, learnt from a first opening.
struct SPlugin
{
  std::unique_ptr<Audio::Plugin::IAudioPlugin> plugin;
  unsigned long settled = 0;
};

std::unique_ptr<Audio::Plugin::IAudioPlugin> OpenPlugin(bool vst3)
{
  if (!vst3)
    return std::unique_ptr<Audio::Plugin::IAudioPlugin>(
        std::filesystem::exists(kDebianVST2) ? Audio::VSTHost::OpenVSTPlugin(kDebianVST2, 0) : nullptr);
  std::string error;
  Steinberg::TUID classId{};
  {
    auto module = Audio::VST3Host::CVST3Module::Open(KORVA_JUCE_VST3_PEER, &error);
    if (module == nullptr || !module->FindClass(kVstAudioEffectClass, classId))
      return nullptr;
  }
  return Audio::VST3Host::CVST3PluginAdapter::Open(KORVA_JUCE_VST3_PEER, classId, &error);
}

// The plug-in of the case, opened once, with the probe pixel of its editor
// once it had settled in our window; null when it cannot be had.
SPlugin* GetPlugin(bool vst3)
{
  // The scene first, so that it goes after the plug-ins at exit.
  CScene& scene = CScene::Get();
  static SPlugin plugins[2];
  static bool tried[2] = {false, false};
  SPlugin& entry = plugins[vst3 ? 1 : 0];
  if (!tried[vst3 ? 1 : 0] && scene.IsReady())
  {
    tried[vst3 ? 1 : 0] = true;
    entry.plugin = OpenPlugin(vst3);
    if (entry.plugin != nullptr && entry.plugin->GetEditor() == nullptr)
      entry.plugin.reset();
    if (entry.plugin != nullptr)
    {
      Audio::PluginHost::CPluginEditorWindow window;
      window.SetEditor(entry.plugin->GetEditor(), &entry.plugin->GetProductInfo(), nullptr);
      window.Show(true);
      scene.PumpFor(800);
      entry.settled = scene.Pixel(static_cast<Window>(window.GetEditorView().GetNativeView()->GetNativeHandle()));
      window.Close();
      scene.PumpFor(50);
    }
  }
  return entry.plugin != nullptr ? &entry : nullptr;
}

template <class Cycle>
void RunCycles(benchmark::State& state, bool vst3, Cycle cycle)
{
  SPlugin* plugin = GetPlugin(vst3);
  if (plugin == nullptr)
  {
    state.SkipWithError(vst3 ? "the JUCE peer did not open" : "the Debian VST2 plug-in is not installed");
    return;
  }
  long afterSecond = 0;
  double heapAfterSecond = 0;
  int done = 0;
  for (auto _ : state)
  {
    if (!cycle(CScene::Get(), *plugin))
    {
      state.SkipWithError("the editor's first frame did not come");
      return;
    }
    if (++done == 2)
    {
      afterSecond = ResidentKilobytes();
      heapAfterSecond = HeapKilobytes();
    }
  }
  state.counters["kB_per_cycle"] =
      done > 2 ? static_cast<double>(ResidentKilobytes() - afterSecond) / (done - 2) : 0.0;
  state.counters["heap_kB_per_cycle"] = done > 2 ? (HeapKilobytes() - heapAfterSecond) / (done - 2) : 0.0;
}

// Our window: made, the editor opened in it, its first frame, closed.
bool CycleInOurWindow(CScene& scene, SPlugin& plugin)
{
  Audio::PluginHost::CPluginEditorWindow window;
  if (!window.SetEditor(plugin.plugin->GetEditor(), &plugin.plugin->GetProductInfo(), nullptr))
    return false;
  window.Show(true);
  const bool drawn =
      scene.PumpUntil(static_cast<Window>(window.GetEditorView().GetNativeView()->GetNativeHandle()), plugin.settled);
  window.Close();
  scene.Pump();
  return drawn;
}

// The ideal: a bare top-level X window of the editor's size, made and
// mapped directly, adopted as a foreign view for the same adapter.
bool CycleInABareWindow(CScene& scene, SPlugin& plugin)
{
  Display* display = scene.GetUser();
  Audio::Plugin::IPluginEditor* editor = plugin.plugin->GetEditor();
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 400, 0, 0, 0);
  XMapWindow(display, window);
  XSync(display, False);
  NG::INativeView* view = NG::GetNativeGUI().AdoptForeignView(window);
  bool drawn = false;
  if (view != nullptr && editor->Open(view))
  {
    const Core::C2DSize size = editor->GetSize();
    XResizeWindow(display, window, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
    drawn = scene.PumpUntil(window, plugin.settled);
    editor->Close();
  }
  if (view != nullptr)
    view->Destroy();
  XDestroyWindow(display, window);
  scene.Pump();
  return drawn;
}

void JuceVST3Korva(benchmark::State& state)
{
  RunCycles(state, true, CycleInOurWindow);
}
void JuceVST3Std(benchmark::State& state)
{
  RunCycles(state, true, CycleInABareWindow);
}
void DebianVST2Korva(benchmark::State& state)
{
  RunCycles(state, false, CycleInOurWindow);
}
void DebianVST2Std(benchmark::State& state)
{
  RunCycles(state, false, CycleInABareWindow);
}

BENCHMARK(JuceVST3Korva)->Name("EditorWindow20.JuceVST3/Korva")->Iterations(kCycles)->Unit(benchmark::kMillisecond);
BENCHMARK(JuceVST3Std)->Name("EditorWindow20.JuceVST3/Std")->Iterations(kCycles)->Unit(benchmark::kMillisecond);
BENCHMARK(DebianVST2Korva)
    ->Name("EditorWindow20.DebianVST2/Korva")
    ->Iterations(kCycles)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DebianVST2Std)->Name("EditorWindow20.DebianVST2/Std")->Iterations(kCycles)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  unsetenv("DISPLAY");
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: a hosted editor opened in our editor window until its first frame is on the server, then "
      "closed, against the same editor opened into a bare X11 window made directly (aim: near 1, nothing kept "
      "per cycle).");
}
