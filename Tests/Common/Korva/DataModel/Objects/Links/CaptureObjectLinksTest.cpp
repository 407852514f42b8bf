/*
 * Checks the links that copy one capture object's value into another: parameter to parameter,
 * string, curve, custom property, and parameter to formatted text. Three tables cover the
 * parameter link: how a value is mapped, which state changes cause a copy, and how gestures are
 * mirrored. One test body per table builds fresh objects for every row, then applies the row's
 * data or runs its lambda. Single tests cover re-pointing, range changes, NaN, and destruction.
 * The links work on pointers to the objects they join, so those objects are declared first and
 * outlive the link.
 */
#include "Korva/DataModel/Objects/Links/CCaptureParamLink.h"
#include "Korva/DataModel/Objects/Links/CCaptureParamToStringLink.h"
#include "Korva/DataModel/Objects/Links/CaptureObjectLinks.h"
#include "Korva/DataModel/Objects/Properties/CustomPropertyDefault.h"

#include "Common/Korva/DataModel/DataModelTestSupport.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/Math/Functions/CConstantFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Korva::DataModel::Objects {
namespace {
using Testing::CEventCounter;

void SetRange(CCaptureParam& param, double min, double max, double value)
{
  // The range goes first so that the value is set against the new bounds and not the old ones, as
  // with a start of 100 for a parameter created as [0, 1].
  param.GetWritableInfo().SetMin(min);
  param.GetWritableInfo().SetMax(max);
  param.SetValue(value);
}

// A parameter of range [0, 1].
class CUnitParam : public CCaptureParam
{
public:
  // Only the upper bound is set; the lower bound of 0 is the one a new CCaptureParam starts with.
  explicit CUnitParam(double value = 0.0)
  {
    GetWritableInfo().SetMax(1);
    SetValue(value);
  }
};

struct SMappingCase
{
  // Becomes the suffix of the generated test name, so it must be unique within the table and hold
  // only letters, digits and underscores.
  const char* name;
  double sourceMin, sourceMax, destinationMin, destinationMax;
  // normalized maps the relative position instead of the raw value, reverse mirrors the result
  // inside the destination range, and diff adds the source's change to whatever the destination
  // already holds.
  bool normalized, reverse, diff;
  // sourceMove is the absolute value the source is set to once the link is enabled, not an offset
  // from sourceStart.
  double sourceStart, destinationStart, sourceMove;
  double expected;
};

class ParamLinkMapping : public ::testing::TestWithParam<SMappingCase>
{};

TEST_P(ParamLinkMapping, WritesTheMappedSourceMove)
{
  const SMappingCase& c = GetParam();
  CUnitParam source;
  CUnitParam destination;
  SetRange(source, c.sourceMin, c.sourceMax, c.sourceStart);
  SetRange(destination, c.destinationMin, c.destinationMax, c.destinationStart);
  CCaptureParamLink link(&source, &destination);
  link.SetNormalized(c.normalized);
  link.SetReverse(c.reverse);
  link.SetDiffMode(c.diff);
  // The setters above can write to the destination even while the link is disabled, so its start
  // value is put back here. The diff rows depend on this, since they add to the value found there.
  destination.SetValue(c.destinationStart);
  // In diff mode enabling must leave the destination alone: DiffDown reaches 0.5 only if it still
  // holds 0.6 when the source moves by -0.1.
  link.SetEnabled(true);
  source.SetValue(c.sourceMove);
  EXPECT_DOUBLE_EQ(destination.GetValue(), c.expected);
}

// Normalized reads 5 in [0, 10] as position 0.5 and writes 100 + 0.5 * 100 = 150; with reverse,
// position 0 becomes 1 and gives 200. ReverseInDestinationRange writes 0 + 10 - 3 = 7.
// DiffClampsToTheRange adds 0.3 - 0.2 to 0.95 and stops at 1.0, and DiffMovesFromWhereItStands
// gets 0.1 - 0.2 and stops at 0.0. ValuesNotPositions keeps 0.5 as it is although the destination
// range is ten times wider.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamLinkMapping,
    ::testing::Values(SMappingCase{"Identity", 0, 1, 0, 1, false, false, false, 0, 0, 0.3, 0.3},
                      SMappingCase{"ValuesNotPositions", 0, 1, 0, 10, false, false, false, 0, 0, 0.5, 0.5},
                      SMappingCase{"ReverseInDestinationRange", 0, 10, 0, 10, false, true, false, 0, 0, 3, 7},
                      SMappingCase{"Normalized", 0, 10, 100, 200, true, false, false, 0, 100, 5, 150},
                      SMappingCase{"NormalizedReverseBottomToTop", 0, 10, 100, 200, true, true, false, 5, 100, 0, 200},
                      SMappingCase{"DiffClampsToTheRange", 0, 1, 0, 1, false, false, true, 0.2, 0.95, 0.3, 1.0},
                      SMappingCase{"DiffMovesFromWhereItStands", 0, 1, 0, 1, false, false, true, 0.5, 0.1, 0.3, 0.0},
                      SMappingCase{"DiffDown", 0, 1, 0, 1, false, false, true, 0.5, 0.6, 0.4, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

// What the owner does, and how often the destination is written.
struct SStateCase
{
  const char* name;
  bool onlyOnModification;
  // Receives a link that is still disabled, with onlyOnModification already applied and the source
  // at 0.25. A row that needs an enabled link has to enable it itself.
  std::function<void(CCaptureParamLink&, CUnitParam& source)> act;
  double expected;
};

class ParamLinkStates : public ::testing::TestWithParam<SStateCase>
{};

TEST_P(ParamLinkStates, CopiesOnlyWhenTheStateAllows)
{
  const SStateCase& c = GetParam();
  CUnitParam source;
  CUnitParam destination;
  source.SetValue(0.25);
  CCaptureParamLink link(&source, &destination);
  EXPECT_EQ(destination.GetValue(), 0.0) << "construction copies nothing";
  link.SetOnlyOnModification(c.onlyOnModification);
  c.act(link, source);
  EXPECT_DOUBLE_EQ(destination.GetValue(), c.expected);
}

// The source's 0.25 makes the cause of a write readable from the result: 0.25 is a plain copy,
// 0.75 is the same value reversed in [0, 1], 0.5 is a later change, and 0.0 means nothing was
// written.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamLinkStates,
    ::testing::Values(
        SStateCase{"EnablingCopies", false, [](auto& link, auto&) { link.SetEnabled(true); }, 0.25},
        SStateCase{"EnablingOnlyOnModificationCopiesNothing", true, [](auto& link, auto&) { link.SetEnabled(true); },
                   0.0},
        SStateCase{"OnlyOnModificationCopiesAChange", true,
                   [](auto& link, auto& source) {
                     link.SetEnabled(true);
                     source.SetValue(0.5);
                   },
                   0.5},
        SStateCase{"DisabledIgnoresChanges", false, [](auto&, auto& source) { source.SetValue(0.5); }, 0.0},
        SStateCase{"PausedIgnoresChanges", false,
                   [](auto& link, auto& source) {
                     // Pausing comes before enabling, so this row also shows that enabling a
                     // paused link does not copy the 0.25.
                     link.Pause(true);
                     link.SetEnabled(true);
                     source.SetValue(0.5);
                   },
                   0.0},
        SStateCase{"ResumingCopies", false,
                   [](auto& link, auto& source) {
                     link.SetEnabled(true);
                     link.Pause(true);
                     // Enabling has already written 0.25; this change is missed during the pause
                     // and is fetched by the resume.
                     source.SetValue(0.5);
                     link.Pause(false);
                   },
                   0.5},
        SStateCase{"ResumingOnlyOnModificationCopiesNothing", true,
                   [](auto& link, auto& source) {
                     link.SetEnabled(true);
                     link.Pause(true);
                     // In this mode a change made during a pause is lost: resuming does not catch
                     // up, and the destination would move only on a further change of the source.
                     source.SetValue(0.5);
                     link.Pause(false);
                   },
                   0.0},
        SStateCase{"SettingsCopyEvenWhenDisabled", false, [](auto& link, auto&) { link.SetReverse(true); }, 0.75},
        SStateCase{"SettingsOnlyOnModificationCopyNothing", true,
                   [](auto& link, auto&) {
                     link.SetEnabled(true);
                     // Without the mode this setter alone would write 0.75, so the expected 0.0
                     // shows that a change of settings does not count as a modification of the
                     // source.
                     link.SetReverse(true);
                     link.SetNormalized(true);
                     link.SetResponseKind(kResponseSquare);
                   },
                   0.0},
        SStateCase{"DiffOffCopiesDiffOnDoesNot", false,
                   [](auto& link, auto&) {
                     // The link is never enabled here, so the 0.25 arrives through the mode
                     // setters and not through enabling.
                     link.SetDiffMode(true);
                     link.SetDiffMode(false);
                   },
                   0.25}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureParamLink, RePointingFollowsTheNewSourceAndNotifiesOffThenOn)
{
  CUnitParam first;
  CUnitParam second;
  CUnitParam destination;
  first.SetValue(0.1);
  second.SetValue(0.9);
  CCaptureParamLink link(&first, &destination);
  link.SetEnabled(true);
  // Attached after the link is enabled, so the two notifications counted below come from SetSource
  // alone, which switches the link off and on again around the change of source.
  CEventCounter enabledChanged(link.GetEnabledChangedEvent());
  link.SetSource(&second);
  EXPECT_EQ(enabledChanged.Take(), 2);
  // The second source has not changed since it was attached; its current 0.9 is copied as part of
  // the re-pointing.
  EXPECT_DOUBLE_EQ(destination.GetValue(), 0.9);
  first.SetValue(0.2);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 0.9) << "the old source is no longer followed";
  link.Disconnect();
  EXPECT_TRUE(link.IsEnabled()) << "a disconnected link stays enabled";
  second.SetValue(0.3);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 0.9);
}

TEST(CaptureParamLink, ADestinationRangeChangeCopiesWithTheNewRange)
{
  CUnitParam source;
  CUnitParam destination;
  SetRange(source, 0, 1, 0.5);
  CCaptureParamLink link(&source, &destination);
  link.SetNormalized(true);
  link.SetEnabled(true);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 0.5);
  // The source stays at 0.5 throughout. The changed range of the destination is what triggers the
  // new copy, and position 0.5 in [0, 10] gives 5.
  destination.GetWritableInfo().SetMax(10);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 5.0);
}

