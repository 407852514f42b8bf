// The curve graph, the grids and the XY curves drawn into image surfaces
// without anti-aliasing and compared pixel by pixel with small pictures.
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveGridViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIGrid.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CXYCurvesViewer.h"

#include "../../Graphics/RedrawRecorder.h"
#include "GraphTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;
const CColor kRed(255, 0, 0);
// Pictures are compared as text, so each test names the one colour it looks for; a curve left in
// another colour would not show up as '#'.
const CLegend kCurveLegend{{'#', kRed}};

// One row of the table below. The expected picture lists its rows from top to bottom, each ended
// by a line break.
struct CCurveCase
{
  const char* name;
  std::function<double(double)> f;
  int graphStyle;
  int positions; // -1 continuous
  bool vertical;
  std::string expected;
};

// Every case gets its own model and viewer, so no samples or settings carry over. On 6 pixels a
// value v lies 5 * v above the bottom row: 0.4 gives 2, which is row 3, and 0.6 gives 3, which is
// row 2.
TEST(CurveGraph, DrawsLinesBarsAndFilledAreasPixelForPixel)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The non-finite values and the single position must leave the surface untouched, not just keep
  // the line off the visible middle.
  const std::string empty = Rows({"......", "......", "......", "......", "......", "......"});
  const CCurveCase cases[] = {
      {"diagonal line", [](double x) { return x; }, CCurveGraphics::kLine, -1, false,
       // Butt caps end on pixel centres: the last pixel of a line is left out.
       Rows({"......", "....#.", "...#..", "..#...", ".#....", "#....."})},
      {"flat line, discrete", [](double) { return 0.4; }, CCurveGraphics::kLine, 6, false,
       Rows({"......", "......", "......", "#####.", "......", "......"})},
      {"vertical diagonal", [](double x) { return x; }, CCurveGraphics::kLine, -1, true,
       Rows({"......", ".#....", "..#...", "...#..", "....#.", ".....#"})},
      {"bars over three positions", [](double x) { return x; }, CCurveGraphics::kBarGraph, 3, false,
       // No bar where the value is the base; each bar ends on the base row's centre.
       Rows({".....#", ".....#", ".....#", "..#..#", "..#..#", "......"})},
      {"filled half", [](double) { return 0.6; }, CCurveGraphics::kFilled, -1, false,
       Rows({"......", "......", "#####.", "#####.", "#####.", "......"})},
      {"NaN is drawn out of sight", [nan](double) { return nan; }, CCurveGraphics::kLine, -1, false, empty},
      {"+infinity out of sight", [inf](double) { return inf; }, CCurveGraphics::kLine, -1, false, empty},
      {"-infinity out of sight", [inf](double) { return -inf; }, CCurveGraphics::kLine, -1, false, empty},
      {"one discrete position draws nothing", [](double x) { return x; }, CCurveGraphics::kLine, 1, false, empty},
  };
  for (const CCurveCase& c : cases)
  {
    CTestCurve model(c.f);
    CGUICurveViewer graph(&model.curve);
    // The positions count decides where the curve is sampled: -1 follows the pixels, while 3
    // samples only x = 0, 0.5 and 1, which gives the bars at columns 0, 2 and 5.
    graph.GetViewer().GetXConfig().SetPositionsCount(c.positions);
    graph.GetViewer().SetVerticalOrientation(c.vertical);
    CCurveGraphics& g = graph.GetCurveGraphics();
    g.SetColor(kRed);
    g.SetGraphStyle(c.graphStyle);
    g.SetSize(C2DSize(6, 6));
    CRendering drawn(C2DSize(6, 6));
    drawn.Draw(g);
    EXPECT_EQ(PictureOf(drawn, 6, 6, kCurveLegend), c.expected) << c.name;
  }
}

