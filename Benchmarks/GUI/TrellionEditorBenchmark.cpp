// The product's editor over the effect's plug-in, with a built-in effect
// loaded in each of its 48 grid cells, on an Xvfb of the benchmark's own:
// - "OpenWith48Cells": opening the editor in a host's window until its first
//   frame is on the server (a pixel of the window reads back as the skin's
//   background), then closing it;
// - "RedrawMetersMoving": one full redraw of the open editor after a burst
//   of audio that moves every meter (a sine of another level each frame),
//   the server having the frame (aim: under 8 ms a frame).
// Against the ideal of the same amount of drawing done with cairo directly
// into the same window: as many plain rectangles and short texts as the
// skin shows (cells, switches, knobs, meters, labels), with, for the open,
// the making and mapping of a window of the editor's size.
#include "RatioReporter.h"

#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/AppEngine/PluginEditor/CSkinWidgetEditorHost.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Editor/IPluginEditor.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/INativeView.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Products/Trellion/TrellionEditor.h"
#include "Support/TestAudioStreams.h"
#include "X11BenchmarkDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>

namespace {
using namespace Korva;
namespace NG = Platform::NativeGUI;
using PluginsFilters::EDeliverable;
namespace Definition = PluginsFilters::TrellionDefinition;

constexpr unsigned long kBackground = 0x1c1f26u;
constexpr const char kChorus[] = "{CB42E04B-F771-4880-82AC-57A284CDB8D0}";
constexpr int kBlock = 256;
// What the default skin draws, counted from its layout: per cell its panel
// and bypass key, per row three keys and two knobs, the 40 macros, the
// header's knobs, keys and switches, the four meters; texts: the cells'
// names, the macros' numbers, the labels of columns, rows and controls.
constexpr int kRectangles = 64 * 2 + 8 * 5 + 40 + 7 + 3 + 4;
constexpr int kTexts = 64 + 40 + 15 + 8 + 18;

// The grid cell r:c's property index (column after column, 8 rows each).
int GridCellProperty(int row, int column)
{
  return 8 * column + (row - 1);
}

class CScene
{
public:
  static CScene& Get()
  {
    static CScene scene;
    return scene;
  }
  bool IsReady() const { return m_ready; }
  Korva::Audio::Plugin::IPluginEditor& Editor() { return *m_plugin->GetEditor(); }
  NG::INativeView* Parent() { return m_view; }
  Display* User() { return m_display.User(); }
  Window ParentWindow() const { return m_parent; }
  Platform::X11::CX11GUI& GUI() { return m_display.GUI(); }
  AppEngine::CGUISkinWidget& Widget() { return m_host->GetWidget(); }
  Core::C2DSize EditorSize() { return m_editorSize; }

