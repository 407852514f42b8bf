// The control setup dialogs of a 300-parameter plug-in, opened one after
// another on an Xvfb of the benchmark's own as a user opens them from each
// parameter's menu: each dialog builds its private model, its window and
// its table of controls, and is pumped until its first frame is on the
// server (a pixel of the window reads back as the control background),
// then closed. Against the ideal of the same work without the dialog: a
// tool panel holding the same number of bare toolkit controls (two lists,
// five buttons standing in for the boxes, fields and toggle, and the
// eighteen text labels in one light-widget view) at fixed places, pumped to
// its first frame and closed. "ms_per_dialog" is one opening (aim: a first
// frame under 200 ms).
#include "RatioReporter.h"

#include "Common/Korva/AppEngine/PluginEditor/ControlSetup/SetupDialogTestSupport.h"
#include "Korva/AppEngine/PluginEditor/ControlSetup/CGUIControlSetupDialog.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/GUI/Widgets/CButton.h"
#include "Korva/GUI/Widgets/CDropDownListWidgetBase.h"
#include "Korva/Graphics/Drawing/CColorDrawer.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "X11BenchmarkDisplay.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Korva;
namespace NG = Platform::NativeGUI;

constexpr int kParameters = 300;
constexpr int kLabels = 18;

// One Xvfb and the X11 back end for the whole program.
class CScene
{
public:
  static CScene& Get()
  {
    static CScene scene;
    return scene;
  }
  bool IsReady() const { return m_display.IsReady(); }

  void Pump() { m_display.Pump(); }
  // Pumps until the window's corner shows the dialogs' background (about
  // 2 s at most).
  bool PumpUntilDrawn(GUI::CWindow& window)
  {
    for (int i = 0; i < 2000; ++i)
    {
      Pump();
      if (window.HasNativeWindow() && CornerPixel(window) == Background())
        return true;
      usleep(200);
    }
    return false;
  }

private:
  static unsigned long Background()
  {
    const Core::CColor colour = GUI::GetSystemColor(2);
    return (static_cast<unsigned long>(colour.red) << 16) | (colour.green << 8) | colour.blue;
  }
  unsigned long CornerPixel(GUI::CWindow& window)
  {
    return m_display.Pixel(static_cast<Window>(window.GetNativeWindow()->GetNativeHandle()), 2, 2);
  }

  Benchmarks::CX11BenchmarkDisplay m_display;
};

// The plug-in: 300 parameters with a unit and one control setting each.
struct SPlugin
{
  SPlugin()
  {
    for (int index = 0; index < kParameters; ++index)
    {
      auto& info = *parameters.emplace_back(std::make_unique<DataModel::Objects::CParamInfo>(
        DataModel::Objects::kReal, ("Param " + std::to_string(index + 1)).c_str(), "dB"));
      info.SetMin(-60.0);
      info.SetMax(12.0);
      settings.push_back(std::make_unique<Audio::Plugin::CInputMIDICCSetting>());
    }
  }
  std::vector<std::unique_ptr<DataModel::Objects::CParamInfo>> parameters;
  std::vector<std::unique_ptr<Audio::Plugin::CInputMIDICCSetting>> settings;
  Audio::Plugin::Testing::CTestMessage message;
  Audio::Plugin::Testing::CCountingCapture capture;
};

