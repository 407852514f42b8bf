#include "Korva/AppEngine/SkinModel/CSkinModel.h"

#include "../AppEngineTestSupport.h"
#include "Support/ModelStreams.h"
#include "Support/TestFolder.h"

#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::Objects::CCaptureParam;
using Korva::Testing::CSavedStream;
using Korva::Testing::EStreamForm;
using Testing::CFakeExposure;

// A pausable that writes what happens to it into a shared journal.
class CJournalPausable : public DataModel::IDisconnectAndPause
{
public:
  CJournalPausable(std::vector<std::string>& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
  // Deletion is journaled so that a test can tell owned objects from borrowed ones. A pausable on
  // the stack writes here too when the test ends, so the journal must be declared before it.
  ~CJournalPausable() override { m_journal.push_back(m_name + " deleted"); }
  void Pause(bool pause) override { m_journal.push_back(m_name + (pause ? " paused" : " resumed")); }
  void Disconnect() override { m_journal.push_back(m_name + " disconnected"); }

private:
  std::vector<std::string>& m_journal;
  std::string m_name;
};

// A proxy of a parameter, timer form: forwards to its source and journals
// its updates.
class CJournalParamProxy : public virtual ParamForms::ConstTimerProxy
{
public:
  // Keeps references to both arguments, so the source and the journal must outlive the proxy.
  CJournalParamProxy(const DataModel::IConstCaptureParam& source, std::vector<std::string>& journal)
      : m_source(source), m_journal(journal)
  {}
  Core::IEventProvider& GetValueChangedEvent() override { return m_changed; }
  double GetValue() const override { return m_source.GetValue(); }
  const DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_source.GetInfo(); }
  const DataModel::Objects::IConstParamInfo& GetObjectInfo() const override { return m_source.GetObjectInfo(); }
  char* GetValueAsText() const override { return m_source.GetValueAsText(); }
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_begin; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_end; }
  bool IsCapturing() const override { return false; }
  // The text carries no name, so with several proxies on one journal a test can tell how many were
  // updated but not which.
  void UpdateValue() override { m_journal.push_back("proxy updated"); }
  void EnableValueUpdate(bool enable) override { m_journal.push_back(enable ? "updates on" : "updates off"); }
  // Only stored, so that a test can see whether a call made through the model's entry arrived
  // here.
  void SetRefreshTime(int ms) override { m_refresh = ms; }
  int GetRefreshTime() override { return m_refresh; }
  void SetTimerPaused(bool) override {}
  bool IsTimerPaused() const override { return false; }

private:
  const DataModel::IConstCaptureParam& m_source;
  std::vector<std::string>& m_journal;
  Core::CEventProvider m_changed, m_begin, m_end;
  int m_refresh = 0;
};

// A listener that writes a fixed text into the journal, which places an event among the calls made
// to pausables.
struct CJournalCommand : Core::ICommand
{
  CJournalCommand(std::vector<std::string>& j, std::string t) : journal(j), text(std::move(t)) {}
  void Execute() override { journal.push_back(text); }
  std::vector<std::string>& journal;
  std::string text;
};

// A listener for tests where the number of firings matters and their order does not.
struct CCount : Core::ICommand
{
  void Execute() override { ++count; }
  int count = 0;
};

// The objects a model borrows outlive it: they come first.
class CSkinModelTest : public ::testing::Test
{
protected:
  CCaptureParam param;
  DataModel::Objects::CCaptureString string;
  Core::CEventProvider event;
  CoreUtilities::CMemMessageLog log;
  CSkinModel model{nullptr, nullptr, nullptr, &log};
};

