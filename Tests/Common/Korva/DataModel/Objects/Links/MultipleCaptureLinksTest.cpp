/*
 * Checks the links that combine several sources into one value and write it to one or more
 * destinations, for parameters, strings and curves. Parameters are merged by a selectable
 * function, the maximum by default, then mapped to each destination; strings are joined with a
 * separator; curves are combined by a function operation, a sum by default. Two tables drive the
 * parameter link, one for the resulting value and one for gestures, and single tests cover
 * feedback, late destinations and pausing. Sources and destinations are added first and the link
 * is enabled last, except where a test is about changing an enabled link.
 */
#include "Korva/DataModel/Objects/Links/CMultipleCaptureCurveLink.h"
#include "Korva/DataModel/Objects/Links/CMultipleCaptureParamLink.h"
#include "Korva/DataModel/Objects/Links/CMultipleCaptureStringLink.h"

#include "Common/Korva/DataModel/DataModelTestSupport.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Compositions/TFunctionsOperation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Korva::DataModel::Objects {
namespace {
using Testing::CEventCounter;

class CRangeParam : public CCaptureParam
{
public:
  explicit CRangeParam(double value = 0.0, double min = 0.0, double max = 1.0)
  {
    GetWritableInfo().SetMin(min);
    GetWritableInfo().SetMax(max);
    SetValue(value);
  }
};

// Two sources (0.2 and 0.7 unless the case says otherwise) and one
// destination, enabled after the case's settings.
struct SMultipleCase
{
  const char* name;
  // Runs while the link is still disabled but already has both sources and the destination, so its
  // settings are in place before the first copy.
  std::function<void(CMultipleCaptureParamLink&, CRangeParam& a, CRangeParam& b)> configure;
  // Runs after enabling and may be empty; such a row checks what enabling alone has written.
  std::function<void(CRangeParam& a, CRangeParam& b)> act;
  double expected;
  double destinationMin = 0.0, destinationMax = 1.0;
};

class MultipleParamLink : public ::testing::TestWithParam<SMultipleCase>
{};

TEST_P(MultipleParamLink, CombinesTheSources)
{
  const SMultipleCase& c = GetParam();
  CRangeParam a(0.2);
  CRangeParam b(0.7);
  CRangeParam destination(0.0, c.destinationMin, c.destinationMax);
  CMultipleCaptureParamLink link;
  link.AddSource(&a);
  link.AddSource(&b);
  link.AddDestination(&destination);
  c.configure(link, a, b);
  link.SetEnabled(true);
  if (c.act)
    c.act(a, b);
  EXPECT_DOUBLE_EQ(destination.GetValue(), c.expected);
}

// MaxByDefault takes max(0.2, 0.7) = 0.7, and Mean takes (0.2 + 0.7) / 2 = 0.45.
INSTANTIATE_TEST_SUITE_P(
    Cases, MultipleParamLink,
    ::testing::Values(
        SMultipleCase{"MaxByDefault", [](auto&, auto&, auto&) {}, nullptr, 0.7},
        SMultipleCase{"Mean", [](auto& link, auto&, auto&) { link.SetMuxFunction(&Math::FunctionsLibrary::MuxMean); },
                      nullptr, 0.45},
        SMultipleCase{"NormalizedAcrossRanges",
                      [](auto& link, auto& a, auto& b) {
                        // Source a then stands at 5 of 10, position 0.5, and b at 0. The larger
                        // position lands at 100 + 0.5 * 100 = 150, which shows that positions are
                        // compared and not raw values.
                        a.GetWritableInfo().SetMax(10);
                        a.SetValue(5);
                        b.SetValue(0.0);
                        link.SetNormalized(true);
                      },
                      nullptr, 150, 100, 200},
        SMultipleCase{"ReverseWithoutNormalized",
                      [](auto& link, auto& a, auto& b) {
                        // The sources are combined first and the result is reversed: max(0.3, 0.1)
                        // = 0.3 gives 0.7. Reversing each source first would give max(0.7, 0.9) =
                        // 0.9.
                        a.SetValue(0.3);
                        b.SetValue(0.1);
                        link.SetReverse(true);
                      },
                      nullptr, 0.7},
        SMultipleCase{"TriggerMinBlocksALowChange",
                      [](auto& link, auto&, auto&) {
                        // The threshold is tested against the source that changed, not against the
                        // combined value: a moves to 0.4 and is blocked although b stands at 0.7.
                        link.SetTriggerMin(0.5);
                        link.UseTriggerMin(true);
                        // Keeps enabling from writing 0.7, which would hide whether the trigger
                        // blocked the change.
                        link.SetOnlyOnModification(true);
                      },
                      [](auto& a, auto&) { a.SetValue(0.4); }, 0.0},
        SMultipleCase{"TriggerMinPassesAHighChange",
                      [](auto& link, auto&, auto&) {
                        // The threshold only decides whether to write. Once a passes with 0.6, the
                        // destination receives the combined maximum 0.7 and not the value that
                        // triggered it.
                        link.SetTriggerMin(0.5);
                        link.UseTriggerMin(true);
                        link.SetOnlyOnModification(true);
                      },
                      [](auto& a, auto&) { a.SetValue(0.6); }, 0.7},
        SMultipleCase{"OnlyOnModificationWaitsForAChange",
                      [](auto& link, auto&, auto&) { link.SetOnlyOnModification(true); }, nullptr, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MultipleParamLinkFeedback, ADestinationThatIsAlsoASourceIsNotWrittenByItsOwnChange)
{
  CRangeParam a(0.2);
  CRangeParam b(0.7);
  CMultipleCaptureParamLink link;
  link.AddSource(&a);
  link.AddSource(&b);
  link.AddDestination(&a);
  link.AddDestination(&b);
  // Without this, enabling would already write the maximum 0.7 into both parameters, a included.
  link.SetOnlyOnModification(true);
  link.SetEnabled(true);
  // Both parameters are source and destination, so the link's write to b is itself a change of a
  // source. The values must settle at max(0.9, 0.7) = 0.9 on both.
  a.SetValue(0.9);
  EXPECT_DOUBLE_EQ(a.GetValue(), 0.9);
  EXPECT_DOUBLE_EQ(b.GetValue(), 0.9);
}

TEST(MultipleParamLinkState, AddingADestinationCopiesAndPauseCyclesNotifyTwice)
{
  CRangeParam a(0.4);
  CRangeParam destination;
  CRangeParam late;
  CMultipleCaptureParamLink link;
  link.AddSource(&a);
  link.SetEnabled(true);
  // Adding a destination to an enabled link copies the current result to it at once, without
  // waiting for a change.
  link.AddDestination(&destination);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 0.4);
  CEventCounter enabledChanged(link.GetEnabledChangedEvent());
  link.Pause(true);
  a.SetValue(0.8);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 0.4);
  // Resuming fetches the 0.8 missed during the pause; pausing and resuming each raise the enabled
  // event once.
  link.Pause(false);
  EXPECT_EQ(enabledChanged.Count(), 2);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 0.8);
  link.SetOnlyOnModification(true);
  link.AddDestination(&late);
  // The combined value is 0.8 by now, but in this mode a new destination waits for the next change
  // of a source.
  EXPECT_DOUBLE_EQ(late.GetValue(), 0.0);
}

