// The graphs and colour maps drawing, each against the same picture drawn
// with plain cairo calls over precomputed points or pixels (the ideal: no
// model, no axis mapping, no colour computing). Aim: within 1.5 times.
//
// - CurveLine: a continuous curve 1,000 px wide at 4 samples a pixel, as one
//   polyline of its 4,000 samples, and in high-density mode as two points a
//   pixel column (the ideal strokes the same min/max path).
// - XYCurves: 1,024 points as separate segments ("Curve") and as squares
//   filled at once ("Dots").
// - SurfaceMap: a 512 by 256 cell map painted scaled onto its area (its cells
//   kept from the last change; the ideal copies precomputed cells and paints
//   them scaled), and SurfaceMapChanged: the same after a change of the
//   surface, the cells computed again (the ideal computes the same function
//   and colours with plain code).
// - CurveOverTime: one tick (a new slice sampled and coloured into the ring)
//   and one drawing of the ring's two parts (the ideal writes a precomputed
//   column and paints the same two parts).
#include "RatioReporter.h"

#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveOverTimeColorMap.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUISurfaceColorMap.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CXYCurvesViewer.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/Graphics/Drawing/CHSVColorRange.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IFunction.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {
using namespace Korva;
using Core::C2DSize;
namespace W = DataModel::GUIWidgets;

// A fast sine inside a slow one. The product stays within -1 and 1, so values lie between 0.1 and
// 0.9 and never touch the edge of a 0 to 1 axis. The fast part has a period of about 0.021, or 21
// pixels on the 1,000 pixel curve, so neighbouring samples differ clearly. The plain versions
// evaluate this same class directly.
class CCurveFunction : public virtual Math::IFunction
{
public:
  double Evaluate(double x) const override { return 0.5 + 0.4 * std::sin(x * 300) * std::sin(x * 5); }
  // The class has no state, so a new object is a full copy.
  Math::IFunction* Clone() const override { return new CCurveFunction; }
  const char* GetTypeId() const override { return "benchmark-curve"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return false; }
};

// Rings around the middle of the unit square: the value is 1 at the centre (0.5, 0.5) and swings
// between 0 and 1 with a period of about 0.157 in distance. Neighbouring cells therefore get
// different colours over the whole map.
class CSurfaceFunction : public virtual Math::IBinaryFunction
{
public:
  double Evaluate(double x, double y) const override { return 0.5 + 0.5 * std::cos(std::hypot(x - 0.5, y - 0.5) * 40); }
  Math::IBinaryFunction* Clone() const override { return new CSurfaceFunction; }
  const char* GetTypeId() const override { return "benchmark-surface"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return false; }
};

// The one description used for every axis of the curve and surface models, matching the 0 to 1
// arguments that the plain versions pass to the same functions.
DataModel::Objects::CParamInfo Unit()
{
  return DataModel::Objects::CParamInfo(DataModel::Objects::kReal, "u", nullptr, nullptr, nullptr, 0, 1, 0);
}

// A curve over CCurveFunction with both axes described. The benchmarks hand out the address of its
// curve, so they declare the model before the viewer that uses it, and it is destroyed after that
// viewer.
struct CCurveModel
{
  CCurveModel() : curve(new CCurveFunction, 1)
  {
    curve.GetWritableInfo().SetXInfo(Unit());
    curve.GetWritableInfo().SetYInfo(Unit());
  }
  DataModel::Objects::CCaptureCurve curve;
};

struct CImage
{
  // The context is created from the surface, which works because the surface is the first of the
  // two members declared.
  CImage(int width, int height)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), context(cairo_create(surface))
  {
  }
  ~CImage()
  {
    cairo_destroy(context);
    cairo_surface_destroy(surface);
  }
  // Makes every pixel transparent. The save and restore bring back the normal operator; otherwise
  // whatever is drawn next would erase too. Line width and antialiasing set before the loop also
  // survive. Both sides of a pair that clears do so inside the timed loop, so the cost is shared.
  void Clear()
  {
    cairo_save(context);
    cairo_set_operator(context, CAIRO_OPERATOR_CLEAR);
    cairo_paint(context);
    cairo_restore(context);
  }
  cairo_surface_t* surface;
  cairo_t* context;
};

constexpr int kCurveWidth = 1000, kCurveHeight = 200;