// The second parameter would bring three identifiers that are all taken: gain, gain.info and
// gain.value_changed. The log still holds one message, so a refused add is reported once and not
// once per sub-object.
TEST_F(CSkinModelTest, ATakenIdentifierFailsOnceLogsItAndStillHandsAnOwnedObjectOver)
{
  // A null filter hides nothing. The last argument says who deletes the object: 0 leaves it with
  // the caller, 1 hands it to the model.
  EXPECT_TRUE(model.AddParam("gain", &param, nullptr, 0));
  EXPECT_NE(model.GetObjects().GetObject("gain.info"), nullptr);
  EXPECT_NE(model.GetObjects().GetObject("gain.value_changed"), nullptr);
  // Owned and refused: the model deletes it at Clear (the sanitizers check).
  EXPECT_FALSE(model.AddParam("gain", new CCaptureParam(), nullptr, 1));
  ASSERT_EQ(log.GetMessageCount(), 1);
  EXPECT_STREQ(log.GetMessageText(0), "'gain' : this object identifier already exists, use another identifier.");
  EXPECT_EQ(log.GetMessageType(0), 0);
  // The cast checks nothing, so the interface type must be the one that the identifier names.
  const auto* entered = static_cast<const DataModel::IConstCaptureParam*>(
      model.GetObjects().GetObject("gain")->GetInterface(DataModel::Ids::kIConstCaptureParam));
  EXPECT_EQ(entered, &param);
}

// Sub-objects do not depend on their parent: in the first case p.value_changed is entered although
// p itself is hidden. Hiding is not a failure either, as AddParam returns true even in the last
// case, where nothing is entered.
TEST_F(CSkinModelTest, TheFilterIsAskedAboutTheObjectAndEachSubObjectApart)
{
  struct Case
  {
    std::set<std::string> exposed;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {{"p.value_changed"}, {"p.value_changed"}, {"p", "p.info"}},
      {{"p"}, {"p"}, {"p.info", "p.value_changed"}},
      {{"p", "p.info", "p.value_changed"}, {"p", "p.info", "p.value_changed"}, {}},
      {{}, {}, {"p", "p.info", "p.value_changed"}},
  };
  for (const Case& c : cases)
  {
    // Declared before the model that borrows it, so it is destroyed after it. Each case gets a
    // fresh model because the identifier p would otherwise be taken from the second case on.
    CCaptureParam param;
    CSkinModel fresh(nullptr, nullptr, nullptr, nullptr);
    CFakeExposure filter;
    filter.ids = c.exposed;
    EXPECT_TRUE(fresh.AddParam("p", &param, &filter, 0));
    for (const std::string& id : c.present)
      EXPECT_NE(fresh.GetObjects().GetObject(id.c_str()), nullptr) << id;
    for (const std::string& id : c.absent)
      EXPECT_EQ(fresh.GetObjects().GetObject(id.c_str()), nullptr) << id;
  }
}

// The entries differ by kind: a parameter brings .info and .value_changed, a string brings
// .value_changed but no .info.
TEST_F(CSkinModelTest, EveryKindIsEnteredWithItsInfoAndValueChangedEntries)
{
  EXPECT_TRUE(model.AddConstParam("c", &param, nullptr, 0));
  EXPECT_TRUE(model.AddString("s", &string, nullptr, 0));
  EXPECT_TRUE(model.AddEventProvider("e", &event, nullptr, 0));
  EXPECT_TRUE(model.AddEventProvider("owned", new Core::CEventProvider(), nullptr, 1));
  for (const char* id : {"c", "c.info", "c.value_changed", "s", "s.value_changed", "e", "owned"})
    EXPECT_NE(model.GetObjects().GetObject(id), nullptr) << id;
  EXPECT_EQ(model.GetObjects().GetObject("s.info"), nullptr);
  // A null object is refused with false. The cast tells which interface the null pointer stands
  // for.
  EXPECT_FALSE(model.AddConstParam("x", static_cast<const DataModel::IConstCaptureParam*>(nullptr), nullptr, 0));
}