// Covers both ways to end up with nothing to draw: a side of length 0, and a full area whose
// sample rate yields no samples. The surface stays 6 by 6 in each case, so stray pixels would be
// seen.
TEST(CurveGraph, DrawsNothingWithoutAreaOrSamples)
{
  CTestCurve model([](double x) { return x; });
  CGUICurveViewer graph(&model.curve);
  CCurveGraphics& g = graph.GetCurveGraphics();
  g.SetColor(kRed);
  for (const C2DSize size : {C2DSize(0, 6), C2DSize(6, 0)})
  {
    g.SetSize(size);
    CRendering drawn(C2DSize(6, 6));
    drawn.Draw(g);
    EXPECT_EQ(PictureOf(drawn, 6, 6, kCurveLegend).find('#'), std::string::npos);
  }
  g.SetSize(C2DSize(6, 6));
  g.SetSampleRate(0);
  CRendering drawn(C2DSize(6, 6));
  drawn.Draw(g);
  EXPECT_EQ(PictureOf(drawn, 6, 6, kCurveLegend).find('#'), std::string::npos) << "sample rate 0";
}

// The points of the path a drawing left on the context, by pixel column.
std::map<int, int> PathPointsPerColumn(cairo_t* cr)
{
  std::map<int, int> columns;
  // cairo hands out a copy of the path that the caller owns, hence the destroy call before the
  // return.
  cairo_path_t* path = cairo_copy_path(cr);
  // An element's length counts its header plus its points, so adding it lands on the next header.
  // Stepping by 1 would read point data as headers.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length)
  {
    const cairo_path_data_t& header = path->data[i];
    // Move and line elements carry exactly one point, stored right after the header. Close
    // elements have none and are not counted.
    if (header.header.type == CAIRO_PATH_MOVE_TO || header.header.type == CAIRO_PATH_LINE_TO)
    {
      double x = path->data[i + 1].point.x, y = path->data[i + 1].point.y;
      // Rounding down maps x = 10.75 to column 10, so the four samples of one pixel are counted
      // together.
      ++columns[static_cast<int>(std::floor(x))];
      (void)y;
    }
  }
  cairo_path_destroy(path);
  return columns;
}

// Checks the mode twice: first by counting the points in the path, then by looking at the painted
// pixels. The count shows that samples were merged, the pixels that the merged points still reach
// their extremes.
TEST(CurveGraph, HighDensityKeepsTwoPointsPerColumnSpanningItsSamples)
{
  // A fast wave: four samples a pixel reach well apart in every column.
  CTestCurve model([](double x) { return 0.5 + 0.4 * std::sin(x * 400); });
  CGUICurveViewer graph(&model.curve);
  CCurveGraphics& g = graph.GetCurveGraphics();
  g.SetSize(C2DSize(100, 50));
  g.SetSampleRate(4);
  for (const bool dense : {false, true})
  {
    g.SetHighDensityMode(dense);
    // The context is made by hand here because the path has to be read from it after Draw has
    // returned. The check relies on the drawing leaving its path in place.
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 50);
    cairo_t* cr = cairo_create(target);
    {
      Graphics::CairoDrawSurface surface(cr);
      g.Draw(surface);
    }
    const std::map<int, int> columns = PathPointsPerColumn(cr);
    int most = 0;
    for (const auto& [column, points] : columns)
      most = std::max(most, points);
    // Dense mode may place at most two points in a column, yet must leave no column out. The plain
    // mode has to reach four somewhere, which proves that the wave really is sampled at rate 4.
    if (dense)
    {
      EXPECT_EQ(most, 2) << "two points per pixel column";
      EXPECT_EQ(columns.size(), 100u);
    }
    else
      EXPECT_GE(most, 4) << "the plain line has every sample";
    cairo_destroy(cr);
    cairo_surface_destroy(target);
  }
  // Each column spans its samples' smallest to largest value.
  g.SetHighDensityMode(true);
  g.SetColor(kRed);
  CRendering dense(C2DSize(100, 50));
  dense.Draw(g);
  for (const int column : {10, 37, 64})
  {
    double low = 1e9, high = -1e9;
    for (int k = 0; k < 4; ++k)
    {
      // Repeats the sampling by hand: 100 pixels span x = 0 to 1 in 99 steps, and 50 rows span the
      // values in 49. Column 10 with k = 2 gives x = 10.5 / 99, a sine of about -1 and v of about
      // 4.9.
      const double v = (0.5 + 0.4 * std::sin((column + k / 4.0) / 99.0 * 400)) * 49;
      low = std::min(low, v);
      high = std::max(high, v);
    }
    // Rows count downwards while values grow upwards, so v is rounded to the nearest row and taken
    // from 49. A v of 4.9 becomes row 44.
    const int top = 49 - static_cast<int>(std::floor(high + 0.5)), bottom = 49 - static_cast<int>(std::floor(low + 0.5));
    bool opaque = false;
    // The pixel halfway between the extremes is painted only if the column's two points are joined
    // by a line.
    dense.At(column, (top + bottom) / 2, &opaque);
    EXPECT_TRUE(opaque) << "column " << column << " between rows " << top << " and " << bottom;
  }
}

