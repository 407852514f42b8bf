// The assign action: touched hosted parameters join one macro's list once
// each, one undo step per touch; learn once ends the mode; a bad macro index
// creates no action.
#include "Korva/AppEngine/HostingActions/Parameters/CAssignPluginParametersAction.h"

#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;
using Audio::PluginHost::CParamsMappingTable;
using Testing::CHostingTestModel;

// Flattens a macro's list to (cell index, parameter index) pairs. The list's order is kept, so
// comparing the pairs also checks the order of assignment.
std::vector<std::pair<int, int>> Pairs(const CParamsMappingTable::PluginParamIndexes& list)
{
  std::vector<std::pair<int, int>> pairs;
  for (const auto& entry : list.entries)
    pairs.emplace_back(entry.pluginPropIndex, entry.paramIndex);
  return pairs;
}

class CAssignActionTest : public ::testing::Test
{
protected:
  // The macro index is passed as text, as the factory reads it from an attribute.
  std::unique_ptr<ICustomAction> Make(const char* macro)
  {
    return std::unique_ptr<ICustomAction>(
        CAssignPluginParametersActionFactory().CreateAction(Attributes({{"plugin_property_id", "dsp.input_property9"},
                                                                        {"param_mapping_property_id", "dsp.map"},
                                                                        {"learn_once_param_id", "assign.once"},
                                                                        {"mapped_parameter_index", macro}})));
  }
  CAssignPluginParametersAction& Assign() { return dynamic_cast<CAssignPluginParametersAction&>(*action); }
  // A touch only queues work for the action; running the queue here makes its result visible to
  // the next line of a test.
  void Touch(int param)
  {
    CHostingTestModel::Touch(value.Plugin().GetParam(param), 0.5);
    model.queue.RunAll();
  }

  // The order of these members matters: the references below are taken from the model, which must
  // be built first, and the action, declared last, is destroyed before the model it is connected
  // to.
  CHostingTestModel model;
  Testing::CParamsPluginValue& value = model.AddCell(9, 4);
  DataModel::Objects::CCaptureCustomProperty& map = model.AddProperty("dsp.map");
  DataModel::Objects::CCaptureParam& once = model.AddParam("assign.once");
  std::unique_ptr<ICustomAction> action = Make("2");
};

TEST_F(CAssignActionTest, TouchedParametersJoinTheMacroOnceEachAsOneUndoStepPerTouch)
{
  ASSERT_TRUE(model.Connect(*action));
  int stores = 0;
  // The recorder writes into the same list as the model's capture words, so stores and the begin
  // and end of captures stand in one sequence.
  Testing::CWordRecorder counter(model.captures, "store");
  map.GetValueChangedEvent().AddListener(counter);
  action->Execute();
  // Parameter 3 is touched twice with 1 in between, so the last touch meets a parameter that is
  // already in the list and must not add it again.
  Touch(3);
  Touch(1);
  Touch(3);
  map.GetValueChangedEvent().RemoveListener(&counter);
  const CParamsMappingTable* table = CHostingTestModel::Table(map);
  ASSERT_NE(table, nullptr);
  // The action was made for macro index 2, so the table needs the lists 0, 1 and 2; those before
  // it are there only as empty places.
  ASSERT_EQ(table->GetCount(), 3) << "grown to the macro's list";
  EXPECT_TRUE(table->GetAt(0).IsEmpty());
  // In order of first touch: parameter 3 of cell 9, then parameter 1. The repeated touch of 3
  // neither adds a pair nor moves the first one.
  const std::vector<std::pair<int, int>> expected = {{9, 3}, {9, 1}};
  EXPECT_EQ(Pairs(table->GetAt(2)), expected);
  EXPECT_EQ(table->GetAt(2).refIndex, -1) << "the reference stays as it was";
  for (const std::string& word : model.captures)
    stores += word == "store" ? 1 : 0;
  // Three events a touch; only the first of each new parameter stores.
  EXPECT_EQ(stores, 2);
  EXPECT_EQ(model.captures.front(), "begin");
  EXPECT_EQ(model.captures.back(), "end");
}

TEST_F(CAssignActionTest, LearnOnceEndsTheModeAfterTheFirstAssignment)
{
  // The range is set before the value, so that 1 is the parameter's maximum when the action reads
  // it as switched on.
  once.GetWritableInfo().SetMin(0);
  once.GetWritableInfo().SetMax(1);
  once.SetValue(1);
  ASSERT_TRUE(model.Connect(*action));
  action->Execute();
  Touch(0);
  EXPECT_FALSE(Assign().IsAssigning());
  // Ending the mode also sets the learn once parameter back to its minimum, so the next run does
  // not inherit it.
  EXPECT_EQ(once.GetValue(), 0);
  EXPECT_EQ(Assign().GetLearning().GetSlotsCount(), 0);
  // The mode is over, so this touch finds no learner and the list keeps the single entry made by
  // parameter 0.
  Touch(2);
  EXPECT_EQ(CHostingTestModel::Table(map)->GetAt(2).GetCount(), 1);
}

TEST_F(CAssignActionTest, QueuedTouchesAfterDisconnectAddNothing)
{
  ASSERT_TRUE(model.Connect(*action));
  action->Execute();
  // The model's Touch is called directly, not the fixture's, because the fixture's would run the
  // queue; the commands must still be waiting when the action disconnects.
  CHostingTestModel::Touch(value.Plugin().GetParam(1), 0.5);
  action->Disconnect();
  model.queue.RunAll();
  // Null, not an empty table: the property was never written at all.
  EXPECT_EQ(CHostingTestModel::Table(map), nullptr);
}

TEST(CAssignAction, TheFactoryRefusesABadMacroIndex)
{
  // A missing attribute, a negative number, two texts that are no number, and 1024, which is a
  // number but too large to be accepted.
  const char* const bad[] = {nullptr, "-1", "x", "true", "1024"};
  for (const char* text : bad)
  {
    // A new log for each text, so that exactly one message can be expected every time.
    CoreUtilities::CMemMessageLog log;
    CAssignPluginParametersActionFactory factory;
    factory.SetMessageLog(&log);
    Containers::CNamedAttributes attributes;
    if (text != nullptr)
      attributes.SetValue("mapped_parameter_index", text);
    EXPECT_EQ(factory.CreateAction(attributes), nullptr) << (text != nullptr ? text : "(none)");
    ASSERT_EQ(log.GetMessageCount(), 1);
    EXPECT_STREQ(log.GetMessageText(0),
                 "cannot create action: mapped_parameter_index attribute should be a valid positive integer value");
  }
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
