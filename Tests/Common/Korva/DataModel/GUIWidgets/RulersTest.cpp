// Rulers and curve scales: where their labels go, and what they show.
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIRuler.h"

#include "../../Graphics/ImageComparison.h"
#include "../../Graphics/RedrawRecorder.h"
#include "GraphTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;

// Records where each label goes: the translation that opens each state
// saved at the top level of a drawing.
class CLabelPlaces : public Graphics::CairoDrawSurface
{
public:
  explicit CLabelPlaces(cairo_t* cr) : CairoDrawSurface(cr) {}
  // Marks the state as fresh until the next translation, so that only the one that opens it can
  // count as a label's place.
  void SaveState() override
  {
    ++m_depth;
    m_fresh = true;
    CairoDrawSurface::SaveState();
  }
  void RestoreState() override
  {
    --m_depth;
    CairoDrawSurface::RestoreState();
  }
  void Translate(double x, double y) override
  {
    // Depth 1 is a label's own state. Translations inside states nested deeper belong to the
    // drawing of its text and are left out.
    if (m_depth == 1 && m_fresh)
      places.emplace_back(x, y);
    m_fresh = false;
    CairoDrawSurface::Translate(x, y);
  }
  std::vector<std::pair<double, double>> places;

private:
  int m_depth = 0;
  bool m_fresh = false;
};