// Only the clearing and the drawing are timed; the model, the graph and its settings are ready
// before the loop. The dense flag selects the high-density mode, and CurvePoints follows the same
// flag for the plain side.
void CurveKorva(benchmark::State& state, bool dense)
{
  CCurveModel model;
  W::CGUICurveViewer graph(&model.curve);
  W::CCurveGraphics& g = graph.GetCurveGraphics();
  g.SetSampleRate(4);
  g.SetHighDensityMode(dense);
  g.SetSize(C2DSize(kCurveWidth, kCurveHeight));
  CImage image(kCurveWidth, kCurveHeight);
  Graphics::CairoDrawSurface surface(image.context);
  for (auto _ : state)
  {
    image.Clear();
    g.Draw(surface);
  }
  cairo_surface_flush(image.surface);
}

// The samples the graph draws, in device coordinates.
std::vector<std::pair<double, double>> CurvePoints(bool dense)
{
  const CCurveFunction f;
  std::vector<std::pair<double, double>> points;
  // Four samples a pixel, the same rate that CurveKorva sets on its graph.
  const int samples = kCurveWidth * 4;
  for (int i = 0; i < samples; ++i)
  {
    const double u = i / 4.0;
    // Device y grows downwards, so the value is subtracted from the bottom: 0 gives 199.5, 0.5
    // gives 100 and 1 gives 0.5. The half pixels put the points on pixel centres. Sample 6 has u =
    // 1.5 and so x = 2.
    points.emplace_back(u + 0.5, kCurveHeight - 0.5 - f.Evaluate(u / (kCurveWidth - 1)) * (kCurveHeight - 1));
  }
  if (!dense)
    return points;
  std::vector<std::pair<double, double>> columns;
  for (int c = 0; c < kCurveWidth; ++c)
  {
    // Start values far outside the 200 pixel height, so the column's first sample replaces both.
    double low = 1e9, high = -1e9;
    for (int k = 0; k < 4; ++k)
    {
      low = std::min(low, points[c * 4 + k].second);
      high = std::max(high, points[c * 4 + k].second);
    }
    // Every second column swaps its ends, so the joining line stays on one side: column 0 runs
    // from high to low, column 1 starts at its own low and ends at its high, where column 2
    // begins. This turns 4,000 samples into 2,000 points.
    const bool odd = c % 2 == 1;
    columns.emplace_back(c + 0.5, odd ? low : high);
    columns.emplace_back(c + 0.5, odd ? high : low);
  }
  return columns;
}

void CurveStd(benchmark::State& state, bool dense)
{
  // Computed before the loop, so the timing holds no evaluation of the function.
  const std::vector<std::pair<double, double>> points = CurvePoints(dense);
  CImage image(kCurveWidth, kCurveHeight);
  cairo_set_antialias(image.context, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(image.context, 1);
  for (auto _ : state)
  {
    image.Clear();
    cairo_new_path(image.context);
    // The path opens with point 0, which is why the loop below begins at 1. The list is never
    // empty, as its length comes from the constant width.
    cairo_move_to(image.context, points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i)
      cairo_line_to(image.context, points[i].first, points[i].second);
    cairo_set_source_rgb(image.context, 0, 0, 0);
    cairo_stroke(image.context);
  }
  cairo_surface_flush(image.surface);
}

constexpr int kXYSide = 400, kXYPoints = 1024;

// The style number goes straight to the graph here, while XYStd compares it with kCurve to choose
// its branch, so both sides of a pair have to be registered with the same number.
void XYKorva(benchmark::State& state, int style)
{
  // Two models of the same function, one for each axis, so x and y are equal at each position and
  // the picture lies on a diagonal.
  CCurveModel x, y;
  W::CXYCurvesViewer xy(nullptr);
  xy.GetXViewer().ConnectCurve(&x.curve);
  xy.GetYViewer().ConnectCurve(&y.curve);
  W::CXYCurvesGraphics& g = xy.GetCurvesGraphics();
  g.SetPositionsCount(kXYPoints);
  g.SetGraphStyle(style);
  g.SetLineWidth(2);
  g.SetSize(C2DSize(kXYSide, kXYSide));
  CImage image(kXYSide, kXYSide);
  Graphics::CairoDrawSurface surface(image.context);
  for (auto _ : state)
  {
    image.Clear();
    g.Draw(surface);
  }
  cairo_surface_flush(image.surface);
}

void XYStd(benchmark::State& state, int style)
{
  const CCurveFunction f;
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < kXYPoints; ++i)
  {
    // Dividing by 1,023 makes the first point fall on 0 and the last on 1.
    const double t = double(i) / (kXYPoints - 1);
    // The y axis is turned over, so x + y is 399 for each point: a value of 0.5 gives (199.5,
    // 199.5), a value of 0.1 gives (39.9, 359.1).
    points.emplace_back(f.Evaluate(t) * (kXYSide - 1), (kXYSide - 1) - f.Evaluate(t) * (kXYSide - 1));
  }
  CImage image(kXYSide, kXYSide);
  cairo_t* c = image.context;
  cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(c, 2);
  for (auto _ : state)
  {
    image.Clear();
    cairo_set_source_rgb(c, 0, 0, 0);
    // Each segment gets its own path and stroke, 1,023 in all, since that is how the graph draws
    // this style. One polyline would be a much cheaper picture to compare with.
    if (style == W::CXYCurvesGraphics::kCurve)
      for (int i = 1; i < kXYPoints; ++i)
      {
        cairo_new_path(c);
        cairo_move_to(c, points[i - 1].first, points[i - 1].second);
        cairo_line_to(c, points[i].first, points[i].second);
        cairo_stroke(c);
      }
    else
    {
      // All squares go into one path and are filled by a single call. Each is 2 by 2 pixels,
      // centred on its point.
      cairo_new_path(c);
      for (const auto& [px, py] : points)
        cairo_rectangle(c, px - 1, py - 1, 2, 2);
      cairo_fill(c);
    }
  }
  cairo_surface_flush(image.surface);
}

