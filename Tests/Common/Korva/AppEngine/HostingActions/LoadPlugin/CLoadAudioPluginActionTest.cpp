// The load-plug-in action over real hosted plug-in values in a model of its
// own: the cell's displayed state, macros learned from and driven by moved
// hosted parameters, bypass both ways, and nothing run on what the action
// let go when it disconnects or is destroyed.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/AppEngine/HostingActions/Parameters/CCellParamLearner.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"

#include <gtest/gtest.h>

#include <thread>

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;
using Audio::PluginHost::CParamsMappingTable;
using Testing::CHostingTestModel;
using Testing::CParamInfo;
using Testing::CParamsPluginValue;

// A cell of four macros, their names and enabled flags, as a skin binds it.
class CCellTestModel : public CHostingTestModel
{
public:
  // The member initialisers have already added the cell's own parameters, its strings and the
  // mapping property when this body runs. The range 0 to 100 matters to the learning test: it is
  // what turns a hosted 0.25 into a macro value of 25. The names become "Control 01" to "Control
  // 04", which the mapping message quotes.
  CCellTestModel()
  {
    for (int i = 0; i < 4; ++i)
    {
      const std::string n = std::to_string(i + 1);
      macros.push_back(&AddParam(("macro" + n).c_str()));
      macros.back()->GetWritableInfo().SetMin(0);
      macros.back()->GetWritableInfo().SetMax(100);
      macros.back()->GetWritableInfo().SetName(("Control 0" + n).c_str());
      names.push_back(&AddString(("macro" + n + ".name").c_str()));
      enabled.push_back(&AddParam(("macro" + n + ".enabled").c_str()));
    }
    AddParam("dsp.sample_rate", 48000);
    AddParam("alive", 1);
  }

  // Undo tracking off unless a test turns it on: the learning steps are
  // counted alone.
  static Containers::CNamedAttributes CellAttributes(int index, const char* trackUndo = "false")
  {
    const std::string cell = "dsp.input_property" + std::to_string(index);
    // Static, so that the pointer put into the attributes stays valid after the return. The next
    // call overwrites the text.
    static std::string id;
    id = cell;
    return Attributes({{"plugin_property_id", id.c_str()},
                       {"plugin_name_string_id", "cell.name"},
                       {"plugin_custom_name_string_id", "cell.custom"},
                       {"plugin_error_param_id", "cell.error"},
                       {"plugin_loaded_param_id", "cell.loaded"},
                       {"plugin_bypass_param_id", "cell.bypass"},
                       {"track_plugin_undo", trackUndo},
                       {"track_plugin_undo_param_id", "cell.track_undo"},
                       {"message_string_id", "cell.message"},
                       {"param_mapping_property_id", "dsp.map"},
                       {"mapping_parameters_ids", "macro1;macro2;macro3;macro4"},
                       {"mapping_parameters_names_strings_ids", "macro1.name;macro2.name;macro3.name;macro4.name"},
                       {"mapping_enabled_param_ids", "macro1.enabled;macro2.enabled;macro3.enabled;macro4.enabled"}});
  }
  // Gives back a new action that is not yet connected. It is handed pointers to this model's
  // capture and change counter, so the model has to outlive it.
  std::unique_ptr<CLoadAudioPluginAction> MakeAction(int index, const char* trackUndo = "false")
  {
    return std::unique_ptr<CLoadAudioPluginAction>(dynamic_cast<CLoadAudioPluginAction*>(
        CLoadAudioPluginActionFactory(&skinCapture, nullptr, &changes)
            .CreateAction(CellAttributes(index, trackUndo))));
  }

