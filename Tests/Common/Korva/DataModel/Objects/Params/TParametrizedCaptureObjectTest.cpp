/*
 * Checks an object whose value comes from a formula with named inputs that can be bound to
 * parameters. A binding brings in the parameter's value and follows its changes, and the captures
 * of the bound parameters are merged into common gestures. The fixture builds a + b and counts the
 * events of the result. The tests then bind, rebind and disconnect, also in the middle of a
 * gesture.
 */
#include "Korva/DataModel/Objects/Params/TParametrizedCaptureObject.h"

#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CConstantToCaptureParamAdapter.h"
#include "Korva/Math/Formula/TParametrizedFunctionFormulaBuilder.h"

#include <gtest/gtest.h>

namespace Korva::DataModel::Objects {
namespace {
using CFormulaParam =
    TParametrizedCaptureObject<Math::IConstant, CConstantToCaptureParamAdapter, TIConstCaptureObjectWrapper<double, IConstParamInfo>>;

// Counts how often one event fires while the counter lives. It registers itself with the event,
// which therefore has to outlive it.
struct CCounter : Core::ICommand
{
  explicit CCounter(Core::IEventProvider& event) : event(event) { event.AddListener(*this); }
  ~CCounter() override { event.RemoveListener(this); }
  void Execute() override { ++count; }
  Core::IEventProvider& event;
  int count = 0;
};

// f = a + b, with a and b bound; begin and end count the gestures passed on.
class FormulaObject : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_NE(formula.get(), nullptr);
    for (CCaptureParam* param : {&a, &b, &other})
      param->GetWritableInfo().SetMax(1);
    a.SetValue(0.25);
    b.SetValue(0.5);
  }
  // Declared after the objects it binds, so that it leaves them first.
  CCaptureParam a, b, other;
  // The lambda lets the member initializer check for null before wrapping the built function.
  std::unique_ptr<CFormulaParam> formula{[] {
    auto* parametrized = ::CreateParametrizedConstantFromFormula("a+b");
    return parametrized != nullptr ? new CFormulaParam(parametrized) : nullptr;
  }()};
  // Declared after formula, so that the counters unregister before their events are destroyed.
  CCounter changed{formula->GetValueChangedEvent()};
  CCounter begin{formula->GetBeginCaptureEvent()};
  CCounter end{formula->GetEndCaptureEvent()};
};

TEST_F(FormulaObject, OverlappingGesturesOfItsObjectsAreOneGesture)
{
  formula->ConnectParam("a", a);
  formula->ConnectParam("b", b);
  EXPECT_DOUBLE_EQ(formula->GetValue(), 0.75);
  // The number of capturing objects goes 1, 2, 1, 0. The begin event fires as it leaves 0, the end
  // event only when it is back at 0.
  a.BeginCapture();
  b.BeginCapture();
  a.EndCapture();
  EXPECT_EQ(begin.count, 1);
  EXPECT_EQ(end.count, 0);
  b.EndCapture();
  EXPECT_EQ(end.count, 1);
  EXPECT_FALSE(formula->IsCapturing()) << "its own state does not follow";
}

TEST_F(FormulaObject, AnObjectAlreadyCapturingWhenBoundEndsTheGesture)
{
  // Binding an object in mid-capture counts as its begin, so the end that follows has a partner.
  a.BeginCapture();
  formula->ConnectParam("a", a);
  EXPECT_EQ(begin.count, 1);
  a.EndCapture();
  EXPECT_EQ(end.count, 1);
}

TEST_F(FormulaObject, DisconnectDuringAGestureEndsNothingAndRestartsTheCount)
{
  formula->ConnectParam("a", a);
  a.BeginCapture();
  formula->Disconnect();
  // The binding is gone, so neither this end nor the new value 1 arrives.
  a.EndCapture();
  a.SetValue(1.0);
  EXPECT_EQ(end.count, 0);
  EXPECT_DOUBLE_EQ(formula->GetValue(), 0.25) << "the last value written stays";
  formula->ConnectParam("b", b);
  b.BeginCapture();
  b.EndCapture();
  // Had the count stayed at 1 after Disconnect, b's capture would have passed for an overlap and
  // fired no begin.
  EXPECT_EQ(begin.count, 2);
  EXPECT_EQ(end.count, 1);
}

TEST_F(FormulaObject, BindingANameAgainFollowsOnlyTheNewObject)
{
  formula->ConnectParam("a", a);
  other.SetValue(0.125);
  formula->ConnectParam("a", other);
  EXPECT_DOUBLE_EQ(formula->GetValue(), 0.125);
  // Rebinding may fire events itself, so the count is compared from here on.
  const int before = changed.count;
  a.SetValue(1.0);
  EXPECT_EQ(changed.count, before);
  other.SetValue(0.0);
  EXPECT_EQ(changed.count, before + 1);
  EXPECT_DOUBLE_EQ(formula->GetValue(), 0.0);
}

TEST_F(FormulaObject, ReplacingABindingMidGestureEndsThatGesture)
{
  formula->ConnectParam("a", a);
  a.BeginCapture();
  // The new object is not capturing, so the count falls to 0 and the end fires here, unlike with
  // Disconnect.
  formula->ConnectParam("a", other);
  EXPECT_EQ(begin.count, 1);
  EXPECT_EQ(end.count, 1) << "the undo step of the gesture comes";
  a.EndCapture();
  EXPECT_EQ(end.count, 1) << "the old object no longer reaches the owner";
  other.BeginCapture();
  other.EndCapture();
  EXPECT_EQ(begin.count, 2);
  EXPECT_EQ(end.count, 2);
}

TEST_F(FormulaObject, ANameTheFormulaDoesNotHaveFollowsSilently)
{
  // An unknown name is accepted, but the value goes nowhere: the formula's own inputs stay at 0.
  formula->ConnectParam("zeta", a);
  a.SetValue(1.0);
  EXPECT_EQ(changed.count, 0);
  EXPECT_DOUBLE_EQ(formula->GetValue(), 0.0);
}
} // namespace
} // namespace Korva::DataModel::Objects
