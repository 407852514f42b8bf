/*
 * Checks how a plug-in's internals deal with its editor: connection, saved GUI state, events, undo
 * history, captures, metadata, options and timers. SPlugin builds the internals over a fake core,
 * optionally with a fake editor that writes what happens to it in an SEditorLog, and hands them to
 * the adapter that owns them from then on. Tests then act through the editor, the processor's
 * parameters or the metadata and watch the internals' events and flags. Special cores, values and
 * invokers further down supply metadata events, values holding a plug-in, and main-thread queues.
 */
#include "Common/Korva/Audio/Plugin/CFakePluginCore.h"
#include "Support/CFakePluginEditor.h"
#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"

#include "Korva/Audio/Plugin/Processing/CAudioPluginCoreWrapper.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Editor/PluginEditorHooks.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/DataModel/Capture/CMTCapture.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/DataModel/Objects/Params/CCopyOnUseMetadata.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/Runtime/TInterfaceTraits.h"
#include "Korva/Serialization/History/CIncrementalHistoryManager.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {
using Testing::CEventCounter;
using Testing::CFakeEditor;
using Testing::CQueueInvoker;
using Testing::CFakePluginCore;
using Testing::SEditorLog;

// A plug-in over a fake core, with or without an editor.
struct SPlugin
{
  // Members are initialized in declaration order, and the order matters: the reference to the
  // internals is taken while internalsOwned still holds them, then they move into the adapter,
  // which in turn provides the processor. Afterwards internalsOwned is null and the adapter is the
  // owner.
  explicit SPlugin(CFakePluginCore* fake = nullptr, SEditorLog* log = nullptr)
      : core(fake != nullptr ? fake : new CFakePluginCore(2, 2, 1, false)), internalsOwned(MakeInternals(core, log)),
        internals(*internalsOwned), plugin(std::move(internalsOwned)), processor(plugin.GetAudioProcessor())
  {}
  // Static, as it runs before the object is complete. The editor is set before the adapter takes
  // the internals, so that it is there to be connected when the adapter binds them.
  static std::unique_ptr<CAudioPluginInternalsBase> MakeInternals(CFakePluginCore* core, SEditorLog* log)
  {
    auto internals = std::make_unique<CAudioPluginInternalsBase>(core, "App");
    if (log != nullptr)
      internals->SetEditor(new CFakeEditor(*log));
    return internals;
  }
  // Null without an editor. The cast is unchecked, so it fits only tests whose editor derives from
  // CFakeEditor.
  CFakeEditor* Editor() { return static_cast<CFakeEditor*>(internals.GetEditor()); }
  // There are three parameters in all, Bypass and the core's two, and the tests edit the core's
  // two as 1 and 2.
  IAudioProcessor::CParam& Param(int index) { return *processor.GetParameters().GetAt(index); }

  CFakePluginCore* core;
  std::unique_ptr<CAudioPluginInternalsBase> internalsOwned;
  CAudioPluginInternalsBase& internals;
  CAudioPluginFromCore plugin;
  IAudioProcessor& processor;
};

// Writes a document to a file and asks xmllint whether it is well formed.
void ExpectWellFormed(const Serialization::CXmlDataObject& document)
{
  // The folder must live until the command has read the file.
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.GetPath() + "/state.xml";
  ASSERT_TRUE(document.SaveToFile(path.c_str()));
  const std::string command = "xmllint --noout '" + path + "'";
  // The command's status is zero only when xmllint ran and accepted the document, so the tool has
  // to be installed where the tests run.
  EXPECT_EQ(std::system(command.c_str()), 0);
}

bool HasKey(const Serialization::IReadDataStream& stream, const char* key)
{
  // Accepts whatever it is given, so the result of ReadObject depends on whether the entry exists
  // and not on its content.
  struct SAnything : Serialization::IDeSerialize
  {
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  } anything;
  return stream.ReadObject(key, anything);
}

TEST(CAudioPluginInternalsEditor, TheEditorIsDisconnectedAndDeletedOnceWithThePlugin)
{
  // Declared outside the block, because the editor still writes to the log while the plug-in is
  // being destroyed.
  SEditorLog log;
  {
    SPlugin plugin(nullptr, &log);
    ASSERT_NE(plugin.Editor(), nullptr);
    EXPECT_EQ(plugin.Editor()->connections, &plugin.internals.GetGUIConnections())
        << "the plug-in connects its editor when its adapter binds it";
    EXPECT_EQ(log.deleted, 0);
  }
  EXPECT_EQ(log.deleted, 1);
  EXPECT_FALSE(log.connectedWhenDeleted) << "Connect(nullptr) comes before the deletion";

  SEditorLog replaced;
  SPlugin plugin(nullptr, &replaced);
  // Passing null removes the editor during the call, without waiting for the plug-in to go.
  plugin.internals.SetEditor(nullptr);
  EXPECT_EQ(replaced.deleted, 1) << "a replaced editor goes at once";
  EXPECT_FALSE(replaced.connectedWhenDeleted);
}