// The order is mirrored. On activation the pausables resume first and the event fires last; on
// deactivation the event fires first and the pausables are paused after it, in the order they were
// added. A listener therefore runs while the pausables are running in both cases.
TEST_F(CSkinModelTest, PausablesFollowTheActiveStateInOrder)
{
  std::vector<std::string> journal;
  CJournalCommand changed(journal, "event");
  model.GetEnabledChangedEvent().AddListener(changed);
  CJournalPausable a(journal, "a");
  model.AddPausable(&a, 0); // inactive: paused at once
  EXPECT_EQ(journal, (std::vector<std::string>{"a paused"}));
  model.SetEnabled(true);
  auto* b = new CJournalPausable(journal, "b");
  model.AddPausable(b, 1); // active: left running
  model.SetEnabled(true);  // no change, nothing fires
  model.SetEnabled(false);
  // By step: adding a gives "a paused", enabling gives "a resumed" and "event", adding b and
  // enabling again give nothing, and disabling gives "event", "a paused" and "b paused".
  EXPECT_EQ(journal, (std::vector<std::string>{"a paused", "a resumed", "event", "event", "a paused", "b paused"}));
  journal.clear();
  model.Clear();
  // Both are disconnected before b is deleted. The borrowed a is disconnected but not deleted.
  EXPECT_EQ(journal, (std::vector<std::string>{"a disconnected", "b disconnected", "b deleted"}));
  // The listener is a local while the model belongs to the fixture and outlives it, so it has to
  // be removed here.
  model.GetEnabledChangedEvent().RemoveListener(&changed);
}

TEST_F(CSkinModelTest, ProxiesAreUpdatedBeforeThePausablesResumeOnlyWhenTheFilterShowsThem)
{
  std::vector<std::string> journal;
  CJournalParamProxy shown(param, journal);
  CJournalParamProxy hidden(param, journal);
  CJournalParamProxy timed(param, journal);
  CJournalPausable pausable(journal, "pausable");
  CFakeExposure filter;
  filter.ids = {"shown", "timed"};
  // Passing the plain proxy interface hides the timer form that the class also has. This is why
  // the entry "shown" offers no refresh time further down although its class implements one.
  auto asProxy = [](CJournalParamProxy& p) { return static_cast<ParamForms::ConstProxy*>(&p); };
  EXPECT_TRUE(model.AddConstParam("shown", asProxy(shown), &filter, 0));
  // Returns true although the filter hides it, but the model does not take the proxy into its
  // updates: two of the three proxies report below.
  EXPECT_TRUE(model.AddConstParam("hidden", asProxy(hidden), &filter, 0));
  EXPECT_TRUE(model.AddConstParam("timed", static_cast<ParamForms::ConstTimerProxy*>(&timed), &filter, 0));
  model.AddPausable(&pausable, 0);
  // Drops the "pausable paused" entry that adding to an inactive model has just written.
  journal.clear();
  model.SetEnabled(true);
  // Proxies come first so that a pausable already finds current values when it resumes.
  EXPECT_EQ(journal, (std::vector<std::string>{"proxy updated", "proxy updated", "pausable resumed"}));
  journal.clear();
  model.SetProxiesUpdateEnabled(false);
  EXPECT_EQ(journal, (std::vector<std::string>{"updates off", "updates off"}));

  auto* refresh =
      static_cast<Core::IRefreshTime*>(model.GetObjects().GetObject("timed")->GetInterface(Ids::kIRefreshTime));
  ASSERT_NE(refresh, nullptr);
  refresh->SetRefreshTime(25);
  EXPECT_EQ(timed.GetRefreshTime(), 25);
  EXPECT_EQ(model.GetObjects().GetObject("shown")->GetInterface(Ids::kIRefreshTime), nullptr);
  // The proxies and the pausable are locals that the model only borrows, so it must let go of them
  // before they are destroyed.
  model.Clear();
}