// Each cell covers 2 by 2 pixels of the image, so painting always includes scaling.
constexpr int kMapColumns = 512, kMapRows = 256, kMapWidth = 1024, kMapHeight = 512;

void SurfaceKorva(benchmark::State& state)
{
  DataModel::Objects::CCaptureSurface model(new CSurfaceFunction, 1);
  model.GetWritableInfo().SetXInfo(Unit());
  model.GetWritableInfo().SetYInfo(Unit());
  model.GetWritableInfo().SetZInfo(Unit());
  W::CGUISurfaceColorMap map(&model);
  map.GetViewer().GetXConfig().SetPositionsCount(kMapColumns);
  map.GetViewer().GetYConfig().SetPositionsCount(kMapRows);
  // The same yellow that the plain versions set as the end of their colour range, so both sides
  // show the same colours.
  map.GetDrawer().SetHighColor(Core::CColor(255, 255, 0));
  map.GetDrawer().SetSize(C2DSize(kMapWidth, kMapHeight));
  CImage image(kMapWidth, kMapHeight);
  Graphics::CairoDrawSurface surface(image.context);
  // Nothing changes between the drawings, so the loop times painting from cells already computed,
  // unlike SurfaceRecomputeKorva.
  for (auto _ : state)
    map.GetDrawer().Draw(surface);
  cairo_surface_flush(image.surface);
}

void SurfaceStd(benchmark::State& state)
{
  const CSurfaceFunction f;
  Graphics::CHSVColorRange range;
  range.SetEndColor(255, 255, 0);
  std::vector<std::uint32_t> cells(size_t(kMapColumns) * kMapRows);
  for (int row = 0; row < kMapRows; ++row)
    for (int column = 0; column < kMapColumns; ++column)
    {
      // Row 0 is the top of the picture but the highest y, hence the 1 minus: row 0 gives y = 1
      // and row 255 gives y = 0. Columns run from x = 0 to x = 1 at column 511.
      const auto rgb = range.GetColorAt(f.Evaluate(column / double(kMapColumns - 1), 1 - row / double(kMapRows - 1)));
      // Packs a pixel as alpha, red, green, blue from the top byte down; yellow (255, 255, 0)
      // becomes 0xFFFFFF00. ARGB32 expects colours multiplied by alpha, and with full alpha they
      // stay as they are.
      cells[size_t(row) * kMapColumns + column] = 0xFF000000u | (rgb.red << 16) | (rgb.green << 8) | rgb.blue;
    }
  cairo_surface_t* bitmap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kMapColumns, kMapRows);
  CImage image(kMapWidth, kMapHeight);
  cairo_t* c = image.context;
  for (auto _ : state)
  {
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, or
    // it may work from stale contents.
    cairo_surface_flush(bitmap);
    // One copy for the whole map is possible because a row of this format takes exactly 512 * 4 =
    // 2,048 bytes, with no padding between rows.
    std::memcpy(cairo_image_surface_get_data(bitmap), cells.data(), cells.size() * 4);
    cairo_surface_mark_dirty(bitmap);
    cairo_save(c);
    cairo_scale(c, double(kMapWidth) / kMapColumns, double(kMapHeight) / kMapRows);
    cairo_set_source_surface(c, bitmap, 0, 0);
    // Filter and extend belong to the source pattern, not to the context, so they are set again
    // after each set_source_surface. Padding repeats the edge cells; without it the smoothing
    // would blend the border with transparent pixels.
    cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
    // Given in cells, as the scale of 2 is already in force; it covers the full 1,024 by 512
    // image. The restore removes both the clip and the scale before the next round.
    cairo_rectangle(c, 0, 0, kMapColumns, kMapRows);
    cairo_clip(c);
    cairo_paint(c);
    cairo_restore(c);
  }
  cairo_surface_flush(image.surface);
  // The last restore has put the earlier source back, so the context no longer holds the bitmap
  // and this releases it.
  cairo_surface_destroy(bitmap);
}

