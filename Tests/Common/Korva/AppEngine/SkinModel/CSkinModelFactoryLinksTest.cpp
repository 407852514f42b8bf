/*
 * Builds documents with the link elements and checks how values, texts and capture gestures pass
 * from sources to destinations. The parameters belong to the fixture and are registered in its
 * model by SetUp(), so a test can set them before the build, which shows what the link stage
 * writes, and move them afterwards, which shows what a change does. Tests that need several builds
 * clear the model and call SetUp() again; the values stay in the parameters, so such tests set the
 * ones they depend on. Links with an id also add settings to the model, through which later tests
 * steer them.
 */
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/Runtime/TInterfaceTraits.h"

#include "Common/Korva/DataModel/ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::Objects::CCaptureParam;

// Three sources a, b, c and two destinations x, y, all 0 to 1 unless a case
// widens them; each document is read in one pass, which exposes everything.
class CSkinModelFactoryLinksTest : public ::testing::Test
{
protected:
  // Also called by tests after Clear() to register the same parameters again. It sets the maximum
  // and leaves values and minimum as they are.
  void SetUp() override
  {
    for (auto& [id, param] : {std::pair{"a", &a}, {"b", &b}, {"c", &c}, {"x", &x}, {"y", &y}})
    {
      param->GetWritableInfo().SetMax(1);
      ASSERT_TRUE(model.AddParam(id, param, nullptr, 0));
    }
  }
  bool Build(const std::string& elements)
  {
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    return factory.ParseModelText(("<MODEL>" + elements + "</MODEL>").c_str(), false);
  }
  std::vector<std::string> Errors() const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      if (log.GetMessageType(i) == Core::IMessageLog::kError)
        texts.emplace_back(log.GetMessageText(i));
    return texts;
  }

  // Declared before the model, which holds pointers to them, so they are still alive when it is
  // destroyed with its links.
  CCaptureParam a, b, c, x, y;
  DataModel::Objects::CCaptureString s, t, u;
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser{&log};
  CSkinModel model{nullptr, nullptr, nullptr, &log};
};

// One link and two moments: the state just after the build, then the state after the source moves.
// The destination starts at a value of its own, so a write by the link stage can be told from
// none.
struct ParamLinkCase
{
  const char* attributes;
  double sourceAtBuild;
  double destinationAtBuild; // the destination's own value before the build
  double expectedAfterBuild;
  double sourceMovedTo;
  double expectedAfterMove;
};

