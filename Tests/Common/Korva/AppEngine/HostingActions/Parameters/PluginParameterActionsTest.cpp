// The actions on one parameter of a cell's hosted plug-in, and the list of
// its parameters: texts both ways, positions counts, display-change
// callbacks once per burst, and nothing run after the action let go.
#include "Korva/AppEngine/HostingActions/Parameters/CListPluginParametersAction.h"
#include "Korva/AppEngine/HostingActions/Parameters/CPluginParameterValueToStringAction.h"
#include "Korva/AppEngine/HostingActions/Parameters/CPluginParameterWatchActions.h"

#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include <gtest/gtest.h>

#include <thread>

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;
using DataModel::Objects::CParamValueToText;
using Testing::CHostingTestModel;
using Testing::CParamInfo;
using Testing::CParamsPluginValue;

// Gain over -24..24 dB with one decimal; Mode an integer of 0..3; Mix;Wet.
std::vector<CParamInfo> Infos()
{
  return {CParamInfo(DataModel::Objects::kReal, "Gain", "dB", nullptr, new CParamValueToText("%.1f", false, nullptr),
                     -24, 24, 0),
          CParamInfo(DataModel::Objects::kInteger, "Mode", "", nullptr, new CParamValueToText("%.0f", false, nullptr),
                     0, 3, 0),
          CParamInfo(DataModel::Objects::kReal, "Mix;Wet", "", nullptr, nullptr, 0, 1, 0)};
}

class CParamActionsTest : public ::testing::Test
{
protected:
  CParamActionsTest()
  {
    model.AddProperty("dsp.input_property5").SetValue(CParamsPluginValue(Infos()));
    // The range reaches below zero so that the negative indexes of the cases below lie inside it.
    index.GetWritableInfo().SetMin(-10);
    position.GetWritableInfo().SetMin(0);
    position.GetWritableInfo().SetMax(1);
  }
  CParamsPluginValue& Value() { return CHostingTestModel::Cell(model.Property("dsp.input_property5")); }
  // Adds the cell's and the index parameter's ids, which these actions share; the caller gives
  // only the attributes that differ.
  template <class Factory>
  std::unique_ptr<ICustomAction> Make(std::initializer_list<std::pair<const char*, const char*>> extra)
  {
    Containers::CNamedAttributes attributes = Attributes(extra);
    attributes.SetValue("plugin_property_id", "dsp.input_property5");
    attributes.SetValue("param_index_param_id", "param.index");
    return std::unique_ptr<ICustomAction>(Factory().CreateAction(attributes));
  }

  CHostingTestModel model;
  DataModel::Objects::CCaptureParam& index = model.AddParam("param.index");
  DataModel::Objects::CCaptureParam& position = model.AddParam("param.position");
  DataModel::Objects::CCaptureString& text = model.AddString("param.text");
  DataModel::Objects::CCaptureParam& count = model.AddParam("param.count");
};

TEST_F(CParamActionsTest, APositionReadsAsTheHostedParametersTextAndUnit)
{
  auto action = Make<CPluginParameterValueToStringActionFactory>(
      {{"param_position_param_id", "param.position"}, {"param_value_string_id", "param.text"}, {"sync", "true"}});
  ASSERT_TRUE(model.Connect(*action));
  // The index is rounded and the position spread over the range. Position 0.375 of Gain is -24 +
  // 0.375 * 48 = -6; index 0.5 rounds to 1, Mode, whose maximum is 3 and whose empty unit adds no
  // space. Index -0.4 rounds to 0, but -0.5 gives -1 and 2.5 gives 3, both outside 0..2, so the
  // text is empty.
  const struct
  {
    double index, position;
    const char* expected;
  } cases[] = {{0, 0.375, "-6.0 dB"}, {0.5, 1.0, "3"}, {-0.4, 0.5, "0.0 dB"}, {-0.5, 0.5, ""}, {2.5, 0.5, ""}};
  for (const auto& c : cases)
  {
    index.SetValue(c.index);
    position.SetValue(c.position);
    // With sync on, either change rewrites the text; it is read after both, when index and
    // position belong to the same case.
    EXPECT_STREQ(text.GetValue(), c.expected) << c.index << " " << c.position;
  }
}

TEST_F(CParamActionsTest, WithoutSyncThePositionTextWaitsForARun)
{
  auto action = Make<CPluginParameterValueToStringActionFactory>(
      {{"param_position_param_id", "param.position"}, {"param_value_string_id", "param.text"}});
  ASSERT_TRUE(model.Connect(*action));
  text.SetValue("before");
  position.SetValue(0.375);
  // Both inputs have changed by now and the text has not. The index then returns to 0 so that the
  // run reads Gain.
  index.SetValue(1);
  EXPECT_STREQ(text.GetValue(), "before");
  index.SetValue(0);
  action->Execute();
  EXPECT_STREQ(text.GetValue(), "-6.0 dB");
}

