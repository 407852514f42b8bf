// Model-bound widgets at work.
//
// Frames: 250 film-strip knobs and 250 film-strip meters (20 rows of 25,
// alternating, under an opaque background), every bound parameter given a
// new value each frame, the tree then drawn whole into an image surface at
// device scales 1 and 2: the value's road through the parameter controls and
// viewers, the frame choice, the redraw requests and the drawing. Against
// the same frames blitted from the strip with plain cairo calls (the ideal:
// the frame computed in place and one clipped paint per widget), both sides
// drawing a frame in every iteration. Aim: within 1.3 times the plain calls.
//
// Wheel step: one notch through a knob's mouse control to its parameter (the
// fine mode, the step from the visible positions, the wheel burst's timer
// restarted, the capture, the position turned into a value and stored)
// against setting the same value on the parameter directly.
#include "InterleavedRun.h"
#include "KnobStripFixture.h"
#include "RatioReporter.h"

#include "Korva/DataModel/GUIWidgets/Knobs/CGUIImageParamKnob.h"
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamMeter.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/Graphics/Drawing/CColorDrawer.h"
#include "Korva/Graphics/Resources/CGraphicResourcesManager.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/System/Invokers/ITimerProvider.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Korva;
using Core::C2DPoint;
using Core::C2DSize;
namespace W = DataModel::GUIWidgets;

constexpr int kKnob = 32;
constexpr int kFrames = 64;
constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr int kCount = kColumns * kRows;
constexpr int kPitch = 34;
constexpr int kWidth = kColumns * kPitch + 8;
constexpr int kHeight = kRows * kPitch + 8;

using Benchmarks::CWorkFolder;

std::string WriteStrip(const CWorkFolder& folder) { return Benchmarks::WriteKnobStrip(folder, kKnob, kFrames); }

C2DPoint WidgetAt(int index) { return C2DPoint(4 + (index % kColumns) * kPitch, 4 + (index / kColumns) * kPitch); }

// Every widget's value in frame n of the run.
double ValueOf(int index, int step) { return std::fmod(index * 0.013 + step * 0.037, 1.0); }

// The frame's image at a device scale.
struct CImage : Benchmarks::CScaledImage
{
  explicit CImage(double scale) : CScaledImage(kWidth, kHeight, scale) {}
};

struct CParams
{
  CParams()
  {
    for (auto& param : params)
    {
      param.GetWritableInfo().SetMin(0);
      param.GetWritableInfo().SetMax(1);
    }
  }
  std::vector<DataModel::Objects::CCaptureParam> params = std::vector<DataModel::Objects::CCaptureParam>(kCount);
};

[[gnu::noinline]] void WidgetsFrame(CParams& values, int step, GUI::ILightWidget& root, Graphics::IDrawSurface& surface)
{
  for (int index = 0; index < kCount; ++index)
    values.params[static_cast<size_t>(index)].SetValue(ValueOf(index, step));
  root.GetTreeGraphics()->Draw(surface);
}

// The widget tree of the frames, bound to its parameters, and the image it
// draws into.
class CWidgetFrames
{
public:
  CWidgetFrames(const std::string& strip, double scale)
      : m_root(MakeBackground(), true), m_image(scale), m_surface(m_image.context)
  {
    for (int index = 0; index < kCount; ++index)
    {
      DataModel::Objects::CCaptureParam& param = m_values.params[static_cast<size_t>(index)];
      GUI::CLightWidget* widget = nullptr;
      if (index % 2 == 0)
      {
        auto* knob = new W::CGUIImageParamKnob(&param, nullptr);
        knob->GetKnobGraphics().SetImagesCount(kFrames);
        for (int slot = 0; slot < W::PushableWidget::kStatesCount; ++slot)
          knob->GetKnobGraphics().SetImage(slot, m_manager.CreateImageResource(strip.c_str(), 1.0), nullptr);
        knob->GetKnobGraphics().SizeToImages();
        widget = knob;
      }
      else
      {
        auto* meter = new W::CGUIImageParamMeter(&param);
        meter->GetMeterGraphics().SetImagesCount(kFrames);
        for (int slot = 0; slot < W::InactiveWidget::kStatesCount; ++slot)
          meter->GetMeterGraphics().SetImage(slot, m_manager.CreateImageResource(strip.c_str(), 1.0), nullptr);
        meter->GetMeterGraphics().SizeToImages();
        widget = meter;
      }
      widget->SetPosition(WidgetAt(index));
      m_root.InsertChild(widget, true, nullptr);
    }
    m_root.GetTreeGraphics()->Draw(m_surface); // the strip's device copy
  }
  ~CWidgetFrames() { cairo_surface_flush(m_image.surface); }

  void Frame(int step) { WidgetsFrame(m_values, step, m_root, m_surface); }

private:
  static Graphics::CColorDrawer* MakeBackground()
  {
    auto* background = new Graphics::CColorDrawer(Core::CColor(48, 50, 56), true);
    background->SetSize(C2DSize(kWidth, kHeight));
    return background;
  }

  // The resources outlive the widgets that hold them.
  Graphics::CGraphicResourcesManager m_manager;
  CParams m_values;
  GUI::LightWidgets::CGraphicsLightWidget m_root;
  CImage m_image;
  Graphics::CairoDrawSurface m_surface;
};

// The strip at device resolution, as the image resources keep it.
cairo_surface_t* DeviceStrip(const std::string& path, double scale)
{
  cairo_surface_t* strip = cairo_image_surface_create_from_png(path.c_str());
  cairo_surface_t* device = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::lround(kKnob * scale)),
                                                       static_cast<int>(std::lround(kKnob * kFrames * scale)));
  cairo_t* c = cairo_create(device);
  cairo_scale(c, scale, scale);
  cairo_set_source_surface(c, strip, 0, 0);
  cairo_paint(c);
  cairo_destroy(c);
  cairo_surface_destroy(strip);
  return device;
}