TEST_F(CSkinModelFactoryLinksTest, AParamLinkAppliesItsTransformAtTheLinkStageAndOnEveryChange)
{
  // With reverse, 0.25 gives 1 - 0.25 = 0.75. With trigger_condition 'modify' the build writes
  // nothing, so x stays at 0.9 until a moves. In diff mode a step from 0.2 to 0.3 takes x from 0.5
  // to 0.6, while a step of 0.4 from 0.95 would give 1.35 and is held to 1.
  const ParamLinkCase cases[] = {
      {"", 0.25, 0.9, 0.25, 0.75, 0.75},
      {"trigger_condition='modify'", 0.25, 0.9, 0.9, 0.75, 0.75},
      {"reverse='true'", 0.25, 0.0, 0.75, 0.1, 0.9},
      {"formula='x*x'", 0.5, 0.0, 0.25, 0.9, 0.81},
      {"formula='v/2' variable='v'", 0.5, 0.0, 0.25, 1.0, 0.5},
      // Relative: the destination moves by the source's change, within its range.
      {"mode='diff' trigger_condition='modify'", 0.2, 0.5, 0.5, 0.3, 0.6},
      {"mode='diff' trigger_condition='modify'", 0.2, 0.95, 0.95, 0.6, 1.0},
  };
  for (const ParamLinkCase& test : cases)
  {
    SCOPED_TRACE(test.attributes);
    // Removes the link of the previous case, which would go on driving x, and frees the
    // identifiers that SetUp() registers again.
    model.Clear();
    SetUp();
    // Both values must be in place before the build, because the link stage may already copy the
    // source.
    a.SetValue(test.sourceAtBuild);
    x.SetValue(test.destinationAtBuild);
    ASSERT_TRUE(Build(std::string("<PARAM_LINK from='a' to='x' ") + test.attributes + "/>"));
    EXPECT_NEAR(x.GetValue(), test.expectedAfterBuild, 1e-9);
    a.SetValue(test.sourceMovedTo);
    EXPECT_NEAR(x.GetValue(), test.expectedAfterMove, 1e-9);
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CSkinModelFactoryLinksTest, BrokenLinksAreReportedAndAnInvalidFormulaStillLinksLinearly)
{
  a.SetValue(0.4);
  // Each element breaks in its own way. The first three lack an attribute, the fourth has a
  // formula that does not parse but still links a to x, and the last names an object that does not
  // exist.
  EXPECT_FALSE(Build("<PARAM_LINK to='x'/>"
                     "<STRING_LINK from='a'/>"
                     "<PARAM_CONNECTION id1='a'/>"
                     "<PARAM_LINK from='a' to='x' formula='x*('/>"
                     "<PARAM_LINK from='a' to='nothing'/>"));
  EXPECT_DOUBLE_EQ(x.GetValue(), 0.4) << "linear response after the formula error";
  // The unknown identifier comes last, after the errors about attributes and the formula.
  const std::vector<std::string> expected = {
      "PARAM_LINK: invalid link, missing from attribute.",
      "STRING_LINK: invalid link, missing to attribute.",
      "PARAM_CONNECTION: invalid connection, missing id2 attribute.",
      "Cannot create curve for link, invalid formula.",
      "nothing: Unknown identifier (object does not exist).",
  };
  const std::vector<std::string> errors = Errors();
  ASSERT_GE(errors.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(errors.begin(), errors.begin() + expected.size()), expected);
}

TEST_F(CSkinModelFactoryLinksTest, AParamMultiLinkCombinesItsSourcesIntoEveryDestination)
{
  // Without mux_function the sources are averaged: (0.3 + 0.6 + 0.9) / 3 = 0.6. A leading minus
  // negates the result, so '-min' gives -0.3. The comparison gives 1 when the sources fall in the
  // order listed, as 0.3, 0.2, 0.1 do, and 0 when they rise.
  struct Case
  {
    const char* attributes;
    double sources[3];
    double expected;
  } cases[] = {
      {"", {0.3, 0.6, 0.9}, 0.6},
      {"mux_function='max'", {0.3, 0.6, 0.9}, 0.9},
      {"mux_function='-min'", {0.3, 0.6, 0.9}, -0.3},
      {"mux_function='>'", {0.3, 0.2, 0.1}, 1.0},
      {"mux_function='>'", {0.1, 0.2, 0.3}, 0.0},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.attributes);
    model.Clear();
    SetUp();
    // The '-min' case ends at -0.3, which the usual range from 0 would cut off at 0.
    x.GetWritableInfo().SetMin(-1);
    y.GetWritableInfo().SetMin(-1);
    a.SetValue(test.sources[0]);
    b.SetValue(test.sources[1]);
    c.SetValue(test.sources[2]);
    ASSERT_TRUE(Build(std::string("<PARAM_MULTI_LINK from='a;b;c' to='x;y' ") + test.attributes + "/>"));
    EXPECT_NEAR(x.GetValue(), test.expected, 1e-9);
    EXPECT_NEAR(y.GetValue(), test.expected, 1e-9);
  }
}

TEST_F(CSkinModelFactoryLinksTest, AMultiLinkTriggerBoundHoldsItsDestinationsAndAnEmptyPieceIsReported)
{
  a.SetValue(0.2);
  x.SetValue(0.9);
  // The combined value of 0.2 lies below trigger_min, so the build leaves x alone; the later 0.7
  // lies above it and passes unchanged.
  EXPECT_TRUE(Build("<PARAM_MULTI_LINK from='a' to='x' trigger_min='0.5'/>"));
  EXPECT_DOUBLE_EQ(x.GetValue(), 0.9) << "below the lower bound";
  a.SetValue(0.7);
  EXPECT_DOUBLE_EQ(x.GetValue(), 0.7);

  model.Clear();
  SetUp();
  // The list splits into a, an empty piece and b. The empty piece is looked up like an identifier,
  // which is why its message starts with the colon.
  EXPECT_FALSE(Build("<PARAM_MULTI_LINK from='a;;b' to='y'/>"));
  EXPECT_EQ(Errors(), (std::vector<std::string>{": Unknown identifier (object does not exist).",
                                                "Fatal error: model parsing failed"}));
  // Divided by 2 and not by 3: the piece that was not found does not count as a source.
  EXPECT_DOUBLE_EQ(y.GetValue(), (a.GetValue() + b.GetValue()) / 2) << "the two real sources still combine";
}

