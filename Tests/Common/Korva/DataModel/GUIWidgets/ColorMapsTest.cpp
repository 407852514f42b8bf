// The colour scale, the surface colour map and the curve-over-time map:
// their cells compared pixel by pixel, and the history's ring through ticks
// that come on time, late, after long stalls and from the wrong thread.
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIColorScaleViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveOverTimeColorMap.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUISurfaceColorMap.h"

#include "../../Graphics/RedrawRecorder.h"
#include "GraphTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;

Objects::CParamInfo Unit(double defaultValue = 0)
{
  return Objects::CParamInfo(Objects::kReal, "u", nullptr, nullptr, nullptr, 0, 1, defaultValue);
}

// The grey levels (red bytes) of one row, or of one column bottom to top;
// -1 for a transparent pixel.
std::vector<int> Greys(const CRendering& drawn, int length, bool row, int at)
{
  std::vector<int> greys;
  for (int i = 0; i < length; ++i)
  {
    bool opaque = false;
    const CColor c = row ? drawn.At(i, at, &opaque) : drawn.At(at, length - 1 - i, &opaque);
    greys.push_back(opaque ? c.red : c == CColor() ? -1 : -2);
  }
  return greys;
}

TEST(ColorScale, BlackToWhiteOver256PositionsRisesOneGreyACell)
{
  const Objects::CParamInfo info = Unit();
  for (const int orientation : {0, 1})
  {
    CGUIColorScaleViewer scale(&info);
    scale.GetConfig().SetPositionsCount(256);
    CColorScaleGraphics& g = scale.GetScaleGraphics();
    g.SetOrientation(orientation);
    const C2DSize size = orientation == 0 ? C2DSize(256, 3) : C2DSize(3, 256);
    g.SetSize(size);
    CRendering drawn(size);
    drawn.Draw(g);
    const std::vector<int> greys = Greys(drawn, 256, orientation == 0, 1);
    EXPECT_EQ(greys.front(), 0);
    EXPECT_EQ(greys.back(), 255);
    for (int i = 0; i < 256; ++i)
      EXPECT_NEAR(greys[i], i, 1) << "cell " << i << " orientation " << orientation;
    for (int i = 1; i < 256; ++i)
      EXPECT_LE(greys[i - 1], greys[i]);
  }
}

TEST(ColorScale, RedToBluePassesGreenAndNeedsADescriptionAndTwoCells)
{
  const Objects::CParamInfo info = Unit();
  CGUIColorScaleViewer scale(&info);
  scale.GetConfig().SetPositionsCount(3);
  CColorScaleGraphics& g = scale.GetScaleGraphics();
  g.SetLowColor(CColor(255, 0, 0));
  g.SetHighColor(CColor(0, 0, 255));
  g.SetSize(C2DSize(3, 1));
  {
    CRendering drawn(C2DSize(3, 1));
    drawn.Draw(g);
    EXPECT_EQ(PictureOf(drawn, 3, 1, {{'r', CColor(255, 0, 0)}, {'g', CColor(0, 255, 0)}, {'b', CColor(0, 0, 255)}}),
              "rgb\n");
  }
  CGUIColorScaleViewer none(nullptr);
  none.GetScaleGraphics().SetSize(C2DSize(4, 4));
  CGUIColorScaleViewer oneCell(&info);
  oneCell.GetConfig().SetPositionsCount(1);
  oneCell.GetScaleGraphics().SetSize(C2DSize(4, 4));
  for (CGUIColorScaleViewer* empty : {&none, &oneCell})
  {
    CRendering drawn(C2DSize(4, 4));
    drawn.Draw(empty->GetScaleGraphics());
    EXPECT_EQ(PictureOf(drawn, 4, 4, {}), Rows({"....", "....", "....", "...."}));
  }
  Graphics::Testing::CRedrawRecorder redraws;
  g.GetRedrawEvent().AddListener(redraws);
  g.SetLowColor(CColor(255, 0, 0));
  g.SetOrientation(0);
  EXPECT_EQ(redraws.areas.size(), 1u) << "the colours redraw even unchanged; the orientation only on a change";
  g.GetRedrawEvent().RemoveListener(&redraws);
}

