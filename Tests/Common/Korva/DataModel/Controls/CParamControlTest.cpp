/*
 * Drives a CParamControl or CParamViewer over a CCaptureParam and reads the outcome from the
 * parameter, the control and their events. Positions from 0 to 1 are mapped to the parameter's
 * range and type, and changes to the parameter travel back to a connected viewer as position
 * events. The control passes its own gesture on to the parameter.
 */
#include "Korva/DataModel/Controls/CParamControl.h"

#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include "../DataModelTestSupport.h"
#include "Support/ModelObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Korva::DataModel::Controls {
namespace {
using Testing::CEventCounter;

// Hands the same parameter back so that calls can be chained, as the test with metadata does.
Objects::CCaptureParam& Describe(Objects::CCaptureParam& param, Objects::EParamType type, double min, double max,
                                  double defaultValue = 0.0)
{
  Objects::CParamInfo& info = param.GetWritableInfo();
  info.SetType(type);
  info.SetMin(min);
  info.SetMax(max);
  info.SetDefault(defaultValue);
  return param;
}

TEST(CParamControl, GestureBracketsTheParametersChangesWithOneCapture)
{
  Objects::CCaptureParam param;
  Describe(param, Objects::kReal, 0, 10);
  CParamControl control(&param);
  CEventCounter ownBegin(control.GetBeginCaptureEvent());
  CEventCounter paramBegin(param.GetBeginCaptureEvent());
  CEventCounter paramEnd(param.GetEndCaptureEvent());
  CEventCounter values(param.GetValueChangedEvent());
  control.EndCapture(); // without a capture: nothing
  control.BeginCapture();
  // The second begin is absorbed, like the second end below, so the parameter sees one gesture
  // with two changes: 0.25 of 0..10 gives 2.5 and 0.5 gives 5.
  control.BeginCapture();
  control.SetPosition(0.25);
  control.SetPosition(0.5);
  control.EndCapture();
  control.EndCapture();
  EXPECT_EQ(ownBegin.Count(), 1);
  EXPECT_EQ(paramBegin.Count(), 1);
  EXPECT_EQ(paramEnd.Count(), 1);
  EXPECT_EQ(values.Count(), 2);
  EXPECT_DOUBLE_EQ(param.GetValue(), 5.0);
  // A gesture is not left open on a parameter the control lets go of.
  control.BeginCapture();
  control.Disconnect();
  EXPECT_FALSE(param.IsCapturing());
  EXPECT_EQ(paramEnd.Count(), 2);
}

TEST(CParamControl, PositionsBecomeValuesOfTheParametersType)
{
  Objects::CCaptureParam param;
  Describe(param, Objects::kBoolean, 0, 1);
  CParamControl control(&param);
  // A boolean snaps to the nearer end, so 0.7 becomes 1. Below, -3 is limited to 0, and NaN leaves
  // the value at 0.
  control.SetPosition(0.7);
  EXPECT_EQ(param.GetValue(), 1.0);
  control.SetPosition(-3);
  EXPECT_EQ(param.GetValue(), 0.0);
  control.SetPosition(std::nan(""));
  EXPECT_EQ(param.GetValue(), 0.0);
}

TEST(CParamControl, DisabledControlLetsOnlyCapturesThrough)
{
  Testing::CTestMetadata metadata;
  // Differs from the info's default of 0.0, so the last check can tell which of the two
  // ResetToDefault used.
  metadata.AddParam("default_value", 0.25);
  Objects::CCaptureParam param;
  Describe(param, Objects::kReal, 0, 1, 0.0).GetWritableInfo().SetMetadata(&metadata);
  param.SetValue(0.75);
  CParamControl control(&param);
  CEventCounter enabled(control.GetEnabledChangedEvent());
  control.SetEnabled(false);
  control.SetEnabled(false);
  EXPECT_EQ(enabled.Count(), 1);
  control.SetPosition(0.1);
  control.ResetToDefault();
  EXPECT_EQ(param.GetValue(), 0.75);
  control.BeginCapture();
  EXPECT_TRUE(param.IsCapturing());
  control.EndCapture();
  control.SetEnabled(true);
  control.ResetToDefault(); // the metadata's default wins over the info's
  EXPECT_EQ(param.GetValue(), 0.25);
}

TEST(CParamControl, FineModeMultipliesThePositionsWhenTheInfoAllows)
{
  Objects::CCaptureParam real;
  Describe(real, Objects::kReal, 0, 1);
  CParamControl control(&real);
  control.SetPositionsCount(101);
  control.SetFine(true);
  EXPECT_TRUE(control.IsFine());
  // The factor multiplies the steps between positions, not the positions: 101 positions have 100
  // steps, and 100 * 10 + 1 is 1001. Factor 4 gives 100 * 4 + 1 = 401. The coarse positions thus
  // stay on the fine grid.
  EXPECT_EQ(control.GetPositionsCount(), 1001);
  control.SetFineFactor(4);
  EXPECT_EQ(control.GetPositionsCount(), 401);
  control.SetFine(false);
  EXPECT_EQ(control.GetPositionsCount(), 101);

  Objects::CCaptureParam integer;
  Describe(integer, Objects::kInteger, 0, 10);
  CParamControl coarse(&integer);
  EXPECT_EQ(coarse.GetPositionsCount(), 11);
  coarse.SetFine(true);
  EXPECT_FALSE(coarse.IsFine());
  EXPECT_EQ(coarse.GetPositionsCount(), 11);
}

TEST(CParamViewer, FollowsChangesMadeByOthers)
{
  Objects::CCaptureParam param;
  Describe(param, Objects::kInteger, 0, 10);
  CParamViewer viewer(&param);
  CParamControl other(&param);
  CEventCounter moved(viewer.GetPositionChangedEvent());
  other.SetPosition(0.3);
  EXPECT_EQ(moved.Take(), 1);
  EXPECT_NEAR(viewer.GetPosition(), 0.3, 1e-12);
  other.SetPosition(0.31); // the same quantized value
  EXPECT_EQ(moved.Take(), 0);
  other.BeginCapture();
  EXPECT_TRUE(viewer.GetParamCapture().IsCapturing());
  EXPECT_FALSE(viewer.IsCapturing()); // the viewer's own gesture
  other.EndCapture();
  EXPECT_FALSE(viewer.GetParamCapture().IsCapturing());

  // With clipping on, 12 would be held to the maximum of 10 and could not be out of range.
  param.SetClip(false);
  param.SetValue(12);
  EXPECT_TRUE(viewer.IsOutOfRange());
  viewer.SetZoom(2); // window 0..0.5 of the range
  // At zoom 2 the window covers the values 0..5, so 4 is inside and 6 is not.
  param.SetValue(4);
  EXPECT_TRUE(viewer.IsInView());
  param.SetValue(6);
  EXPECT_FALSE(viewer.IsInView());
  viewer.Disconnect();
  param.SetValue(1);
  EXPECT_EQ(viewer.GetParam(), nullptr);
  EXPECT_FALSE(viewer.IsInView());
}
} // namespace
} // namespace Korva::DataModel::Controls