TEST(CAudioPluginInternalsEditor, TheConnectionRecordGivesTheInternalsObjects)
{
  SEditorLog log;
  SPlugin plugin(nullptr, &log);
  CAudioPluginInternalsBase& internals = plugin.internals;
  IPluginGUIConnections& record = *plugin.Editor()->connections;
  EXPECT_STREQ(record.GetFormatName(), "App");
  // Most checks compare addresses: the editor must get the plug-in's own objects, so that a change
  // on either side is seen by the other.
  EXPECT_EQ(record.GetProductInfo(), &plugin.core->GetProductInfo());
  EXPECT_EQ(record.GetProcessInfo(), &plugin.core->GetProcessInfo());
  ASSERT_NE(record.GetInputParams(), nullptr);
  EXPECT_EQ(record.GetInputParams(), internals.GetInputParams());
  EXPECT_EQ(record.GetInputParams()->GetCount(), 3) << "Bypass and the core's two";
  ASSERT_NE(record.GetOutputParams(), nullptr);
  ASSERT_EQ(record.GetOutputParams()->GetCount(), 1);
  EXPECT_STREQ(record.GetOutputParams()->GetAt(0)->GetInfo().GetName(), "Out 1");
  EXPECT_EQ(record.GetInputStrings(), &internals.GetInputStrings());
  EXPECT_EQ(record.GetOutputCurves(), &internals.GetOutputCurves());
  EXPECT_EQ(record.GetPrivateInputParams()->GetCount(), internals.GetPrivateInputParamsCount());
  EXPECT_EQ(record.GetPresetState(), &internals);
  EXPECT_EQ(record.GetHistory(), &internals.GetHistory());
  EXPECT_EQ(record.GetCapture(), &internals.GetCapture());
  EXPECT_EQ(record.GetParameterEditedEvent(), &internals.GetUndoableChangeEvent());
  EXPECT_EQ(record.GetModelRefreshEvent(), &internals.GetStateChangedEvent());
  EXPECT_EQ(record.GetMIDIController(), &internals.GetMIDIController());
  EXPECT_EQ(record.GetIdleCommand(), &internals.GetEditorIdleCommand());
  // The cast selects the interface within the internals, since the address of a base may differ
  // from that of the whole object.
  EXPECT_EQ(record.GetEditorOpenCallback(), static_cast<IConnectNotify*>(&internals));
  EXPECT_EQ(record.GetPresetsManager(), nullptr) << "no data paths, no presets";
  EXPECT_EQ(record.GetCpuMeter(), nullptr) << "CPU metering is off by default";
  EXPECT_EQ(record.GetOptions().undoDepth, 128);

  ASSERT_NE(record.GetProgramChangeSettings(), nullptr);
  // One event for 5 and none for the refused 40: a refused channel changes neither the value nor
  // the listeners' view.
  CEventCounter channelChanged(record.GetProgramChangeSettings()->GetValueChangedEvent());
  record.GetProgramChangeSettings()->SetValue(5);
  EXPECT_EQ(internals.GetMIDIHandler().GetProgramChangeChannel(), 5);
  record.GetProgramChangeSettings()->SetValue(40);
  EXPECT_EQ(internals.GetMIDIHandler().GetProgramChangeChannel(), 5) << "a channel beyond 16 is refused";
  EXPECT_EQ(channelChanged.Count(), 1);

  ProcessingSettings settings;
  settings.maxBlockSize = 256;
  // The record was handed out before this call, so its sample rate, block size and input count
  // must follow a later preparation.
  plugin.processor.Initialize(settings, 44100.0);
  EXPECT_DOUBLE_EQ(record.GetSampleRate()->GetValue(), 44100.0);
  EXPECT_DOUBLE_EQ(record.GetMaxBlockSize()->GetValue(), 256.0);
  EXPECT_EQ(record.GetConnectedInputsCount()->GetValue(), 2);
}