TEST_F(CSkinModelFactoryLinksTest, AParamConnectionTiesBothParametersAndStringLinksCopyAndJoinTexts)
{
  // SetUp() registers parameters but no strings, so the tests that use strings add them.
  ASSERT_TRUE(model.AddString("s", &s, nullptr, 0));
  ASSERT_TRUE(model.AddString("t", &t, nullptr, 0));
  ASSERT_TRUE(model.AddString("u", &u, nullptr, 0));
  s.SetValue("left");
  t.SetValue("right");
  // The connection works in both directions and reverses in both: a at 0.3 puts x at 0.7, and x at
  // 0.1 puts a at 0.9.
  ASSERT_TRUE(Build("<PARAM_CONNECTION id1='a' id2='x' reverse='true'/>"
                    "<STRING_MULTI_LINK from='s;t' to='u' separator=' + '/>"));
  a.SetValue(0.3);
  EXPECT_NEAR(x.GetValue(), 0.7, 1e-9);
  x.SetValue(0.1);
  EXPECT_NEAR(a.GetValue(), 0.9, 1e-9);
  // Neither source string changes after the build, so the joined text was already written by it,
  // in the order of the from list.
  EXPECT_STREQ(u.GetValue(), "left + right");
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
TEST_F(CSkinModelFactoryLinksTest, TheModeSettingSwitchesALinkToDiffAndABrokenFormulaWithholdsIt)
{
  // The id matters: it gives the link settings in the model, here follow.mode.
  ASSERT_TRUE(Build("<PARAM_LINK id='follow' from='a' to='x'/>"));
  auto* mode = static_cast<DataModel::ICaptureParam*>(model.GetObjects().GetObject("follow.mode")->GetInterface(
      Runtime::TInterfaceTraits<DataModel::ICaptureParam>::GetInterfaceId()));
  ASSERT_NE(mode, nullptr);
  EXPECT_STREQ(mode->GetInfo().GetName(), "follow.mode");
  mode->SetValue(1);
  // Moves the destination away from its source. A plain copy would now pull x to the value of a,
  // whereas diff mode adds the 0.1 by which a moves and reaches 0.6.
  x.SetValue(0.5);
  a.SetValue(a.GetValue() + 0.1);
  EXPECT_NEAR(x.GetValue(), 0.6, 1e-9) << "diff mode moves by the change";

  model.Clear();
  SetUp();
  // The formula fails the build, and the link's mode setting does not appear in the model either.
  EXPECT_FALSE(Build("<PARAM_LINK id='broken' from='a' to='x' formula='('/>"));
  EXPECT_EQ(model.GetObjects().GetObject("broken.mode"), nullptr);
}

TEST_F(CSkinModelFactoryLinksTest, AToStringLinkWritesTheValueTextAndAnAnimatedLinkWithoutDurationJumps)
{
  ASSERT_TRUE(model.AddString("s", &s, nullptr, 0));
  a.SetValue(0.5);
  // {value} is replaced by the value's text, so 0.5 gives "v=0.5". The fixture's model is given no
  // timers, so the animated link with no duration has to write at once.
  ASSERT_TRUE(Build("<PARAM_TO_STRING_LINK from='a' to='s' content='v={value}'/>"
                    "<PARAM_ANIMATED_LINK from='a' to='x' duration_ms='0'/>"));
  EXPECT_STREQ(s.GetValue(), "v=0.5");
  a.SetValue(0.8);
  EXPECT_DOUBLE_EQ(x.GetValue(), 0.8);
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// A document may tie a parameter to itself through every link kind; a write
// then settles (no endless echo) within the parameter's range.
TEST_F(CSkinModelFactoryLinksTest, LinksThatTieAParameterToItselfSettleAWrite)
{
  // Each link would answer its own write: the first halves x, the second negates the mean, the
  // connection reverses changes, the last copies. Without a stop the write below would not return.
  ASSERT_TRUE(Build("<PARAM_LINK from='x' to='x' formula='x*0.5'/>"
                    "<PARAM_MULTI_LINK from='x;x' to='x' mux_function='-mean' trigger_min='0.1'/>"
                    "<PARAM_CONNECTION id1='x' id2='x' mode='diff' reverse='true'/>"
                    "<PARAM_ANIMATED_LINK from='x' to='x' duration_ms='0'/>"));
  // The test fixes no final value, just that the call comes back and x lies within 0 to 1.
  x.SetValue(0.7);
  EXPECT_GE(x.GetValue(), 0.0);
  EXPECT_LE(x.GetValue(), 1.0);
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
TEST_F(CSkinModelFactoryLinksTest, AGestureOnTheSourceIsOneOnTheDestinationUnlessCaptureIsOff)
{
  // Two links share the source and differ in capture_enabled, so one gesture on a shows both
  // behaviours side by side.
  ASSERT_TRUE(Build("<PARAM_LINK from='a' to='x'/><PARAM_LINK from='a' to='y' capture_enabled='0'/>"));
  a.BeginCapture();
  EXPECT_TRUE(x.IsCapturing());
  EXPECT_FALSE(y.IsCapturing());
  a.SetValue(0.4);
  EXPECT_DOUBLE_EQ(y.GetValue(), 0.4) << "values still flow without the gesture";
  // The end of the gesture must be passed on as well, or x would remain captured.
  a.EndCapture();
  EXPECT_FALSE(x.IsCapturing());
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
TEST_F(CSkinModelFactoryLinksTest, TheEnabledSettingOfALinkStopsAndResumesIt)
{
  ASSERT_TRUE(Build("<PARAM_LINK id='l' from='a' to='x'/>"));
  auto* enabled = GetTypedObject<DataModel::ICaptureParam>(model.GetObjects(), "l.enabled", false);
  ASSERT_NE(enabled, nullptr);
  a.SetValue(0.3);
  EXPECT_DOUBLE_EQ(x.GetValue(), 0.3);
  // Writing 0 to the setting cuts the flow while the link stays in the model, so it can be
  // switched on again.
  enabled->SetValue(0.0);
  a.SetValue(0.6);
  EXPECT_DOUBLE_EQ(x.GetValue(), 0.3) << "a disabled link leaves its destination";
  enabled->SetValue(1.0);
  // The check comes after a new change of the source; what switching on does by itself to the
  // missed 0.6 is left open.
  a.SetValue(0.9);
  EXPECT_DOUBLE_EQ(x.GetValue(), 0.9);
}

TEST_F(CSkinModelFactoryLinksTest, AnAnimatedLinkRegistersItsRefreshTimeAndChangesItThroughItsSetting)
{
  // Declared before the model that uses it, so the timers outlive the model and its links.
  DataModel::Testing::CManualTimers timers;
  // The fixture's model has no timers, so this test builds into a model of its own that does. It
  // holds the fixture's parameters a and x.
  CSkinModel timed{&timers, nullptr, nullptr, &log};
  ASSERT_TRUE(timed.AddParam("a", &a, nullptr, 0));
  ASSERT_TRUE(timed.AddParam("x", &x, nullptr, 0));
  CSkinModelFactory factory(&log, &parser, &timed, nullptr);
  ASSERT_TRUE(factory.ParseModelText("<MODEL><PARAM_ANIMATED_LINK id='g' from='a' to='x' refresh_time_ms='20'/></MODEL>",
                                     false));
  // The refresh time in the attribute arrives as the timer's period.
  EXPECT_EQ(timers.OnlyPeriod(), 20);
  auto* refresh = GetTypedObject<DataModel::ICaptureParam>(timed.GetObjects(), "g.refresh_time_ms", false);
  ASSERT_NE(refresh, nullptr);
  // Changes the period of a link that already exists; the check expects 40 in place of 20, not a
  // second timer beside it.
  refresh->SetValue(40.0);
  EXPECT_EQ(timers.OnlyPeriod(), 40);
}
} // namespace
} // namespace Korva::AppEngine