// Draws onto a throwaway image and returns the labels' places in the order they were drawn, which
// some tests compare as well.
std::vector<std::pair<double, double>> PlacesOf(CGUIRulerGraphics& g, C2DSize size)
{
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  cairo_t* cr = cairo_create(target);
  std::vector<std::pair<double, double>> places;
  {
    CLabelPlaces surface(cr);
    g.Draw(surface);
    // Copied out before the scope ends. The surface draws through cr, so it has to be gone before
    // cr is destroyed.
    places = surface.places;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  return places;
}

std::vector<double> Xs(const std::vector<std::pair<double, double>>& places)
{
  std::vector<double> xs;
  for (const auto& place : places)
    xs.push_back(place.first);
  return xs;
}

// A description from 0 to 10 in which only the default varies, since that is the value where the
// labelling starts.
Objects::CParamInfo Range(double defaultValue)
{
  return Objects::CParamInfo(Objects::kReal, "level", nullptr, nullptr, nullptr, 0, 10, defaultValue);
}

// Eleven positions over 101 pixels lie (101 - 1) / 10 = 10 pixels apart. With the default 5 the
// first label is at 50, then come those above it up to 100, then those below it from 40 down to 0.
TEST(Ruler, PutsElevenLabelsOnA101PixelRulerFromTheDefaultOutwards)
{
  const Objects::CParamInfo atStart = Range(0), inMiddle = Range(5);
  struct
  {
    const Objects::CParamInfo* info;
    std::vector<double> expected;
  } cases[] = {
      {&atStart, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
      {&inMiddle, {50, 60, 70, 80, 90, 100, 40, 30, 20, 10, 0}},
  };
  for (const auto& c : cases)
  {
    CGUIRuler ruler(c.info);
    ruler.GetConfig().SetPositionsCount(11);
    CGUIRulerGraphics& g = ruler.GetRulerGraphics();
    g.SetCenterLabels(false);
    g.SetSize(C2DSize(101, 20));
    // Compares the order as well as the places.
    EXPECT_EQ(Xs(PlacesOf(g, C2DSize(101, 20))), c.expected);
    // Centred: each label moves left by half its own width.
    g.SetCenterLabels(true);
    const std::vector<double> centred = Xs(PlacesOf(g, C2DSize(101, 20)));
    ASSERT_EQ(centred.size(), c.expected.size());
    for (size_t i = 0; i < centred.size(); ++i)
    {
      // The text's width depends on the font, so only bounds are checked: some shift to the left,
      // but less than 20 pixels.
      EXPECT_LT(centred[i], c.expected[i]);
      EXPECT_GT(centred[i], c.expected[i] - 20);
    }
  }
}

TEST(Ruler, VerticalLabelsRiseFromTheBottomAndMarginsNarrowTheRuler)
{
  const Objects::CParamInfo info = Range(0);
  CGUIRuler ruler(&info);
  ruler.GetConfig().SetPositionsCount(3);
  CGUIRulerGraphics& g = ruler.GetRulerGraphics();
  // 1 is vertical: the places now differ in y, and the default 0 comes first, at the bottom.
  g.SetOrientation(1);
  g.SetCenterLabels(false);
  g.SetMargin(5);
  g.SetSize(C2DSize(30, 61));
  // L = 61 - 1 - 10 = 50: tops at 61 - (0 + 5), 61 - (25 + 5), 61 - (50 + 5).
  std::vector<double> ys;
  for (const auto& place : PlacesOf(g, C2DSize(30, 61)))
    ys.push_back(place.second);
  EXPECT_EQ(ys, (std::vector<double>{56, 31, 6}));
}

TEST(Ruler, DrawsNothingWithoutADescriptionAndAtMostALabelAPixel)
{
  CGUIRuler none(nullptr);
  none.GetRulerGraphics().SetSize(C2DSize(50, 20));
  // Without a description there is no range to label, and drawing must cope with the null pointer.
  EXPECT_TRUE(PlacesOf(none.GetRulerGraphics(), C2DSize(50, 20)).empty());
  const Objects::CParamInfo info = Range(0);
  CGUIRuler ruler(&info);
  // Far more positions than pixels: the number of labels must be bounded by the 50 pixel width,
  // not by the count asked for.
  ruler.GetConfig().SetPositionsCount(1 << 30);
  ruler.GetRulerGraphics().SetSize(C2DSize(50, 20));
  EXPECT_LE(PlacesOf(ruler.GetRulerGraphics(), C2DSize(50, 20)).size(), 51u);
  // A default zoomed far out of the view still labels only the view.
  ruler.GetConfig().SetPositionsCount(11);
  ruler.GetConfig().SetZoom(1e9);
  ruler.GetConfig().SetOffset(1);
  EXPECT_LE(PlacesOf(ruler.GetRulerGraphics(), C2DSize(50, 20)).size(), 14u);
}

TEST(Ruler, LooksLikeItsLabelsDrawnOneByOne)
{
  const Objects::CParamInfo info = Range(0);
  CGUIRuler ruler(&info);
  ruler.GetConfig().SetPositionsCount(3);
  CGUIRulerGraphics& g = ruler.GetRulerGraphics();
  g.SetColor(CColor(20, 20, 120));
  g.SetCenterLabels(false);
  g.SetSize(C2DSize(101, 16));
  CRendering ours(C2DSize(101, 16));
  ours.Draw(g);
  // The same texts, placed by hand at 0, 50 and 100.
  Objects::CCaptureParam value;
  // The parameter takes the ruler's own description, so that its values are turned into text in
  // the same way as the labels.
  value.GetWritableInfo() = info;
  Controls::CParamTextViewer text(&value);
  Graphics::CTextDrawer label(text, false);
  label.SetTransparent(true);
  label.SetTextColor(CColor(20, 20, 120));
  label.SetSize(C2DSize(101, 16));
  label.SetAutoSize(true, false);
  CRendering expected(C2DSize(101, 16));
  for (const auto& [x, v] : {std::pair{0, 0.0}, {50, 5.0}, {100, 10.0}})
  {
    // The label shows the parameter through the text viewer, so the value is set first, then the
    // label is fitted to the new text, and only then drawn.
    value.SetValue(v);
    label.UpdateAutoSize();
    expected.Draw(label, C2DPoint(x, 0));
  }
  // Two blank pictures would match as well, so some ink is required before the comparison counts.
  int inked = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 101; ++x)
      inked += ours.At(x, y) != CColor() ? 1 : 0;
  EXPECT_GT(inked, 20) << "three labels show";
  namespace GT = Graphics::Testing;
  EXPECT_TRUE(GT::ImagesMatch(GT::ImageOf(ours.Surface()), GT::ImageOf(expected.Surface())));
}

// The recorder gets one area for each redraw, so the counts show which setters fired and which
// found nothing to change.
TEST(Ruler, RedrawsOnChangesOfItsSettingsAndAxis)
{
  CTestCurve model([](double x) { return x; });
  CGUIXCurveRuler scale(&model.curve);
  CGUIRulerGraphics& g = scale.GetRulerGraphics();
  g.SetSize(C2DSize(80, 20));
  Graphics::Testing::CRedrawRecorder redraws;
  g.GetRedrawEvent().AddListener(redraws);
  g.SetMargin(3);
  g.SetMargin(3);
  g.SetOrientation(0);
  g.SetColor(CColor(1, 2, 3));
  g.SetColor(CColor(1, 2, 3));
  // Five calls, two redraws: the repeated margin and colour and the orientation already in force
  // fire nothing.
  EXPECT_EQ(redraws.areas.size(), 2u);
  // The axis belongs to the viewer, not to the graphics, yet changing it must redraw the ruler
  // too.
  scale.GetViewer().GetXConfig().SetPositionsCount(5);
  EXPECT_EQ(redraws.areas.size(), 3u);
  // The recorder is declared after the ruler and so destroyed before it. Removing it keeps the
  // event from holding on to a dead listener.
  g.GetRedrawEvent().RemoveListener(&redraws);
  CGUIYCurveRuler vertical(&model.curve);
  vertical.GetRulerGraphics().SetSize(C2DSize(30, 80));
  vertical.GetViewer().GetYConfig().SetPositionsCount(3);
  EXPECT_EQ(PlacesOf(vertical.GetRulerGraphics(), C2DSize(30, 80)).size(), 3u) << "the y axis, vertically";
  // Only the height follows the text: the width stays at the 80 set at the start.
  g.FitHeightToText();
  EXPECT_GT(g.GetSize().height, 0);
  EXPECT_EQ(g.GetSize().width, 80);
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
