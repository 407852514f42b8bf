// The plug-in editor opened and closed in one parent window, on an Xvfb of
// the benchmark's own, 20 times: each cycle opens the editor of a plug-in
// in the host's view (its default skin loads and the view is made), pumps
// until the skin's first frame is on the server (a pixel of the window
// reads back as the skin's background), then closes it. Against the ideal
// of the same work without the editor: the skin widget alone loading the
// same skin and opening in the same view. Aim: a first frame under 300 ms;
// "rss_growth_kB" is what the process grew from the end of the first cycle
// to the end of the last, "kB_per_cycle" what each cycle after the second
// adds (aim: 0, nothing kept per cycle).
#include "ProcessMemory.h"
#include "RatioReporter.h"

#include "Common/Korva/AppEngine/PluginEditor/CFakeConnections.h"
#include "Common/Korva/AppEngine/PluginEditor/EditorTestSupport.h"
#include "Korva/AppEngine/PluginEditor/CreateAudioPluginSkinGUI.h"
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinWidget.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/Editor/ICustomPluginGUI.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Support/TestFolder.h"
#include "X11BenchmarkDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {
using namespace Korva;
using Benchmarks::ResidentKilobytes;
namespace NG = Platform::NativeGUI;

constexpr int kCycles = 20;
constexpr unsigned long kBackground = 0x285078u;
constexpr const char kSkin[] =
    "<SKIN background_color='#285078' width='360' height='220' text_color='#f0f0f0' font_size='18'>"
    "<COLUMN margin='16' spacing='10'><TEXT value='Trellion'/>"
    "<ROW spacing='10'><svg width='40' height='40' viewBox='0 0 40 40'>"
    "<circle cx='20' cy='20' r='18' fill='#f0c020'/></svg>"
    "<svg width='40' height='40' viewBox='0 0 40 40'><rect width='40' height='40' fill='#e04040'/></svg>"
    "</ROW></COLUMN></SKIN>";

// One Xvfb, one window with a host view, and a plug-in's data folder with
// its default skin, for the whole program.
class CScene
{
public:
  static CScene& Get()
  {
    static CScene scene;
    return scene;
  }
  bool IsReady() const { return m_display.IsReady() && m_window.HasNativeWindow(); }
  NG::INativeView* GetParent() { return m_host.GetNativeView(); }
  Testing::CFakeConnections& GetConnections() { return m_connections; }
  std::string GetSkinPath() const { return m_folder.Join("data/Skins/default.xml"); }

  void Pump() { m_display.Pump(); }
  // Pumps until the window shows the skin's background (about 2 s at most).
  bool PumpUntilDrawn()
  {
    for (int i = 0; i < 2000; ++i)
    {
      Pump();
      if (WindowPixel() == kBackground)
        return true;
      usleep(1000);
    }
    return false;
  }
  // Pumps until the window no longer shows the skin.
  void PumpUntilCleared()
  {
    for (int i = 0; i < 200 && WindowPixel() == kBackground; ++i)
      Pump();
  }

private:
  CScene()
  {
    std::filesystem::create_directories(m_folder.Join("data/Skins"));
    std::ofstream(m_folder.Join("data/Skins/default.xml")) << kSkin;
    m_connections.globals = &m_globals;
    m_connections.paths = &m_paths;
    if (!m_display.IsReady())
      return;
    m_window.SetSize(Core::C2DSize(360, 220));
    m_window.Create(static_cast<NG::INativeWindow*>(nullptr));
    m_host.SetSize(Core::C2DSize(360, 220));
    m_host.Create(static_cast<GUI::IWindow&>(m_window));
    m_window.Show(true);
    for (int i = 0; i < 5; ++i)
      Pump();
  }

  unsigned long WindowPixel()
  {
    return m_display.Pixel(static_cast<Window>(m_window.GetNativeWindow()->GetNativeHandle()), 3, 3);
  }

  Testing::CTestFolder m_folder;
  Testing::CTestDataPaths m_paths{m_folder.GetPath()};
  Audio::Plugin::CAudioPluginDefaultSettings m_globals{m_paths};
  Testing::CFakeConnections m_connections;
  Benchmarks::CX11BenchmarkDisplay m_display;
  Benchmarks::CTitledWindow m_window;
  Benchmarks::CNativeViewWidget m_host;
};

template <class Cycle>
void RunCycles(benchmark::State& state, Cycle cycle)
{
  CScene& scene = CScene::Get();
  if (!scene.IsReady())
  {
    state.SkipWithError("no Xvfb");
    return;
  }
  long afterFirst = 0;
  long afterSecond = 0;
  int done = 0;
  for (auto _ : state)
  {
    if (!cycle(scene))
    {
      state.SkipWithError("the skin was not drawn");
      return;
    }
    if (++done == 1)
      afterFirst = ResidentKilobytes();
    else if (done == 2)
      afterSecond = ResidentKilobytes();
  }
  const long last = ResidentKilobytes();
  state.counters["rss_growth_kB"] = static_cast<double>(last - afterFirst);
  // What each further cycle adds: a leak shows here, a one-time growth of
  // the second cycle (caches filled once) does not.
  state.counters["kB_per_cycle"] = done > 2 ? static_cast<double>(last - afterSecond) / (done - 2) : 0.0;
}

void OpenEditorKorva(benchmark::State& state)
{
  std::unique_ptr<Audio::Plugin::ICustomPluginGUI> editor(Audio::Plugin::CreateAudioPluginSkinGUI());
  RunCycles(state, [&](CScene& scene) {
    editor->Connect(&scene.GetConnections());
    const bool drawn = editor->Open(scene.GetParent()) && scene.PumpUntilDrawn();
    editor->Close();
    editor->Connect(nullptr);
    scene.PumpUntilCleared();
    return drawn;
  });
}

void OpenEditorStd(benchmark::State& state)
{
  auto widget = std::make_unique<AppEngine::CGUISkinWidget>();
  RunCycles(state, [&](CScene& scene) {
    const bool drawn = widget->LoadSkinFile(scene.GetSkinPath().c_str(), nullptr, 1.0) &&
                       widget->CreateIn(scene.GetParent()) && scene.PumpUntilDrawn();
    if (widget->HasNativeView())
      widget->DestroyNativeView();
    widget->UnloadSkin();
    scene.PumpUntilCleared();
    return drawn;
  });
}

BENCHMARK(OpenEditorKorva)->Name("OpenToFirstFrame20/Korva")->Iterations(kCycles)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenEditorStd)->Name("OpenToFirstFrame20/Std")->Iterations(kCycles)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  unsetenv("DISPLAY");
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: opening the plug-in editor in a host's view until its first frame is on the server, then "
      "closing it, against the skin widget alone doing the same with the same skin (aim: under 300 ms a cycle, "
      "no memory growth after the first cycle).");
}