TEST(CAudioPluginInternalsEditor, TheGUIEntryTravelsWithTheStateOnlyWithAnEditor)
{
  SEditorLog sourceLog;
  SPlugin source(nullptr, &sourceLog);
  // Differs from the zoom of 100 that a reset gives, so the value in the target can only come from
  // the document.
  source.Editor()->zoom = 150;
  Serialization::CXmlDataObject host("Preset");
  ASSERT_TRUE(source.plugin.SerializeTo(host));
  ExpectWellFormed(host);
  EXPECT_TRUE(HasKey(host, "GUI"));

  SEditorLog targetLog;
  SPlugin target(nullptr, &targetLog);
  ASSERT_TRUE(target.plugin.DeSerializeFrom(host));
  EXPECT_EQ(target.Editor()->zoom, 150);
  EXPECT_EQ(targetLog.pauses, 1) << "the editor's model pauses once around the read";
  EXPECT_EQ(targetLog.resumes, 1);

  SPlugin bare;
  Serialization::CXmlDataObject bareState("Preset");
  ASSERT_TRUE(bare.plugin.SerializeTo(bareState));
  ExpectWellFormed(bareState);
  EXPECT_FALSE(HasKey(bareState, "GUI")) << "no editor, no GUI entry";
  // This state came from a plug-in without an editor. It is still a full document, so the missing
  // entry counts as the default zoom.
  ASSERT_TRUE(target.plugin.DeSerializeFrom(bareState));
  EXPECT_EQ(target.Editor()->zoom, 100) << "a full document without GUI resets the editor";

  target.Editor()->zoom = 120;
  // Empty and marked incremental, so the missing entry means no change and 120 stays.
  Serialization::CIncrementalMemDataObject step(nullptr, true, nullptr);
  ASSERT_TRUE(target.plugin.DeSerializeFrom(step));
  EXPECT_EQ(target.Editor()->zoom, 120) << "an incremental document without GUI keeps it";
}

TEST(CAudioPluginInternalsEditor, InputsStartAtTheirDefaults)
{
  SPlugin plugin;
  // CreateValue returns a new character array owned by the caller, hence the array form of
  // unique_ptr.
  const std::unique_ptr<char[]> text(plugin.internals.GetInputStrings().GetItem(0).CreateValue());
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text.get(), "init") << "a refused document can then be undone to exactly this state";
}

TEST(CAudioPluginInternalsEditor, TheEditorsEventsAreThePlugins)
{
  SEditorLog log;
  SPlugin plugin(nullptr, &log);
  CEventCounter stateChanged(plugin.internals.GetStateChangedEvent());
  CEventCounter undoable(plugin.internals.GetUndoableChangeEvent());
  CEventCounter begun(plugin.internals.GetCapture().GetBeginCaptureEvent());
  CEventCounter ended(plugin.internals.GetCapture().GetEndCaptureEvent());
  // The editor raises its own four events, and the counters sit on the plug-in's, so each count of
  // 1 proves that the event was passed on exactly once.
  plugin.Editor()->stateChanged.Notify();
  plugin.Editor()->undoableChange.Notify();
  plugin.Editor()->beginCapture.Notify();
  EXPECT_TRUE(plugin.internals.GetCapture().IsCapturing());
  plugin.Editor()->endCapture.Notify();
  EXPECT_EQ(stateChanged.Count(), 1);
  EXPECT_EQ(undoable.Count(), 1);
  EXPECT_EQ(begun.Count(), 1);
  EXPECT_EQ(ended.Count(), 1);
  EXPECT_FALSE(plugin.internals.GetCapture().IsCapturing());
}

TEST(CAudioPluginInternalsEditor, UndoAndRedoRestoreParametersThroughIncrementalSteps)
{
  SPlugin plugin;
  Serialization::CIncrementalHistoryManager& history = plugin.internals.GetHistory();
  CEventCounter undoable(plugin.internals.GetUndoableChangeEvent());
  // Records the starting point. Without it there would be no state for the second Undo to return
  // to.
  history.AddState();
  plugin.Param(1).SetValue(0.25);
  history.AddState();
  plugin.Param(2).SetValue(0.75);
  history.AddState();
  EXPECT_EQ(undoable.Count(), 2) << "each parameter edit is worth an undo step";
  // No AddState follows, so the history still ends with the state that has 0.25 and 0.75.
  plugin.internals.GetMIDIController().GetInputCCSettings().GetAt(1)->SetChannel(3);
  EXPECT_EQ(undoable.Count(), 3) << "and so is a changed MIDI assignment";

  // The recorded pairs for parameters 1 and 2 are (0.5, 0.5), (0.25, 0.5) and (0.25, 0.75). The
  // first Undo restores the second pair and the next one the first pair, where the history ends.
  history.Undo();
  EXPECT_DOUBLE_EQ(plugin.Param(1).GetValue(), 0.25);
  EXPECT_DOUBLE_EQ(plugin.Param(2).GetValue(), 0.5);
  history.Undo();
  EXPECT_DOUBLE_EQ(plugin.Param(1).GetValue(), 0.5);
  EXPECT_FALSE(history.CanUndo());
  history.Redo();
  history.Redo();
  EXPECT_DOUBLE_EQ(plugin.Param(1).GetValue(), 0.25);
  EXPECT_DOUBLE_EQ(plugin.Param(2).GetValue(), 0.75);

  PluginOptions options;
  // The depth counts the current state too. After the four edits just 0.3 and 0.4 remain, so a
  // single Undo reaches 0.3 and nothing lies before it.
  options.undoDepth = 2;
  plugin.internals.ApplyOptions(options);
  for (double value : {0.1, 0.2, 0.3, 0.4})
  {
    plugin.Param(1).SetValue(value);
    history.AddState();
  }
  EXPECT_EQ(history.GetCount(), 2);
  history.Undo();
  EXPECT_DOUBLE_EQ(plugin.Param(1).GetValue(), 0.3);
  EXPECT_FALSE(history.CanUndo()) << "steps beyond the depth are dropped";
}