struct CTestSurface
{
  explicit CTestSurface(std::function<double(double, double)> f) : surface(new CLambdaSurfaceFunction(std::move(f)), 1)
  {
    surface.GetWritableInfo().SetXInfo(Unit());
    surface.GetWritableInfo().SetYInfo(Unit());
    surface.GetWritableInfo().SetZInfo(Unit());
  }
  Objects::CCaptureSurface surface;
};

TEST(SurfaceColorMap, PaintsOneCellPerPositionWithXRightAndYUp)
{
  CTestSurface model([](double x, double y) { return x * 0.5 + y * 0.5; });
  const CLegend legend{{'0', CColor(0, 0, 0)}, {'1', CColor(63, 63, 63)}, {'2', CColor(127, 127, 127)},
                       {'3', CColor(191, 191, 191)}, {'4', CColor(255, 255, 255)}};
  struct
  {
    int orientation;
    std::string expected;
  } cases[] = {
      {0, Rows({"234", "123", "012"})},
      // x runs upwards and y to the right: z = (x + y) / 2 is symmetric, so
      // use the counts to tell the axes apart.
      {1, Rows({"234", "123", "012"})},
  };
  for (const auto& c : cases)
  {
    CGUISurfaceColorMap map(&model.surface);
    map.GetViewer().GetXConfig().SetPositionsCount(3);
    map.GetViewer().GetYConfig().SetPositionsCount(3);
    CGUISurfaceColorMapDrawer& g = map.GetDrawer();
    g.SetOrientation(c.orientation);
    g.SetSize(C2DSize(3, 3));
    CRendering drawn(C2DSize(3, 3));
    drawn.Draw(g);
    EXPECT_EQ(PictureOf(drawn, 3, 3, legend), c.expected) << c.orientation;
  }
  // The cells are kept between drawings and made again after a change of
  // the surface or of a colour.
  {
    double level = 0;
    CTestSurface changing([&level](double, double) { return level; });
    CGUISurfaceColorMap map(&changing.surface);
    map.GetViewer().GetXConfig().SetPositionsCount(2);
    map.GetViewer().GetYConfig().SetPositionsCount(2);
    map.GetDrawer().SetSize(C2DSize(2, 2));
    auto corner = [&map] {
      CRendering drawn(C2DSize(2, 2));
      drawn.Draw(map.GetDrawer());
      return drawn.At(0, 0);
    };
    EXPECT_EQ(corner(), CColor(0, 0, 0));
    level = 1;
    changing.surface.SetValue(CLambdaSurfaceFunction([&level](double, double) { return level; }));
    EXPECT_EQ(corner(), CColor(255, 255, 255)) << "a new surface";
    map.GetDrawer().SetHighColor(CColor(0, 255, 0));
    EXPECT_EQ(corner(), CColor(0, 255, 0)) << "a new colour";
    map.GetViewer().GetZConfig().SetReverse(true);
    EXPECT_EQ(corner(), CColor(0, 0, 0)) << "a new axis mapping";
  }
  // With three x positions and two y positions, orientation 1 puts the
  // three x cells upwards.
  CTestSurface byX([](double x, double) { return x; });
  CGUISurfaceColorMap map(&byX.surface);
  map.GetViewer().GetXConfig().SetPositionsCount(3);
  map.GetViewer().GetYConfig().SetPositionsCount(2);
  map.GetDrawer().SetOrientation(1);
  map.GetDrawer().SetSize(C2DSize(2, 3));
  CRendering drawn(C2DSize(2, 3));
  drawn.Draw(map.GetDrawer());
  EXPECT_EQ(PictureOf(drawn, 2, 3, legend), Rows({"44", "22", "00"}));
}

