/*
 * Checks that viewers and controls pass on the model object they are connected to, map its values
 * to axis positions, and fire their events the right number of times and in the right order. Each
 * test connects a viewer to a model object, changes the object or the axis set-up, and reads the
 * effect back through the viewer. CEventCounter's Take clears its count, so each step is judged on
 * its own. The last two tests share a table of axis set-ups and compare the calls that map a whole
 * line with the calls that map a single point.
 */
#include "Korva/DataModel/Controls/CBaseStringViewer.h"
#include "Korva/DataModel/Controls/CCurveViewer.h"
#include "Korva/DataModel/Controls/CSurfaceViewer.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Controls/ViewerConfigAttributes.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"

#include "../DataModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Korva::DataModel::Controls {
namespace {
using Testing::CEventCounter;

TEST(CStringViewer, ForwardsTheConnectedStringAndFiresOnlyForNewText)
{
  // Two separate objects hold equal text, so moving from first to second shows that the viewer
  // compares text and not object addresses.
  Objects::CCaptureString first("same");
  Objects::CCaptureString second("same");
  Objects::CCaptureString third("other");
  CStringViewer viewer;
  EXPECT_EQ(viewer.GetValue(), nullptr);
  EXPECT_STREQ(viewer.GetInfo().GetName(), "");
  // Declared after the viewer and so destroyed before it: the counter's destructor removes itself
  // from an event that must still exist.
  CEventCounter changed(viewer.GetValueChangedEvent());
  viewer.Connect(first);
  EXPECT_EQ(changed.Take(), 1); // no string before counts as ""
  viewer.Connect(second);
  EXPECT_EQ(changed.Take(), 0);
  viewer.Connect(third);
  EXPECT_EQ(changed.Take(), 1);
  third.SetValue("edited");
  EXPECT_EQ(changed.Take(), 1);
  EXPECT_STREQ(viewer.GetValue(), "edited");
  viewer.Disconnect();
  // Disconnecting fires nothing, although the value goes from "edited" to null.
  EXPECT_EQ(changed.Take(), 0);
  EXPECT_EQ(viewer.GetValue(), nullptr);
  EXPECT_EQ(viewer.GetValueAsText(), nullptr);
  third.SetValue("unseen");
  EXPECT_EQ(changed.Count(), 0);
}

TEST(CStringControl, WritesThroughAndCapturesTheStringOnce)
{
  Objects::CCaptureString path("a.preset");
  CStringControl control(&path);
  CEventCounter begin(path.GetBeginCaptureEvent());
  control.BeginCapture();
  // The second begin does not nest: the string sees one begin, and the single EndCapture below is
  // enough to end the capture.
  control.BeginCapture();
  control.SetValue("b.preset");
  EXPECT_STREQ(path.GetValue(), "b.preset");
  EXPECT_STREQ(control.GetValue(), "b.preset");
  control.EndCapture();
  EXPECT_EQ(begin.Count(), 1);
  EXPECT_FALSE(path.IsCapturing());
  control.Disconnect();
  // With no string connected the write goes nowhere, and path keeps the text from before the
  // disconnect.
  control.SetValue("c.preset");
  EXPECT_STREQ(path.GetValue(), "b.preset");
}

// A curve y = x over x 20..20000 and y 0..20000.
struct CFrequencyCurve
{
  // Sets only the two ranges. The function stays as the curve constructs it, and the test at
  // position 0.5 relies on it being y = x.
  CFrequencyCurve()
  {
    Objects::CParamInfo x(Objects::kReal, "Frequency", "Hz", nullptr, nullptr, 20, 20000, 1000);
    Objects::CParamInfo y(Objects::kReal, "Level", nullptr, nullptr, nullptr, 0, 20000, 5000);
    curve.GetWritableInfo().SetXInfo(x);
    curve.GetWritableInfo().SetYInfo(y);
  }
  Objects::CCaptureCurve curve;
};

TEST(CCurveViewer, MapsPositionsThroughBothAxesAndTheCurve)
{
  CFrequencyCurve model;
  CCurveViewer viewer;
  EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(false, 0.5), 0.0); // no info: default position 0
  Containers::CNamedAttributes attributes;
  attributes.SetValue("x_scale", "log");
  // Both axes get the same attributes but look them up under different prefixes. Only "x_scale" is
  // present, so x becomes logarithmic and y stays linear.
  ApplyViewerConfigAttributes(viewer.GetXConfig(), attributes, "x_");
  ApplyViewerConfigAttributes(viewer.GetYConfig(), attributes, "y_");
  CEventCounter changed(viewer.GetChangedEvent());
  viewer.Connect(model.curve);
  // Connecting may fire more than once, so only a minimum is asked for. Take also clears the count
  // for the exact check after SetValue.
  EXPECT_GE(changed.Take(), 1);
  // Halfway along a logarithmic axis is the geometric middle: 20 * sqrt(20000 / 20) = 632.46.
  EXPECT_NEAR(viewer.GetXConfig().PositionToValue(0.5), 632.46, 0.01);
  // The curve returns that x unchanged, and the linear y axis 0..20000 places it at about 0.0316.
  EXPECT_NEAR(viewer.GetCurvePosition(true, 0.5), 632.46 / 20000, 1e-6);
  model.curve.SetValue(Math::CConstantFunction(30000));
  EXPECT_EQ(changed.Take(), 1);
  // 30000 lies above the y range: 30000 / 20000 gives 1.5 unclipped and 1.0 clipped.
  EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(true, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(false, 0.5), 1.5);
  viewer.Disconnect();
  // Without a curve: the y axis's default position, clipped whatever asked.
  EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(false, 0.5), 0.0);
}