TEST(CAudioPluginInternalsEditor, OverlappingCapturesFoldIntoOneGesture)
{
  SPlugin plugin;
  DataModel::CMTCapture& capture = plugin.internals.GetCapture();
  CEventCounter begun(capture.GetBeginCaptureEvent());
  CEventCounter ended(capture.GetEndCaptureEvent());
  // Parameter 2 begins before parameter 1 ends, so the number of open captures goes 1, 2, 1, 0.
  // The events belong to the first step up from 0 and the last step down to it.
  plugin.Param(1).BeginCapture();
  plugin.Param(2).BeginCapture();
  plugin.Param(1).EndCapture();
  EXPECT_TRUE(capture.IsCapturing());
  plugin.Param(2).EndCapture();
  EXPECT_EQ(begun.Count(), 1);
  EXPECT_EQ(ended.Count(), 1);
  EXPECT_FALSE(capture.IsCapturing());

  // Two threads, each its own parameter's gestures: whatever their
  // interleaving, every begin has its end and the gesture ends closed.
  std::atomic<int> beginEvents{0};
  std::atomic<int> endEvents{0};
  // The listeners can be called from either thread, so they count in atomics.
  struct SCount : Core::ICommand
  {
    explicit SCount(std::atomic<int>& count) : count(count) {}
    void Execute() override { count.fetch_add(1); }
    std::atomic<int>& count;
  } onBegin(beginEvents), onEnd(endEvents);
  capture.GetBeginCaptureEvent().AddListener(&onBegin);
  capture.GetEndCaptureEvent().AddListener(&onEnd);
  // Each thread keeps to its own parameter, so begin and end stay paired per parameter and only
  // the shared capture sees the two overlap.
  auto gestures = [&plugin](int index) {
    for (int i = 0; i < 2000; ++i)
    {
      plugin.Param(index).BeginCapture();
      plugin.Param(index).EndCapture();
    }
  };
  std::thread first(gestures, 1);
  std::thread second(gestures, 2);
  first.join();
  second.join();
  // The listeners are locals of this test, so they are removed before it ends, and after the
  // joins, when nothing raises the events any more.
  capture.GetBeginCaptureEvent().RemoveListener(&onBegin);
  capture.GetEndCaptureEvent().RemoveListener(&onEnd);
  EXPECT_FALSE(capture.IsCapturing());
  // The exact number depends on the interleaving. Gestures that overlap fold together, so anything
  // from 1 up to 4000 is right as long as begins and ends match.
  EXPECT_GE(beginEvents.load(), 1);
  EXPECT_EQ(beginEvents.load(), endEvents.load());
}

// Metadata items that the test fires: events shared by every clone.
class CTestEvents : public Runtime::IClonableNamedObjectsFactory
{
public:
  explicit CTestEvents(std::shared_ptr<std::vector<std::pair<std::string, Core::CEventProvider>>> events)
      : m_events(std::move(events))
  {}
  void* CreateObject(const char* name, const char* interfaceId, void*) override
  {
    // Answers only requests for an event provider. For another interface or an unknown name it
    // returns null.
    if (std::string(interfaceId) != Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId())
      return nullptr;
    // The pointer is converted to the interface before it becomes a void pointer, as the receiver
    // can only turn it back into that same type.
    for (auto& [eventName, event] : *m_events)
      if (eventName == name)
        return static_cast<Core::IEventProvider*>(&event);
    return nullptr;
  }
  // Only its own events are its to take back (they are never freed).
  bool ReleaseObject(void* object, const char*) override
  {
    // Uses the same conversion as CreateObject, so that the addresses compare equal.
    for (auto& entry : *m_events)
      if (object == static_cast<Core::IEventProvider*>(&entry.second))
        return true;
    return false;
  }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override { return nullptr; }
  // The clone shares the vector, so an event that the test fires reaches listeners that got it
  // from a clone of the metadata.
  IClonableNamedObjectsFactory* Clone() const override { return new CTestEvents(m_events); }

private:
  std::shared_ptr<std::vector<std::pair<std::string, Core::CEventProvider>>> m_events;
};