TEST(CaptureParamLink, OnlyOnModificationTreatsNaNAsAChange)
{
  CUnitParam source;
  CUnitParam destination;
  CCaptureParamLink link(&source, &destination);
  link.SetOnlyOnModification(true);
  link.SetEnabled(true);
  // NaN is neither less than, greater than nor equal to any number, so a change test built on
  // less-than and greater-than would miss it and leave the destination at 0.
  source.SetValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(destination.GetValue()));
}

// Which gestures reach the destination, and that the link never leaves one
// open that it began.
struct SCaptureCase
{
  const char* name;
  bool relay;
  // Takes the link by reference to its owning pointer so that a row can destroy it in the middle
  // of a gesture.
  std::function<void(std::unique_ptr<CCaptureParamLink>&, CUnitParam& source, CUnitParam& spare)> act;
  bool destinationCapturing;
  // Counted on the original destination only; the spare parameter is not observed.
  int begins, ends;
};

class ParamLinkCaptures : public ::testing::TestWithParam<SCaptureCase>
{};

TEST_P(ParamLinkCaptures, MirrorsAndEndsGestures)
{
  const SCaptureCase& c = GetParam();
  CUnitParam source;
  CUnitParam destination;
  CUnitParam spare;
  // Both counters are attached before the link exists, so they see every gesture it begins or ends
  // on the destination.
  CEventCounter begins(destination.GetBeginCaptureEvent());
  CEventCounter ends(destination.GetEndCaptureEvent());
  auto link = std::make_unique<CCaptureParamLink>(&source, &destination);
  link->SetRelayCaptures(c.relay);
  link->SetEnabled(true);
  c.act(link, source, spare);
  EXPECT_EQ(destination.IsCapturing(), c.destinationCapturing);
  EXPECT_EQ(begins.Count(), c.begins);
  EXPECT_EQ(ends.Count(), c.ends);
}