// The samples are cached, so each step changes one thing and looks at which row the flat line
// lands on. The order matters, since each expected row builds on the level and axis left by the
// steps before.
TEST(CurveGraph, KeepsItsSamplesUntilTheCurveOrItsAxesChange)
{
  double level = 0.2;
  CTestCurve model([&level](double) { return level; });
  CGUICurveViewer graph(&model.curve);
  CCurveGraphics& g = graph.GetCurveGraphics();
  g.SetColor(kRed);
  g.SetSize(C2DSize(6, 6));
  auto row = [&g] {
    CRendering drawn(C2DSize(6, 6));
    drawn.Draw(g);
    const std::string picture = PictureOf(drawn, 6, 6, kCurveLegend);
    // A picture row takes 7 characters, six pixels and a line break, so the index of the first '#'
    // divided by 7 is its row.
    return static_cast<int>(picture.find('#') / 7);
  };
  // The level 0.2 lies 0.2 * 5 = 1 row above the bottom, which is row 4.
  EXPECT_EQ(row(), 4);
  // The lambda reads this variable, so the function's result changes without any notification.
  // Only the SetValue below announces a change.
  level = 0.8;
  EXPECT_EQ(row(), 4) << "the model did not say it changed";
  model.curve.SetValue(CLambdaFunction([&level](double) { return level; }));
  EXPECT_EQ(row(), 1);
  // Reversing the axis turns 0.8 into 0.2 and brings the line from row 1 back to row 4.
  graph.GetViewer().GetYConfig().SetReverse(true);
  EXPECT_EQ(row(), 4) << "an axis change";
  g.SetSize(C2DSize(6, 11));
  CRendering taller(C2DSize(6, 11));
  taller.Draw(g);
  // With 11 rows the reversed level lies 0.2 * 10 = 2 rows above the bottom, at row 8. The width
  // is still 6, so the divisor stays 7.
  EXPECT_EQ(PictureOf(taller, 6, 11, kCurveLegend).find('#') / 7, 8u) << "a new size";
}

// The value 0.5 on 11 rows puts the line on row 5. The line style accepts a point two rows above
// it but not two rows below, and the bar style accepts the span from the value down to the base.
TEST(CurveGraph, HitTestFollowsTheStyle)
{
  CTestCurve model([](double) { return 0.5; });
  CGUICurveViewer graph(&model.curve);
  CCurveGraphics& g = graph.GetCurveGraphics();
  g.SetSize(C2DSize(11, 11));
  EXPECT_TRUE(g.IsOpaqueAt(C2DPoint(3, 5)));
  EXPECT_TRUE(g.IsOpaqueAt(C2DPoint(3, 3)));
  EXPECT_FALSE(g.IsOpaqueAt(C2DPoint(3, 7)));
  EXPECT_FALSE(g.IsOpaqueAt(C2DPoint(3, 0)));
  g.SetGraphStyle(CCurveGraphics::kBarGraph);
  EXPECT_TRUE(g.IsOpaqueAt(C2DPoint(3, 9))) << "between the value and the base at the bottom";
  EXPECT_FALSE(g.IsOpaqueAt(C2DPoint(3, 2)));
}

