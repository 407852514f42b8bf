/*
 * Exercises commands that hold an identifier and a setter, and look the object up in a model's
 * table only when they are executed. The fixture publishes two parameters and a string in one
 * model and gives that model the log the tests read back. Some tests queue commands in a model
 * factory and let BuildModel run them; others execute them directly and compare the result with
 * the exact messages. The last test queues wildcard listeners the same way, then adds and removes
 * model objects to see a group follow until it is disconnected.
 */
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"

#include "Korva/AppEngine/SkinModel/CGroupModelListener.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/CObjectsGroup.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Links/CCaptureParamLink.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureParamLink;

class TConnectCommandTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The link test sends 0.5 and 0.75 through both parameters, so both ranges have to reach that
    // far.
    source.GetWritableInfo().SetMax(1.0);
    destination.GetWritableInfo().SetMax(1.0);
    ASSERT_TRUE(model.AddParam("src", &source, nullptr, 0));
    ASSERT_TRUE(model.AddParam("dst", &destination, nullptr, 0));
    ASSERT_TRUE(model.AddString("text", &text, nullptr, 0));
    // The tests compare the whole message list, so anything logged while the objects were added
    // must not be left in it.
    log.Clear();
  }
  // Copies each text into a string of its own, so a returned list stays valid after the log is
  // cleared or written to again.
  std::vector<std::string> Messages() const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      texts.emplace_back(log.GetMessageText(i));
    return texts;
  }

  // Declaration order matters: members are destroyed in reverse, so the model goes first, while
  // the objects in its table and its log still exist. The link goes next but one, before the two
  // parameters it may be connected to.
  CCaptureParam source;
  CCaptureParam destination;
  DataModel::Objects::CCaptureString text;
  CCaptureParamLink link;
  CoreUtilities::CMemMessageLog log;
  CSkinModel model{nullptr, nullptr, nullptr, &log};
};

TEST_F(TConnectCommandTest, ALinkIsConnectedOnlyWhenTheBuildRunsItsCommands)
{
  CSkinParser parser(&log);
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  using CSource = TConnectCommand<CCaptureParamLink, DataModel::IConstCaptureParam>;
  using CDestination = TConnectCommand<CCaptureParamLink, DataModel::ICaptureParam>;
  // The commands are created with new and handed to the factory; nothing here deletes them. Each
  // one keeps the address of the link, which as a fixture member outlives the local factory.
  factory.AddLinkCommand(new CSource(factory.GetObjects(), &link, &CCaptureParamLink::SetSource, "src"));
  factory.AddLinkCommand(new CDestination(factory.GetObjects(), &link, &CCaptureParamLink::SetDestination, "dst"));
  // Enabled before the first change, so that the 0.0 expected below can only come from the missing
  // connection and not from a link that is switched off.
  link.SetEnabled(true);
  source.SetValue(0.5);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 0.0) << "nothing connects while the section is read";
  ASSERT_TRUE(factory.BuildModel());
  // A value other than the 0.5 the source already holds, so that there is a real change for the
  // link to pass on.
  source.SetValue(0.75);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 0.75);
}

TEST_F(TConnectCommandTest, AMissOrAWrongKindIsReportedUnlessTheConnectionIsWeak)
{
  using CWritable = TConnectCommand<CCaptureParamLink, DataModel::ICaptureParam>;
  struct Case
  {
    // A null identifier is a case of its own: it is looked up like an unknown one and reported
    // with an empty name, hence the message that starts with the colon.
    const char* id;
    // When false, a miss or a wrong kind still makes Execute return true and logs nothing. When
    // true, the same two cases return false with one message each.
    bool required;
    bool result;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"dst", true, true, {}},
      {"nowhere", true, false, {"nowhere: Unknown identifier (object does not exist)."}},
      {"text", true, false, {"text: Unknown parameter identifier (wrong object type)."}},
      {nullptr, true, false, {": Unknown identifier (object does not exist)."}},
      {"nowhere", false, true, {}},
      {"text", false, true, {}},
  };
  for (const Case& c : cases)
  {
    log.Clear();
    // A new link for each case, so no connection carries over from the case before. It is declared
    // ahead of the command that points to it and therefore outlives it.
    CCaptureParamLink fresh;
    CWritable command(model.GetObjects(), &fresh, &CCaptureParamLink::SetDestination, c.id, c.required);
    EXPECT_EQ(command.Execute(), c.result) << (c.id != nullptr ? c.id : "(none)");
    EXPECT_EQ(Messages(), c.messages) << (c.id != nullptr ? c.id : "(none)");
  }
}