TEST(SurfaceColorMap, WithoutASurfaceEveryCellHasTheLowColourAndSkinsCannotAllocateWithoutBound)
{
  CGUISurfaceColorMap map(nullptr);
  CGUISurfaceColorMapDrawer& g = map.GetDrawer();
  g.SetLowColor(CColor(10, 200, 30));
  g.SetSize(C2DSize(4, 4));
  {
    CRendering drawn(C2DSize(4, 4));
    drawn.Draw(g);
    EXPECT_EQ(PictureOf(drawn, 4, 4, {{'L', CColor(10, 200, 30)}}), Rows({"LLLL", "LLLL", "LLLL", "LLLL"}));
  }
  Core::IEventProvider& settings = g.GetSettingsChangedEvent();
  int fired = 0;
  struct CCount : Core::ICommand
  {
    int* count;
    void Execute() override { ++*count; }
  } count;
  count.count = &fired;
  settings.AddListener(count);
  g.SetSampleRate(1e9f);
  g.SetSampleRate(1e9f);
  g.SetHighColor(CColor(1, 1, 1));
  g.SetAntiAlias(true);
  EXPECT_EQ(fired, 3);
  settings.RemoveListener(&count);
  map.GetViewer().GetXConfig().SetPositionsCount(1 << 30);
  CRendering drawn(C2DSize(4, 4));
  drawn.Draw(g); // at most kMaxCells a side
}

// A clock the test sets, in seconds.
class CManualClock : public System::ITimeProvider
{
public:
  double GetTime() const override { return now; }
  double now = 0;
};

// A curve-over-time map 8 slices wide (25 ms a slice over 200 ms) and 3
// samples high, recording a flat curve at a level the test moves.
struct CRecorder
{
  CRecorder() : curve([this](double) { return level; }), map(&curve.curve, nullptr, &clock)
  {
    map.GetDrawer().SetDuration(200);
    map.GetDrawer().SetSize(C2DSize(8, 3));
  }
  void TickAt(double ms, double newLevel)
  {
    clock.now = ms / 1000;
    level = newLevel;
    map.GetDrawer().Tick();
  }
  std::vector<int> Row()
  {
    const C2DSize size = map.GetDrawer().GetSize();
    CRendering drawn(size);
    drawn.Draw(map.GetDrawer());
    return Greys(drawn, size.width, true, 1);
  }
  double level = 0;
  CManualClock clock;
  CTestCurve curve;
  CGUICurveOverTimeColorMap map;
};

TEST(CurveOverTimeColorMap, WritesDueSlicesAndInterpolatesTheOnesALateTickMissed)
{
  CRecorder r;
  EXPECT_EQ(r.Row(), std::vector<int>(8, -1)) << "empty before the first tick";
  r.TickAt(25, 0.25);
  EXPECT_EQ(r.map.GetDrawer().GetWriteIndex(), 1);
  EXPECT_EQ(r.Row(), (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, 63}));
  // Four slices late: the newest from the curve, three in between.
  r.TickAt(125, 0.75);
  EXPECT_EQ(r.Row(), (std::vector<int>{-1, -1, -1, 63, 95, 127, 159, 191}));
  // The whole width fills, then the oldest slice scrolls out at the left.
  r.TickAt(175, 0.75);
  r.TickAt(200, 0.5);
  EXPECT_EQ(r.Row(), (std::vector<int>{63, 95, 127, 159, 191, 191, 191, 127}));
  r.TickAt(225, 0.5);
  EXPECT_EQ(r.Row(), (std::vector<int>{95, 127, 159, 191, 191, 191, 127, 127}));
}