TEST(CCurveViewer, AxisAndOrientationChangesFireInOrder)
{
  CFrequencyCurve model;
  CCurveViewer viewer(&model.curve);
  std::vector<const char*> order;
  CEventCounter zoom(viewer.GetZoomChangedEvent(), [&] { order.push_back("zoom"); });
  CEventCounter axes(viewer.GetAxesChangedEvent(), [&] { order.push_back("axes"); });
  CEventCounter changed(viewer.GetChangedEvent(), [&] { order.push_back("changed"); });
  viewer.GetYConfig().SetZoom(2);
  // One zoom change fires all three events, from the most specific to the most general.
  EXPECT_EQ(order, (std::vector<const char*>{"zoom", "axes", "changed"}));
  order.clear();
  viewer.SetVerticalOrientation(true);
  // Setting the orientation it already has fires nothing, so the list below holds one pair and no
  // "zoom".
  viewer.SetVerticalOrientation(true);
  EXPECT_EQ(order, (std::vector<const char*>{"axes", "changed"}));
  CEventCounter begin(viewer.GetBeginCaptureEvent());
  // The capture starts on the curve itself, not through the viewer, which must pass on both the
  // event and the state.
  model.curve.BeginCapture();
  EXPECT_EQ(begin.Count(), 1);
  EXPECT_TRUE(viewer.IsCapturing());
}

TEST(CSurfaceViewer, MapsTheSurfaceValueOntoTheZAxis)
{
  Objects::CCaptureSurface surface;
  Objects::CParamInfo z(Objects::kReal, "Gain", nullptr, nullptr, nullptr, -10, 10, 0);
  surface.GetWritableInfo().SetZInfo(z);
  CSurfaceViewer viewer;
  EXPECT_EQ(viewer.GetSurfacePosition(true, 0.5, 0.5), 0.0);
  EXPECT_FALSE(viewer.IsCapturing());
  viewer.Connect(surface);
  surface.SetValue(Math::CConstantBinaryFunction(5));
  // The surface is constant, so the x and y positions do not matter: 5 in -10..10 lies at (5 + 10)
  // / 20 = 0.75, and reversing the axis gives 1 - 0.75 = 0.25.
  EXPECT_DOUBLE_EQ(viewer.GetSurfacePosition(true, 0.2, 0.9), 0.75);
  viewer.GetZConfig().SetReverse(true);
  EXPECT_DOUBLE_EQ(viewer.GetSurfacePosition(true, 0.2, 0.9), 0.25);
}

class CWave : public virtual Math::IFunction
{
public:
  // Stays between 1000 and 17000, inside the 0..20000 y range, and varies with x so that a wrongly
  // mapped x shows in the result.
  double Evaluate(double x) const override { return 9000 + 8000 * std::sin(x / 700); }
  Math::IFunction* Clone() const override { return new CWave; }
  const char* GetTypeId() const override { return "test-wave"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return false; }
};

class CRipple : public virtual Math::IBinaryFunction
{
public:
  // Stays between 1 and 19, inside the 0.5..20 z range of the test and above zero, as a
  // logarithmic axis needs.
  double Evaluate(double x, double y) const override { return 10 + 9 * std::sin(x * 7) * std::cos(y * 3); }
  Math::IBinaryFunction* Clone() const override { return new CRipple; }
  const char* GetTypeId() const override { return "test-ripple"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return false; }
};