// In the rows where the link lets go, the source's own gesture is still open, so the end counted
// on the destination can only come from the link. RelayOff is the counterpart: having begun
// nothing, the link must not send an end when it is disabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamLinkCaptures,
    ::testing::Values(
        SCaptureCase{"Begin", true, [](auto&, auto& source, auto&) { source.BeginCapture(); }, true, 1, 0},
        SCaptureCase{"BeginEnd", true,
                     [](auto&, auto& source, auto&) {
                       source.BeginCapture();
                       source.EndCapture();
                     },
                     false, 1, 1},
        SCaptureCase{"RelayOff", false,
                     [](auto& link, auto& source, auto&) {
                       source.BeginCapture();
                       link->SetEnabled(false);
                       source.EndCapture();
                     },
                     false, 0, 0},
        SCaptureCase{"DisablingEnds", true,
                     [](auto& link, auto& source, auto&) {
                       source.BeginCapture();
                       link->SetEnabled(false);
                     },
                     false, 1, 1},
        SCaptureCase{"DisconnectingEnds", true,
                     [](auto& link, auto& source, auto&) {
                       source.BeginCapture();
                       link->Disconnect();
                     },
                     false, 1, 1},
        SCaptureCase{"DestroyingEnds", true,
                     [](auto& link, auto& source, auto&) {
                       source.BeginCapture();
                       link.reset();
                     },
                     false, 1, 1},
        SCaptureCase{"RePointingTheDestinationEndsOnTheOld", true,
                     [](auto& link, auto& source, auto& spare) {
                       source.BeginCapture();
                       // The gesture has to be closed on the old destination during the switch,
                       // because afterwards the source's end would no longer reach it.
                       link->SetDestination(&spare);
                     },
                     false, 1, 1},
        SCaptureCase{"PausedIsNotMirrored", true,
                     [](auto& link, auto& source, auto&) {
                       link->Pause(true);
                       source.BeginCapture();
                     },
                     false, 0, 0},
        SCaptureCase{"EnablingMidGestureFollowsIt", true,
                     [](auto& link, auto& source, auto&) {
                       // The test body has already enabled the link, so it is switched off first
                       // to let the gesture start unseen. Enabling then has to look at the
                       // source's current state, as no further begin event will come.
                       link->SetEnabled(false);
                       source.BeginCapture();
                       link->SetEnabled(true);
                     },
                     true, 1, 0},
        SCaptureCase{"ResumingReSynchronises", true,
                     [](auto& link, auto& source, auto&) {
                       source.BeginCapture();
                       // Pausing ends the mirrored gesture and resuming begins it again, because
                       // the source is still capturing. That makes two begins and one end.
                       link->Pause(true);
                       link->Pause(false);
                     },
                     true, 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureObjectLinks, StringAndCurveLinksCopyTheSourceValue)
{
  CCaptureString source("alpha");
  CCaptureString destination;
  CCaptureStringLink link(&source, &destination);
  link.SetEnabled(true);
  EXPECT_STREQ(destination.GetValue(), "alpha");
  source.SetValue("beta");
  EXPECT_STREQ(destination.GetValue(), "beta");

  const Math::CConstantFunction two(2.0);
  CCaptureCurve curveSource(&two, 0);
  CCaptureCurve curveDestination;
  CCaptureCurveLink curveLink(&curveSource, &curveDestination);
  curveLink.SetEnabled(true);
  EXPECT_EQ(curveDestination.GetValue().Evaluate(0.5), 2.0);
  EXPECT_NE(&curveDestination.GetValue(), &curveSource.GetValue()) << "the destination holds its own clone";
}

TEST(CaptureObjectLinks, DestroyingAnEnabledLinkNotifiesItsListenersTwice)
{
  CCaptureString source("a");
  CCaptureString destination;
  auto link = std::make_unique<CCaptureStringLink>(&source, &destination);
  link->SetEnabled(true);
  struct CCount : public virtual Core::ICommand
  {
    int runs = 0;
    void Execute() override { ++runs; }
  } enabledChanged;
  // Added after enabling, so both runs counted below come from the destructor.
  link->GetEnabledChangedEvent().AddListener(enabledChanged);
  // The explicit reset matters: the listener is declared after the link and would otherwise be
  // destroyed first, while the link still notifies it from its destructor.
  link.reset();
  EXPECT_EQ(enabledChanged.runs, 2);
  // The source outlives the link and must no longer reach it or the destination.
  source.SetValue("b");
  EXPECT_STREQ(destination.GetValue(), "a");
}
TEST(CaptureObjectLinks, ParamToStringLinkWritesTheFormattedValue)
{
  CUnitParam source(0.5);
  source.GetWritableInfo().SetName("gain");
  CCaptureString destination;
  CCaptureParamToStringLink link(&source, &destination, nullptr);
  char* sourceText = source.GetValueAsText();
  // The text is a new array that belongs to the caller; the smart pointer releases it with
  // delete[].
  const std::unique_ptr<char[]> owner(sourceText);
  EXPECT_STREQ(destination.GetValue(), sourceText) << "the constructor writes the text once";
  link.SetEnabled(true);
  // Changing the template rewrites the destination at once, with no change of the source.
  link.GetConverter().SetContent("{name}");
  EXPECT_STREQ(destination.GetValue(), "gain");
  link.GetConverter().SetContent("{value}");
  source.SetValue(0.9);
  // Copied into a string of its own, so the comparison after Disconnect does not depend on the
  // destination's buffer.
  const std::string after = destination.GetValue();
  EXPECT_NE(after.find("0.9"), std::string::npos) << after;
  link.Disconnect();
  source.SetValue(0.75);
  EXPECT_EQ(std::string(destination.GetValue()), after);
}

// A custom value that equals no other.
class CUniqueValue : public virtual IDynamicPropertyValue
{
public:
  const void* GetInterface(const char*) const override { return nullptr; }
  void* GetInterface(const char*) override { return nullptr; }
  IDynamicPropertyValue* Clone() const override { return new CUniqueValue(*this); }
  // Compares identity, not content, so even a clone differs from its original. A default test that
  // relies on this comparison can therefore never take such a value for the default.
  bool IsEqual(const IDynamicPropertyValue& other) const override { return &other == this; }
  const char* GetTypeId() const override { return "{00000000-0000-0000-0000-0000000000AC}"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};

TEST(CaptureObjectLinks, CustomPropertyLinksCopyAndTheDefaultTestUsesTheValuesComparison)
{
  CCaptureCustomProperty source;
  CCaptureCustomProperty destination;
  EXPECT_TRUE(IsDefaultValue(destination));
  CCaptureCustomPropertyLink link(&source, &destination);
  link.SetEnabled(true);
  // The temporary dies at the end of this statement, so the type id read next comes from an object
  // the destination keeps. The id is compared because IsEqual would reject any copy.
  source.SetValue(CUniqueValue());
  EXPECT_STREQ(destination.GetValue().GetTypeId(), "{00000000-0000-0000-0000-0000000000AC}");
  EXPECT_FALSE(IsDefaultValue(destination));
  // Setting the empty value on the source brings the destination back to the state it had when
  // newly constructed.
  source.SetValue(CEmptyDynamicPropertyValue());
  EXPECT_TRUE(IsDefaultValue(destination));
}
} // namespace
} // namespace Korva::DataModel::Objects
