// The grids: which columns and rows get main, subdivision and origin lines.
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveGridViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIGrid.h"

#include "../../Graphics/RedrawRecorder.h"
#include "GraphTestSupport.h"

#include <gtest/gtest.h>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;
// Style paints with these colours and the drawings are read back through the same table, so the
// three must stay distinct: if two were equal, the later character in the map would stand for
// both.
const CLegend kGridLegend{{'M', CColor(255, 0, 0)}, {'O', CColor(0, 0, 255)}, {'s', CColor(0, 160, 0)}};

// The range is 0..1 and only the default differs between tests, because the origin line sits at
// the default's position: 0 puts it at the first pixel, 0.5 in the middle.
Objects::CParamInfo Axis(double defaultValue) { return Objects::CParamInfo(Objects::kReal, "a", nullptr, nullptr, nullptr, 0, 1, defaultValue); }

void Style(CGridGraphics& g)
{
  g.SetColor(kGridLegend.at('M'));
  g.SetOriginColor(kGridLegend.at('O'));
  g.SetSubdivColor(kGridLegend.at('s'));
}

// One row (or column) of a drawing.
std::string Across(const CRendering& drawn, int length, bool row, int at)
{
  // Reads one line of pixels into characters. '?' is an opaque pixel of a colour outside the
  // legend. Unlike in PictureOf, a partly covered pixel reads '.' here, the same as an empty one.
  std::string line;
  for (int i = 0; i < length; ++i)
  {
    bool opaque = false;
    const CColor c = row ? drawn.At(i, at, &opaque) : drawn.At(at, i, &opaque);
    char shown = opaque ? '?' : '.';
    for (const auto& [character, colour] : kGridLegend)
      if (opaque && colour == c)
        shown = character;
    line += shown;
  }
  return line;
}

struct CGridCase
{
  const char* name;
  int positions;
  double zoom;
  double defaultValue;
  int subdivisions;
  int length;
  std::string expected;
};

TEST(Grid, PlacesMainSubdivisionAndOriginLinesFromTheDefaultOutwards)
{
  // The spacing of main lines is (length - 1) / (positions - 1) pixels, times the zoom. The first
  // case gives 100 / 10 * 2 = 20, so lines fall on columns 0, 20, 40 and so on to 100; five
  // positions over nine columns give 8 / 4 = 2.
  const CGridCase cases[] = {
      {"11 positions at zoom 2: a line every fifth", 11, 2, 0, 0, 101,
       "O" + std::string(19, '.') + "M" + std::string(19, '.') + "M" + std::string(19, '.') + "M" +
           std::string(19, '.') + "M" + std::string(19, '.') + "M"},
      {"continuous: every column", -1, 1, 0, 0, 8, "OMMMMMMM"},
      // One position puts every value at position 0.
      {"one position: the origin only", 1, 1, 0.5, 0, 9, "O........"},
      {"default in the middle", 5, 1, 0.5, 0, 9, "M.M.O.M.M"},
      {"one subdivision a step", 3, 1, 0, 1, 11, "O.s..M.s..M"},
      // The step beyond the left edge starts at -3.5 pixels: its subdivisions
      // (at -3 and -1) stay outside rather than cover the line at 0.
      {"two subdivisions either side", 3, 1, 0.5, 2, 9, "Ms.sOs.sM"},
  };
  for (const CGridCase& c : cases)
  {
    // The grid gets the addresses of these two, so they are declared before it and outlive it.
    const Objects::CParamInfo x = Axis(c.defaultValue), y = Axis(0);
    CGUIGrid grid(&x, &y);
    grid.GetXConfig().SetPositionsCount(c.positions);
    grid.GetXConfig().SetZoom(c.zoom);
    CGridGraphics& g = grid.GetGridGraphics();
    Style(g);
    // Horizontal lines could cross the row that is read below and hide the gaps between the
    // vertical ones.
    g.SetShowYLines(false);
    g.SetXSubdivCount(c.subdivisions);
    g.SetSize(C2DSize(c.length, 5));
    CRendering drawn(C2DSize(c.length, 5));
    drawn.Draw(g);
    EXPECT_EQ(Across(drawn, c.length, true, 2), c.expected) << c.name;
  }
}

TEST(Grid, DrawsHorizontalLinesUpwardsFromTheOriginAndBothCountsOneLeaveTheXOrigin)
{
  const Objects::CParamInfo x = Axis(0), y = Axis(0);
  CGUIGrid grid(&x, &y);
  CGridGraphics& g = grid.GetGridGraphics();
  Style(g);
  g.SetShowXLines(false);
  grid.GetYConfig().SetPositionsCount(5);
  g.SetSize(C2DSize(5, 9));
  {
    // Five positions over nine rows are 8 / 4 = 2 pixels apart. The origin is in the last row, 8,
    // and the main lines in rows 6, 4, 2 and 0.
    CRendering drawn(C2DSize(5, 9));
    drawn.Draw(g);
    EXPECT_EQ(Across(drawn, 9, false, 2), "M.M.M.M.O") << "rows grow downwards, positions upwards";
  }
  g.SetShowXLines(true);
  grid.GetXConfig().SetPositionsCount(1);
  grid.GetYConfig().SetPositionsCount(1);
  CRendering drawn(C2DSize(5, 9));
  drawn.Draw(g);
  // Lines start on the top pixel's centre, so that pixel is half covered.
  EXPECT_EQ(PictureOf(drawn, 5, 9, kGridLegend),
            Rows({"?....", "O....", "O....", "O....", "O....", "O....", "O....", "O....", "O...."}));
}

TEST(Grid, ACurveGridFollowsItsCurvesAxesAndRedrawsOnTheirChangesOnly)
{
  CTestCurve model([](double v) { return v; });
  CGUICurveGridViewer grid(&model.curve);
  CGridGraphics& g = grid.GetGridGraphics();
  g.SetSize(C2DSize(20, 10));
  Graphics::Testing::CRedrawRecorder redraws;
  g.GetRedrawEvent().AddListener(redraws);
  grid.GetViewer().GetXConfig().SetPositionsCount(3);
  EXPECT_EQ(redraws.areas.size(), 1u);
  for (const std::function<void()>& set : std::initializer_list<std::function<void()>>{
           [&] { g.SetShowXLines(false); }, [&] { g.SetOriginLineWidth(2); }, [&] { g.SetSubdivPenStyle(3); },
           [&] { g.SetYSubdivCount(4); }, [&] { g.SetLineWidth(3); }})
  {
    // Each setter runs twice with the same value: the first call changes something and asks for
    // one redraw, the second changes nothing and must ask for none.
    redraws.areas.clear();
    set();
    set();
    EXPECT_EQ(redraws.areas.size(), 1u);
  }
  g.SetXSubdivCount(1 << 30);
  EXPECT_EQ(g.GetXSubdivCount(), CGridGraphics::kMaxSubdivisions);
  // The recorder is declared after the grid and so is destroyed first; it has to be detached
  // before that.
  g.GetRedrawEvent().RemoveListener(&redraws);
  // A positions count far beyond the pixels draws in bounded time.
  grid.GetViewer().GetXConfig().SetPositionsCount(1 << 30);
  // The loop above switched the vertical lines off. Without this the huge positions count, which
  // concerns those lines, would not be put to the test. The picture itself is not compared; it is
  // enough that Draw returns.
  g.SetShowXLines(true);
  CRendering drawn(C2DSize(20, 10));
  drawn.Draw(g);
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