// A core whose first input parameter announces display changes and whose
// one custom property names its update triggers.
class CMetadataCore : public CFakePluginCore
{
public:
  CMetadataCore() : CFakePluginCore(2, 2, 0, false)
  {
    // Sized once for the three events. CreateObject hands out addresses of the elements, so the
    // vector must not grow afterwards.
    events = std::make_shared<std::vector<std::pair<std::string, Core::CEventProvider>>>(3);
    (*events)[0].first = "display_changed";
    (*events)[1].first = "refresh";
    (*events)[2].first = "other";
    DataModel::Objects::CMTSharedMetadata paramMetadata;
    paramMetadata.AddFactory(CTestEvents(events));
    paramMetadata.AddString("display_name", DataModel::Objects::CStringInfo("", "", "In 1"));
    m_inputParams.GetItem(0).SetMetadata(&paramMetadata);

    DataModel::Objects::CMTSharedMetadata propertyMetadata;
    propertyMetadata.AddFactory(CTestEvents(events));
    // Two names separated by a semicolon. "refresh" has an event, "missing" has none, and the
    // existing event "other" is not listed, so the tests cover a match and both kinds of mismatch.
    propertyMetadata.AddConstString("update_triggers", DataModel::Objects::CStringInfo("", "", "refresh;missing"));
    // The value 1 switches the flag on: this property is to receive a value holding the plug-in
    // once a maker is installed.
    propertyMetadata.AddConstParam("self_plugin", DataModel::Objects::CParamInfo(DataModel::Objects::kBoolean,
                                                                                 "", "", "", nullptr, 0, 1, 1));
    DataModel::Objects::CMTSharedMetadata privateMetadata;
    const DataModel::Objects::CParamInfo unit(DataModel::Objects::kReal, "", "", "", nullptr, 0, 1, 0);
    privateMetadata.AddParam("amount", unit);
    // Metadata of the metadata item: it marks "scratch" as not persistent, while "amount" has no
    // such mark and counts as part of the state.
    auto* notPersistent = new DataModel::Objects::CMTSharedMetadata();
    notPersistent->AddPersistentParam(false);
    privateMetadata.AddParam("scratch", unit, notPersistent);
    m_privateInputParams.SetSize(1);
    m_privateInputParams.GetItem(0) =
        DataModel::Objects::CParamInfo(DataModel::Objects::kReal, "Hidden", "", "", nullptr, 0, 1, 0);
    m_privateInputParams.GetItem(0).SetMetadata(&privateMetadata);

    m_inputCustomProperties.SetSize(1);
    m_inputCustomProperties.GetItem(0).SetName("Host");
    m_inputCustomProperties.GetItem(0).SetMetadata(&propertyMetadata);
  }
  // A cloned core builds events of its own, so firing those of the original does not reach it.
  IFilter* Clone() const override { return new CMetadataCore(); }

  std::shared_ptr<std::vector<std::pair<std::string, Core::CEventProvider>>> events;
};

TEST(CAudioPluginInternalsEditor, DisplayAndUpdateTriggerMetadataRaiseTheirFlags)
{
  auto* core = new CMetadataCore();
  // Copies the shared pointer, so the test can fire the events without going through the core.
  auto events = core->events;
  SPlugin plugin(core);
  EXPECT_FALSE(plugin.internals.TakeDisplayChanged());
  (*events)[0].second.Notify();
  EXPECT_TRUE(plugin.internals.TakeDisplayChanged());
  EXPECT_FALSE(plugin.internals.TakeDisplayChanged()) << "taking the flag clears it";
  const Runtime::IClonableNamedObjectsFactory* metadata = core->GetInputParamsInfo().GetAt(0)->GetMetadata();
  // The item is requested by name and interface and has to be given back through the same metadata
  // with the same interface identifier.
  auto* name = static_cast<DataModel::ICaptureString*>(
      DataModel::CreateMetadataItem(metadata, "display_name", DataModel::Ids::kICaptureString));
  ASSERT_NE(name, nullptr);
  name->SetValue("Drive");
  DataModel::ReleaseMetadataItem<DataModel::ICaptureString>(metadata, name, DataModel::Ids::kICaptureString);
  EXPECT_TRUE(plugin.internals.TakeDisplayChanged()) << "a new display name";

  EXPECT_FALSE(plugin.internals.TakeUpdateTriggered());
  (*events)[2].second.Notify();
  EXPECT_FALSE(plugin.internals.TakeUpdateTriggered()) << "an event the property does not name";
  (*events)[1].second.Notify();
  EXPECT_TRUE(plugin.internals.TakeUpdateTriggered());

  // The listeners must be gone after this call, so firing the same event again leaves the flag
  // down.
  plugin.internals.Disconnect();
  (*events)[1].second.Notify();
  EXPECT_FALSE(plugin.internals.TakeUpdateTriggered()) << "the triggers are followed while connected";
}

