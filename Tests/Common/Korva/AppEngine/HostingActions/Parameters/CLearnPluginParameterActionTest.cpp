// The learn action over a real hosted plug-in value in a model of its own:
// what one touch writes, where, and inside which capture; the product's own
// macros left alone; learners following the cell; and nothing run on a
// learner once the action let it go.
#include "Korva/AppEngine/HostingActions/Parameters/CLearnPluginParameterAction.h"

#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;
using Testing::CHostingTestModel;

std::unique_ptr<ICustomAction> MakeLearnAction(Containers::CNamedAttributes attributes)
{
  return std::unique_ptr<ICustomAction>(CLearnPluginParameterActionFactory().CreateAction(attributes));
}

// Only the cell differs between the tests; the other ids name the three parameters that the
// fixture adds to its model.
Containers::CNamedAttributes LearnAttributes(const char* cellId)
{
  return Attributes({{"plugin_property_id", cellId},
                     {"plugin_index_param_id", "learn.plugin"},
                     {"param_index_param_id", "learn.param"},
                     {"learning_status_param_id", "learn.status"}});
}

class CLearnActionTest : public ::testing::Test
{
protected:
  // Both indexes start at -1, which is no cell and no parameter, so a test can tell "nothing
  // written" from a learned index 0.
  CLearnActionTest()
  {
    pluginIndex.SetValue(-1);
    paramIndex.SetValue(-1);
  }
  CLearnPluginParameterAction& Learn() { return dynamic_cast<CLearnPluginParameterAction&>(*action); }

  CHostingTestModel model;
  DataModel::Objects::CCaptureParam& pluginIndex = model.AddParam("learn.plugin");
  DataModel::Objects::CCaptureParam& paramIndex = model.AddParam("learn.param");
  DataModel::Objects::CCaptureParam& status = model.AddParam("learn.status");
  // The action is made before any cell exists. Its ids are looked up by Connect, so a test adds
  // the cell first and connects afterwards.
  std::unique_ptr<ICustomAction> action = MakeLearnAction(LearnAttributes("dsp.input_property12"));
};

TEST_F(CLearnActionTest, ATouchFromAnyThreadWritesTheCellAndParameterIndexesInOneSkinCapture)
{
  auto& value = model.AddCell(12, 10);
  ASSERT_TRUE(model.Connect(*action));
  action->Execute();
  EXPECT_EQ(Learn().GetPluginIndex(), 12);
  ASSERT_EQ(Learn().GetLearning().GetSlotsCount(), 10);

  // The touch comes from another thread, as from a plug-in's editor. Joining it first means the
  // checks below do not race with it.
  std::thread editor([&] { CHostingTestModel::Touch(value.Plugin().GetParam(7), 0.25); });
  editor.join();
  EXPECT_EQ(paramIndex.GetValue(), -1) << "nothing is written on the plug-in's thread";
  model.queue.RunAll();
  EXPECT_EQ(pluginIndex.GetValue(), 12);
  EXPECT_EQ(paramIndex.GetValue(), 7);
  // Begin, change and end each write both indexes inside one skin capture.
  const std::vector<std::string> expected = {"begin", "end", "begin", "end", "begin", "end"};
  EXPECT_EQ(model.captures, expected);
}

TEST_F(CLearnActionTest, TheModeShowsInTheStatusParameterAndTwoRunsLeaveNoLearner)
{
  // The second range shows that on and off are the parameter's own maximum and minimum, not 1 and
  // 0: with -1..5 learning reads 5 and the end of it -1.
  const struct
  {
    double min, max;
  } ranges[] = {{0.0, 1.0}, {-1.0, 5.0}};
  model.AddCell(12, 3);
  for (const auto& range : ranges)
  {
    status.GetWritableInfo().SetMin(range.min);
    status.GetWritableInfo().SetMax(range.max);
    ASSERT_TRUE(model.Connect(*action));
    action->Execute();
    EXPECT_TRUE(Learn().IsLearning());
    EXPECT_EQ(status.GetValue(), range.max);
    EXPECT_TRUE(Learn().GetLearning().IsHoldingPlugin());
    // Execute is a toggle: the second run ends the mode, frees the learners and gives up the hold
    // on the plug-in.
    action->Execute();
    EXPECT_FALSE(Learn().IsLearning());
    EXPECT_EQ(status.GetValue(), range.min);
    EXPECT_EQ(Learn().GetLearning().GetSlotsCount(), 0);
    EXPECT_FALSE(Learn().GetLearning().IsHoldingPlugin());
  }
}

TEST_F(CLearnActionTest, ReplacingThePluginWhileLearningWatchesTheNewOne)
{
  model.AddCell(12, 3);
  ASSERT_TRUE(model.Connect(*action));
  action->Execute();
  auto& property = model.Property("dsp.input_property12");
  property.SetValue(Testing::CParamsPluginValue(Testing::CParamsPluginValue::Infos(5)));
  // Read back from the property, since the value handed to SetValue was a temporary.
  auto& replaced = CHostingTestModel::Cell(property);
  // The learners are replaced within SetValue, from 3 to 5, before the queue has run.
  EXPECT_EQ(Learn().GetLearning().GetSlotsCount(), 5);
  model.queue.RunAll();
  // Parameter 4 exists only in the new plug-in, as the old one ended at 2, so learning it proves
  // that the new one is watched.
  CHostingTestModel::Touch(replaced.Plugin().GetParam(4), 0.5);
  model.queue.RunAll();
  EXPECT_EQ(paramIndex.GetValue(), 4);
}