  // Counts undo steps as outermost captures: two nested begins followed by two ends raise the
  // depth to 2 and back but add one step. Both events share a provider that nothing here notifies.
  struct CSkinCapture : Core::ICapture
  {
    Core::IEventProvider& GetBeginCaptureEvent() override { return events; }
    Core::IEventProvider& GetEndCaptureEvent() override { return events; }
    bool IsCapturing() const override { return depth > 0; }
    void BeginCapture() override
    {
      // Tests the depth before the increment, so a begin inside an open capture adds no step.
      if (depth++ == 0)
        ++steps;
    }
    void EndCapture() override { --depth; }
    Core::CEventProvider events;
    int depth = 0;
    int steps = 0;
  } skinCapture;
  // Stands in for the editor's change command and counts how often it is run.
  struct CCounter : Core::ICommand
  {
    void Execute() override { ++count; }
    int count = 0;
  } changes;
  // Starts at 1, so an action made with tracking "true" tracks until a test sets this to 0.
  DataModel::Objects::CCaptureParam& trackUndo = AddParam("cell.track_undo", 1);
  std::vector<DataModel::Objects::CCaptureParam*> macros;
  std::vector<DataModel::Objects::CCaptureString*> names;
  std::vector<DataModel::Objects::CCaptureParam*> enabled;
  DataModel::Objects::CCaptureString& name = AddString("cell.name");
  DataModel::Objects::CCaptureString& custom = AddString("cell.custom");
  DataModel::Objects::CCaptureString& message = AddString("cell.message");
  DataModel::Objects::CCaptureParam& error = AddParam("cell.error");
  DataModel::Objects::CCaptureParam& loaded = AddParam("cell.loaded");
  DataModel::Objects::CCaptureParam& bypass = AddParam("cell.bypass");
  DataModel::Objects::CCaptureCustomProperty& map = AddProperty("dsp.map");
};

// The declaration order carries the set-up: the model comes first, then cell 12 with six hosted
// parameters, then the action made for that cell. Destruction runs the other way, so the action
// goes while the model and the hosted value still exist. Each test connects the action itself,
// after any preparation it needs.
class CLoadActionTest : public ::testing::Test
{
protected:
  CCellTestModel model;
  CParamsPluginValue& value = model.AddCell(12, 6);
  DataModel::Objects::CCaptureCustomProperty& cell = model.Property("dsp.input_property12");
  std::unique_ptr<CLoadAudioPluginAction> action = model.MakeAction(12);
};

TEST_F(CLoadActionTest, TheCellsNameLoadedAndErrorFollowItsValue)
{
  ASSERT_TRUE(model.Connect(*action));
  EXPECT_STREQ(model.name.GetValue(), "Test Plug-in");
  EXPECT_EQ(model.loaded.GetValue(), 1);
  EXPECT_EQ(model.error.GetValue(), 0);
  // A custom name takes the place of the plug-in's own name in the display.
  model.custom.SetValue("Lead");
  EXPECT_STREQ(model.name.GetValue(), "Lead");
  // Removing the plug-in has to clear the custom name too, or the empty cell would go on showing
  // "Lead".
  action->RemovePlugin();
  EXPECT_STREQ(model.name.GetValue(), "No Plug-in");
  EXPECT_STREQ(model.custom.GetValue(), "");
  EXPECT_EQ(model.loaded.GetValue(), 0);
  EXPECT_EQ(model.error.GetValue(), 0);
}