// An action added through its wrapper interface is also registered for disconnection, but not when
// the filter hides it: two are added and one entry is journaled.
TEST_F(CSkinModelTest, WrappersAreDisconnectedWithTheModelWhenShown)
{
  std::vector<std::string> journal;
  struct CJournalAction : DataModel::Objects::CAction
  {
    explicit CJournalAction(std::vector<std::string>& j) : journal(j) {}
    void Disconnect() override { journal.push_back("action disconnected"); }
    std::vector<std::string>& journal;
  } shown(journal), hidden(journal);
  CFakeExposure filter;
  filter.ids = {"shown"};
  EXPECT_TRUE(model.AddAction("shown", static_cast<DataModel::Objects::IConstActionWrapper*>(&shown), &filter, 0));
  EXPECT_TRUE(model.AddAction("hidden", static_cast<DataModel::Objects::IConstActionWrapper*>(&hidden), &filter, 0));
  model.DisconnectAll();
  EXPECT_EQ(journal, (std::vector<std::string>{"action disconnected"}));
}

// One removal is enough for a pointer that was added twice, and the handler added between the two
// calls stays registered.
TEST_F(CSkinModelTest, DisconnectHandlersAreDisconnectedOnceEachAndRemovedByPointer)
{
  std::vector<std::string> journal;
  CJournalPausable kept(journal, "kept");
  CJournalPausable twice(journal, "twice");
  model.AddDisconnectHandler(&twice, 0);
  model.AddDisconnectHandler(&kept, 0);
  model.AddDisconnectHandler(&twice, 0);
  model.RemoveDisconnectHandler(&twice);
  model.DisconnectAll();
  model.DisconnectAll(); // the lists are empty now
  EXPECT_EQ(journal, (std::vector<std::string>{"kept disconnected"}));
}

TEST_F(CSkinModelTest, ExportedAndPersistentEntriesNeedAnObjectAndKeepTheFirst)
{
  ASSERT_TRUE(model.AddParam("gain", &param, nullptr, 0));
  // With a null object the identifier is looked up among the model's own objects, so an unknown
  // one fails.
  EXPECT_FALSE(model.AddExportedObject("missing", nullptr));
  EXPECT_TRUE(model.AddExportedObject("gain", nullptr));
  // A second export under the same identifier returns true but does not replace the first: the
  // next line still finds the parameter and not its info object. A second MakePersistent returns
  // false instead.
  EXPECT_TRUE(model.AddExportedObject("gain", model.GetObjects().GetObject("gain.info")));
  EXPECT_EQ(model.GetExportedObjects().GetObject("gain"), model.GetObjects().GetObject("gain"));
  EXPECT_FALSE(model.MakePersistent("missing", nullptr));
  EXPECT_TRUE(model.MakePersistent("gain", nullptr));
  EXPECT_FALSE(model.MakePersistent("gain", nullptr));
  EXPECT_EQ(log.GetMessageCount(), 0); // only the all-objects dictionary reports
}

// Removing the object also ends its persistence: the change to 3 is counted, the later change to 4
// is not.
TEST_F(CSkinModelTest, APersistentChangeFiresTheStateEventOnceUntilTheObjectIsRemoved)
{
  // The maximum of 10 leaves room for the values 3 and 4 set below.
  param.GetWritableInfo().SetMax(10);
  ASSERT_TRUE(model.AddParam("gain", &param, nullptr, 0));
  ASSERT_TRUE(model.MakePersistent("gain", nullptr));
  ASSERT_FALSE(model.MakePersistent("gain", nullptr)); // connects nothing twice
  CCount changes;
  model.GetStateChangedEvent().AddListener(changes);
  param.SetValue(3);
  EXPECT_EQ(changes.count, 1);
  model.RemoveObject("gain");
  EXPECT_NE(model.GetObjects().GetObject("gain.info"), nullptr); // sub-objects stay
  EXPECT_EQ(model.GetPersistentObjects().GetObject("gain"), nullptr);
  param.SetValue(4);
  EXPECT_EQ(changes.count, 1);
  model.GetStateChangedEvent().RemoveListener(&changes);
}

