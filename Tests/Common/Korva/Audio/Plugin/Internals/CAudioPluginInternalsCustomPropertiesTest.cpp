/*
 * Drives a plug-in's internals through custom property values, output metadata, the choice of I/O
 * configuration and the global refresh rate. A fake core records how it was initialized, and
 * SPlugin joins it to the internals under test. Most tests save one plug-in's state as XML or as
 * an in-memory document, read it into another and compare values. CFacetValue objects report to
 * the shared SFacetLog, which the tests reset just before the step they measure, since its counts
 * carry over from earlier steps. Some tests add a model thread, an audio thread or a foreign
 * thread to check where work is delivered and that nothing blocks.
 */
#include "Common/Korva/Audio/Plugin/CFakePluginCore.h"
#include "Common/Korva/Audio/Plugin/CFakeSkinModel.h"
#include "Common/Korva/Audio/Plugin/CustomPropertyFacetValue.h"
#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"

#include "Support/ModelObjectsTestSupport.h"
#include "Common/Korva/DataModel/ProxyTestSupport.h"
#include "Korva/Audio/Plugin/Internals/IModelObjectProvider.h"
#include "Korva/Runtime/CDynamicObjectsDictionary.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDllFilePaths.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginModel.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Settings/TAudioPluginConfig.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Internals/CCustomPropertyValuePostCreateCallback.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/Plugin/State/TInputObjectsSerializer.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyDelayLoadHandler.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/Runtime/TObjectFactory.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace Korva::Audio::Plugin {
namespace {
using Testing::CFacetValue;
using Testing::SFacetLog;
namespace Facet = Testing::Facet;
using DataModel::Objects::IDynamicPropertyValue;

// The initializer runs before the tests start, so the factory already knows CFacetValue when a
// state read has to create one. The variable exists just to trigger the registration.
const bool s_facetValueRegistered = Runtime::RegisterStaticObjectFactory<CFacetValue, IDynamicPropertyValue>();

// A core with two custom-property inputs (facet values 0 and 1), three I/O
// configurations, and one output parameter with a "scale" metadata item.
class CCustomCore : public Testing::CFakePluginCore
{
public:
  CCustomCore() : CFakePluginCore(2, 1, 1, false)
  {
    // The tests select these by index: 0 has two inputs and two outputs, 1 has one of each, 2 has
    // one input and two outputs. Index 3 is therefore the first one out of range, and adding or
    // reordering entries changes what the tests expect.
    const DSP::CIOConfiguration configurations[] = {
        DSP::CIOConfiguration(2, 2, "Stereo"), DSP::CIOConfiguration(1, 1, "Mono"),
        DSP::CIOConfiguration(1, 2, "Mono to Stereo")};
    m_processInfo = DSP::CProcessInfo(3, configurations, 0);
    m_inputCustomProperties.SetSize(2);
    for (int i = 0; i < 2; ++i)
    {
      DataModel::Objects::CCustomPropertyInfo info(i == 0 ? "Plug-in A" : "Plug-in B");
      // The default carries the row's index as its number, so an untouched row 1 can be recognized
      // by reading 1.
      info.SetDefaultValue(CFacetValue(Facet::kEverything, i));
      m_inputCustomProperties.GetItem(i) = info;
    }
    auto* metadata = new DataModel::Testing::CTestMetadata();
    // The last argument is the default: a full document without this item brings it back to 1.0.
    metadata->AddParam("scale", 2.0, 1.0);
    m_outputParams.GetItem(0).AttachMetadata(metadata, /*owned=*/true);
  }
  const DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  DataModel::Objects::CCaptureParam& Scale()
  {
    // Goes through the parameter's attached metadata, so a test changes the same item that the
    // state writes and reads.
    const auto* metadata = dynamic_cast<const DataModel::Testing::CTestMetadata*>(m_outputParams.GetAt(0)->GetMetadata());
    return *metadata->FindParam("scale");
  }