TEST_F(CLoadActionTest, AMacroIsLearnedFromAMovedHostedParameterAndThenFollowsIt)
{
  // Gives the macro a "default_value" entry that learning can write to and the test can read back.
  DataModel::Objects::CMTSharedMetadata macroMetadata;
  (void)macroMetadata.AddParam("default_value",
                               CParamInfo(DataModel::Objects::kReal, "Default", "", nullptr, nullptr, 0, 100, 0));
  model.macros[0]->GetWritableInfo().AttachMetadata(&macroMetadata, false);
  // Set before learning: 0.4 of the macro's range 0 to 100 is the 40 expected below.
  value.Plugin().GetParam(2).GetWritableInfo().SetDefault(0.4);
  ASSERT_TRUE(model.Connect(*action));
  action->SetLearnMode(true);
  // One learner for each hosted parameter, mapped or not.
  ASSERT_EQ(action->GetMapping().GetLearnersCount(), 6);
  // The user moves parameter 2 in the plug-in's own editor.
  std::thread editor([&] { CHostingTestModel::Touch(value.Plugin().GetParam(2), 0.25); });
  editor.join();
  model.queue.RunAll();
  const CParamsMappingTable* table = CHostingTestModel::Table(model.map);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetCount(), 1);
  ASSERT_EQ(table->GetAt(0).GetCount(), 1);
  EXPECT_EQ(table->GetAt(0).entries[0].pluginPropIndex, 12);
  EXPECT_EQ(table->GetAt(0).entries[0].paramIndex, 2);
  EXPECT_EQ(table->GetAt(0).refIndex, 0);
  // 0.25 of the range 0 to 100.
  EXPECT_DOUBLE_EQ(model.macros[0]->GetValue(), 25.0) << "the macro jumps to the hosted parameter";
  EXPECT_STREQ(model.message.GetValue(), "P2 mapped to Control 01");
  // Outside the macro's range, so an untouched variable cannot pass for a default that was read.
  double macroDefault = -1;
  EXPECT_TRUE(DataModel::ReadMetadataParam(&macroMetadata, "default_value", macroDefault));
  EXPECT_DOUBLE_EQ(macroDefault, 40.0) << "the macro's default is the hosted parameter's";
  EXPECT_STREQ(model.names[0]->GetValue(), "P2");
  EXPECT_EQ(model.enabled[0]->GetValue(), 1);
  EXPECT_EQ(model.skinCapture.steps, 1) << "one undo step for the learning";
  // A learner that has succeeded is disarmed, which is why the second gesture moves the macro
  // instead of learning the parameter again.
  EXPECT_FALSE(action->GetMapping().GetLearnerAt(2)->IsArmed());
  ASSERT_EQ(action->GetMapping().GetMappedCount(), 1);

  // From now on a gesture on the hosted parameter drives the macro back.
  CHostingTestModel::Touch(value.Plugin().GetParam(2), 0.75);
  model.queue.RunAll();
  EXPECT_DOUBLE_EQ(model.macros[0]->GetValue(), 75.0);
  EXPECT_EQ(CHostingTestModel::Table(model.map)->GetAt(0).GetCount(), 1) << "learned once";
  // The metadata is local to this test while the model belongs to the fixture and lives longer, so
  // it must be detached before the test returns, and after the action has let go.
  action->Disconnect();
  model.macros[0]->GetWritableInfo().AttachMetadata(nullptr, false);
}

TEST_F(CLoadActionTest, LearningTogglesAndReportsWhenTheMacrosRunOut)
{
  ASSERT_TRUE(model.Connect(*action));
  auto& mapping = action->GetMapping();
  // Each parameter takes the first free macro, so parameters 0 to 3 land on macros 1 to 4 in
  // order.
  for (int param = 0; param < 4; ++param)
    EXPECT_TRUE(mapping.LearnParameter(param)) << param;
  EXPECT_FALSE(mapping.LearnParameter(4)) << "four macros, all taken";
  // LearnParameter works as a toggle: for a mapped parameter it undoes the mapping and still
  // returns true, as false is the answer for finding no macro.
  EXPECT_TRUE(mapping.LearnParameter(1)) << "a mapped parameter is unmapped";
  EXPECT_STREQ(model.names[1]->GetValue(), "") << "its macro's name is reset";
  EXPECT_EQ(model.enabled[1]->GetValue(), 0);
  EXPECT_TRUE(mapping.LearnParameter(4)) << "and its macro is free again";
  // Parameter 4 fills the gap at index 1 that parameter 1 left.
  EXPECT_EQ(CHostingTestModel::Table(model.map)->GetAt(1).entries[0].paramIndex, 4);
  // An index of -1 clears all mappings at once.
  EXPECT_TRUE(mapping.LearnParameter(-1));
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(CHostingTestModel::Table(model.map)->GetAt(i).IsEmpty());
  EXPECT_EQ(mapping.GetMappedCount(), 0);

  // The return value tells whether all fitted, not whether anything was done: the four that fit
  // stay mapped.
  EXPECT_FALSE(action->MapAllParameters()) << "six parameters, four macros";
  EXPECT_STREQ(model.message.GetValue(), "Not enough controls for all parameters.");
  EXPECT_EQ(mapping.GetMappedCount(), 4);
}

