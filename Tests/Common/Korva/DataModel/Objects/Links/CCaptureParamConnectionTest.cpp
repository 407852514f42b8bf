/*
 * Links two parameters of different ranges and checks what a write on either side leaves on both.
 * Depending on its settings the connection passes on plain values, normalized positions, or
 * differences, and the constraint sends a clipped value back to the side it came from. Pausing
 * stops values but not capture gestures, while disabling stops both. Enabling or unpausing brings
 * the second parameter in line with the first, so the order of writes and pauses in a case decides
 * its result.
 */
#include "Korva/DataModel/Objects/Links/CCaptureParamConnection.h"

#include "Common/Korva/DataModel/DataModelTestSupport.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace Korva::DataModel::Objects {
namespace {
using Testing::CEventCounter;

// First of range [0, 1], second of range [0, 10], connected and enabled.
struct CConnected
{
  // Enabling comes last, when ranges and modes are already set, because it propagates the first
  // value straight away.
  CConnected(bool constraint, bool normalized, bool diff)
  {
    first.GetWritableInfo().SetMax(1);
    second.GetWritableInfo().SetMax(10);
    connection.SetConstraint(constraint);
    connection.SetNormalized(normalized);
    connection.SetDiffMode(diff);
    connection.SetEnabled(true);
  }
  CCaptureParam first;
  CCaptureParam second;
  // The second parameter is passed first. Being declared last, the connection is destroyed before
  // the parameters it refers to.
  CCaptureParamConnection connection{&second, &first};
};

struct SConnectionCase
{
  const char* name;
  bool constraint, normalized, diff;
  std::function<void(CConnected&)> act;
  // The values expected on each side once act has run.
  double first, second;
};

class ParamConnection : public ::testing::TestWithParam<SConnectionCase>
{};

TEST_P(ParamConnection, PropagatesBothWays)
{
  const SConnectionCase& c = GetParam();
  CConnected connected(c.constraint, c.normalized, c.diff);
  c.act(connected);
  EXPECT_DOUBLE_EQ(connected.first.GetValue(), c.first);
  EXPECT_DOUBLE_EQ(connected.second.GetValue(), c.second);
}

// Writing 7 to the second clips to 1 on the first; with the constraint that 1 is pushed back,
// giving 1 and 1, without it they stay at 1 and 7. Normalized, the 7 is 7 / 10 of its range and
// arrives as 0.7.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamConnection,
    ::testing::Values(
        SConnectionCase{"FirstDrivesSecondByValue", true, false, false, [](auto& c) { c.first.SetValue(0.5); }, 0.5,
                        0.5},
        SConnectionCase{"ConstraintPushesTheClippedValueBack", true, false, false,
                        [](auto& c) { c.second.SetValue(7); }, 1, 1},
        SConnectionCase{"WithoutConstraintEachKeepsItsOwn", false, false, false, [](auto& c) { c.second.SetValue(7); },
                        1, 7},
        SConnectionCase{"NormalizedFirstToSecond", true, true, false, [](auto& c) { c.first.SetValue(0.5); }, 0.5, 5},
        SConnectionCase{"NormalizedSecondToFirst", true, true, false, [](auto& c) { c.second.SetValue(7); }, 0.7, 7},
        SConnectionCase{"DiffMovesFromWhereItStands", true, false, true,
                        [](auto& c) {
                          c.first.SetValue(0.2);
                          c.connection.Pause(true);
                          c.second.SetValue(5);
                          c.connection.Pause(false);
                          // Only the step is passed on: 0.3 - 0.2 = 0.1 is added to the 5 set
                          // during the pause, giving 5.1.
                          c.first.SetValue(0.3);
                        },
                        0.3, 5.1},
        SConnectionCase{"DiffClampsWithoutPushBack", true, false, true,
                        [](auto& c) {
                          c.connection.Pause(true);
                          c.second.SetValue(9.95);
                          c.connection.Pause(false);
                          // The step of 0.1 would lead to 10.05, which is clamped to 10. The first
                          // keeps its 0.1 although the constraint is on.
                          c.first.SetValue(0.1);
                        },
                        0.1, 10},
        SConnectionCase{"PausedDoesNotPropagate", true, false, false,
                        [](auto& c) {
                          c.connection.Pause(true);
                          c.first.SetValue(0.4);
                        },
                        0.4, 0},
        SConnectionCase{"UnpausingPropagatesTheFirst", true, false, false,
                        [](auto& c) {
                          c.connection.Pause(true);
                          c.first.SetValue(0.4);
                          c.second.SetValue(3);
                          // The first wins on resuming: its 0.4 replaces the 3 written to the
                          // second during the pause.
                          c.connection.Pause(false);
                        },
                        0.4, 0.4},
        SConnectionCase{"ReverseMirrorsInTheDestinationRange", false, false, false,
                        [](auto& c) {
                          c.connection.SetReverse(true);
                          // The 0.5 is mirrored within 0 to 10, so the second becomes 10 - 0.5 =
                          // 9.5.
                          c.first.SetValue(0.5);
                        },
                        0.5, 9.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParamConnectionDepth, ANaNUnderTheConstraintEndsInsteadOfRecursingForever)
{
  CConnected connected(/*constraint=*/true, /*normalized=*/false, /*diff=*/false);
  int changes = 0;
  CEventCounter counter(connected.second.GetValueChangedEvent(), [&] { ++changes; });
  // NaN is unequal even to itself, so pushing back and forth cannot end by both sides agreeing;
  // the depth limit has to end it.
  connected.first.SetValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(connected.second.GetValue()));
  EXPECT_LE(changes, CCaptureParamConnection::kMaxPropagationDepth);
  // Still working afterwards.
  connected.first.SetValue(0.25);
  EXPECT_DOUBLE_EQ(connected.second.GetValue(), 0.25);
}

TEST(ParamConnectionCaptures, GesturesAreMirroredEvenWhilePausedAndEndedOnDisabling)
{
  CConnected connected(true, false, false);
  // Begin and end of a gesture still cross over while paused, so the second cannot be left
  // capturing when a pause falls inside a gesture.
  connected.connection.Pause(true);
  connected.first.BeginCapture();
  EXPECT_TRUE(connected.second.IsCapturing());
  connected.first.EndCapture();
  EXPECT_FALSE(connected.second.IsCapturing());

  connected.connection.Pause(false);
  connected.connection.SetEnabled(false);
  // This gesture starts while the connection is disabled, so the first learns of it only when the
  // connection is enabled.
  connected.second.BeginCapture();
  connected.connection.SetEnabled(true);
  EXPECT_TRUE(connected.first.IsCapturing()) << "enabling mid-gesture begins one on the first";
  connected.connection.SetEnabled(false);
  EXPECT_FALSE(connected.first.IsCapturing()) << "disabling ends it";
}

TEST(ParamConnectionState, EnablingNotifiesAndDisconnectKeepsTheFlag)
{
  CCaptureParam first;
  CCaptureParam second;
  first.GetWritableInfo().SetMax(1);
  second.GetWritableInfo().SetMax(1);
  first.SetValue(0.6);
  CCaptureParamConnection connection(&second, &first);
  CEventCounter enabledChanged(connection.GetEnabledChangedEvent());
  connection.SetEnabled(true);
  EXPECT_EQ(enabledChanged.Take(), 1);
  EXPECT_DOUBLE_EQ(second.GetValue(), 0.6) << "enabling makes the second follow the first";
  // Disconnecting detaches the parameters without touching the flag: the connection still reports
  // enabled, yet the 0.1 written next does not reach the second.
  connection.Disconnect();
  EXPECT_TRUE(connection.IsEnabled());
  first.SetValue(0.1);
  EXPECT_DOUBLE_EQ(second.GetValue(), 0.6);
}
} // namespace
} // namespace Korva::DataModel::Objects