TEST(CurveGraph, RedrawsOnChangesOnlyAndReportsExtraPixels)
{
  CTestCurve model([](double x) { return x; });
  CGUICurveViewer graph(&model.curve);
  CCurveGraphics& g = graph.GetCurveGraphics();
  g.SetSize(C2DSize(40, 20));
  Graphics::Testing::CRedrawRecorder redraws;
  g.GetRedrawEvent().AddListener(redraws);
  // Each setter passes a value that differs from the state before it, because the loop expects one
  // redraw on the first call and none on the second.
  const std::function<void()> setters[] = {
      [&] { g.SetColor(kRed); },       [&] { g.SetGraphStyle(2); },      [&] { g.SetSampleRate(2); },
      [&] { g.SetAntiAlias(true); },   [&] { g.SetLineWidth(2); },       [&] { g.SetHighDensityMode(true); },
      [&] { g.SetAntiAliasMode(4); }, [&] { g.SetPenStyle(1); },
  };
  for (const auto& set : setters)
  {
    set();
    ASSERT_EQ(redraws.areas.size(), 1u);
    EXPECT_EQ(redraws.areas[0], Core::C2DRectangle(0, 0, 40, 20));
    set();
    EXPECT_EQ(redraws.areas.size(), 1u) << "the same value again";
    // Emptied after each setter so that the next one again starts from zero recorded areas.
    redraws.areas.clear();
  }
  g.SetAntiAliasMode(0);
  EXPECT_TRUE(redraws.areas.empty());
  // The call reports success but sends no redraw through this event.
  EXPECT_TRUE(g.SetOpacity(0.5));
  EXPECT_TRUE(redraws.areas.empty());
  // Uncapped, this rate would ask for 4e10 samples on 40 pixels. There is no picture to compare;
  // the test passes by finishing.
  g.SetSampleRate(1e9f);
  CRendering drawn(C2DSize(40, 20));
  drawn.Draw(g); // bounded by the largest sample rate
  graph.GetViewer().GetXConfig().SetPositionsCount(1 << 30);
  drawn.Draw(g); // and so is a discrete axis of any count
  Testing::CRecordedParam unused;
  int extra = 0;
  struct CCount : Core::ICommand
  {
    int* count;
    void Execute() override { ++*count; }
  } count;
  count.count = &extra;
  g.GetExtraPixelsChangedEvent().AddListener(count);
  graph.GetViewer().GetXConfig().SetZoom(3);
  EXPECT_EQ(extra, 1);
  // Zoom 3 makes the 40 pixel axis 120 pixels long, 80 more than the widget shows.
  EXPECT_DOUBLE_EQ(g.GetXExtraPixels(), 80);
  // The extra width depends on the size as well as the zoom, so a resize while zoomed has to fire
  // the event again.
  g.SetSize(C2DSize(50, 20));
  EXPECT_EQ(extra, 2);
  EXPECT_DOUBLE_EQ(g.GetYExtraPixels(), 0);
  // Both listeners are declared after the graph and are destroyed before it, so they must be
  // detached while they still exist.
  g.GetExtraPixelsChangedEvent().RemoveListener(&count);
  g.GetRedrawEvent().RemoveListener(&redraws);
  model.curve.SetValue(CLambdaFunction([](double) { return 0.1; }));
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;

// Both coordinates of a point come from the same curve here, so position t lands at (6t, 6 - 6t)
// on the 7 pixel square.
TEST(XYCurves, IdenticalCurvesDrawTheDiagonalAsOneSegmentOrAsDots)
{
  CTestCurve model([](double x) { return x; });
  CXYCurvesViewer graph(&model.curve);
  CXYCurvesGraphics& g = graph.GetCurvesGraphics();
  g.SetColor(CColor(255, 0, 0));
  g.SetSize(C2DSize(7, 7));
  g.SetPositionsCount(2);
  g.SetGraphStyle(CXYCurvesGraphics::kCurve);
  {
    // From (0, 6) to (6, 0) in device coordinates, no half-pixel offset:
    // the one segment crosses the centres of the pixels (i, 5 - i).
    CRendering drawn(C2DSize(7, 7));
    drawn.Draw(g);
    EXPECT_EQ(PictureOf(drawn, 7, 7, kCurveLegend),
              Rows({".....#.", "....#..", "...#...", "..#....", ".#.....", "#......", "......."}));
  }
  g.SetGraphStyle(CXYCurvesGraphics::kDots);
  // Three positions are t = 0, 0.5 and 1. The middle dot spans 1.5 to 4.5 both ways and covers
  // pixels 1 to 3: a centre on the near edge counts, one on the far edge does not.
  g.SetPositionsCount(3);
  g.SetLineWidth(3);
  CRendering drawn(C2DSize(7, 7));
  drawn.Draw(g);
  // Points (0, 6), (3, 3), (6, 0) on pixel corners: squares of side 3
  // centred on them cover the pixels whose centres they hold.
  EXPECT_EQ(PictureOf(drawn, 7, 7, kCurveLegend),
            Rows({"....###", ".###...", ".###...", ".###...", "#......", "#......", "#......"}));
}

TEST(XYCurves, CapsThePositionsCountAndRedrawsOnChangesOnly)
{
  CTestCurve model([](double x) { return x; });
  CXYCurvesViewer graph(&model.curve);
  CXYCurvesGraphics& g = graph.GetCurvesGraphics();
  g.SetSize(C2DSize(7, 7));
  Graphics::Testing::CRedrawRecorder redraws;
  g.GetRedrawEvent().AddListener(redraws);
  g.SetPositionsCount(4);
  EXPECT_TRUE(redraws.areas.empty()) << "4 is the default";
  // The request is cut to the maximum, which still differs from 4, so it counts as one change and
  // redraws once.
  g.SetPositionsCount(1 << 30);
  EXPECT_EQ(g.GetPositionsCount(), CXYCurvesGraphics::kMaxPositionsCount);
  EXPECT_EQ(redraws.areas.size(), 1u);
  g.GetRedrawEvent().RemoveListener(&redraws);
  for (const int count : {1, 0, -5})
  {
    g.SetPositionsCount(count);
    CRendering drawn(C2DSize(7, 7));
    drawn.Draw(g);
    EXPECT_EQ(PictureOf(drawn, 7, 7, kCurveLegend).find('#'), std::string::npos) << count;
  }
  // The points are kept between drawings and made again after a change.
  g.SetPositionsCount(2);
  g.SetGraphStyle(CXYCurvesGraphics::kCurve);
  g.SetColor(CColor(255, 0, 0));
  {
    // This first drawing fills the kept points; without it the next one would have nothing stale
    // to replace.
    CRendering drawn(C2DSize(7, 7));
    drawn.Draw(g);
  }
  // Halving the curve halves both coordinates, so the end point moves from (6, 0) to (3, 3).
  model.curve.SetValue(CLambdaFunction([](double t) { return t / 2; }));
  CRendering moved(C2DSize(7, 7));
  moved.Draw(g);
  // From (0, 6) to (3, 3) now: the old diagonal's top is gone.
  EXPECT_EQ(PictureOf(moved, 7, 7, kCurveLegend),
            Rows({".......", ".......", ".......", "..#....", ".#.....", "#......", "......."}));
  // Zoom 2 makes the 7 pixel height 14, which leaves 7 extra pixels vertically and none
  // horizontally.
  graph.GetYViewer().GetYConfig().SetZoom(2);
  EXPECT_DOUBLE_EQ(g.GetYExtraPixels(), 7);
  EXPECT_DOUBLE_EQ(g.GetXExtraPixels(), 0);
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