TEST(CAudioPluginInternalsEditor, PersistentMetadataValuesBelongToTheState)
{
  SPlugin plugin(new CMetadataCore());
  CEventCounter stateChanged(plugin.internals.GetStateChangedEvent());
  CEventCounter undoable(plugin.internals.GetUndoableChangeEvent());
  const Runtime::IClonableNamedObjectsFactory* metadata =
      plugin.internals.GetPrivateInputParam(0).GetObjectInfo().GetMetadata();
  // Both items get the same change from 0 to 0.5, so the count of 1 can only come from the
  // difference in persistence.
  for (const char* name : {"amount", "scratch"})
  {
    auto* item = static_cast<DataModel::ICaptureParam*>(
        DataModel::CreateMetadataItem(metadata, name, DataModel::Ids::kICaptureParam));
    ASSERT_NE(item, nullptr) << name;
    item->SetValue(0.5);
    DataModel::ReleaseMetadataItem<DataModel::ICaptureParam>(metadata, item, DataModel::Ids::kICaptureParam);
  }
  EXPECT_EQ(stateChanged.Count(), 1) << "the persistent item only";
  EXPECT_EQ(undoable.Count(), 1);
}

// Metadata that shares a module's prototype gets no copy of its own for
// being followed; once written it has one, and its changes count as with
// any other metadata.
TEST(CAudioPluginInternalsEditor, SharedMetadataIsFollowedFromItsFirstWrite)
{
  class CSharedMetadataCore : public CFakePluginCore
  {
  public:
    CSharedMetadataCore() : CFakePluginCore(2, 2, 0, false)
    {
      // A function-local static, so all cores of this class share one prototype, and a write to
      // one of them must not change it.
      static const auto prototype = [] {
        auto metadata = std::make_shared<DataModel::Objects::CMTSharedMetadata>();
        (void)metadata->AddParam(
            "amount", DataModel::Objects::CParamInfo(DataModel::Objects::kReal, "", "", "", nullptr, 0, 1, 0));
        return metadata;
      }();
      m_privateInputParams.SetSize(1);
      m_privateInputParams.GetItem(0) =
          DataModel::Objects::CParamInfo(DataModel::Objects::kReal, "Hidden", "", "", nullptr, 0, 1, 0);
      m_privateInputParams.GetItem(0).AttachMetadata(new DataModel::Objects::CCopyOnUseMetadata(prototype), true);
    }
    IFilter* Clone() const override { return new CSharedMetadataCore(); }
  };
  SPlugin plugin(new CSharedMetadataCore());
  CEventCounter stateChanged(plugin.internals.GetStateChangedEvent());
  CEventCounter undoable(plugin.internals.GetUndoableChangeEvent());
  const Runtime::IClonableNamedObjectsFactory* metadata =
      plugin.internals.GetPrivateInputParam(0).GetObjectInfo().GetMetadata();
  const auto* shared = dynamic_cast<const DataModel::Objects::CCopyOnUseMetadata*>(metadata);
  ASSERT_NE(shared, nullptr);
  // Building the plug-in has already set up the listening, so this shows that listening alone does
  // not force a copy.
  EXPECT_FALSE(shared->HasOwnCopy());
  // The first write creates the own copy, and the second goes to a copy that already exists. Both
  // must be noticed, hence the counts of 2.
  for (const double value : {0.5, 0.25})
  {
    auto* item = static_cast<DataModel::ICaptureParam*>(
        DataModel::CreateMetadataItem(metadata, "amount", DataModel::Ids::kICaptureParam));
    ASSERT_NE(item, nullptr);
    item->SetValue(value);
    DataModel::ReleaseMetadataItem<DataModel::ICaptureParam>(metadata, item, DataModel::Ids::kICaptureParam);
  }
  EXPECT_TRUE(shared->HasOwnCopy());
  EXPECT_EQ(stateChanged.Count(), 2);
  EXPECT_EQ(undoable.Count(), 2);
}