TEST_F(CLoadActionTest, ALearnerWithoutAFreeMacroStaysArmedAndSaysSo)
{
  ASSERT_TRUE(model.Connect(*action));
  // Takes all four macros beforehand, so the touch of parameter 5 finds none free. The failed try
  // must not use up the learner.
  EXPECT_FALSE(action->MapAllParameters());
  action->SetLearnMode(true);
  CHostingTestModel::Touch(value.Plugin().GetParam(5), 0.5);
  model.queue.RunAll();
  EXPECT_STREQ(model.message.GetValue(), "Mapping failed: no control available.");
  EXPECT_TRUE(action->GetMapping().GetLearnerAt(5)->IsArmed());
}

// Follows one bypass state from three sides: the skin's parameter, the action's toggle and the
// plug-in itself. The first two act at once on the calling thread. A change raised on the
// plug-in's thread is posted to the model's queue, and the last part destroys the action while
// such a post is waiting.
TEST_F(CLoadActionTest, BypassFollowsBothWaysAndAPostedUpdateNeverOutlivesTheAction)
{
  ASSERT_TRUE(model.Connect(*action));
  auto& processor = value.Plugin().GetAudioProcessor();
  model.bypass.SetValue(1);
  EXPECT_TRUE(processor.IsBypassed());
  action->ToggleBypass();
  EXPECT_FALSE(processor.IsBypassed());
  EXPECT_EQ(model.bypass.GetValue(), 0);

  // The plug-in bypasses itself on its own thread: the parameter follows
  // on the model's thread.
  // (The test plug-in raises the event only when told.)
  const auto bypassOnItsOwn = [&](bool bypassed) {
    processor.SetBypass(bypassed);
    dynamic_cast<Core::INotify&>(processor.GetBypassChangedEvent()).Notify();
  };
  std::thread audio([&] { bypassOnItsOwn(true); });
  audio.join();
  // Still the old value: the plug-in's thread has posted the update but not written the parameter.
  EXPECT_EQ(model.bypass.GetValue(), 0);
  model.queue.RunAll();
  EXPECT_EQ(model.bypass.GetValue(), 1);

  std::thread again([&] { bypassOnItsOwn(false); });
  again.join();
  // Makes sure a post really is waiting; with an empty queue the check after the reset would prove
  // nothing.
  ASSERT_EQ(model.queue.GetQueuedCount(), 1u);
  action.reset();
  model.queue.RunAll(); // the cancelled post runs nothing
  // The processor is no longer bypassed by now, so a post that still ran would have turned this to
  // 0.
  EXPECT_EQ(model.bypass.GetValue(), 1);
}

// Queued hosted-parameter events of mapped parameters and learners run
// after the action disconnected or died: on nothing freed (the sanitized
// build checks), changing nothing.
TEST_F(CLoadActionTest, QueuedHostedEventsAfterTheActionLetGoChangeNothing)
{
  const char* const ways[] = {"disconnect", "destroy", "empty the cell"};
  for (const char* way : ways)
  {
    SCOPED_TRACE(way);
    // Refills the cell if a round before this one emptied it, so the ways can be listed in any
    // order.
    if (cell.GetValue().GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId()) == nullptr)
      cell.SetValue(CParamsPluginValue(CParamsPluginValue::Infos(6)));
    // Looked up afresh in each round, since a refilled cell holds another value and an older
    // reference would no longer be good.
    auto& current = CHostingTestModel::Cell(cell);
    action = model.MakeAction(12);
    ASSERT_TRUE(model.Connect(*action));
    // Sets up both kinds of listener: parameter 0 drives macro 1 through its mapping, while
    // parameter 3 is unmapped and has an armed learner.
    ASSERT_TRUE(action->GetMapping().LearnParameter(0));
    action->SetLearnMode(true);
    // A value that neither queued event would produce: 0.9 on the hosted side would make the macro
    // 90.
    model.macros[0]->SetValue(10);
    CHostingTestModel::Touch(current.Plugin().GetParam(0), 0.9);
    CHostingTestModel::Touch(current.Plugin().GetParam(3), 0.9);
    // Events must be pending before the action lets go, or the round would test nothing.
    ASSERT_GT(model.queue.GetQueuedCount(), 0u);
    const std::string w = way;
    if (w == "disconnect")
      action->Disconnect();
    else if (w == "destroy")
      action.reset();
    else
      cell.SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
    model.queue.RunAll();
    EXPECT_EQ(model.macros[0]->GetValue(), 10);
    EXPECT_EQ(CHostingTestModel::Table(model.map)->GetCount(), 1) << "parameter 3 was not learned";
    EXPECT_EQ(model.queue.GetQueuedCount(), 0u);
    // The action goes before the mapping is replaced, so no connected action sees the change and
    // the next round starts with an empty table.
    action.reset();
    model.map.SetValue(CParamsMappingTable());
  }
}