// Every drawing after a change of the surface: the cells computed again,
// against computing the same function and colours with plain code.
void SurfaceRecomputeKorva(benchmark::State& state)
{
  DataModel::Objects::CCaptureSurface model(new CSurfaceFunction, 1);
  model.GetWritableInfo().SetXInfo(Unit());
  model.GetWritableInfo().SetYInfo(Unit());
  model.GetWritableInfo().SetZInfo(Unit());
  W::CGUISurfaceColorMap map(&model);
  map.GetViewer().GetXConfig().SetPositionsCount(kMapColumns);
  map.GetViewer().GetYConfig().SetPositionsCount(kMapRows);
  map.GetDrawer().SetHighColor(Core::CColor(255, 255, 0));
  map.GetDrawer().SetSize(C2DSize(kMapWidth, kMapHeight));
  CImage image(kMapWidth, kMapHeight);
  Graphics::CairoDrawSurface surface(image.context);
  for (auto _ : state)
  {
    // Plays the part of a changed surface. Without it the drawing would reuse its kept cells and
    // measure the same as SurfaceKorva.
    map.GetViewer().Update();
    map.GetDrawer().Draw(surface);
  }
  cairo_surface_flush(image.surface);
}

void SurfaceRecomputeStd(benchmark::State& state)
{
  const CSurfaceFunction f;
  Graphics::CHSVColorRange range;
  range.SetEndColor(255, 255, 0);
  cairo_surface_t* bitmap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kMapColumns, kMapRows);
  CImage image(kMapWidth, kMapHeight);
  cairo_t* c = image.context;
  for (auto _ : state)
  {
    cairo_surface_flush(bitmap);
    // Writes straight into the bitmap, so there is no copy step as in SurfaceStd. Indexing by row
    // * kMapColumns relies on rows without padding. All 131,072 cells are evaluated and coloured
    // in each iteration.
    auto* cells = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(bitmap));
    for (int row = 0; row < kMapRows; ++row)
      for (int column = 0; column < kMapColumns; ++column)
      {
        const auto rgb = range.GetColorAt(f.Evaluate(column / double(kMapColumns - 1), 1 - row / double(kMapRows - 1)));
        cells[row * kMapColumns + column] = 0xFF000000u | (rgb.red << 16) | (rgb.green << 8) | rgb.blue;
      }
    cairo_surface_mark_dirty(bitmap);
    cairo_save(c);
    cairo_scale(c, double(kMapWidth) / kMapColumns, double(kMapHeight) / kMapRows);
    cairo_set_source_surface(c, bitmap, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
    cairo_rectangle(c, 0, 0, kMapColumns, kMapRows);
    cairo_clip(c);
    cairo_paint(c);
    cairo_restore(c);
  }
  cairo_surface_flush(image.surface);
  cairo_surface_destroy(bitmap);
}

// One pixel column for each time slice and one row for each sample along the curve.
constexpr int kHistoryWidth = 512, kHistoryHeight = 256;

// Time moves only when the benchmark sets it, so the number of slices a tick adds does not depend
// on how fast the machine runs.
class CSteppedClock : public System::ITimeProvider
{
public:
  double GetTime() const override { return now; }
  double now = 0;
};

void HistoryKorva(benchmark::State& state)
{
  CCurveModel model;
  CSteppedClock clock;
  // The map is given the addresses of the model's curve and the clock, so both are declared before
  // it and outlive it.
  W::CGUICurveOverTimeColorMap map(&model.curve, nullptr, &clock);
  W::CGUICurveOverTimeColorMapDrawer& d = map.GetDrawer();
  d.SetSize(C2DSize(kHistoryWidth, kHistoryHeight));
  // Five seconds over 512 slices, about 0.0098 s each. Moving the clock by this much makes one new
  // slice due at each tick.
  const double slice = 5.0 / kHistoryWidth; // seconds
  CImage image(kHistoryWidth, kHistoryHeight);
  Graphics::CairoDrawSurface surface(image.context);
  // The first tick, at time 0, is kept out of the timing, so that each timed one follows an
  // earlier tick.
  d.Tick();
  for (auto _ : state)
  {
    // The clock has to move before the tick; otherwise the tick would see no time passed.
    clock.now += slice;
    d.Tick();
    d.Draw(surface);
  }
  cairo_surface_flush(image.surface);
}