// The hosting layer's value: it holds the plug-in it is given.
class CSelfPluginValue : public DataModel::Objects::CEmptyDynamicPropertyValue
{
public:
  // Takes ownership of the raw pointer. Copies share it, and the wrapper is deleted with the last
  // value that refers to it.
  explicit CSelfPluginValue(CAudioPluginCoreWrapper* plugin) : wrapper(plugin) { ++alive; }
  CSelfPluginValue(const CSelfPluginValue& other) : CEmptyDynamicPropertyValue(other), wrapper(other.wrapper) { ++alive; }
  ~CSelfPluginValue() override { --alive; }
  IDynamicPropertyValue* Clone() const override { return new CSelfPluginValue(*this); }
  // Only the same object is equal, so even a clone counts as different and setting a new value is
  // always a change.
  bool IsEqual(const IDynamicPropertyValue& other) const override { return &other == this; }
  // Not an empty value, whatever it derives from.
  const void* GetInterface(const char*) const override { return nullptr; }
  void* GetInterface(const char*) override { return nullptr; }

  std::shared_ptr<CAudioPluginCoreWrapper> wrapper;
  // Counts living values, including copies, so a value that is kept too long shows as a number
  // above zero.
  static inline int alive = 0;
};

TEST(CAudioPluginInternalsEditor, ASelfPluginPropertyHoldsThePluginWhileItIsConnected)
{
  {
    SPlugin plugin(new CMetadataCore());
    EXPECT_EQ(CSelfPluginValue::alive, 0) << "without a maker the property keeps its value";
  }
  // The maker is asked while a plug-in is set up, so it has to be installed before the plug-in
  // below is built.
  InstallSelfPluginValueMaker([](CAudioPluginCoreWrapper* wrapper) -> DataModel::Objects::IDynamicPropertyValue* {
    return new CSelfPluginValue(wrapper);
  });
  {
    SPlugin plugin(new CMetadataCore());
    // A copy of the property's value that shares its wrapper. It is released at the end of the
    // block, before the plug-in.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
        plugin.internals.GetInputCustomProperties().GetItem(0).CreateValue());
    auto* self = dynamic_cast<CSelfPluginValue*>(value.get());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->wrapper->GetAudioProcessor().GetParameters().GetCount(), 3) << "Bypass and the core's two";
  }
  // The maker applies to plug-ins built anywhere in the process, so it is removed again for the
  // tests that follow.
  InstallSelfPluginValueMaker(nullptr);
  // The plug-in holds a value that in turn refers to the plug-in. Zero shows that this circle is
  // broken when the plug-in goes.
  EXPECT_EQ(CSelfPluginValue::alive, 0) << "the values holding the plug-in went with it";
}