// A gesture on the hosted plug-in's own parameter (begin, many changes,
// end), on the plug-in's thread: one undo step of the skin and the editor's
// change command once, when undo tracking is on; no step when it is off.
TEST_F(CLoadActionTest, AHostedGestureIsOneUndoStepWhileTrackingIsOn)
{
  action = model.MakeAction(12, "true");
  ASSERT_TRUE(model.Connect(*action));
  // Sends ten values from 0.1 to 1.0 inside one capture on a thread of its own, then runs what was
  // queued on this one. Without grouping, the burst could count as up to ten changes.
  const auto gesture = [&] {
    std::thread editor([&] {
      auto& param = value.Plugin().GetParam(3);
      param.BeginCapture();
      for (int i = 1; i <= 10; ++i)
        param.SetValue(i / 10.0);
      param.EndCapture();
      param.EndCapture(); // unbalanced: the depth stays 0
    });
    editor.join();
    model.queue.RunAll();
  };
  gesture();
  EXPECT_EQ(model.skinCapture.steps, 1);
  EXPECT_EQ(model.changes.count, 1) << "the burst's change waits for the timer; the gesture end runs it once";
  // Turns tracking off on the connected action, so the parameter is followed while running and not
  // just read in Connect. The step count then stays at the 1 from the first gesture.
  model.trackUndo.SetValue(0);
  EXPECT_FALSE(action->IsUndoTrackingOn());
  gesture();
  EXPECT_EQ(model.skinCapture.steps, 1);
}

TEST(CLoadAction, TheProductsOwnPluginIsNamedByItsMacroPlace)
{
  // Without such metadata a mapping entry holds the cell's own number, as with cell 12 in the
  // learning test. Here the private metadata, attached before Connect, makes the action report 64
  // for cell 66, and the mapping must store that same number.
  CCellTestModel model;
  model.AddCell(66, 2);
  DataModel::Objects::CMTSharedMetadata metadata;
  metadata.AddPrivateObjectMetadata();
  model.Property("dsp.input_property66").GetWritableInfo().AttachMetadata(&metadata, false);
  auto action = model.MakeAction(66);
  ASSERT_TRUE(model.Connect(*action));
  EXPECT_EQ(action->GetPluginIndex(), 64);
  ASSERT_TRUE(action->GetMapping().LearnParameter(1));
  EXPECT_EQ(CHostingTestModel::Table(model.map)->GetAt(0).entries[0].pluginPropIndex, 64);
  // The metadata was declared after the model and so dies before it. It has to be off the property
  // by then, with the action disconnected first.
  action->Disconnect();
  model.Property("dsp.input_property66").GetWritableInfo().AttachMetadata(nullptr, false);
}

TEST(CLoadAction, ConnectNeedsTheCellTheSampleRateAndAlive)
{
  // A bare model holds none of the objects. Connect does not stop at the first one missing but
  // reports them all, in the order it looks them up. The block size is reported too, yet its
  // absence alone does not make Connect fail: the editor window fixture connects without it.
  CHostingTestModel model;
  auto action = std::unique_ptr<ICustomAction>(
      CLoadAudioPluginActionFactory().CreateAction(Attributes({{"plugin_property_id", "dsp.input_property1"}})));
  EXPECT_FALSE(model.Connect(*action));
  const std::vector<std::string> expected = {"dsp.input_property1: Unknown identifier (object does not exist).",
                                             "dsp.sample_rate: Unknown identifier (object does not exist).",
                                             "dsp.max_block_size: Unknown identifier (object does not exist).",
                                             "alive: Unknown identifier (object does not exist)."};
  EXPECT_EQ(model.Messages(), expected);
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