// Gestures of the sources on the destinations, and that the link ends the
// ones it began when it lets go.
struct SGestureCase
{
  const char* name;
  // Takes the owning pointer by reference so that a row can destroy the link while a gesture is
  // open.
  std::function<void(std::unique_ptr<CMultipleCaptureParamLink>&, CRangeParam& a, CRangeParam& b)> act;
  bool capturing;
  int begins;
};

class MultipleLinkGestures : public ::testing::TestWithParam<SGestureCase>
{};

TEST_P(MultipleLinkGestures, MirrorsOnceAndEndsWhatItBegan)
{
  const SGestureCase& c = GetParam();
  CRangeParam a;
  CRangeParam b;
  CRangeParam destination;
  CEventCounter begins(destination.GetBeginCaptureEvent());
  auto link = std::make_unique<CMultipleCaptureParamLink>();
  link->AddSource(&a);
  link->AddSource(&b);
  link->AddDestination(&destination);
  link->SetEnabled(true);
  c.act(link, a, b);
  EXPECT_EQ(destination.IsCapturing(), c.capturing);
  EXPECT_EQ(begins.Count(), c.begins);
}

// Only begins are counted, so the final capturing state is what shows that a gesture was ended. In
// the three rows where the link lets go, source a is still capturing, so the end on the
// destination must come from the link.
INSTANTIATE_TEST_SUITE_P(Cases, MultipleLinkGestures,
                         ::testing::Values(SGestureCase{"SeveralSourcesBeginOnce",
                                                        [](auto&, auto& a, auto& b) {
                                                          a.BeginCapture();
                                                          // The destination's gesture is already open because
                                                          // of a, so the second source must not begin it
                                                          // again.
                                                          b.BeginCapture();
                                                        },
                                                        true, 1},
                                           SGestureCase{"DisablingEnds",
                                                        [](auto& link, auto& a, auto&) {
                                                          a.BeginCapture();
                                                          link->SetEnabled(false);
                                                        },
                                                        false, 1},
                                           SGestureCase{"DisconnectingEnds",
                                                        [](auto& link, auto& a, auto&) {
                                                          a.BeginCapture();
                                                          link->Disconnect();
                                                        },
                                                        false, 1},
                                           SGestureCase{"DestroyingEnds",
                                                        [](auto& link, auto& a, auto&) {
                                                          a.BeginCapture();
                                                          link.reset();
                                                        },
                                                        false, 1},
                                           SGestureCase{"PausedIsIgnored",
                                                        [](auto& link, auto& a, auto&) {
                                                          link->Pause(true);
                                                          a.BeginCapture();
                                                        },
                                                        false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MultipleStringLink, JoinsTheTextsWithTheSeparator)
{
  CCaptureString a("a");
  CCaptureString empty;
  // A null text still takes its place in the list as an empty entry, which gives the two adjacent
  // separators in "a,,c".
  empty.SetValue(nullptr);
  CCaptureString c("c");
  CCaptureString destination;
  CMultipleCaptureStringLink link;
  link.AddSource(&a);
  link.AddSource(&empty);
  link.AddSource(&c);
  link.AddDestination(&destination);
  link.SetSeparator(",");
  link.SetEnabled(true);
  EXPECT_STREQ(destination.GetValue(), "a,,c");

  CCaptureString only("solo");
  CCaptureString out;
  CMultipleCaptureStringLink single;
  // With a single source there is nothing to join, so the separator must not appear before or
  // after the text.
  single.SetSeparator(";");
  single.AddSource(&only);
  single.AddDestination(&out);
  single.SetEnabled(true);
  EXPECT_STREQ(out.GetValue(), "solo");
}

TEST(MultipleCurveLink, SumsTheSourcesIntoIndependentClones)
{
  // Adds two identity functions and so computes 2x. As the operation owns its functions, it is
  // given clones and not the shared identity instance.
  Math::TFunctionsOperation<&Math::FunctionsLibrary::Sum> twice(2, /*owned=*/true);
  twice.SetFunction(0, Math::FunctionsLibrary::IdentityInstance().Clone());
  twice.SetFunction(1, Math::FunctionsLibrary::IdentityInstance().Clone());
  CCaptureCurve x(&Math::FunctionsLibrary::IdentityInstance(), 0);
  CCaptureCurve doubled(&twice, 0);
  CCaptureCurve first;
  CCaptureCurve second;
  CMultipleCaptureCurveLink link;
  link.AddSource(&x);
  link.AddSource(&doubled);
  link.AddDestination(&first);
  link.AddDestination(&second);
  link.SetEnabled(true);
  // The sources are x and 2x, so their sum is 3x: 6 at 2, and 3 at 1 for the second destination.
  EXPECT_DOUBLE_EQ(first.GetValue().Evaluate(2.0), 6.0);
  EXPECT_DOUBLE_EQ(second.GetValue().Evaluate(1.0), 3.0);
  // Kept for an address comparison only; the object behind it may be gone after the next change,
  // so it must not be dereferenced.
  const Math::IFunction* before = &first.GetValue();
  x.SetValue(twice);
  EXPECT_NE(&first.GetValue(), before);
  // Both sources are now 2x, so the sum is 4x.
  EXPECT_DOUBLE_EQ(first.GetValue().Evaluate(1.0), 4.0);

  Math::TFunctionsOperation<&Math::FunctionsLibrary::Product> product;
  // A new operation is applied at once to the current sources: 2x * 2x is 36 at x = 3.
  link.SetOperation(product);
  EXPECT_DOUBLE_EQ(first.GetValue().Evaluate(3.0), 36.0);
}
} // namespace
} // namespace Korva::DataModel::Objects