TEST_F(TConnectCommandTest, ByReferenceCommandsAlwaysReportAndNameTheEndpoint)
{
  // Stores addresses instead of values, so the checks can tell that the commands passed on the
  // fixture's own objects and not equal copies.
  struct CRecorder
  {
    void Connect(DataModel::IConstCaptureString& string) { strings.push_back(&string); }
    void Named(const char* name, DataModel::IConstCaptureParam& param)
    {
      names.emplace_back(name);
      params.push_back(&param);
    }
    std::vector<DataModel::IConstCaptureString*> strings;
    std::vector<std::string> names;
    std::vector<DataModel::IConstCaptureParam*> params;
  } recorder;
  using CByRef = TConnectByRefCommand<CRecorder, DataModel::IConstCaptureString>;
  using CWithId = TConnectByRefWithIdCommand<CRecorder, DataModel::IConstCaptureParam>;
  EXPECT_TRUE(CByRef(model.GetObjects(), &recorder, &CRecorder::Connect, "text").Execute());
  // "src" exists but is a parameter, not a string: the command fails without calling Connect,
  // which is why strings holds one entry at the end.
  EXPECT_FALSE(CByRef(model.GetObjects(), &recorder, &CRecorder::Connect, "src").Execute());
  // AddParam was only given "src", yet "src.info" is found too: adding a parameter also publishes
  // its info object under that suffix.
  EXPECT_NE(GetTypedObject<DataModel::Objects::IConstParamInfo>(model.GetObjects(), "src.info", true), nullptr);
  EXPECT_EQ(GetTypedObject<DataModel::Objects::IConstParamInfo>(model.GetObjects(), "text", true), nullptr);
  EXPECT_TRUE(CWithId(model.GetObjects(), &recorder, &CRecorder::Named, "src", "x").Execute());
  // With no name given, the command passes the identifier itself, so the recorder gets "dst" here
  // where the line before gave it "x".
  EXPECT_TRUE(CWithId(model.GetObjects(), &recorder, &CRecorder::Named, "dst").Execute());
  // A failed lookup never reaches Named: "y" is absent from the recorded names.
  EXPECT_FALSE(CWithId(model.GetObjects(), &recorder, &CRecorder::Named, "gone", "y").Execute());
  ASSERT_EQ(recorder.strings.size(), 1U);
  EXPECT_EQ(recorder.strings[0], &text);
  EXPECT_EQ(recorder.names, (std::vector<std::string>{"x", "dst"}));
  EXPECT_EQ(recorder.params, (std::vector<DataModel::IConstCaptureParam*>{&source, &destination}));
  // One message for each of the three failed lookups, in the order they were made; the successful
  // ones leave no trace in the log.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"src: Unknown read only string identifier (wrong object type).",
                                                  "text: Unknown parameter info identifier (wrong object type).",
                                                  "gone: Unknown identifier (object does not exist)."}));
}

TEST_F(TConnectCommandTest, AModelIsFoundThroughItsOwnInterface)
{
  CSkinModel worker(nullptr, nullptr, nullptr, nullptr);
  auto* object = new Runtime::CDynamicObject();
  using CHolder = Core::TOwnership<ISkinModel>;
  // Borrowed because worker is a local variable: the holder must not delete it.
  object->AddInterface(new CHolder(&worker, CHolder::Borrowed), Ids::kISkinModel);
  ASSERT_TRUE(model.GetObjects().AddObject("worker", object, true));
  EXPECT_EQ(GetTypedObject<ISkinModel>(model.GetObjects(), "worker", true), &worker);
  // The object "src" is there but offers no model interface, so the message speaks of a wrong type
  // and not of an unknown identifier.
  EXPECT_EQ(GetTypedObject<ISkinModel>(model.GetObjects(), "src", true), nullptr);
  EXPECT_EQ(Messages(), std::vector<std::string>{"src: Unknown model identifier (wrong object type)."});
}