  void Pump() { m_display.Pump(); }
  bool PumpUntilDrawn()
  {
    for (int i = 0; i < 2000; ++i)
    {
      Pump();
      if (ParentPixel() == kBackground)
        return true;
      usleep(500);
    }
    return false;
  }
  void PumpUntilCleared()
  {
    for (int i = 0; i < 200 && ParentPixel() == kBackground; ++i)
      Pump();
  }
  // Audio enough to pass the meters' refresh period, at a level of its own.
  void PlayBurst(int frame)
  {
    const float level = 0.05f + 0.9f * static_cast<float>(frame % 16) / 15.0f;
    for (int block = 0; block < 4; ++block)
    {
      m_in.Fill([&](int channel, int k) {
        return level * static_cast<float>(std::sin((m_samples + k) * 0.05 * (channel + 1)));
      });
      Audio::DSP::FilterProcessRecord record;
      record.inputs = &m_in.Streams();
      record.outputs = &m_out.Streams();
      record.samplesCount = kBlock;
      m_plugin->GetAudioProcessor().Process(record);
      m_samples += kBlock;
    }
  }

private:
  CScene()
  {
    (void)Definition::RegisterProductFactories();
    if (!m_display.IsReady())
      return;
    Display* user = m_display.User();
    m_parent = XCreateSimpleWindow(user, DefaultRootWindow(user), 0, 0, 1200, 600, 0, 0, 0xffffff);
    XMapWindow(user, m_parent);
    XSync(user, False);
    m_view = NG::GetNativeGUI().AdoptForeignView(static_cast<uintptr_t>(m_parent));

    auto host = std::make_unique<Audio::Plugin::CSkinWidgetEditorHost>();
    m_host = host.get();
    m_host->GetWidget().SetShowMessages(false);
    Audio::Plugin::PluginCreationRecord record;
    Audio::Plugin::ResetPluginCreationRecord(record);
    record.core = Definition::CreateCore(EDeliverable::kEffect);
    record.editor = Definition::CreateEditorOver(std::move(host), Definition::GetPluginEditorWidgetFactory(),
                                                 EDeliverable::kEffect);
    record.productInfo = &Definition::GetProductInfo(EDeliverable::kEffect);
    record.packageInfo = &Definition::GetPackageInfo();
    record.options = Definition::GetOptions(EDeliverable::kEffect);
    m_plugin = std::make_unique<Audio::Plugin::CAudioPluginFromCore>(
        std::make_unique<Audio::Plugin::CAudioPluginInternals>(record, "Benchmark"));
    Audio::Plugin::ProcessingSettings settings;
    settings.maxBlockSize = kBlock;
    m_plugin->GetAudioProcessor().Initialize(settings, 48000.0);
    m_plugin->GetAudioProcessor().Start();
    m_in.Resize(9, kBlock);
    m_out.Resize(8, kBlock);
    if (m_view == nullptr || m_plugin->GetEditor() == nullptr || !Editor().Open(m_view))
      return;
    m_ready = LoadCells() && PumpUntilDrawn();
    m_editorSize = Editor().GetSize();
    Editor().Close();
    PumpUntilCleared();
  }

  // A chorus in each of the 48 grid cells, through the skin's cell objects
  // as a user's load leaves it.
  bool LoadCells()
  {
    Audio::PluginHost::CBuiltInPluginPropertyValue chorus;
    if (!chorus.LoadPluginById(kChorus))
      return false;
    for (int row = 1; row <= 8; ++row)
      for (int column = 1; column <= 6; ++column)
      {
        const std::string id = "dsp.input_property" + std::to_string(GridCellProperty(row, column));
        Runtime::IDynamicObject* object = Widget().GetModel().GetObjects().GetObject(id.c_str());
        auto* cell = object != nullptr
                         ? static_cast<DataModel::ICaptureCustomProperty*>(object->GetInterface(
                               Runtime::TInterfaceTraits<DataModel::ICaptureCustomProperty>::GetInterfaceId()))
                         : nullptr;
        if (cell == nullptr)
          return false;
        cell->BeginCapture();
        cell->SetValue(chorus);
        cell->EndCapture();
      }
    for (int i = 0; i < 20; ++i)
      Pump();
    return true;
  }

  unsigned long ParentPixel() { return m_display.Pixel(m_parent, 4, 4); }