TEST_F(CParamActionsTest, ATypedTextBecomesAPositionAndARejectedOneIsRestored)
{
  auto action = Make<CPluginParameterStringToValueActionFactory>(
      {{"param_position_param_id", "param.position"}, {"param_value_string_id", "param.text"}, {"sync", "1"}});
  ASSERT_TRUE(model.Connect(*action));
  // Typed without a unit: (12 + 24) / 48 = 0.75. The action then writes the text again in the
  // parameter's own format, with its decimal and unit.
  text.SetValue("12");
  EXPECT_DOUBLE_EQ(position.GetValue(), 0.75);
  EXPECT_STREQ(text.GetValue(), "12.0 dB");
  // No number can be read from this, so the position stays and the text is rebuilt from it.
  text.SetValue("loud");
  EXPECT_DOUBLE_EQ(position.GetValue(), 0.75);
  EXPECT_STREQ(text.GetValue(), "12.0 dB");
}

TEST_F(CParamActionsTest, PositionsCountsFollowTheIndex)
{
  auto action = Make<CPluginParameterGetPositionsCountActionFactory>(
      {{"positions_count_param_id", "param.count"}, {"default_positions_count", "7"}, {"auto_execute", "true"}});
  ASSERT_TRUE(model.Connect(*action));
  // Gain is continuous and gets the default of 7, Mode has the four whole values 0 to 3, and index
  // 3 lies past the last parameter, so it gets the default too.
  const struct
  {
    double index, expected;
  } cases[] = {{0, 7}, {1, 4}, {3, 7}};
  for (const auto& c : cases)
  {
    index.SetValue(c.index);
    EXPECT_EQ(count.GetValue(), c.expected) << c.index;
  }
}

TEST_F(CParamActionsTest, DisplayChangesRunTheTargetOncePerBurstAndNeverAfterDisconnect)
{
  std::vector<std::string> runs;
  Testing::CWordRecorder target(runs, "run");
  DataModel::Objects::CAction targetAction(&target);
  model.objects.AddObject("target", DataModel::CDynamicObjectBuilder().CreateForAction(targetAction, false), true);
  auto displayChanged = Value().Plugin().GetMetadata(1).AddEventProvider("display_changed");
  ASSERT_NE(displayChanged, nullptr);
  // Set before connecting, so that the action starts on parameter 1, the one whose metadata has
  // just received the event.
  index.SetValue(1);
  auto action = Make<CPluginParameterDisplayChangedCallbackActionFactory>({{"target_action_id", "target"}});
  ASSERT_TRUE(model.Connect(*action));
  EXPECT_EQ(runs.size(), 1u) << "once at connection";
  std::thread hosted([&] {
    // Five changes in a row from another thread, as a hosted plug-in may send them; they leave a
    // single post in the queue.
    for (int i = 0; i < 5; ++i)
      dynamic_cast<Core::INotify*>(displayChanged)->Notify();
  });
  hosted.join();
  // The thread has ended and the target has still not run: the notification only posts, and
  // running the queue does the work.
  EXPECT_EQ(runs.size(), 1u);
  model.queue.RunAll();
  EXPECT_EQ(runs.size(), 2u) << "once for the burst";
  // This post is still waiting when the action disconnects, so running the queue afterwards must
  // leave the count at 2.
  dynamic_cast<Core::INotify*>(displayChanged)->Notify();
  action->Disconnect();
  model.queue.RunAll();
  EXPECT_EQ(runs.size(), 2u) << "the cancelled post runs nothing";
}

TEST_F(CParamActionsTest, TheListNamesEveryParameterAndFollowsTheCell)
{
  DataModel::Objects::CCaptureString& list = model.AddString("params.list");
  auto action = std::unique_ptr<ICustomAction>(CListPluginParametersActionFactory().CreateAction(
      Attributes({{"plugin_property_id", "dsp.input_property5"}, {"params_list_string_id", "params.list"},
                  {"sync", "true"}})));
  ASSERT_TRUE(model.Connect(*action));
  // The semicolon separates the names in the list, so the one inside "Mix;Wet" becomes a space;
  // otherwise three parameters would read as four.
  EXPECT_STREQ(list.GetValue(), "Gain;Mode;Mix Wet");
  model.Property("dsp.input_property5").SetValue(CParamsPluginValue(CParamsPluginValue::Infos(1)));
  EXPECT_STREQ(list.GetValue(), "P0");
  // An empty value holds no plug-in: the list is cleared and the action stops watching the
  // parameters it had watched.
  model.Property("dsp.input_property5").SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
  EXPECT_STREQ(list.GetValue(), "");
  EXPECT_EQ(dynamic_cast<CListPluginParametersAction&>(*action).GetWatchedCount(), 0);
}

TEST_F(CParamActionsTest, ConnectReportsMissingAndMistypedObjects)
{
  // The id exists but names a string where a parameter is needed, so the message speaks of the
  // type and not of an unknown object. The cell and the index are found, hence only one message.
  auto action = Make<CPluginParameterGetPositionsCountActionFactory>({{"positions_count_param_id", "param.text"}});
  EXPECT_FALSE(model.Connect(*action));
  const std::vector<std::string> expected = {"param.text: Unknown object identifier (wrong object type)."};
  EXPECT_EQ(model.Messages(), expected);
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