// The ideal: the same number of toolkit controls at fixed places.
class CBareControlsWindow : public GUI::CWindow
{
public:
  CBareControlsWindow() { SetContent(&m_content, 0); }
  ~CBareControlsWindow() override
  {
    if (HasNativeWindow())
      Close();
    SetContent(nullptr, 0);
  }

protected:
  bool CreateNative(NG::INativeWindow* parent) override
  {
    const Core::C2DSize size(680, 70);
    SetSize(size);
    if (!CreateToolPanel(parent))
      return false;
    GetNativeWindow()->SetContentSize({size.width, size.height});
    m_content.SetSize(size);
    if (!m_content.Create(static_cast<GUI::IWindow&>(*this)))
      return false;
    auto root = std::make_unique<GUI::CLightWidgetAdapter>(
      new GUI::LightWidgets::CGraphicsLightWidget(new Graphics::CColorDrawer(GUI::GetSystemColor(2), true), true), true);
    root->GetRoot()->SetSize(size);
    root->SetSize(size);
    if (!root->CreateIn(m_content))
      return false;
    for (int label = 0; label < kLabels; ++label)
    {
      auto* text = new GUI::LightWidgets::CTextLightWidget(true, true);
      text->GetText().SetValue(label % 2 == 0 ? "Control" : "Response");
      text->SetPosition(Core::C2DPoint(10 + (label / 2) * 70, 10 + (label % 2) * 16));
      root->GetRoot()->InsertChild(text, true, nullptr);
    }
    for (int list = 0; list < 2; ++list)
    {
      auto widget = std::make_unique<GUI::Widgets::CDropDownList>();
      widget->SetPosition(Core::C2DPoint(80 + list * 300, 44));
      widget->SetSize(Core::C2DSize(90, widget->GetSize().height));
      (void)widget->CreateIn(*root);
      widget->AddItem("CC");
      widget->AddItem("Note");
      widget->SelectItem(0);
      m_controls.push_back(std::move(widget));
    }
    for (int button = 0; button < 5; ++button)
    {
      auto widget = std::make_unique<GUI::Widgets::CButton>();
      widget->SetText("0");
      widget->SetPosition(Core::C2DPoint(180 + button * 45, 44));
      widget->SetSize(Core::C2DSize(40, widget->GetSize().height));
      (void)widget->CreateIn(*root);
      m_controls.push_back(std::move(widget));
    }
    m_controls.push_back(std::move(root));
    return true;
  }
  void OnNativeDestroy() override
  {
    CWindow::OnNativeDestroy();
    while (!m_controls.empty())
      m_controls.pop_back();
  }

private:
  GUI::Dialogs::CDialogBackground m_content;
  std::vector<std::unique_ptr<GUI::CWidget>> m_controls;
};

template <class Open>
void RunOpenings(benchmark::State& state, Open open)
{
  CScene& scene = CScene::Get();
  if (!scene.IsReady())
  {
    state.SkipWithError("no Xvfb");
    return;
  }
  double slowest = 0;
  double total = 0;
  int openings = 0;
  for (auto _ : state)
    for (int index = 0; index < kParameters; ++index)
    {
      const auto start = std::chrono::steady_clock::now();
      if (!open(scene, index))
      {
        state.SkipWithError("a dialog was not drawn");
        return;
      }
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      slowest = std::max(slowest, ms);
      total += ms;
      ++openings;
    }
  state.counters["dialogs"] = openings;
  state.counters["slowest_ms"] = slowest;
  state.counters["ms_per_dialog"] = openings > 0 ? total / openings : 0.0;
}

void OpenControlSetupKorva(benchmark::State& state)
{
  SPlugin plugin;
  RunOpenings(state, [&](CScene& scene, int index) {
    Audio::Plugin::CGUIControlSetupDialog dialog(*plugin.settings[index], plugin.message, *plugin.parameters[index],
                                                 plugin.capture, false);
    dialog.SetPosition(Core::C2DPoint(40, 40));
    if (!dialog.Create(static_cast<NG::INativeWindow*>(nullptr)))
      return false;
    dialog.Show(true);
    const bool drawn = scene.PumpUntilDrawn(dialog);
    dialog.Close();
    scene.Pump();
    return drawn;
  });
}

void OpenControlSetupStd(benchmark::State& state)
{
  RunOpenings(state, [&](CScene& scene, int) {
    CBareControlsWindow window;
    window.SetPosition(Core::C2DPoint(40, 40));
    if (!window.Create(static_cast<NG::INativeWindow*>(nullptr)))
      return false;
    window.Show(true);
    const bool drawn = scene.PumpUntilDrawn(window);
    window.Close();
    scene.Pump();
    return drawn;
  });
}

BENCHMARK(OpenControlSetupKorva)->Name("OpenControlSetup300/Korva")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenControlSetupStd)->Name("OpenControlSetup300/Std")->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  unsetenv("DISPLAY");
  return Korva::Benchmarks::RunWithRatios(
    argc, argv,
    "Korva / Std: the control setup dialogs of a 300-parameter plug-in opened one after another, each to its first "
    "frame on the server and closed, against a tool panel of the same number of bare toolkit controls doing the "
    "same (aim: under 200 ms a dialog).");
}
