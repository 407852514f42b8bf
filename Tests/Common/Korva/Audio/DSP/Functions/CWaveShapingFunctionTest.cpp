/*
 * Checks a transfer curve made of three straight segments through two break points, with optional
 * soft knees, and a variant that uses separate curves for positive and negative input. The tests
 * build curves with SetUp, then compare slopes and values with figures worked out by hand. The
 * later ones check that saved curves load back exactly and that the object factory can create both
 * classes.
 */
#include "Korva/Audio/DSP/Functions/CWaveShapingFunction.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Korva::Audio::DSP::Functions::CAsymWaveShapingFunction;
using Korva::Audio::DSP::Functions::CWaveShapingFunction;
using Korva::Math::IFunction;

namespace {

CWaveShapingFunction Curve(double knee)
{
  CWaveShapingFunction curve;
  curve.SetUp(0.2, 0.2, 0.6, 0.8, knee, 1, 1);
  return curve;
}

// Central difference over x - h to x + h. Callers stay 1e-6 away from a knee's end, ten times h,
// so both samples lie on the same side of it.
double Slope(const CWaveShapingFunction& curve, double x)
{
  const double h = 1e-7;
  return (curve.Evaluate(x + h) - curve.Evaluate(x - h)) / (2 * h);
}

TEST(CWaveShapingFunction, DefaultsAreTheIdentity)
{
  const CWaveShapingFunction curve;
  const CAsymWaveShapingFunction asym;
  for (const double x : {-2.0, -0.3, 0.0, 0.4, 1.0, 3.0})
  {
    EXPECT_EQ(curve.Evaluate(x), x);
    EXPECT_EQ(asym.Evaluate(x), x);
  }
}

TEST(CWaveShapingFunction, HardBreaks)
{
  const CWaveShapingFunction curve = Curve(0);
  EXPECT_DOUBLE_EQ(curve.GetDownRatio(), 1);
  EXPECT_DOUBLE_EQ(curve.GetMidRatio(), 1.5);
  EXPECT_DOUBLE_EQ(curve.GetUpRatio(), 0.5);
  EXPECT_DOUBLE_EQ(curve.Evaluate(0.1), 0.1);
  // 0.2 + 0.2 * 1.5 = 0.5 on the middle segment; the next line is 0.8 + 0.2 * 0.5 = 0.9 on the
  // last.
  EXPECT_DOUBLE_EQ(curve.Evaluate(0.4), 0.5);
  EXPECT_DOUBLE_EQ(curve.Evaluate(0.8), 0.9);
  EXPECT_DOUBLE_EQ(curve.Evaluate(1), 1);

  // Points given in the wrong order build the same curve.
  CWaveShapingFunction swapped;
  swapped.SetUp(0.6, 0.8, 0.2, 0.2, 0, 1, 1);
  EXPECT_TRUE(swapped == curve);
}

TEST(CWaveShapingFunction, SoftKneesJoinValueAndSlope)
{
  const CWaveShapingFunction curve = Curve(0.5);
  EXPECT_DOUBLE_EQ(curve.GetUpKnee(), 0.2);
  EXPECT_DOUBLE_EQ(curve.GetDownKnee(), 0.1);
  EXPECT_NE(curve.Evaluate(0.6), Curve(0).Evaluate(0.6));
  EXPECT_DOUBLE_EQ(curve.Evaluate(0.8), 0.9);
  // The ends of both knees: 0.2 - 0.1 and 0.2 + 0.1, then 0.6 - 0.2 and 0.6 + 0.2. Outside them
  // the curve follows the straight segments again, hence the unchanged 0.9 at 0.8.
  for (const double end : {0.1, 0.3, 0.4, 0.8})
  {
    EXPECT_NEAR(curve.Evaluate(end - 1e-12), curve.Evaluate(end + 1e-12), 1e-10) << end;
    EXPECT_NEAR(Slope(curve, end - 1e-6), Slope(curve, end + 1e-6), 1e-4) << end;
  }
}

// The last segment must not divide by zero when the upper point reaches 1,
// whether it is given there, scaled there or swapped there.
TEST(CWaveShapingFunction, UpperPointAtOneTakesTheMiddleSlope)
{
  const struct
  {
    double xDown, yDown, xUp, yUp, xScale;
  } cases[] = {
      {0.2, 0.1, 1.0, 0.9, 1.0}, // given at 1
      {0.1, 0.05, 0.5, 0.9, 2.0}, // scaled to 1
      {1.0, 0.9, 0.2, 0.1, 1.0}, // swapped to the upper place
      {0.5, 0.9, 0.1, 0.05, 2.0}, // scaled and swapped
  };
  for (const auto& c : cases)
  {
    CWaveShapingFunction curve;
    curve.SetUp(c.xDown, c.yDown, c.xUp, c.yUp, 0.3, c.xScale, 1.0);
    EXPECT_TRUE(std::isfinite(curve.GetUpRatio())) << c.xDown << " " << c.xUp << " " << c.xScale;
    // With the upper point at x = 1 the last slope would be (1 - yUp) / 0, so the middle slope
    // carries on, also for inputs above 1.
    EXPECT_DOUBLE_EQ(curve.GetUpRatio(), curve.GetMidRatio());
    for (const double x : {0.0, 0.3, 0.99, 1.0, 1.5})
      EXPECT_TRUE(std::isfinite(curve.Evaluate(x))) << x;
  }
}

TEST(CWaveShapingFunction, AsymmetricCurveMirrorsItsNegativeHalf)
{
  CAsymWaveShapingFunction asym;
  asym.GetPositiveFunction() = Curve(0);
  asym.GetNegativeFunction().SetUp(0.5, 1.0, 0.9, 1.0, 0, 1, 1);
  // The negative curve's first slope is 1.0 / 0.5 = 2; it is evaluated at 0.1 and the result
  // negated.
  EXPECT_DOUBLE_EQ(asym.Evaluate(-0.1), -0.2);
  EXPECT_DOUBLE_EQ(asym.Evaluate(0.1), 0.1);
  EXPECT_DOUBLE_EQ(asym.Evaluate(0.4), 0.5);
}

TEST(CWaveShapingFunction, SavedFormsReadBackAndRegistration)
{
  const CWaveShapingFunction curve = Curve(0.5);
  Korva::Serialization::CMemDataObject saved;
  ASSERT_TRUE(curve.SerializeTo(saved));
  CWaveShapingFunction loaded;
  ASSERT_TRUE(loaded.DeSerializeFrom(saved));
  EXPECT_TRUE(loaded == curve);
  for (const double x : {0.05, 0.15, 0.35, 0.6, 0.9})
    EXPECT_EQ(loaded.Evaluate(x), curve.Evaluate(x));

  // Loading a form that holds just one field reports failure but still applies that field. The
  // others keep their values: the knee stays at 0.2 although xUp moved to 0.7.
  Korva::Serialization::CMemDataObject partial;
  partial.WriteDouble("xUp", 0.7);
  CWaveShapingFunction partly = curve;
  EXPECT_FALSE(partly.DeSerializeFrom(partial));
  EXPECT_EQ(partly.GetXUp(), 0.7);
  EXPECT_EQ(partly.GetUpKnee(), curve.GetUpKnee());

  CAsymWaveShapingFunction asym;
  asym.GetNegativeFunction() = curve;
  Korva::Serialization::CMemDataObject asymSaved;
  ASSERT_TRUE(asym.SerializeTo(asymSaved));
  CAsymWaveShapingFunction asymLoaded;
  ASSERT_TRUE(asymLoaded.DeSerializeFrom(asymSaved));
  EXPECT_TRUE(asymLoaded == asym);
  EXPECT_FALSE(asymLoaded.DeSerializeFrom(partial));

  for (const char* id : {CWaveShapingFunction::GetClassId(), CAsymWaveShapingFunction::GetClassId()})
  {
    // static_cast makes no run-time check, so its type must match the interface id passed as the
    // second argument. The caller owns the new object.
    std::unique_ptr<IFunction> asFunction(
        static_cast<IFunction*>(Korva::Runtime::CreateObject(id, IFunction::GetInterfaceId())));
    ASSERT_NE(asFunction, nullptr);
    EXPECT_STREQ(asFunction->GetTypeId(), id);
    EXPECT_TRUE(Korva::Runtime::IsObjectFactoryRegistered(id, id));
  }
  std::unique_ptr<CWaveShapingFunction> own(static_cast<CWaveShapingFunction*>(
      Korva::Runtime::CreateObject(CWaveShapingFunction::GetClassId(), CWaveShapingFunction::GetClassId())));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->Evaluate(0.3), 0.3);
}

} // namespace