void HistoryStd(benchmark::State& state)
{
  const CCurveFunction f;
  Graphics::CHSVColorRange range;
  std::vector<std::uint32_t> column(kHistoryHeight);
  for (int r = 0; r < kHistoryHeight; ++r)
  {
    const auto rgb = range.GetColorAt(f.Evaluate(r / double(kHistoryHeight - 1)));
    // Fills the column from the bottom up: sample 0 goes to row 255 and sample 255 to row 0.
    column[kHistoryHeight - 1 - r] = 0xFF000000u | (rgb.red << 16) | (rgb.green << 8) | rgb.blue;
  }
  cairo_surface_t* ring = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kHistoryWidth, kHistoryHeight);
  CImage image(kHistoryWidth, kHistoryHeight);
  cairo_t* c = image.context;
  int index = 0;
  // Paints a run of neighbouring slices from the ring, stretched to the given width and starting
  // at x.
  auto paint = [&](int firstSlice, int slices, int x, int width) {
    // The older part is empty when the newest slice is the ring's last column. Leaving here also
    // avoids dividing the width by zero slices.
    if (slices <= 0 || width <= 0)
      return;
    cairo_save(c);
    cairo_translate(c, x, 0);
    cairo_scale(c, double(width) / slices, 1);
    // Shifts the ring left so that the first wanted slice lies at the origin.
    cairo_set_source_surface(c, ring, -firstSlice, 0);
    cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
    // The clip is what limits the painting to the wanted slices, as a padded source would
    // otherwise cover the entire image.
    cairo_rectangle(c, 0, 0, slices, kHistoryHeight);
    cairo_clip(c);
    cairo_paint(c);
    cairo_restore(c);
  };
  for (auto _ : state)
  {
    // The write position wraps from 511 back to 0, so the newest slice replaces the oldest and
    // nothing is moved.
    index = (index + 1) % kHistoryWidth;
    cairo_surface_flush(ring);
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(ring));
    // Cairo gives the stride in bytes, and a pixel takes 4 of them.
    const int stride = cairo_image_surface_get_stride(ring) / 4;
    for (int r = 0; r < kHistoryHeight; ++r)
      pixels[r * stride + index] = column[r];
    cairo_surface_mark_dirty(ring);
    // The slice after the newest is the oldest, so the ring is painted in two parts. With index
    // 99, slices 0 to 99 are the newest and go to x 412 to 511, while slices 100 to 511 are older
    // and go to x 0 to 411. With index 511 the first call paints everything and the second returns
    // at once.
    const int newest = index + 1;
    paint(0, newest, kHistoryWidth - newest, newest);
    paint(newest, kHistoryWidth - newest, 0, kHistoryWidth - newest);
  }
  cairo_surface_flush(image.surface);
  cairo_surface_destroy(ring);
}

// The last argument is passed to the function as its flag or style, so one function serves two
// pictures.
BENCHMARK_CAPTURE(CurveKorva, plain, false)->Name("CurveLine1000px/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CurveStd, plain, false)->Name("CurveLine1000px/Std")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CurveKorva, dense, true)->Name("CurveHighDensity1000px/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CurveStd, dense, true)->Name("CurveHighDensity1000px/Std")->Unit(benchmark::kMicrosecond);
// XYStd strokes separate segments only if this number equals kCurve; with any other it fills
// squares.
BENCHMARK_CAPTURE(XYKorva, curve, 1)->Name("XYCurve1024/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(XYStd, curve, 1)->Name("XYCurve1024/Std")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(XYKorva, dots, 0)->Name("XYDots1024/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(XYStd, dots, 0)->Name("XYDots1024/Std")->Unit(benchmark::kMicrosecond);
BENCHMARK(SurfaceKorva)->Name("SurfaceMap512x256/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK(SurfaceStd)->Name("SurfaceMap512x256/Std")->Unit(benchmark::kMicrosecond);
BENCHMARK(SurfaceRecomputeKorva)->Name("SurfaceMap512x256Changed/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK(SurfaceRecomputeStd)->Name("SurfaceMap512x256Changed/Std")->Unit(benchmark::kMicrosecond);
BENCHMARK(HistoryKorva)->Name("CurveOverTimeTickAndDraw/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK(HistoryStd)->Name("CurveOverTimeTickAndDraw/Std")->Unit(benchmark::kMicrosecond);
} // namespace

// The exit code is whatever RunWithRatios returns.
int main(int argc, char** argv) { return Korva::Benchmarks::RunWithRatios(argc, argv); }