// The axis set-ups a line of positions must map exactly as one position at
// a time does: continuous, reversed, stepped and zoomed, logarithmic.
struct CAxisSetUp
{
  const char* name;
  bool reverse;
  // Number of steps, or -1 for a continuous axis. The logarithmic row has 7, so it combines steps,
  // reversal and log scale.
  int positions;
  double zoom, offset;
  bool log;
};
constexpr CAxisSetUp kAxisSetUps[] = {
    {"plain", false, -1, 1, 0, false},
    {"reversed", true, -1, 1, 0, false},
    {"11 positions zoomed", false, 11, 2, 0.3, false},
    {"logarithmic reversed", true, 7, 1, 0, true},
};

void SetUpAxis(CParamViewerConfig& axis, const CAxisSetUp& setUp)
{
  axis.SetReverse(setUp.reverse);
  axis.SetPositionsCount(setUp.positions);
  axis.SetZoom(setUp.zoom);
  axis.SetOffset(setUp.offset);
  axis.SetLogScale(setUp.log);
}

TEST(CCurveViewer, ALineOfPositionsMapsAsOnePositionAtATime)
{
  for (const CAxisSetUp& setUp : kAxisSetUps)
    for (const bool clip : {false, true})
    {
      // Model and viewer are made anew for each combination, so no axis setting or connection
      // carries over from the row before.
      CFrequencyCurve model;
      model.curve.SetValue(CWave());
      CCurveViewer viewer(&model.curve);
      SetUpAxis(viewer.GetXConfig(), setUp);
      SetUpAxis(viewer.GetYConfig(), setUp);
      constexpr int kCount = 33;
      std::vector<double> line(kCount);
      viewer.GetCurvePositions(clip, 0.1, 0.025, kCount, line.data());
      // The position is summed step by step, not computed as 0.1 + k * 0.025, which could differ
      // in the last bit. EXPECT_EQ compares doubles exactly, so rounding matters. The 33 positions
      // run from 0.1 to about 0.9.
      double position = 0.1;
      for (int k = 0; k < kCount; ++k, position += 0.025)
        EXPECT_EQ(line[k], viewer.GetCurvePosition(clip, position)) << setUp.name << " clip " << clip << " at " << k;
      viewer.Disconnect();
      // Three positions from 0 in steps of 0.5, so the entry checked is the one for position 1.0.
      viewer.GetCurvePositions(clip, 0, 0.5, 3, line.data());
      EXPECT_EQ(line[2], viewer.GetCurvePosition(clip, 1.0)) << "without a curve: " << setUp.name;
    }
}

TEST(CSurfaceViewer, ALineOfValuesMapsAsOneCellAtATime)
{
  Objects::CParamInfo unit(Objects::kReal, "u", nullptr, nullptr, nullptr, 0, 1, 0);
  Objects::CParamInfo z(Objects::kReal, "Gain", nullptr, nullptr, nullptr, 0.5, 20, 1);
  for (const CAxisSetUp& setUp : kAxisSetUps)
    for (const bool valuesAreX : {false, true})
    {
      Objects::CCaptureSurface surface(new CRipple, 1);
      surface.GetWritableInfo().SetXInfo(unit);
      surface.GetWritableInfo().SetYInfo(unit);
      surface.GetWritableInfo().SetZInfo(z);
      CSurfaceViewer viewer(&surface);
      SetUpAxis(viewer.GetZConfig(), setUp);
      const std::vector<double> values = {0, 0.125, 0.3, 0.5, 0.77, 1};
      std::vector<double> line(values.size());
      viewer.GetSurfaceLinePositions(true, 0.4, values.data(), static_cast<int>(values.size()), valuesAreX,
                                     line.data());
      for (size_t k = 0; k < values.size(); ++k)
      {
        // The flag tells which axis the values run along; the other one is held at 0.4.
        const double x = valuesAreX ? values[k] : 0.4, y = valuesAreX ? 0.4 : values[k];
        EXPECT_EQ(line[k], viewer.GetSurfacePositionAtValues(true, x, y)) << setUp.name << " at " << k;
        EXPECT_EQ(line[k], viewer.GetSurfacePosition(true, x, y)) << "unit axes map positions to themselves";
      }
      viewer.Disconnect();
      // The buffer still holds the results from before the disconnect, and the call has to
      // overwrite them with 0.
      viewer.GetSurfaceLinePositions(true, 0.4, values.data(), 2, valuesAreX, line.data());
      EXPECT_EQ(line[1], 0.0) << "without a surface";
    }
}
} // namespace
} // namespace Korva::DataModel::Controls
