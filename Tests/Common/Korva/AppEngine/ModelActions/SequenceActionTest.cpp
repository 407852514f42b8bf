// The sequence action over published model actions: list order, repeats,
// identifiers taken as written, and sequences that would run themselves.
#include "Korva/AppEngine/ModelActions/CSequenceAction.h"

#include "../ActionTestModel.h"
#include "Korva/AppEngine/CustomActions/CCustomActionWrapper.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine::ModelActions {
namespace {
using Testing::Attributes;
using Testing::CActionTestModel;

// Publishes plain steps and sequences side by side in one model and records in runs what was
// executed. The fixture keeps the wrappers and steps itself, and both are destroyed before the
// model, being declared after it.
class SequenceAction : public testing::Test
{
protected:
  // A plain model action that writes its name to the run log.
  void AddStep(const char* id)
  {
    struct CStep : Core::ICommand
    {
      std::string name;
      std::vector<std::string>* log;
      void Execute() override { log->push_back(name); }
    };
    auto* step = new CStep;
    step->name = id;
    // Each step writes to the same log, so the log shows the order across nested sequences too.
    step->log = &runs;
    auto* action = new DataModel::Objects::CAction(step, true);
    steps.emplace_back(action);
    ASSERT_TRUE(model.objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForAction(*action, false), true));
  }
  // A sequence published under id, as the model publishes custom actions.
  CCustomActionWrapper& AddSequence(const char* id, const char* identifiers)
  {
    CSequenceActionFactory factory;
    // Set before CreateAction, so that the refusals of the factory reach the log the tests read.
    factory.SetMessageLog(&model.log);
    auto* wrapper = new CCustomActionWrapper(factory.CreateAction(Attributes({{"action_ids", identifiers}})));
    sequences.emplace_back(wrapper);
    EXPECT_TRUE(model.objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForAction(*wrapper, false), true));
    return *wrapper;
  }
  // Kept apart from AddSequence so a test can publish several sequences before it connects the
  // first. Sequences that refer to each other need this.
  bool Connect(CCustomActionWrapper& wrapper) { return model.Connect(wrapper.GetCustomAction()); }
  ~SequenceAction() override
  {
    // Runs in the destructor's body, when the model and every published action still exist.
    for (auto& wrapper : sequences)
      wrapper->Disconnect();
  }

  std::vector<std::string> runs;
  CActionTestModel model;
  std::vector<std::unique_ptr<DataModel::Objects::CAction>> steps;
  std::vector<std::unique_ptr<CCustomActionWrapper>> sequences;
};

// Identifiers are split at ';' and nothing is trimmed: "a; b" looks for " b" with its blank, and
// "a;" has a second, empty identifier. One that does not resolve makes Connect return false and
// logs a message, yet those that did resolve stay in the sequence and run.
TEST_F(SequenceAction, RunsTheListedActionsInOrderAndReportsWhatDoesNotResolve)
{
  AddStep("a");
  AddStep("b");
  // A parameter, so "number" names an object that exists but is no action and gets the other
  // message.
  model.AddParam("number");
  const struct
  {
    const char* identifiers;
    std::vector<std::string> runs;
    bool connected;
    std::vector<std::string> messages;
  } cases[] = {
      {"a;b", {"a", "b"}, true, {}},
      {"b;a;b", {"b", "a", "b"}, true, {}},
      {"a;", {"a"}, false, {": Unknown identifier (object does not exist)."}},
      {";b", {"b"}, false, {": Unknown identifier (object does not exist)."}},
      {"a; b", {"a"}, false, {" b: Unknown identifier (object does not exist)."}},
      {"number;a", {"a"}, false, {"number: Unknown action identifier (wrong object type)."}},
  };
  int index = 0;
  for (const auto& c : cases)
  {
    // The sequences of earlier cases stay published until the test ends, so each needs an id of
    // its own: seq0, seq1 and so on.
    const std::string id = "seq" + std::to_string(index++);
    CCustomActionWrapper& sequence = AddSequence(id.c_str(), c.identifiers);
    model.log.Clear();
    EXPECT_EQ(Connect(sequence), c.connected) << c.identifiers;
    EXPECT_EQ(model.Messages(), c.messages) << c.identifiers;
    runs.clear();
    sequence.Execute();
    EXPECT_EQ(runs, c.runs) << c.identifiers;
  }
}

TEST_F(SequenceAction, WithoutIdentifiersNothingIsMade)
{
  CSequenceActionFactory factory;
  factory.SetMessageLog(&model.log);
  EXPECT_EQ(factory.CreateAction(Attributes({})), nullptr);
  EXPECT_EQ(factory.CreateAction(Attributes({{"action_ids", ""}})), nullptr);
  // One message for each of the two refused calls.
  EXPECT_EQ(model.Messages(),
            std::vector<std::string>(
                2, "cannot create action: action_ids attribute should be a valid list of actions identifiers"));
}

TEST_F(SequenceAction, ASequenceThatWouldRunItselfIsRefused)
{
  AddStep("a");
  CCustomActionWrapper& self = AddSequence("self", "a;self");
  EXPECT_FALSE(Connect(self));
  EXPECT_EQ(model.Messages(), std::vector<std::string>{"self: a sequence cannot run itself."});
  // Only the reference to itself was dropped; the step before it still runs.
  self.Execute();
  EXPECT_EQ(runs, std::vector<std::string>{"a"});

  // Through another sequence: the one connected second sees the cycle; the
  // first, connected before, skips the nested run.
  CCustomActionWrapper& first = AddSequence("first", "a;second");
  CCustomActionWrapper& second = AddSequence("second", "first;a");
  model.log.Clear();
  // While first connects, second is published but not yet connected, so no cycle can be seen from
  // here.
  EXPECT_TRUE(Connect(first));
  EXPECT_FALSE(Connect(second));
  EXPECT_EQ(model.Messages(), std::vector<std::string>{"first: a sequence cannot run itself."});
  runs.clear();
  first.Execute();
  // The first "a" is the own step of first, the other one comes from second, whose reference back
  // to first was refused when it connected.
  EXPECT_EQ(runs, (std::vector<std::string>{"a", "a"}));
  runs.clear();
  second.Execute();
  EXPECT_EQ(runs, std::vector<std::string>{"a"});
}

TEST_F(SequenceAction, ARunThatComesBackIntoItsSequenceIsSkipped)
{
  // An action that is no sequence but runs one: Connect cannot see through
  // it, the run must not recurse.
  CCustomActionWrapper* loop = nullptr;
  struct CRunLoop : Core::ICommand
  {
    // Points at the test's variable and not at the wrapper, because the action must be published
    // before the sequence that lists it exists. The variable is filled in before anything runs.
    CCustomActionWrapper** target;
    std::vector<std::string>* log;
    void Execute() override
    {
      log->push_back("back");
      (*target)->Execute();
    }
  };
  auto* back = new CRunLoop;
  back->target = &loop;
  back->log = &runs;
  auto* action = new DataModel::Objects::CAction(back, true);
  steps.emplace_back(action);
  ASSERT_TRUE(model.objects.AddObject("back", DataModel::CDynamicObjectBuilder().CreateForAction(*action, false), true));
  AddStep("a");
  loop = &AddSequence("loop", "a;back;a");
  EXPECT_TRUE(Connect(*loop));
  loop->Execute();
  // "back" calls Execute on the sequence that is still running. That inner call does nothing, and
  // the outer run goes on to its last step; otherwise the two would call each other without end.
  EXPECT_EQ(runs, (std::vector<std::string>{"a", "back", "a"}));
}
} // namespace
} // namespace Korva::AppEngine::ModelActions