TEST_F(TConnectCommandTest, AGroupTakesAnyObjectUnderItsAlias)
{
  DataModel::CObjectsGroup group;
  using CMember =
      TConnectByRefWithIdCommand<DataModel::CObjectsGroup, Runtime::IDynamicObject, bool, Runtime::IDynamicObject*>;
  // The two extra template arguments fit the command to AddObject, which returns bool and takes a
  // pointer, while the recorder's setters above return void and take references.
  EXPECT_TRUE(CMember(model.GetObjects(), &group, &DataModel::CObjectsGroup::AddObject, "text", "label").Execute());
  EXPECT_EQ(group.GetObjects().GetObject("label"), model.GetObjects().GetObject("text"));
}
TEST_F(TConnectCommandTest, AWildcardGroupFollowsTheModelUnderItsAliases)
{
  CCaptureParam first;
  CCaptureParam second;
  CCaptureParam pan;
  CCaptureParam third;
  CCaptureParam fourth;
  CSkinModel voices(nullptr, nullptr, nullptr, &log);
  // The groups borrow the model's entries: they go first.
  DataModel::CObjectsGroup group;
  DataModel::CObjectsGroup plain;
  ASSERT_TRUE(voices.AddParam("voice1.gain", &first, nullptr, 0));
  ASSERT_TRUE(voices.AddParam("voice2.gain", &second, nullptr, 0));
  ASSERT_TRUE(voices.AddParam("voice1.pan", &pan, nullptr, 0));
  // The text matched by the star is put in place of the star in the alias: "voice1.gain" matches
  // with "1" and becomes "gain1". "voice1.pan" does not match and stays out.
  CGroupModelListener listener(voices.GetObjects(), group, "voice*.gain", "gain*");
  // Without an alias pattern a match keeps its full name, so "voice1.pan" appears unchanged in the
  // plain group.
  CGroupModelListener unaliased(voices.GetObjects(), plain, "voice?.pan", nullptr);
  CSkinParser parser(&log);
  CSkinModelFactory factory(&log, &parser, &voices, nullptr);
  factory.AddLinkCommand(new Core::TReturnCommand<CGroupModelListener, bool>(&listener, &CGroupModelListener::Connect));
  factory.AddLinkCommand(
      new Core::TReturnCommand<CGroupModelListener, bool>(&unaliased, &CGroupModelListener::Connect));
  ASSERT_TRUE(factory.BuildModel());

  const auto members = [](const DataModel::CObjectsGroup& g) {
    std::vector<std::string> names;
    // The caller owns the iterator it is given, hence the unique_ptr.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> it(g.GetObjects().CreateNamesIterator());
    for (it->Start(); !it->IsDone(); it->Next())
      names.emplace_back(it->GetCurrent());
    // Sorted so that the comparisons do not depend on the order in which the table lists its
    // names.
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(members(group), (std::vector<std::string>{"gain1", "gain2"}));
  EXPECT_EQ(members(plain), (std::vector<std::string>{"voice1.pan"}));
  EXPECT_EQ(group.GetObjects().GetObject("gain1"), voices.GetObjects().GetObject("voice1.gain"));

  // Neither change is followed by another build: the connected listener picks up both by itself,
  // adding "gain3" for "voice3.gain" and dropping "gain1" with "voice1.gain".
  ASSERT_TRUE(voices.AddParam("voice3.gain", &third, nullptr, 0));
  voices.RemoveObject("voice1.gain");
  EXPECT_EQ(members(group), (std::vector<std::string>{"gain2", "gain3"}));

  listener.Disconnect();
  ASSERT_TRUE(voices.AddParam("voice4.gain", &fourth, nullptr, 0));
  EXPECT_EQ(members(group), (std::vector<std::string>{"gain2", "gain3"})) << "a disconnected group stays as it was";
  // Disconnecting is final: a later Connect is refused, so the group cannot start to follow the
  // model again.
  EXPECT_FALSE(listener.Connect());
  unaliased.Disconnect();
}
} // namespace
} // namespace Korva::AppEngine
