// Opening the plug-in settings dialog of a plug-in of 200 input and 100
// output parameters on the off-screen back end, up to its first frame (the
// window's content drawn once into an image), then closing it: every page's
// widgets and bindings are made at the opening. Against the ideal of the
// same window with the same tabs holding as many plain toolkit widgets of
// the same kinds and sizes, bound to nothing. Aim: a first frame under
// 200 ms on this machine's build.
#include "RatioReporter.h"

#include "Common/Korva/AppEngine/PluginEditor/Settings/SettingsFixture.h"
#include "Korva/AppEngine/PluginEditor/Settings/CPluginSettingsDialog.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/Widgets/CCheckBoxBase.h"
#include "Korva/GUI/Widgets/CDropDownListWidgetBase.h"
#include "Korva/GUI/Widgets/CTextEditBoxBase.h"
#include "Korva/GUI/Widgets/CScrollablePane.h"
#include "Korva/GUI/Widgets/CTabWidget.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Platform/NativeGUI/NativeGUITypes.h"
#include "Platform/NativeGUI/Offscreen/COffscreenView.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <vector>

namespace {
using namespace Korva;
namespace NG = Platform::NativeGUI;

constexpr int kInputs = 200;
constexpr int kOutputs = 100;
// Check boxes, lists and edit boxes of one row of a page.
constexpr int kBoxesPerRow = 3;
constexpr int kListsPerRow = 2;
constexpr int kEditsPerRow = 2;

void DrawFirstFrame(NG::INativeWindow& window)
{
  auto& content = static_cast<NG::COffscreenView&>(window.GetContentView());
  cairo_surface_t* frame = content.Render(1.0);
  benchmark::DoNotOptimize(frame);
  cairo_surface_destroy(frame);
}

void OpenSettingsKorva(benchmark::State& state)
{
  Testing::SSettingsPlugin plugin(kInputs, kOutputs);
  for (auto _ : state)
  {
    Audio::Plugin::CPluginSettingsDialog dialog(plugin.lastMessage, plugin.skinPath, plugin.inputView,
                                                plugin.inputSettings, plugin.outputView, plugin.outputSettings,
                                                &plugin.refreshRate, nullptr, nullptr, nullptr, &plugin.sendMIDI);
    if (!dialog.Open(nullptr, "Global Settings"))
    {
      state.SkipWithError("no window");
      return;
    }
    DrawFirstFrame(*dialog.GetNativeWindow());
    dialog.Close();
  }
}

// The same window, tabs and widget count, without models, bindings or
// labels' texts.
class CPlainWindow : public GUI::CWindow
{
public:
  bool CreateNative(NG::INativeWindow* parent) override
  {
    if (!CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox | NG::kWindowResizable))
      return false;
    GetNativeWindow()->SetContentSize({765, 600});
    m_content = std::make_unique<GUI::Dialogs::CDialogBackground>();
    m_content->SetSize(Core::C2DSize(765, 600));
    if (!m_content->Create(static_cast<GUI::IWindow&>(*this)))
      return false;
    m_tabs.SetSize(Core::C2DSize(757, 560));
    m_tabs.CreateIn(*m_content);
    const int rows = kInputs + kOutputs;
    const int pages = 7;
    for (int page = 0; page < pages; ++page)
    {
      m_pages.push_back(std::make_unique<GUI::Widgets::CScrollablePane>());
      m_pages.back()->SetVerticalScrollBar(true);
      m_pages.back()->SetHorizontalScrollBar(true);
      m_tabs.AddTab(*m_pages.back(), "Page");
      auto page_content = std::make_unique<GUI::Dialogs::CDialogBackground>();
      page_content->SetSize(Core::C2DSize(800, 30 * (rows / pages)));
      page_content->CreateIn(*m_pages.back());
      for (int row = 0; row < rows / pages; ++row)
      {
        for (int i = 0; i < kBoxesPerRow; ++i)
          Add(std::make_unique<DataModel::GUIWidgets::CGUISysParamCheckBox>(nullptr, false), *page_content, row);
        for (int i = 0; i < kListsPerRow; ++i)
          Add(std::make_unique<GUI::Widgets::CDropDownList>(), *page_content, row);
        for (int i = 0; i < kEditsPerRow; ++i)
          Add(std::make_unique<GUI::Widgets::CTextEditBoxBase>(m_text), *page_content, row);
      }
      m_pages.back()->SetContent(page_content.get(), false);
      m_contents.push_back(std::move(page_content));
    }
    return true;
  }
  void OnNativeDestroy() override
  {
    m_tabs.RemoveAllTabs();
    m_widgets.clear();
    m_contents.clear();
    m_pages.clear();
    m_content.reset();
    CWindow::OnNativeDestroy();
  }

private:
  void Add(std::unique_ptr<GUI::CWidget> widget, GUI::CWidget& parent, int row)
  {
    widget->SetPosition(Core::C2DPoint(10 + 60 * static_cast<int>(m_widgets.size() % 7), 5 + 30 * row));
    widget->SetSize(Core::C2DSize(50, 22));
    widget->CreateIn(parent);
    m_widgets.push_back(std::move(widget));
  }

  DataModel::CCaptureText m_text{"0"};
  std::unique_ptr<GUI::CWidget> m_content;
  GUI::Widgets::CTabWidget m_tabs;
  std::vector<std::unique_ptr<GUI::Widgets::CScrollablePane>> m_pages;
  std::vector<std::unique_ptr<GUI::CWidget>> m_contents;
  std::vector<std::unique_ptr<GUI::CWidget>> m_widgets;
};

void OpenSettingsStd(benchmark::State& state)
{
  for (auto _ : state)
  {
    CPlainWindow window;
    if (!window.Create(static_cast<NG::INativeWindow*>(nullptr)))
    {
      state.SkipWithError("no window");
      return;
    }
    DrawFirstFrame(*window.GetNativeWindow());
    window.Close();
  }
}

BENCHMARK(OpenSettingsKorva)->Name("OpenSettings300ToFirstFrame/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSettingsStd)->Name("OpenSettings300ToFirstFrame/Std")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
    argc, argv,
    "Korva / Std: opening the settings dialog of a 300-parameter plug-in to its first frame, over the same window "
    "and widget count bound to nothing; 1 is parity, aim: Korva under 200 ms.");
}
