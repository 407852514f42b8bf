// The draw surface against the same plain cairo calls on the same image
// surface: 10,000 rectangles, paths and text runs. And text measuring on the
// shared measuring surface against an uncached cairo measurement (a context
// on a new surface with the font set, per text), the work a widget would do
// without the shared surface.
#include "RatioReporter.h"

#include "Korva/Graphics/Text/CFont.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Graphics/Drawing/DrawingFunctions.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Text/TextMeasuring.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>

namespace {
using namespace Korva::Graphics;

// Shapes drawn in one timed iteration, and the factor that turns iterations into items processed.
// The loop index also places each shape: x is its low 7 bits and y the next 7, so index 300 lands
// at x 44, y 2. No position repeats before 16,384 shapes.
constexpr int kShapes = 10000;
// Four entries, so that index & 3 cycles through them without a range check. A change in their
// number needs the mask changed in all four text benchmarks.
const char* const kLabels[] = {"Gain", "Frequency 1.2 kHz", "Output -6.0 dB", "Mix 50 %"};

struct CTarget
{
  // The context is made from the image, so the image has to stay declared first: members are
  // initialised in the order of their declaration, not of this list.
  CTarget() : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256)), context(cairo_create(image)) {}
  ~CTarget()
  {
    cairo_destroy(context);
    cairo_surface_destroy(image);
  }
  cairo_surface_t* image;
  cairo_t* context;
};

// Both sides of every text pair take their font from here, so they work with the same face and
// size.
CFontDescription LabelFont()
{
  CFontDescription description;
  description.SetFaceName("Arial");
  description.SetSize(12, 1);
  return description;
}

void RectanglesKorva(benchmark::State& state)
{
  CTarget target;
  // Declared after the target, so it is destroyed before the cairo context it draws on.
  CairoDrawSurface surface(target.context);
  for (auto _ : state)
    for (int index = 0; index < kShapes; ++index)
    {
      // The red part changes with every shape (index 51 gives 0.2), so the cost of setting a new
      // source is part of each rectangle.
      surface.GetSource().SetRGB((index & 255) / 255.0, 0.5, 0.25);
      FillRectangle(surface, Korva::Core::C2DRectangle(index & 127, (index >> 7) & 127, 17, 9));
    }
  state.SetItemsProcessed(state.iterations() * kShapes);
}

void RectanglesStd(benchmark::State& state)
{
  CTarget target;
  cairo_t* c = target.context;
  for (auto _ : state)
    for (int index = 0; index < kShapes; ++index)
    {
      cairo_set_source_rgb(c, (index & 255) / 255.0, 0.5, 0.25);
      // The fill below keeps its path. Without a new path here each fill would also draw all
      // earlier rectangles again.
      cairo_new_path(c);
      cairo_rectangle(c, index & 127, (index >> 7) & 127, 17, 9);
      cairo_fill_preserve(c);
    }
  state.SetItemsProcessed(state.iterations() * kShapes);
}

void PathsKorva(benchmark::State& state)
{
  CTarget target;
  CairoDrawSurface surface(target.context);
  IDrawPath& path = surface.GetPath();
  for (auto _ : state)
    for (int index = 0; index < kShapes; ++index)
    {
      const double x = index & 127, y = (index >> 7) & 127;
      // Starts the shape afresh. The path is built once and then serves both the fill and the
      // stroke, as the preserving calls do in PathsStd.
      path.Clear();
      path.MoveTo(x, y);
      path.LineTo(x + 20, y + 3);
      path.CurveTo(x + 25, y + 10, x + 10, y + 20, x + 2, y + 12);
      path.Close();
      surface.GetSource().SetRGBA(0.2, 0.4, 0.8, 0.7);
      surface.FillPath();
      surface.GetSource().SetRGB(0, 0, 0);
      surface.StrokePath();
    }
  state.SetItemsProcessed(state.iterations() * kShapes);
}