[[gnu::noinline]] void PlainFrame(int step, cairo_t* c, cairo_surface_t* strip, double scale)
{
  cairo_set_source_rgb(c, 48 / 255.0, 50 / 255.0, 56 / 255.0);
  cairo_paint(c);
  for (int index = 0; index < kCount; ++index)
  {
    const int frame = static_cast<int>((kFrames - 1) * ValueOf(index, step) + 0.5);
    const C2DPoint at = WidgetAt(index);
    cairo_save(c);
    cairo_rectangle(c, at.x, at.y, kKnob, kKnob);
    cairo_clip(c);
    cairo_translate(c, at.x, at.y - frame * kKnob);
    cairo_scale(c, 1 / scale, 1 / scale);
    cairo_set_source_surface(c, strip, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_BILINEAR);
    cairo_paint(c);
    cairo_restore(c);
  }
}

// The same frames blitted with plain cairo calls, into an image of their own.
class CPlainFrames
{
public:
  CPlainFrames(const std::string& strip, double scale)
      : m_scale(scale), m_strip(DeviceStrip(strip, scale)), m_image(scale)
  {}
  ~CPlainFrames()
  {
    cairo_surface_flush(m_image.surface);
    cairo_surface_destroy(m_strip);
  }
  CPlainFrames(const CPlainFrames&) = delete;
  CPlainFrames& operator=(const CPlainFrames&) = delete;

  void Frame(int step) { PlainFrame(step, m_image.context, m_strip, m_scale); }

private:
  double m_scale;
  cairo_surface_t* m_strip;
  CImage m_image;
};

// Both sides draw a stretch of frames in every iteration, one after the
// other (InterleavedRun.h), each the same frames of the run into its own
// image: a loaded machine then weighs on both alike. The drawing runs on
// this thread alone: its processor time is the measure.
constexpr int kStretchFrames = 4;

void Widgets(benchmark::State& state, bool ours)
{
  const double scale = state.range(0) / 10.0;
  const CWorkFolder folder;
  const std::string strip = WriteStrip(folder);
  CWidgetFrames widgets(strip, scale);
  CPlainFrames plain(strip, scale);
  int oursStep = 0;
  int theirsStep = 0;
  Korva::Benchmarks::Interleave(
      state, ours,
      [&] { return Korva::Benchmarks::ThreadSecondsOf(kStretchFrames, [&] { widgets.Frame(++oursStep); }); },
      [&] { return Korva::Benchmarks::ThreadSecondsOf(kStretchFrames, [&] { plain.Frame(++theirsStep); }); });
  state.SetItemsProcessed(state.iterations());
}

void WidgetsKorva(benchmark::State& state)
{
  Widgets(state, true);
}
void WidgetsStd(benchmark::State& state)
{
  Widgets(state, false);
}

// ---- one wheel step --------------------------------------------------------

// Keeps the one pending end-of-burst timer, as a timer service would.
class CHeldTimers : public virtual System::ITimerProvider
{
public:
  void AddTimer(int, Core::ICommand* command) override { m_pending = command; }
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override
  {
    if (m_pending == command)
      m_pending = nullptr;
    if (deleteIt)
      delete command;
  }

private:
  Core::ICommand* m_pending = nullptr;
};

class CWheelEvent : public virtual GUI::IMouseWheelEvent
{
public:
  explicit CWheelEvent(int delta) : m_delta(delta) {}
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  int GetDelta() const override { return m_delta; }
  bool IsModifierDown(int) const override { return false; }

private:
  int m_delta;
};

void WheelStepKorva(benchmark::State& state)
{
  CParams values;
  CHeldTimers timers;
  W::CGUIImageParamKnob knob(&values.params[0], &timers);
  knob.GetControl().SetPositionsCount(101);
  GUI::IMouseTarget& mouse = *knob.GetMouseTarget();
  const CWheelEvent up(1), down(-1);
  int step = 0;
  for (auto _ : state)
    mouse.OnMouseWheel((++step & 64) != 0 ? down : up);
  benchmark::DoNotOptimize(values.params[0].GetValue());
  state.SetItemsProcessed(state.iterations());
}

void WheelStepStd(benchmark::State& state)
{
  CParams values;
  DataModel::Objects::CCaptureParam& param = values.params[0];
  int step = 0;
  for (auto _ : state)
  {
    const double delta = (++step & 64) != 0 ? -0.01 : 0.01;
    param.SetValue(std::clamp(param.GetValue() + delta, 0.0, 1.0));
  }
  benchmark::DoNotOptimize(param.GetValue());
  state.SetItemsProcessed(state.iterations());
}

// 300 frames of each side a case: the ratio then holds within a few percent
// on a loaded machine, whatever --benchmark_min_time asks.
BENCHMARK(WidgetsKorva)
    ->Name("KnobsAndMeters500/Korva")
    ->Arg(10)
    ->Arg(20)
    ->UseManualTime()
    ->Iterations(75)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WidgetsStd)
    ->Name("KnobsAndMeters500/Std")
    ->Arg(10)
    ->Arg(20)
    ->UseManualTime()
    ->Iterations(75)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WheelStepKorva)->Name("WheelStep/Korva")->Unit(benchmark::kNanosecond);
BENCHMARK(WheelStepStd)->Name("WheelStep/Std")->Unit(benchmark::kNanosecond);
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: 500 knobs and meters following new values and drawn, against plain cairo blits of the same "
      "frames (aim: 1.3 or less); one wheel notch through a knob against setting the value directly (its cost "
      "is shown in the table above).");
}