TEST(CAudioPluginInternalsEditor, OptionsReachWhatTheySwitch)
{
  SEditorLog log;
  SPlugin plugin(new CMetadataCore(), &log);
  PluginOptions options;
  options.undoDepth = 7;
  options.cpuMetering = true;
  options.storeStateInPresets = false;
  options.mainThreadValueRelease = true;
  plugin.internals.ApplyOptions(options);
  EXPECT_EQ(plugin.internals.GetHistory().GetMaxDepth(), 7);
  // Connects again, so that the editor gets a record reflecting the new options. The record is
  // fetched afresh afterwards for the same reason.
  plugin.internals.Connect(plugin.internals.GetInputParams(), nullptr);
  IPluginGUIConnections& record = *plugin.Editor()->connections;
  EXPECT_EQ(record.GetCpuMeter(), static_cast<ICpuMeter*>(&plugin.internals));
  EXPECT_EQ(record.GetOptions().undoDepth, 7);
  EXPECT_FALSE(record.GetOptions().storeStateInPresets);
  EXPECT_EQ(record.GetSelectedIOConfiguration(), nullptr) << "no choice of I/O configuration unless the options say";
  options.selectableIOConfiguration = true;
  plugin.internals.ApplyOptions(options);
  plugin.internals.Connect(plugin.internals.GetInputParams(), nullptr);
  ASSERT_NE(plugin.Editor()->connections->GetSelectedIOConfiguration(), nullptr);
  // The choice is offered now, but nothing has been selected, so it reads -1, the core's default.
  EXPECT_EQ(plugin.Editor()->connections->GetSelectedIOConfiguration()->GetValue(), -1);
  EXPECT_TRUE(plugin.internals.IsIOConfigurationSelectable());

  // Values a custom property dropped while the core held them wait for
  // the next collection, which the editor's idle or the main thread makes.
  auto& property = plugin.internals.GetInputCustomProperties().GetItem(0);
  // Makes values retire: the property gets a value, the core's side takes hold of it, and a second
  // SetValue replaces it while it is still held. The property cannot free it at that moment, so it
  // goes on the retired list.
  auto replaceTwice = [&property] {
    std::thread writer([&property] {
      for (int i = 0; i < 2; ++i)
      {
        property.SetValue(CSelfPluginValue(nullptr));
        // As the core would: it holds the value it took.
        Korva::Audio::DSP::CustomPropertyItem* held = property.TakeChangedValue();
        property.SetValue(CSelfPluginValue(nullptr));
        // Comes after the replacement. Released earlier, the value would not have been in use when
        // the property dropped it.
        held->Release();
      }
    });
    // Once the writer has ended, the number of retired values is settled and can be checked.
    writer.join();
  };
  replaceTwice();
  ASSERT_GT(property.GetRetiredCount(), 0);
  plugin.internals.GetEditorIdleCommand().Execute();
  EXPECT_EQ(property.GetRetiredCount(), 0) << "without a main-thread invoker the editor's idle releases them";

  // With a main thread, the shared timer queues the work for it.
  CQueueInvoker mainThread;
  plugin.internals.SetMainThreadInvoker(&mainThread);
  replaceTwice();
  plugin.internals.GetEditorIdleCommand().Execute();
  EXPECT_GT(property.GetRetiredCount(), 0) << "the editor leaves it to the main thread";
  plugin.internals.StartTimers();
  ASSERT_TRUE(mainThread.WaitForCommand());
  // Stopped before the queue is run, so the timer cannot add commands while RunAll works through
  // it.
  plugin.internals.StopTimers();
  mainThread.RunAll();
  EXPECT_EQ(property.GetRetiredCount(), 0);
  // The invoker was declared after the plug-in and is destroyed first, so the plug-in must let go
  // of it here.
  plugin.internals.SetMainThreadInvoker(nullptr);
}

} // namespace
} // namespace Korva::Audio::Plugin

#include "Korva/System/Invokers/IThreadInvoker.h"

namespace Korva::Audio::Plugin {
namespace {
// An editor that is also the main thread's invoker. It refuses every
// command (so the timer keeps posting) and, while it is being deleted,
// counts the posts that still reach it for 300 ms.
class CInvokerEditor : public CFakeEditor, public System::IThreadInvoker
{
public:
  CInvokerEditor(SEditorLog& log, std::atomic<int>& postsWhileDeleted) : CFakeEditor(log), m_late(postsWhileDeleted) {}
  ~CInvokerEditor() override
  {
    // Set at the start of the destructor, while the object is still whole, so a late post still
    // lands in InvokeAsync and is counted. The pause gives the timer time to make one.
    m_deleting = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  bool InvokeAndWait(Core::ICommand&, bool) override { return false; }
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override
  {
    ++posts;
    if (m_deleting)
      ++m_late;
    // A refused command is still deleted when the caller asked for it, as nobody else would free
    // it.
    if (deleteAfter)
      delete command;
    return false;
  }
  bool IsCurrentThread() override { return false; }

  std::atomic<int> posts{0};

private:
  std::atomic<bool> m_deleting{false};
  // A reference to the test's counter, since the count is read after the editor has been deleted.
  std::atomic<int>& m_late;
};

// The editor invoker's gate closes before the editor goes: the shared
// timer never posts main-thread work to a deleted editor.
TEST(CAudioPluginInternalsEditor, TheTimerNeverPostsToAnEditorBeingReplaced)
{
  SEditorLog log;
  SPlugin plugin;
  PluginOptions options;
  options.mainThreadPresetRequests = true;
  plugin.internals.ApplyOptions(options);
  std::atomic<int> late{0};
  // The internals take ownership, so the pointer may be used only until the editor is replaced.
  auto* editor = new CInvokerEditor(log, late);
  plugin.internals.SetEditor(editor);
  plugin.internals.StartTimers();
  // Waits up to 400 times 5 ms, two seconds in all, for the first post. Without one, the check for
  // late posts would pass without testing anything.
  for (int i = 0; i < 400 && editor->posts.load() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GT(editor->posts.load(), 0) << "the timer posts to the editor's thread";
  // The timer keeps running through the editor's 300 ms destructor. Stopping the timers first
  // would leave nobody to post and make the count of zero meaningless.
  plugin.internals.SetEditor(nullptr);
  plugin.internals.StopTimers();
  EXPECT_EQ(late.load(), 0);
}
} // namespace
} // namespace Korva::Audio::Plugin