// What xmllint reads at xpath in the document, or "(invalid)" when it finds
// the document malformed.
std::string XmllintValue(const std::string& xml, const std::string& xpath)
{
  const Korva::Testing::CTestFolder folder;
  const std::string path = folder.Join("state.xml");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // xmllint opens it.
  std::ofstream(path) << xml;
  // Both texts are put between single quotes for the shell, so neither may contain one. Error
  // output is discarded and a failure shows in the exit status.
  const std::string command = "xmllint --xpath '" + xpath + "' '" + path + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return "(no xmllint)";
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    out += buffer;
  // The tool ends its output with a newline; one is cut off so that callers can compare the bare
  // value.
  if (!out.empty() && out.back() == '\n')
    out.pop_back();
  // Waits for the command to end. Whatever a failing run printed is dropped in favour of the
  // marker.
  return pclose(pipe) == 0 ? out : "(invalid)";
}

// Without metadata or a context list a change fires both events. A persistence item set to false
// silences both, and a context list without Undo, as in "Preset", leaves only the state event.
TEST(CSkinModelPersistenceTest, ThePolicyDecidesWhichOfTheTwoEventsAChangeFires)
{
  struct Case
  {
    const char* name;
    // A value of -2 goes further than -1: the metadata object itself is not attached to the
    // parameter.
    int persistent;       // -1: no item
    const char* contexts; // null: no item
    int stateEvents, undoEvents;
  };
  const std::vector<Case> cases = {
      {"no metadata", -2, nullptr, 1, 1},
      {"no context list", -1, nullptr, 1, 1},
      {"not persistent", 0, nullptr, 0, 0},
      {"presets only", -1, "Preset", 1, 0},
      {"presets and undo", -1, "Preset;Undo", 1, 1},
  };
  for (const Case& c : cases)
  {
    DataModel::Objects::CMTSharedMetadata metadata;
    if (c.persistent >= 0)
      metadata.AddPersistentParam(c.persistent == 1);
    if (c.contexts != nullptr)
      metadata.AddConstString("persistence_context", DataModel::Objects::CStringInfo(nullptr, nullptr, c.contexts));
    CCaptureParam param;
    param.GetWritableInfo().SetMax(10);
    // The false leaves the metadata with this test, which detaches it again after the model's
    // block has ended and while both objects still exist.
    if (c.persistent != -2)
      param.GetWritableInfo().AttachMetadata(&metadata, false);
    CCount state, undo;
    {
      CSkinModel model(nullptr, nullptr, nullptr, nullptr);
      ASSERT_TRUE(model.AddParam("gain", &param, nullptr, 0));
      ASSERT_TRUE(model.MakePersistent("gain", nullptr));
      model.GetStateChangedEvent().AddListener(state);
      model.GetUndoStateChangedEvent().AddListener(undo);
      param.SetValue(3);
      EXPECT_EQ(state.count, c.stateEvents) << c.name;
      EXPECT_EQ(undo.count, c.undoEvents) << c.name;
      model.GetStateChangedEvent().RemoveListener(&state);
      model.GetUndoStateChangedEvent().RemoveListener(&undo);
    }
    param.GetWritableInfo().AttachMetadata(nullptr, false);
  }
}

// Adds one persistent parameter named gain, with maximum 10 and default 1. The tests use 7 as the
// saved value and 2 as the value to be overwritten, so a load, a reset and no change at all can be
// told apart.
class CSkinModelStateTest : public CSkinModelTest
{
protected:
  void SetUp() override
  {
    param.GetWritableInfo().SetMax(10);
    param.GetWritableInfo().SetDefault(1);
    ASSERT_TRUE(model.AddParam("gain", &param, nullptr, 0));
    ASSERT_TRUE(model.MakePersistent("gain", nullptr));
  }
  // Parsing is checked apart from loading, so a false result comes from the model and not from
  // malformed XML.
  bool Load(const std::string& xml)
  {
    Serialization::CXmlDataObject document;
    EXPECT_TRUE(document.LoadFromString(xml.c_str(), xml.size()));
    return model.DeSerializeFrom(document);
  }
};