TEST_F(CLearnActionTest, TheProductsOwnMacrosAreNotLearnedInItsOwnCell)
{
  // The product's own plug-in sits at property 66 but macro place 64.
  action = MakeLearnAction(LearnAttributes("dsp.input_property66"));
  auto& value = model.AddCell(66, 3);
  DataModel::Objects::CMTSharedMetadata cellMetadata;
  // Private object metadata on the cell's property, together with is_macro on parameter 1, is the
  // setup in which a macro is left out of learning.
  cellMetadata.AddPrivateObjectMetadata();
  model.Property("dsp.input_property66").GetWritableInfo().AttachMetadata(&cellMetadata, false);
  (void)value.Plugin().GetMetadata(1).AddParam(
      "is_macro", Testing::CParamInfo(DataModel::Objects::kBoolean, nullptr, nullptr, nullptr, nullptr, 1.0, 1.0, 1.0));
  ASSERT_TRUE(model.Connect(*action));
  EXPECT_EQ(Learn().GetPluginIndex(), 64);
  action->Execute();
  // There are still three slots: the macro keeps an empty one, so a slot's index stays equal to
  // its parameter's index.
  ASSERT_EQ(Learn().GetLearning().GetSlotsCount(), 3);
  EXPECT_EQ(Learn().GetLearning().GetLearnerAt(1), nullptr);
  CHostingTestModel::Touch(value.Plugin().GetParam(1), 0.5);
  model.queue.RunAll();
  EXPECT_EQ(paramIndex.GetValue(), -1);
  // An ordinary parameter of the same cell is still learned, and the cell is written as its macro
  // place 64, not as its property number 66.
  CHostingTestModel::Touch(value.Plugin().GetParam(2), 0.5);
  model.queue.RunAll();
  EXPECT_EQ(pluginIndex.GetValue(), 64);
  EXPECT_EQ(paramIndex.GetValue(), 2);
  Learn().Disconnect();
  // The property holds a pointer to the local metadata, which is destroyed before the model, so it
  // is detached here, after the action has let go.
  model.Property("dsp.input_property66").GetWritableInfo().AttachMetadata(nullptr, false);
}

// Commands already queued for learners when the action stops learning,
// disconnects or is destroyed run on nothing freed (the sanitized build
// checks) and write nothing.
TEST_F(CLearnActionTest, QueuedTouchesAfterTheActionLetItsLearnersGoDoNothing)
{
  const char* const ways[] = {"stop", "disconnect", "destroy"};
  for (const char* way : ways)
  {
    SCOPED_TRACE(way);
    // Each way starts with a new action, because "destroy" leaves none behind; the assignment also
    // destroys the one of the round before.
    action = MakeLearnAction(LearnAttributes("dsp.input_property12"));
    // The model is shared by the rounds, so the cell is added in the first one only.
    if (model.objects.GetObject("dsp.input_property12") == nullptr)
      model.AddCell(12, 3);
    auto& value = CHostingTestModel::Cell(model.Property("dsp.input_property12"));
    paramIndex.SetValue(-1);
    ASSERT_TRUE(model.Connect(*action));
    action->Execute();
    CHostingTestModel::Touch(value.Plugin().GetParam(2), 0.75);
    // Without waiting commands the round would prove nothing, so the test stops here if the touch
    // queued none.
    ASSERT_GT(model.queue.GetQueuedCount(), 0u);
    if (std::string(way) == "stop")
      action->Execute();
    else if (std::string(way) == "disconnect")
      action->Disconnect();
    else
      action.reset();
    model.queue.RunAll();
    EXPECT_EQ(paramIndex.GetValue(), -1);
    EXPECT_EQ(model.queue.GetQueuedCount(), 0u);
  }
}

TEST(CLearnAction, ConnectReportsWhatIsMissing)
{
  CHostingTestModel model;
  auto action = MakeLearnAction(Attributes({{"plugin_property_id", "dsp.input_property3"}}));
  EXPECT_FALSE(model.Connect(*action));
  // The cell's id is named, while ids that were not given are reported with an empty name. Three
  // were left out but only two such messages come, so one of them may be absent without a message.
  const std::vector<std::string> expected = {
      "dsp.input_property3: Unknown identifier (object does not exist).",
      ": Unknown identifier (object does not exist).",
      ": Unknown identifier (object does not exist).",
  };
  EXPECT_EQ(model.Messages(), expected);
  // The index still comes from the id.
  EXPECT_EQ(dynamic_cast<CLearnPluginParameterAction&>(*action).GetPluginIndex(), 3);
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