  // -1 already means the core's default and 0 to 2 are real configurations, so -2 shows that no
  // initialization has happened yet.
  int lastIOConfig = -2;
  int initializations = 0;

protected:
  void OnInitializeProcessing(const DSP::FilterInitRecord& record, bool) override
  {
    // The index tells which configuration was used, and the count tells a repeated preparation
    // apart from none, even when the index stays the same.
    lastIOConfig = record.ioConfigurationIndex;
    ++initializations;
  }

private:
  DSP::CProcessInfo m_processInfo;
};

// A module of its own in a temporary folder, for the global settings.
struct SModuleFolder
{
  // Points the module, the preferences and the documents into the temporary folder, so that
  // settings written by a test stay out of the user's own folders.
  SModuleFolder()
  {
    roots.moduleFile = folder.Join("Trellion.so").c_str();
    roots.preferencesRoot = folder.Join("config").c_str();
    roots.documentsRoot = folder.Join("Documents").c_str();
  }
  Korva::Testing::CTestFolder folder;
  const CPackageInfo package{"Vendor", "Title", nullptr};
  SPluginPathRoots roots;
};

struct SPlugin
{
  // The members are initialized in the order of their declaration, so core must stay declared
  // before internals, which is built from it.
  SPlugin() : core(new CCustomCore()), internals(core, "App") {}
  void Prepare(double rate = 48000.0, int block = 256)
  {
    ProcessingSettings settings;
    settings.maxBlockSize = block;
    internals.Prepare(settings, rate);
  }
  // CreateValue returns a new object that the caller owns, so each call gives a separate copy and
  // changing it leaves the property alone. The result is null when the property holds a value of
  // another type.
  std::unique_ptr<CFacetValue> Value(int index)
  {
    IDynamicPropertyValue* value = internals.GetInputCustomProperties().GetItem(index).CreateValue();
    return std::unique_ptr<CFacetValue>(dynamic_cast<CFacetValue*>(value));
  }
  CCustomCore* core;
  CAudioPluginInternalsBase internals;
};

std::string StateXml(const CAudioPluginInternalsBase& internals, const char* context = nullptr)
{
  // Declared before the document, which keeps the address of the attributes as its context, so
  // that they are destroyed after it.
  Containers::CNamedAttributes attributes;
  if (context != nullptr)
    attributes.SetValue("ApplicativeContext", context);
  Serialization::CXmlDataObject document("State", 0);
  // Without a context name the document gets no attributes at all, which is the plain case of a
  // host saving a state.
  if (context != nullptr)
    document.SetContext(&attributes);
  EXPECT_TRUE(internals.SerializeTo(document));
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  // The text is an array owned by the caller. It is copied before being freed, and a failed save
  // gives an empty string on top of the failed expectation.
  std::string result(text != nullptr ? text : "");
  delete[] text;
  return result;
}

bool ReadXml(CAudioPluginInternalsBase& internals, const std::string& text, const char* context = nullptr)
{
  Containers::CNamedAttributes attributes;
  if (context != nullptr)
    attributes.SetValue("ApplicativeContext", context);
  Serialization::CXmlDataObject document("State", 0);
  EXPECT_TRUE(document.LoadFromString(text.data(), text.size()));
  if (context != nullptr)
    document.SetContext(&attributes);
  // The outcome of the read is returned and not checked here, so each test asserts it where it
  // matters.
  return internals.DeSerializeFrom(document);
}

TEST(CAudioPluginInternalsCustomProperties, ValuesMadeByTheInputsGetTheAudioSetUpOfTheLastPreparation)
{
  SPlugin plugin;
  // Before any preparation every property holds a copy of its default.
  ASSERT_NE(plugin.Value(1), nullptr);
  // Row 1 was never set, so its number is still the default, which equals the index.
  EXPECT_EQ(plugin.Value(1)->number, 1);

  plugin.Prepare(44100.0, 256);
  // Set after the preparation: the property must hand the rate and block size to a value that did
  // not exist when Prepare ran.
  plugin.internals.GetInputCustomProperties().GetItem(0).SetValue(CFacetValue(Facet::kAll, 7));
  const std::unique_ptr<CFacetValue> value = plugin.Value(0);
  EXPECT_EQ(value->number, 7);
  EXPECT_EQ(value->sampleRate, 44100.0);
  EXPECT_EQ(value->lastInit.sampleRate, 44100.0);
  EXPECT_EQ(value->lastInit.maxBlockSize, 256);
  // No configuration was selected, so the counts are those of the stereo configuration at index 0.
  EXPECT_EQ(value->lastInit.inputsCount, 2);
  EXPECT_EQ(value->lastInit.outputsCount, 2);

  plugin.Prepare(96000.0, 64);
  // A new value after a second preparation must see 96000 and 64, not the set-up remembered from
  // the first.
  plugin.internals.GetInputCustomProperties().GetItem(0).SetValue(CFacetValue(Facet::kAll, 8));
  EXPECT_EQ(plugin.Value(0)->sampleRate, 96000.0);
  EXPECT_EQ(plugin.Value(0)->lastInit.maxBlockSize, 64);
}

// A value held when the host changes the rate or block size (a hosted
// plug-in in a cell) gets the new set-up itself: it is not made anew.
TEST(CAudioPluginInternalsCustomProperties, AValueHeldAcrossANewPreparationGetsItsAudioSetUp)
{
  SPlugin plugin;
  plugin.Prepare(44100.0, 256);
  // Set between the two preparations, so the checks below pass only if the second one reaches a
  // value that is already held.
  plugin.internals.GetInputCustomProperties().GetItem(0).SetValue(CFacetValue(Facet::kAll, 7));
  plugin.Prepare(96000.0, 64);
  const std::unique_ptr<CFacetValue> value = plugin.Value(0);
  // The number proves that the value survived the new preparation with its content.
  EXPECT_EQ(value->number, 7);
  EXPECT_EQ(value->sampleRate, 96000.0);
  EXPECT_EQ(value->lastInit.sampleRate, 96000.0);
  EXPECT_EQ(value->lastInit.maxBlockSize, 64);
}

TEST(CAudioPluginInternalsCustomProperties, ThePostCreateCallbackKeepsOneLockPerRow)
{
  // The log is shared by the whole process, so counts left by earlier tests are cleared first.
  SFacetLog::Reset();
  CCustomPropertyValuePostCreateCallback::CHandlers handlers;
  // Two rows, neither holding a lock. The callback works on this same container, which is why the
  // test can look at locks[0] afterwards.
  CCustomPropertyValuePostCreateCallback::CRowLocks locks(2, nullptr);
  CCustomPropertyValuePostCreateCallback callback(nullptr, DSP::AudioInitSettings(), handlers, locks);
  CFacetValue first;
  CFacetValue second;
  // kAll leaves out the lock that a default CFacetValue offers.
  CFacetValue unlockable(Facet::kAll);

  callback.LockRow(0, &first);
  EXPECT_EQ(first.locks, 1);
  callback.LockRow(0, &second); // the new one locked, the previous one let go
  EXPECT_EQ(first.locks, 0);
  EXPECT_EQ(second.locks, 1);
  callback.LockRow(0, &unlockable); // offers no lock: the row keeps its own
  EXPECT_EQ(second.locks, 1);
  // Only rows 0 and 1 exist, so 5 and -1 are both ignored and first stays unlocked.
  callback.LockRow(5, &first); // no such row
  callback.LockRow(-1, &first);
  EXPECT_EQ(first.locks, 0);
  callback.LockRow(1, &first);
  callback.UnlockRow(0);
  EXPECT_EQ(second.locks, 0);
  EXPECT_EQ(locks[0], nullptr);
  callback.UnlockRow(0); // twice is harmless
  // The one lock left is that of first on row 1. Had the second UnlockRow released anything again,
  // the count would be lower.
  EXPECT_EQ(SFacetLog::Get().lockedNow, 1);
  callback.UnlockRow(1);
  EXPECT_EQ(SFacetLog::Get().lockedNow, 0);
}

TEST(CAudioPluginInternalsCustomProperties, ReadValuesArePreparedAndWatchedUntilTheyHaveLoaded)
{
  SPlugin source;
  // kEverything gives the value a delayed load as well, so reading it back starts a load that the
  // test can complete by hand.
  source.internals.GetInputCustomProperties().GetItem(0).SetValue(CFacetValue(Facet::kEverything, 5));
  const std::string saved = StateXml(source.internals);

  // Cleared after the source has been saved, so that lastLoad can only come from the target's
  // read.
  SFacetLog::Reset();
  SPlugin target;
  // Prepared before the read, so the value that the read creates has a set-up to receive.
  target.Prepare(48000.0, 128);
  ASSERT_TRUE(ReadXml(target.internals, saved));
  const std::unique_ptr<CFacetValue> read = target.Value(0);
  EXPECT_EQ(read->number, 5);
  EXPECT_EQ(read->sampleRate, 48000.0) << "the value created by the read was prepared";
  EXPECT_EQ(read->lastInit.maxBlockSize, 128);
  ASSERT_NE(SFacetLog::Get().lastLoad, nullptr);
  // A shared pointer of its own keeps this load reachable after later reads replace the log's
  // entry.
  const std::shared_ptr<Testing::SLoad> load = SFacetLog::Get().lastLoad;
  EXPECT_TRUE(target.internals.GetDelayLoadHandler(0).IsWatching());
  EXPECT_EQ(SFacetLog::Get().lockedNow, 0) << "a replaced value is not kept locked";

  // The loaded value arrives: it replaces the property's, prepared as well.
  load->completed->Execute(new CFacetValue(Facet::kAll, 9));
  EXPECT_EQ(load->openRequests, 0);
  // The first read gave 5, and the completion replaces it by 9. The rate shows that the late value
  // passes through the same preparation as a value read directly.
  EXPECT_EQ(target.Value(0)->number, 9);
  EXPECT_EQ(target.Value(0)->sampleRate, 48000.0);
  EXPECT_FALSE(target.internals.GetDelayLoadHandler(0).IsWatching());

  // Disconnecting releases what the handlers watch.
  ASSERT_TRUE(ReadXml(target.internals, saved));
  EXPECT_TRUE(target.internals.GetDelayLoadHandler(0).IsWatching());
  target.internals.Disconnect();
  EXPECT_FALSE(target.internals.GetDelayLoadHandler(0).IsWatching());
}

// The model a plug-in's values reach: its objects, and its thread.
class CModel : public IModelObjectProvider
{
public:
  // Both getters return addresses of members, so the model has to stay alive as long as a plug-in
  // refers to it.
  Runtime::IConstDynamicObjectsDictionary* GetNamedObjects() override { return &objects; }
  System::IThreadInvoker* GetThreadInvoker() override { return &thread; }
  Runtime::CDynamicObjectsDictionary objects;
  System::CMessageLoopThread thread;
};

TEST(CAudioPluginInternalsCustomProperties, WithAModelValuesReachItsObjectsAndLoadOnItsThread)
{
  SPlugin source;
  source.internals.GetInputCustomProperties().GetItem(0).SetValue(CFacetValue(Facet::kEverything, 5));
  const std::string saved = StateXml(source.internals);

  CModel model;
  SPlugin target;
  // Set before the read, because the load started by the read must already know which thread to
  // use.
  target.internals.SetModelObjectProvider(&model);
  SFacetLog::Reset();
  ASSERT_TRUE(ReadXml(target.internals, saved));
  const std::shared_ptr<Testing::SLoad> load = SFacetLog::Get().lastLoad;
  ASSERT_NE(load, nullptr);
  // The completion comes from a thread that is neither the test's nor the model's. Joining it
  // shows that the completion was issued, not that the value has arrived.
  std::thread system([&] { load->completed->Execute(new CFacetValue(Facet::kAll, 9)); });
  system.join();
  // Lets the model thread finish its queue, so the delivery has happened before the value is
  // checked.
  DataModel::Testing::Drain(model.thread);
  // Row 1 read as its default, which the property already held: only row
  // 0 is watched.
  EXPECT_FALSE(target.internals.GetDelayLoadHandler(1).IsWatching());
  EXPECT_EQ(target.Value(0)->number, 9) << "delivered on the model's thread";
  // Detaches the plug-in while the model still exists.
  target.internals.SetModelObjectProvider(nullptr);
}

// A delayed value that arrives while a state change is running waits on the
// model thread for the state lock; the state change meanwhile reads and
// writes the model's entry. Neither may wait for the other.
TEST(CAudioPluginInternalsCustomProperties, AValueLoadedDuringAStateChangeDoesNotStallTheModel)
{
  SPlugin source;
  source.internals.GetInputCustomProperties().GetItem(0).SetValue(CFacetValue(Facet::kEverything, 5));
  const std::string saved = StateXml(source.internals);

  Korva::Testing::CTestFolder folder;
  Testing::CFakeModelDataPath paths;
  // The plug-in gets a real model file and a loader, so that it has a model of its own with a
  // thread. The assertion on the provider below confirms it.
  paths.model = folder.Join("plugin.model");
  Testing::WriteModelFile(paths.model, "value 3\n");
  Testing::CFakeSkinModelLoader loader;
  AppEngine::SetSkinModelLoader(&loader);
  {
    auto owned = std::make_unique<CAudioPluginInternalsBase>(new CCustomCore(), "App", &paths);
    // Taken before the move. The move hands over the pointer and leaves the object in place, so
    // the reference stays valid while the plug-in lives.
    CAudioPluginInternalsBase& internals = *owned;
    CAudioPluginFromCore plugin(std::move(owned));
    ASSERT_NE(internals.GetModelObjectProvider(), nullptr);
    SFacetLog::Reset();
    ASSERT_TRUE(ReadXml(internals, saved));
    const std::shared_ptr<Testing::SLoad> load = SFacetLog::Get().lastLoad;
    ASSERT_NE(load, nullptr);

    // Runs on another thread, so that the test thread stays free to notice when the two sides
    // block each other.
    auto change = std::async(std::launch::async, [&] {
      internals.BeginStateChange();
      // Started and joined inside the state change, so the completion is certain to be under way
      // while the state lock is held.
      std::thread system([&] { load->completed->Execute(new CFacetValue(Facet::kAll, 9)); });
      system.join();
      // Time for the model thread to take the completion and reach the lock.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Serialization::CXmlDataObject state("State", 0);
      // Writing the state needs the model's entry while the model thread may be waiting for the
      // state lock. This is the step that would block if the two waited for each other.
      internals.SerializeTo(state);
      internals.EndStateChange();
    });
    // Ten seconds is far more than the 50 ms pause and the write need, so running out of time
    // means a deadlock and not a slow machine.
    if (change.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    {
      std::fprintf(stderr, "the state change and the model thread wait for each other\n");
      // The future of std::async waits for its task when destroyed, so leaving the test normally
      // would hang on the blocked thread. _Exit ends the process without running destructors.
      std::_Exit(EXIT_FAILURE);
    }
    internals.GetPluginModel().GetModel(); // waits for the model thread's queue
    EXPECT_EQ(std::unique_ptr<CFacetValue>(dynamic_cast<CFacetValue*>(
                  internals.GetInputCustomProperties().GetItem(0).CreateValue()))
                  ->number,
              9);
  }
  // Comes after the inner block, so the plug-in is gone before the loader is taken away.
  AppEngine::SetSkinModelLoader(nullptr);
}

TEST(CAudioPluginInternalsCustomProperties, AValueReadInPlaceStaysLockedUntilTheLastStateChangeEnds)
{
  // An undo step that patches value 0 in place: what differs between two
  // snapshots ("content" without "type").
  SPlugin plugin;
  // The second argument marks a document as incremental. The two snapshots are full documents, and
  // the step holds just their difference.
  Serialization::CIncrementalMemDataObject before(nullptr, false, nullptr);
  ASSERT_TRUE(plugin.internals.SerializeTo(before));
  plugin.internals.GetInputCustomProperties().GetItem(0).SetValue(CFacetValue(Facet::kEverything, 42));
  Serialization::CIncrementalMemDataObject after(nullptr, false, nullptr);
  ASSERT_TRUE(plugin.internals.SerializeTo(after));
  Serialization::CIncrementalMemDataObject step(nullptr, true, nullptr);
  ASSERT_TRUE(Serialization::CIncrementalMemDataObject::ComputeDelta(before, after, step));
  // Back to the number the first snapshot had, so that applying the step is a real change from 0
  // to 42.
  plugin.internals.GetInputCustomProperties().GetItem(0).SetValue(CFacetValue(Facet::kEverything, 0));
  SFacetLog::Reset();

  // State changes nest: the read below opens and closes its own inside this one, so the lock may
  // go only at the outer end.
  plugin.internals.BeginStateChange();
  ASSERT_TRUE(plugin.internals.DeSerializeFrom(step));
  EXPECT_EQ(plugin.Value(0)->number, 42);
  EXPECT_EQ(SFacetLog::Get().stateLocks, 1);
  EXPECT_EQ(SFacetLog::Get().lockedNow, 1) << "held while an outer state change lasts";
  plugin.internals.EndStateChange();
  EXPECT_EQ(SFacetLog::Get().lockedNow, 0);

  // A read of its own releases the lock at its end.
  plugin.internals.GetInputCustomProperties().GetItem(0).SetValue(CFacetValue(Facet::kEverything, 0));
  // With no outer state change, the read's own end is the last one, so the total of locks rises to
  // 2 while none is left held.
  ASSERT_TRUE(plugin.internals.DeSerializeFrom(step));
  EXPECT_EQ(SFacetLog::Get().stateLocks, 2);
  EXPECT_EQ(SFacetLog::Get().lockedNow, 0);

  // Patching a value into what it already is drops the copy, and its lock
  // with it, at once.
  plugin.internals.BeginStateChange();
  ASSERT_TRUE(plugin.internals.DeSerializeFrom(step));
  EXPECT_EQ(SFacetLog::Get().stateLocks, 3);
  EXPECT_EQ(SFacetLog::Get().lockedNow, 0);
  plugin.internals.EndStateChange();
}

TEST(CAudioPluginInternalsCustomProperties, OutputParameterMetadataTravelsWithTheState)
{
  SPlugin source;
  // Neither the default 1.0 nor the first argument 2.0, so the target can get 3.5 only from the
  // saved state.
  source.core->Scale().SetValue(3.5);
  const std::string saved = StateXml(source.internals);
  EXPECT_NE(saved.find("<outputParams>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("p0.meta"), std::string::npos) << saved;

  SPlugin target;
  ASSERT_TRUE(ReadXml(target.internals, saved));
  EXPECT_DOUBLE_EQ(target.core->Scale().GetValue(), 3.5);
  // A full document without the block returns the metadata to its default;
  // an incremental one leaves it.
  target.core->Scale().SetValue(6.0);
  // An incremental document with nothing in it means that nothing changed, so 6.0 has to survive
  // it.
  Serialization::CIncrementalMemDataObject step(nullptr, true, nullptr);
  ASSERT_TRUE(target.internals.DeSerializeFrom(step));
  EXPECT_DOUBLE_EQ(target.core->Scale().GetValue(), 6.0);
  // A full document describes the whole state, so a missing block counts as the default and 6.0
  // becomes 1.0.
  ASSERT_TRUE(ReadXml(target.internals, "<State version=\"4\"/>"));
  EXPECT_DOUBLE_EQ(target.core->Scale().GetValue(), 1.0);
}

TEST(CAudioPluginInternalsCustomProperties, TheSelectedIOConfigurationIsKeptByContext)
{
  struct SCase
  {
    const char* what;
    bool selectable;
    const char* context;
    const char* stored; // the document's value, or null when absent
    bool incremental;
    int expected; // from a selection of 1
  };
  // With three configurations the accepted values run from -1 to 2, so 3 and -2 lie just outside.
  // Cases that are ignored expect 1, the selection made before the read.
  const SCase cases[] = {
      {"restored", true, nullptr, "2", false, 2},
      {"the core's default", true, nullptr, "-1", false, -1},
      {"option off: ignored", false, nullptr, "2", false, 1},
      {"presets keep the selection", true, "Preset", "2", false, 1},
      {"so does the initial state", true, "Init", "2", false, 1},
      {"out of range: ignored", true, nullptr, "3", false, 1},
      {"below -1: ignored", true, nullptr, "-2", false, 1},
      {"absent from a full document: the default", true, nullptr, nullptr, false, -1},
      {"absent from an undo step: left alone", true, nullptr, nullptr, true, 1},
  };
  for (const SCase& c : cases)
  {
    SPlugin plugin;
    // The option is on while 1 is selected and takes the case's value only afterwards, so the case
    // with the option off also starts from a selection of 1.
    plugin.internals.SetSelectableIOConfiguration(true);
    ASSERT_TRUE(plugin.internals.SetSelectedIOConfiguration(1));
    plugin.internals.SetSelectableIOConfiguration(c.selectable);
    Containers::CNamedAttributes attributes;
    if (c.context != nullptr)
      attributes.SetValue("ApplicativeContext", c.context);
    // The case decides whether a missing entry means the default, as in a full document, or no
    // change, as in an incremental one.
    Serialization::CIncrementalMemDataObject document(nullptr, c.incremental, &attributes);
    document.WriteInt("version", 4);
    if (c.stored != nullptr)
      document.WriteInt("selectedIOConfig", std::stoi(c.stored));
    // An ignored selection does not make the read fail: it succeeds for every case in the table.
    EXPECT_TRUE(plugin.internals.DeSerializeFrom(document)) << c.what;
    EXPECT_EQ(plugin.internals.GetSelectedIOConfiguration(), c.expected) << c.what;
  }

  // Written only with the option on, and never for presets or "Init".
  SPlugin plugin;
  plugin.internals.SetSelectableIOConfiguration(true);
  plugin.internals.SetSelectedIOConfiguration(2);
  EXPECT_NE(StateXml(plugin.internals).find("selectedIOConfig=\"2\""), std::string::npos);
  EXPECT_EQ(StateXml(plugin.internals, "Preset").find("selectedIOConfig"), std::string::npos);
  EXPECT_EQ(StateXml(plugin.internals, "Init").find("selectedIOConfig"), std::string::npos);
  plugin.internals.SetSelectableIOConfiguration(false);
  EXPECT_EQ(StateXml(plugin.internals).find("selectedIOConfig"), std::string::npos);
}

TEST(CAudioPluginInternalsCustomProperties, ANewSelectionPreparesThePluginAgain)
{
  SPlugin plugin;
  EXPECT_EQ(plugin.internals.GetSelectedIOConfigurationValue(), nullptr) << "the option is off";
  plugin.internals.SetSelectableIOConfiguration(true);
  Testing::CEventCounter reinitialized(plugin.internals.GetReinitializedEvent());
  Testing::CEventCounter changed(plugin.internals.GetIOConfigurationChangedEvent());
  // Accepted before any preparation: the choice is stored and waits for the first Prepare.
  EXPECT_TRUE(plugin.internals.SetSelectedIOConfiguration(1));
  EXPECT_EQ(reinitialized.Count(), 0) << "nothing to prepare again before the first preparation";
  plugin.Prepare();
  EXPECT_EQ(plugin.core->lastIOConfig, 1) << "the selection is used at preparation";
  // Configuration 1 is mono, so one input shows that the selection also reached the set-up given
  // to the values.
  EXPECT_EQ(plugin.internals.GetAudioInitSettings().inputsCount, 1);

  const int before = plugin.core->initializations;
  // The editor's face of the selection.
  Core::TIValue<int>* value = plugin.internals.GetSelectedIOConfigurationValue();
  ASSERT_NE(value, nullptr);
  // Setting through the editor's value must do the same work as SetSelectedIOConfiguration,
  // including one new preparation.
  value->SetValue(2);
  EXPECT_EQ(value->GetValue(), 2);
  EXPECT_EQ(plugin.core->initializations, before + 1);
  EXPECT_EQ(plugin.core->lastIOConfig, 2);
  EXPECT_EQ(reinitialized.Count(), 1);
  EXPECT_EQ(plugin.internals.GetAudioInitSettings().outputsCount, 2);
  // Selecting the current configuration succeeds without preparing again, while 3 is refused. The
  // initialization count below confirms that neither reached the core.
  EXPECT_TRUE(plugin.internals.SetSelectedIOConfiguration(2)); // no change
  EXPECT_FALSE(plugin.internals.SetSelectedIOConfiguration(3));
  EXPECT_EQ(plugin.core->initializations, before + 1);
  // The two events come from selecting 1 and then 2. The repeated and the refused selection raise
  // none.
  EXPECT_EQ(changed.Count(), 2);

  // A state read prepares again once it is over, outside the state lock.
  SPlugin source;
  source.internals.SetSelectableIOConfiguration(true);
  source.internals.SetSelectedIOConfiguration(0);
  ASSERT_TRUE(ReadXml(plugin.internals, StateXml(source.internals)));
  EXPECT_EQ(plugin.core->lastIOConfig, 0);
  // One for the editor's change to 2 and one for the read that brought 0. The first selection
  // counted nothing, as the plug-in was not prepared yet.
  EXPECT_EQ(reinitialized.Count(), 2);
}

TEST(CAudioPluginInternalsCustomProperties, AGlobalRefreshRateChangedElsewhereReachesTheAudioThread)
{
  const SModuleFolder module;
  const CAudioPluginDllFilePaths paths(&module.package, module.roots);
  CAudioPluginDefaultSettings defaults(paths);
  defaults.SetOutputRefreshRate(25.0);
  SPlugin plugin;
  // Attached before Prepare, so the first preparation already takes 25 from the global settings.
  plugin.internals.SetDefaultSettings(&defaults);
  plugin.Prepare(48000.0, 64);
  EXPECT_DOUBLE_EQ(plugin.internals.GetOutputDataSync().GetRefreshRate(), 25.0);

  // The audio thread runs blocks while the editor's thread changes the rate.
  // Only the audio thread reads the sync; it tells what it found.
  std::atomic<bool> stop{false};
  std::atomic<double> seen{0.0};
  std::thread audio([&] {
    while (!stop.load())
    {
      // The calls follow the order of a real block, with the refresh rate looked at between the
      // steps of the block and its end.
      plugin.internals.BeginProcessing();
      plugin.internals.PreBlockStep(64);
      plugin.internals.PostBlockStep(64);
      seen.store(plugin.internals.GetOutputDataSync().GetRefreshRate());
      plugin.internals.EndProcessing(64);
    }
  });
  for (int i = 0; i < 2000; ++i)
    defaults.SetOutputRefreshRate(10.0 + i % 50);
  defaults.SetOutputRefreshRate(30.0);
  // One more block takes the last rate.
  const auto start = std::chrono::steady_clock::now();
  // Waits for the audio thread's own report. After five seconds the loop gives up, so a rate that
  // never arrives fails the check below and does not hang the test.
  while (seen.load() != 30.0 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    std::this_thread::yield();
  stop.store(true);
  // After the join no other thread uses the data sync, so the test thread may read it directly.
  audio.join();
  EXPECT_DOUBLE_EQ(plugin.internals.GetOutputDataSync().GetRefreshRate(), 30.0);
  plugin.internals.SetDefaultSettings(nullptr);
}

} // namespace
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::Plugin {
namespace {
class CConfiguredInternals : public CAudioPluginInternals
{
public:
  CConfiguredInternals(const PluginCreationRecord& record, const char* format, IAudioPluginStaticSettings& config)
      : CAudioPluginInternals(record, format, config)
  {}
};

TEST(CAudioPluginInternalsCustomProperties, InternalsBuiltFromARecordFollowTheGlobalDefaults)
{
  const SModuleFolder module;
  // Both formats go through the same steps, because they differ just in whether the global program
  // change channel applies.
  for (const char* format : {"App", "SelfBuiltin"})
  {
    // Declared before the internals, which take it by reference, so it is destroyed after them.
    TAudioPluginConfig<CAudioPluginDllFilePaths> config(&module.package, module.roots);
    Testing::CParamInfoList none(0, 0.0, 1.0);
    config.LoadSettings(none, none); // the module's first instance did it
    config.GetSettings().SetProgramChangeChannel(5);
    config.GetSettings().SetOutputRefreshRate(20.0);
    PluginCreationRecord record;
    record.core = new CCustomCore();
    record.packageInfo = &module.package;
    record.options.selectableIOConfiguration = true;
    CConfiguredInternals internals(record, format, config);

    const bool builtin = std::string(format) == "SelfBuiltin";
    // Under "SelfBuiltin" the global channel 5 is not taken over and the handler stays at -1,
    // while the refresh rate is used for both formats.
    EXPECT_EQ(internals.GetMIDIHandler().GetProgramChangeChannel(), builtin ? -1 : 5) << format;
    EXPECT_DOUBLE_EQ(internals.GetOutputDataSync().GetRefreshRate(), 20.0) << format;
    EXPECT_TRUE(internals.IsIOConfigurationSelectable()) << format;
    // Later changes of the global rate reach it as well.
    config.GetSettings().SetOutputRefreshRate(40.0);
    ProcessingSettings settings;
    settings.maxBlockSize = 64;
    internals.Prepare(settings, 48000.0);
    EXPECT_DOUBLE_EQ(internals.GetOutputDataSync().GetRefreshRate(), 40.0) << format;
  }
}
} // namespace
} // namespace Korva::Audio::Plugin