  Benchmarks::CX11BenchmarkDisplay m_display{"1600x900x24"};
  Window m_parent = 0;
  NG::INativeView* m_view = nullptr;
  Audio::Plugin::CSkinWidgetEditorHost* m_host = nullptr;
  std::unique_ptr<Audio::Plugin::CAudioPluginFromCore> m_plugin;
  Testing::CTestAudioStreams m_in{9, kBlock};
  Testing::CTestAudioStreams m_out{8, kBlock};
  int64_t m_samples = 0;
  Core::C2DSize m_editorSize;
  bool m_ready = false;
};

// The ideal's drawing: the skin's count of rectangles and texts laid out
// over the editor's area.
void DrawPlainScene(cairo_t* context, int width, int height, int frame)
{
  cairo_set_source_rgb(context, 0x1c / 255.0, 0x1f / 255.0, 0x26 / 255.0);
  cairo_paint(context);
  cairo_select_font_face(context, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(context, 10);
  const int columns = 20;
  const double cellWidth = width / static_cast<double>(columns);
  const double cellHeight = height / 20.0;
  for (int i = 0; i < kRectangles; ++i)
  {
    cairo_rectangle(context, (i % columns) * cellWidth + 2, (i / columns) * cellHeight + 2, cellWidth - 4,
                    cellHeight - 4);
    cairo_set_source_rgb(context, 0.17, 0.19, 0.23 + 0.001 * ((i + frame) % 16));
    cairo_fill(context);
  }
  cairo_set_source_rgb(context, 0.85, 0.87, 0.91);
  for (int i = 0; i < kTexts; ++i)
  {
    cairo_move_to(context, (i % columns) * cellWidth + 6, (i / columns) * cellHeight + cellHeight * 0.7);
    cairo_show_text(context, i % 3 == 0 ? "No Plug-in" : (i % 3 == 1 ? "Chorus" : "12"));
  }
}

void OpenKorva(benchmark::State& state)
{
  CScene& scene = CScene::Get();
  if (!scene.IsReady())
  {
    state.SkipWithError("no Xvfb, or the editor did not show");
    return;
  }
  for (auto _ : state)
  {
    const bool drawn = scene.Editor().Open(scene.Parent()) && scene.PumpUntilDrawn();
    scene.Editor().Close();
    scene.PumpUntilCleared();
    if (!drawn)
    {
      state.SkipWithError("the skin was not drawn");
      return;
    }
  }
}

void OpenStd(benchmark::State& state)
{
  CScene& scene = CScene::Get();
  if (!scene.IsReady())
  {
    state.SkipWithError("no Xvfb, or the editor did not show");
    return;
  }
  Display* display = scene.User();
  const Core::C2DSize size = scene.EditorSize();
  int frame = 0;
  for (auto _ : state)
  {
    const Window window = XCreateSimpleWindow(display, scene.ParentWindow(), 0, 0, size.width, size.height, 0, 0, 0);
    XMapWindow(display, window);
    cairo_surface_t* surface = cairo_xlib_surface_create(
        display, window, DefaultVisual(display, DefaultScreen(display)), size.width, size.height);
    cairo_t* context = cairo_create(surface);
    DrawPlainScene(context, size.width, size.height, frame++);
    cairo_destroy(context);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    XSync(display, False);
    XDestroyWindow(display, window);
    XSync(display, False);
  }
}

void RedrawKorva(benchmark::State& state)
{
  CScene& scene = CScene::Get();
  if (!scene.IsReady() || !scene.Editor().Open(scene.Parent()) || !scene.PumpUntilDrawn())
  {
    state.SkipWithError("no Xvfb, or the editor did not show");
    return;
  }
  int frame = 0;
  for (auto _ : state)
  {
    scene.PlayBurst(frame++);
    // The meters' proxies take the new levels at the loop's turn; then the
    // whole editor is drawn and the server has it.
    NG::CRunLoop::GetMain().DispatchPending();
    scene.Widget().Invalidate();
    scene.Widget().RedrawNow();
    XSync(scene.GUI().GetDisplay(), False);
  }
  scene.Editor().Close();
  scene.PumpUntilCleared();
}

void RedrawStd(benchmark::State& state)
{
  CScene& scene = CScene::Get();
  if (!scene.IsReady())
  {
    state.SkipWithError("no Xvfb, or the editor did not show");
    return;
  }
  Display* display = scene.User();
  const Core::C2DSize size = scene.EditorSize();
  cairo_surface_t* surface = cairo_xlib_surface_create(
      display, scene.ParentWindow(), DefaultVisual(display, DefaultScreen(display)), size.width, size.height);
  int frame = 0;
  for (auto _ : state)
  {
    scene.PlayBurst(frame);
    cairo_t* context = cairo_create(surface);
    DrawPlainScene(context, size.width, size.height, frame++);
    cairo_destroy(context);
    cairo_surface_flush(surface);
    XSync(display, False);
  }
  cairo_surface_destroy(surface);
}

BENCHMARK(OpenKorva)->Name("OpenWith48Cells/Korva")->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenStd)->Name("OpenWith48Cells/Std")->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(RedrawKorva)->Name("RedrawMetersMoving/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(RedrawStd)->Name("RedrawMetersMoving/Std")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  unsetenv("DISPLAY");
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: the product's editor with 48 loaded cells opened to its first frame, and fully redrawn with its "
      "meters moving, against cairo drawing as many plain rectangles and texts in the same window (aim: a redraw "
      "under 8 ms).");
}
