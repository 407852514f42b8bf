/*
 * Checks objects that derive values from a parameter, curve or surface, either sampled over time
 * or evaluated at input parameters. The two histories take one sample per timer tick, and their
 * capacity is the time span divided by the refresh period. The value parameters need no timer:
 * they recompute from their inputs and fall back to their default while an input is missing.
 * Listeners are taken off before their counters go out of scope, and disconnecting or destroying
 * an object must leave no listener on its sources.
 */
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurveValueParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Curves/CCaptureSurfaceFromCurveOverTime.h"
#include "Korva/DataModel/Objects/Curves/CCaptureSurfaceValueParam.h"
#include "Korva/DataModel/Objects/Curves/CCurveFromParamOverTime.h"
#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Swept/CSweptCurvesFunction.h"
#include "Korva/Math/Swept/CSweptValues.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/TBinaryFunction.h"
#include "Korva/Math/Functions/TFunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Korva::DataModel::Objects {
namespace {

// Keeps the timers it is given; ticks only when the test says so.
class CManualTimers : public System::ITimerProvider
{
public:
  // Commands handed to AddTimer belong to this provider until they are removed, so those still
  // registered are deleted here.
  ~CManualTimers() override
  {
    for (Core::ICommand* command : m_commands)
      delete command;
  }
  void AddTimer(int periodMs, Core::ICommand* command) override
  {
    m_periods.push_back(periodMs);
    m_commands.push_back(command);
  }
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override
  {
    const auto found = std::find(m_commands.begin(), m_commands.end(), command);
    // An unknown command is ignored and not deleted, even when deleteIt is set.
    if (found == m_commands.end())
      return;
    // Only the command is erased; m_periods keeps each period ever added, so its entries do not
    // line up with m_commands after a removal.
    m_commands.erase(found);
    if (deleteIt)
      delete command;
  }
  void Tick()
  {
    // A command must not add or remove timers while it runs, since that would invalidate the
    // iterators of this loop.
    for (Core::ICommand* command : m_commands)
      command->Execute();
  }
  std::size_t GetCount() const { return m_commands.size(); }
  // Needs at least one earlier AddTimer, because back() on an empty vector is undefined. It still
  // answers after that timer is removed.
  int GetLastPeriod() const { return m_periods.back(); }

private:
  std::vector<Core::ICommand*> m_commands;
  std::vector<int> m_periods;
};

class CCounter
{
public:
  void Count() { ++count; }
  int count = 0;
  // The command is built with this object's address, so a counter has to stay where it is and
  // outlive its registration as a listener.
  Core::TCommand<CCounter> command{this, &CCounter::Count};
};

TEST(CCurveFromParamOverTime, RecordsTheParameterIntoAHistoryOfItsSpan)
{
  CManualTimers timers;
  CCaptureParam source;
  source.GetWritableInfo().SetMin(-5);
  source.GetWritableInfo().SetMax(5);
  source.GetWritableInfo().SetDefault(2);
  {
    CCurveFromParamOverTime history(&source, timers);
    EXPECT_EQ(timers.GetCount(), 1u);
    EXPECT_EQ(timers.GetLastPeriod(), 50);
    const auto& swept = dynamic_cast<const Math::CSweptValues&>(history.GetValue());
    // A span of 10 s, shown as -10 to 0 on the time axis, at one sample per 50 ms gives 10000 / 50
    // = 200 samples.
    EXPECT_EQ(swept.GetCapacity(), 200);
    const IConstParamInfo& x = history.GetInfo().GetXInfo();
    EXPECT_STREQ(x.GetName(), "time");
    EXPECT_STREQ(x.GetUnit(), "s");
    EXPECT_EQ(x.GetMin(), -10);
    EXPECT_EQ(x.GetMax(), 0);
    EXPECT_EQ(history.GetInfo().GetYInfo().GetMax(), 5);
    // No tick has happened yet, so the past is already filled with 2, the parameter's default.
    EXPECT_EQ(history.GetValue().Evaluate(-1), 2);

    CCounter changes;
    history.GetValueChangedEvent().AddListener(changes.command);
    source.SetValue(3);
    timers.Tick();
    EXPECT_EQ(changes.count, 1);
    // Time 0 is the newest sample; older ones lie at negative times.
    EXPECT_EQ(history.GetValue().Evaluate(0), 3);
    history.SetPaused(true);
    timers.Tick();
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(history.IsCapturing());

    history.SetRefreshTime(0);
    // A period of 0 becomes 1 ms, which stretches the same 10 s to 10000 samples. The timer count
    // stays at 1 because the old timer is replaced, not joined by a second one.
    EXPECT_EQ(history.GetRefreshTime(), 1);
    EXPECT_EQ(swept.GetCapacity(), 10000);
    EXPECT_EQ(timers.GetCount(), 1u);

    source.GetWritableInfo().SetDefault(-1);
    EXPECT_EQ(history.GetInfo().GetYInfo().GetDefault(), -1);
    history.Disconnect();
    // Disconnecting clears the recorded past to 0, not to the default of -1 set just before.
    EXPECT_EQ(history.GetValue().Evaluate(-1), 0);
    // The counter is declared after the history and so dies first; its command must be off the
    // event by then.
    history.GetValueChangedEvent().RemoveListener(&changes.command);
  }
  EXPECT_EQ(timers.GetCount(), 0u);
  source.GetWritableInfo().SetDefault(0); // no listener of the gone history remains
}

TEST(CCaptureSurfaceFromCurveOverTime, RecordsTheCurveIntoAHistoryOfCurves)
{
  CManualTimers timers;
  CCaptureCurve curve;
  CCaptureSurfaceFromCurveOverTime history(&curve, timers);
  EXPECT_EQ(timers.GetLastPeriod(), 100);
  const auto& swept = dynamic_cast<const Math::CSweptCurvesFunction&>(history.GetValue());
  EXPECT_EQ(swept.GetCapacity(), 100);
  EXPECT_EQ(history.GetInfo().GetXInfo().GetMin(), -10);

  const Math::TFunction<&Math::FunctionsLibrary::Square> square;
  curve.SetValue(square);
  timers.Tick();
  // The first argument is the time and the second the curve's own input: the newest curve, a
  // square, gives 9 at 3.
  EXPECT_EQ(history.GetValue().Evaluate(0, 3), 9);

  CCounter changes;
  history.GetValueChangedEvent().AddListener(changes.command);
  history.SetTimeSpan(2000);
  // Changing the span notifies by itself, without a tick, and 2000 ms at 100 ms per sample leaves
  // 20 curves.
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(swept.GetCapacity(), 20);
  history.GetValueChangedEvent().RemoveListener(&changes.command);
}

TEST(CCaptureCurveValueParam, ReadsTheCurveAtTheInputAndMergesGestures)
{
  CCaptureCurve curve;
  CCaptureParam input;
  input.GetWritableInfo().SetMax(10);
  CCaptureCurveValueParam value(&curve, nullptr);
  // Without an input parameter there is no point to evaluate at, so the default of the curve's Y
  // range is shown.
  EXPECT_EQ(value.GetValue(), curve.GetInfo().GetYInfo().GetDefault());

  const Math::TFunction<&Math::FunctionsLibrary::Square> square;
  curve.SetValue(square);
  value.SetInputParam(&input);
  input.SetValue(3);
  EXPECT_EQ(value.GetValue(), 9);

  CCounter begins, ends, changes;
  value.GetBeginCaptureEvent().AddListener(begins.command);
  value.GetEndCaptureEvent().AddListener(ends.command);
  value.GetValueChangedEvent().AddListener(changes.command);
  input.SetValue(4);
  EXPECT_GE(changes.count, 1);
  input.BeginCapture();
  EXPECT_EQ(begins.count, 1);
  curve.BeginCapture();
  // The gestures on input and curve overlap and count as one: it begins with the first
  // BeginCapture and ends only when the last of the two has ended.
  EXPECT_EQ(begins.count, 1);
  input.EndCapture();
  EXPECT_EQ(ends.count, 0);
  EXPECT_TRUE(value.IsCapturing());
  curve.EndCapture();
  EXPECT_EQ(ends.count, 1);
  EXPECT_FALSE(value.IsCapturing());
  value.Disconnect();
  EXPECT_EQ(value.GetValue(), value.GetInfo().GetDefault());
  input.SetValue(5); // no listener left on the input
}

TEST(CCaptureSurfaceValueParam, NeedsAllThreeInputs)
{
  CCaptureSurface surface;
  CCaptureParam x, y;
  x.GetWritableInfo().SetMax(10);
  y.GetWritableInfo().SetMax(10);
  const Math::TBinaryFunction<&Math::FunctionsLibrary::Product> product;
  surface.SetValue(product);
  CCaptureSurfaceValueParam value(&surface, &x, nullptr);
  x.SetValue(2);
  y.SetValue(3);
  // X is 2 but no Y parameter is connected, so the default is returned; once Y is set the product
  // 2 * 3 = 6 appears.
  EXPECT_EQ(value.GetValue(), value.GetInfo().GetDefault());
  value.SetYParam(&y);
  EXPECT_EQ(value.GetValue(), 6);
  value.SetSurface(nullptr);
  EXPECT_EQ(value.GetValue(), value.GetInfo().GetDefault());
}

} // namespace
} // namespace Korva::DataModel::Objects