TEST(CurveOverTimeColorMap, VerticallyTheNewestSliceIsAtTheBottomAndSampleZeroAtTheLeft)
{
  CRecorder r;
  CTestCurve ramp([](double x) { return x; });
  r.map.GetViewer().ConnectCurve(&ramp.curve);
  r.map.GetDrawer().SetOrientation(1);
  r.map.GetDrawer().SetSize(C2DSize(3, 8));
  r.clock.now = 0;
  (void)r.Row();
  r.TickAt(25, 0);
  r.map.GetViewer().ConnectCurve(&r.curve.curve);
  r.TickAt(50, 0.75);
  CRendering drawn(C2DSize(3, 8));
  drawn.Draw(r.map.GetDrawer());
  // Columns bottom to top: the flat 0.75 newest, the ramp's slice above it.
  EXPECT_EQ(Greys(drawn, 8, false, 0), (std::vector<int>{191, 0, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(Greys(drawn, 8, false, 2), (std::vector<int>{191, 255, -1, -1, -1, -1, -1, -1}));
}

TEST(CurveOverTimeColorMap, AStallOfWholeRingsRedrawsEverySliceOnceInBoundedWork)
{
  CRecorder r;
  (void)r.Row(); // the history starts when the map first knows its size
  r.TickAt(25, 0.5);
  // Exactly two rings late: every slice is new, none is left stale.
  r.TickAt(25 + 16 * 25, 1.0);
  const std::vector<int> row = r.Row();
  EXPECT_EQ(row.back(), 255);
  for (int i = 0; i + 1 < 8; ++i)
  {
    EXPECT_GT(row[i], 127) << i;
    EXPECT_LT(row[i], 255) << i;
  }
  // A stall of hours rewrites the ring once, and the next tick goes on.
  r.TickAt(5e6, 0.0);
  EXPECT_EQ(r.Row().back(), 0);
  r.TickAt(5e6 + 25, 1.0);
  EXPECT_EQ(r.Row().back(), 255);
  EXPECT_EQ(r.Row()[6], 0);
}

TEST(CurveOverTimeColorMap, PausingFreezesResumingStartsEmptyAndAWiderMapStretchesItsHistory)
{
  CRecorder r;
  r.TickAt(25, 0.25);
  r.TickAt(50, 0.75);
  const std::vector<int> frozen = r.Row();
  r.map.GetDrawer().SetPaused(true);
  EXPECT_TRUE(r.map.GetDrawer().IsPaused());
  r.TickAt(150, 0.5);
  EXPECT_EQ(r.Row(), frozen);
  r.map.GetDrawer().SetPaused(false);
  EXPECT_EQ(r.map.GetDrawer().GetWriteIndex(), -1);
  EXPECT_EQ(r.Row(), std::vector<int>(8, -1));
  r.TickAt(175, 0.25);
  r.TickAt(200, 0.75);
  r.map.GetDrawer().SetSize(C2DSize(16, 3));
  const std::vector<int> wide = r.Row();
  EXPECT_EQ(r.map.GetDrawer().GetHistorySize(), C2DSize(16, 3));
  // The old slots 0..2 stretch over the new 0..5 (bilinear, so their edges
  // blend), and the newest slot is the last of them: the newest slice stays
  // at the right, the empty past at the left.
  EXPECT_EQ(r.map.GetDrawer().GetWriteIndex(), 5);
  EXPECT_GT(wide[14], 63);
  EXPECT_LT(wide[14], 191);
  EXPECT_LT(wide[0], 0);
  // A duration of 0 stops the recording.
  r.map.GetDrawer().SetDuration(0);
  r.TickAt(400, 1.0);
  EXPECT_EQ(r.map.GetDrawer().GetWriteIndex(), -1);
}

TEST(CurveOverTimeColorMap, RegistersItsFiftyMillisecondTimerAndDropsTicksFromOtherThreads)
{
  CManualTimers timers;
  CManualClock clock;
  double level = 0.5;
  CTestCurve curve([&level](double) { return level; });
  {
    CGUICurveOverTimeColorMap map(&curve.curve, &timers, &clock);
    map.GetDrawer().SetSize(C2DSize(200, 4));
    EXPECT_EQ(timers.Pending(), 1);
    // The first tick sizes the history and starts its clock.
    clock.now = 0.05;
    timers.Advance(50);
    clock.now = 0.1;
    timers.Advance(50);
    EXPECT_EQ(map.GetDrawer().GetWriteIndex(), 2) << "200 px over 5 s: two slices a tick";
    // The same tick on another thread while this one draws: nothing shared
    // is touched there.
    clock.now = 0.15;
    std::thread other([&timers] { timers.Advance(50); });
    CRendering drawn(C2DSize(200, 4));
    drawn.Draw(map.GetDrawer());
    other.join();
    EXPECT_EQ(map.GetForeignTicks(), 1);
    EXPECT_EQ(map.GetDrawer().GetWriteIndex(), 2);
  }
  EXPECT_EQ(timers.Pending(), 0) << "the destructor removes its timer";
  EXPECT_EQ(timers.leaked, 0);
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