TEST_F(CSkinModelStateTest, AStateRoundTripsThroughAnXmlStream)
{
  param.SetValue(7);
  const CSavedStream saved(EStreamForm::kXml, [&](auto& stream) { return model.SerializeTo(stream); });
  ASSERT_TRUE(saved.WasWritten());
  EXPECT_EQ(XmllintValue(saved.GetXml(), "string(/Preset/state/params/p0/@name)"), "gain");
  EXPECT_EQ(XmllintValue(saved.GetXml(), "string(/Preset/state/params/p0/@value)"), "7");
  EXPECT_EQ(XmllintValue(saved.GetXml(), "string(/Preset/state/@version)"), "5");
  // Moves the value away from the saved 7, so that finding 7 afterwards proves the stream was
  // read.
  param.SetValue(2);
  EXPECT_TRUE(saved.Read([&](const auto& stream) { return model.DeSerializeFrom(stream); }));
  EXPECT_EQ(param.GetValue(), 7);
}

// Loading switches an active model off and on again, which fires the event twice and leaves it
// enabled. The listener is added after the first activation, so that one is not in the journal.
TEST_F(CSkinModelStateTest, LoadingIntoAnActiveModelPausesItMeanwhile)
{
  model.SetEnabled(true);
  param.SetValue(7);
  CModelState state;
  model.SaveState(state, nullptr);
  param.SetValue(2);
  std::vector<std::string> journal;
  CJournalCommand changed(journal, "active changed");
  model.GetEnabledChangedEvent().AddListener(changed);
  model.LoadState(state);
  EXPECT_EQ(journal, (std::vector<std::string>{"active changed", "active changed"}));
  EXPECT_TRUE(model.IsEnabled());
  EXPECT_EQ(param.GetValue(), 7);
  journal.clear();
  const CSavedStream saved(EStreamForm::kXml, [&](auto& stream) { return model.SerializeTo(stream); });
  EXPECT_TRUE(journal.empty()); // saving does not pause
  model.GetEnabledChangedEvent().RemoveListener(&changed);
}

// The two failures differ. A damaged state is refused before any value is touched, so the 2 stays;
// a document without a state also returns false but puts the parameter back to its default of 1.
TEST_F(CSkinModelStateTest, ACorruptStateChangesNothingAndAMissingOneResetsToDefaults)
{
  param.SetValue(7);
  const CSavedStream saved(EStreamForm::kXml, [&](auto& stream) { return model.SerializeTo(stream); });
  const std::string xml = saved.GetXml();
  // The replacements below search for parts of this text, so a change in the written form is
  // reported here with the whole document.
  ASSERT_NE(xml.find("<p0 name=\"gain\" value=\"7\"/>"), std::string::npos) << xml;
  const std::vector<std::pair<std::string, std::string>> corruptions = {
      {"pCount=\"1\"", "pCount=\"2\""},  // an entry is missing
      {"pCount=\"1\"", "pCount=\"-1\""}, // a count no list has
      {"value=\"7\"", "value=\"seven\""},
      {"name=\"gain\" ", ""},
  };
  for (const auto& [from, to] : corruptions)
  {
    // Each round starts from the intact text, so it tests one corruption at a time.
    std::string corrupt = xml;
    corrupt.replace(corrupt.find(from), from.size(), to);
    param.SetValue(2);
    EXPECT_FALSE(Load(corrupt)) << corrupt;
    EXPECT_EQ(param.GetValue(), 2) << corrupt;
  }
  EXPECT_FALSE(Load("<Preset/>"));
  EXPECT_EQ(param.GetValue(), 1);
}
} // namespace
} // namespace Korva::AppEngine