void PathsStd(benchmark::State& state)
{
  CTarget target;
  cairo_t* c = target.context;
  for (auto _ : state)
    for (int index = 0; index < kShapes; ++index)
    {
      const double x = index & 127, y = (index >> 7) & 127;
      cairo_new_path(c);
      cairo_move_to(c, x, y);
      cairo_line_to(c, x + 20, y + 3);
      cairo_curve_to(c, x + 25, y + 10, x + 10, y + 20, x + 2, y + 12);
      cairo_close_path(c);
      cairo_set_source_rgba(c, 0.2, 0.4, 0.8, 0.7);
      cairo_fill_preserve(c);
      cairo_set_source_rgb(c, 0, 0, 0);
      cairo_stroke_preserve(c);
    }
  state.SetItemsProcessed(state.iterations() * kShapes);
}

void TextRunsKorva(benchmark::State& state)
{
  CTarget target;
  CairoDrawSurface surface(target.context);
  // Made before the timed loop, so that the cost of creating a font stays out of the result.
  CFont font(LabelFont());
  surface.SetFont(&font);
  surface.GetSource().SetRGB(0, 0, 0);
  for (auto _ : state)
    for (int index = 0; index < kShapes; ++index)
    {
      surface.GetPath().MoveTo(index & 127, 12 + ((index >> 7) & 127));
      surface.WriteText(kLabels[index & 3]);
    }
  state.SetItemsProcessed(state.iterations() * kShapes);
}

void TextRunsStd(benchmark::State& state)
{
  CTarget target;
  cairo_t* c = target.context;
  CFont font(LabelFont());
  // Takes the face and size out of a CFont, so the plain side draws with the very font of the
  // other side.
  cairo_set_font_face(c, font.GetNativeFont()->GetCairoFontFace());
  cairo_set_font_size(c, font.GetNativeFont()->GetSize());
  cairo_set_source_rgb(c, 0, 0, 0);
  for (auto _ : state)
    for (int index = 0; index < kShapes; ++index)
    {
      // The y given to cairo is the text's baseline. The added 12, the font size, leaves room for
      // the first row's letters. The move is needed each time because showing text advances the
      // current point.
      cairo_move_to(c, index & 127, 12 + ((index >> 7) & 127));
      cairo_show_text(c, kLabels[index & 3]);
    }
  state.SetItemsProcessed(state.iterations() * kShapes);
}

void MeasureKorva(benchmark::State& state)
{
  CFont font(LabelFont());
  int index = 0;
  // One text an iteration, with the label changing each time. DoNotOptimize keeps the compiler
  // from dropping a result nobody reads.
  for (auto _ : state)
    benchmark::DoNotOptimize(MeasureText(kLabels[index++ & 3], &font, nullptr, 1.0));
}

void MeasureStd(benchmark::State& state)
{
  CFont font(LabelFont());
  int index = 0;
  for (auto _ : state)
  {
    // Measuring draws nothing, so 2 by 2 pixels are enough. Creating and destroying the surface
    // and context inside the loop is the cost being compared.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    cairo_t* c = cairo_create(image);
    cairo_set_font_face(c, font.GetNativeFont()->GetCairoFontFace());
    cairo_set_font_size(c, font.GetNativeFont()->GetSize());
    cairo_text_extents_t extents;
    cairo_text_extents(c, kLabels[index++ & 3], &extents);
    cairo_font_extents_t line;
    cairo_font_extents(c, &line);
    benchmark::DoNotOptimize(extents);
    benchmark::DoNotOptimize(line);
    cairo_destroy(c);
    cairo_surface_destroy(image);
  }
}

// The two sides of a pair share the name before the slash and the same time unit.
BENCHMARK(RectanglesKorva)->Name("Rectangles10000/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(RectanglesStd)->Name("Rectangles10000/Std")->Unit(benchmark::kMillisecond);
BENCHMARK(PathsKorva)->Name("Paths10000/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(PathsStd)->Name("Paths10000/Std")->Unit(benchmark::kMillisecond);
BENCHMARK(TextRunsKorva)->Name("TextRuns10000/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(TextRunsStd)->Name("TextRuns10000/Std")->Unit(benchmark::kMillisecond);
BENCHMARK(MeasureKorva)->Name("MeasureText/Korva");
BENCHMARK(MeasureStd)->Name("MeasureText/Std");
} // namespace

// Replaces the library's standard main, so that the run goes through RunWithRatios and its result
// becomes the exit code.
int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(argc, argv);
}
