/*
 * Runs CAudioPluginModel against fake skin models loaded from small text files in a per-test
 * folder. The fixture writes an instance, a shared and a global model file, installs a fake
 * loader, and hands the paths over through CGUIConnections. A test then connects one or more
 * plug-in models, changes values through the fake's Run, and checks events, state documents, the
 * saved global file or the number of live models. Plug-in models are locals of the test bodies, so
 * they are gone before TearDown looks for leftovers. The last test stands apart: it writes seed
 * documents when an environment variable names a folder.
 */
#include "Common/Korva/Audio/Plugin/CFakeSkinModel.h"
#include "Common/Korva/Audio/Plugin/CustomPropertyFacetValue.h"

#include "Korva/Audio/Plugin/Internals/CAudioPluginModel.h"
#include "Korva/Audio/Plugin/Internals/CSharedAudioPluginModelCustomPropertyInitFactory.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/Serialization/DataObjects/CEmptyDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"
#include "Support/CInstalledThreadLog.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace Korva::Audio::Plugin::Testing {
namespace {
namespace Facet = Testing::Facet;

// Its body does not matter: the first test compares its address with the hook recorded for each
// load.
void TestHook(AppEngine::CSkinModelFactory*, const char*) {}

// A null model and a model of another class both give null, so tests that use the result without a
// check rely on the load having succeeded.
CFakeSkinModel* Fake(AppEngine::ISkinModel* model)
{
  return dynamic_cast<CFakeSkinModel*>(model);
}

// Reads the "value" of one object of a document.
class CValueProbe : public Serialization::ISerializable
{
public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("value", value); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override { return stream.ReadInt("value", value); }
  // The start value equals StoredValue's failure answer, so a test that expects a stored 5 or 6
  // cannot pass on a probe that was not filled.
  int value = -1;
};

// The value stored under key in the global model file, -1 when there is none.
int StoredValue(const std::string& file, const std::string& key)
{
  // An unreadable file and a missing key both give -1, so callers cannot tell them apart. The
  // tests store positive numbers, which keeps -1 free for this use.
  Serialization::CXmlDataObject document("Global", 0);
  CValueProbe probe;
  if (!document.LoadFromFile(file.c_str()) || !document.ReadObject(key.c_str(), probe))
    return -1;
  return probe.value;
}

// A file that cannot be opened gives an empty string, so the failure shows up in the caller's
// search for text and not here.
std::string ReadText(const std::string& path)
{
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Holds everything a plug-in model needs from its host. A test that wants another set-up edits the
// files or paths before it calls Connect, because loading happens there.
class CAudioPluginModelTest : public ::testing::Test
{
protected:
  // The three files carry different values (instance 3, shared 1, global 2), so a value read from
  // a model also tells which file it came from.
  void SetUp() override
  {
    // The counter is static and would otherwise carry over from the test before.
    CFakeSkinModel::offThreadCalls = 0;
    paths.model = folder.Join("plugin.model");
    paths.shared = folder.Join("shared.model");
    paths.global = folder.Join("global.model");
    // Only the name is set; the folder is not created here, which lets a test check that
    // connecting creates it. The trailing slash is needed because GlobalFile appends names
    // directly.
    paths.preferences = folder.Join("Preferences/Korva/");
    // This stores an address, not a copy, so a test can still change a path after SetUp and the
    // next Connect sees the new one.
    connections.dataPath = &paths;
    connections.SetFormatName("VST3");
    WriteModelFile(paths.model, "value 3\n");
    WriteModelFile(paths.shared, "value 1\n");
    WriteModelFile(paths.global, "value 2\n");
    AppEngine::SetSkinModelLoader(&loader);
  }

  // The test body's locals are already destroyed here, so a live model counted now was kept by
  // something other than a plug-in of this test.
  void TearDown() override
  {
    // The installed loader is a member of the fixture, so it must be uninstalled before the
    // fixture is destroyed.
    AppEngine::SetSkinModelLoader(nullptr);
    EXPECT_EQ(CFakeSkinModel::offThreadCalls, 0) << "a model was used off the model thread";
    EXPECT_EQ(CFakeSkinModel::liveCount, 0) << "a model outlived every plug-in";
  }

  void Connect(CAudioPluginModel& model) { model.Connect(&connections); }

  std::string GlobalFile(const std::string& name) const { return paths.preferences + name; }

  Korva::Testing::CTestFolder folder;
  CFakeModelDataPath paths;
  // Points at paths, which is declared earlier and therefore outlives it.
  CGUIConnections connections;
  CFakeSkinModelLoader loader;
};

TEST_F(CAudioPluginModelTest, LoadsGlobalThenSharedThenInstanceEachReachingTheOnesBefore)
{
  CAudioPluginModel model(&TestHook);
  Connect(model);

  const std::vector<CFakeSkinModelLoader::CLoad> loads = loader.Loads();
  // Fatal on purpose: the lines below index three entries.
  ASSERT_EQ(loads.size(), 3u);
  EXPECT_EQ(loads[0].path, paths.global);
  EXPECT_EQ(loads[1].path, paths.shared);
  EXPECT_EQ(loads[2].path, paths.model);
  EXPECT_TRUE(loads[2].pluginModel);
  // The loaders get the model's own copy of the plug-in's connections.
  for (const CFakeSkinModelLoader::CLoad& load : loads)
  {
    EXPECT_EQ(load.dataPath, &paths);
    EXPECT_EQ(load.formatName, "VST3");
    EXPECT_EQ(load.hook, &TestHook);
  }

  CFakeSkinModel* global = Fake(model.GetGlobalModel());
  CFakeSkinModel* shared = Fake(model.GetSharedModel());
  CFakeSkinModel* instance = Fake(model.GetModel());
  ASSERT_TRUE(global && shared && instance);
  // Parents are given nearest first: the shared model gets the global one, and the instance gets
  // the shared and then the global one. This is why the load order matters, since a parent must
  // exist before the model that refers to it.
  EXPECT_EQ(global->firstParent, nullptr);
  EXPECT_EQ(shared->firstParent, global);
  EXPECT_EQ(shared->secondParent, nullptr);
  EXPECT_EQ(instance->firstParent, shared);
  EXPECT_EQ(instance->secondParent, global);
  // The loaders report to the log attached to the model, detached afterwards.
  EXPECT_NE(instance->logGivenToLoader, nullptr);
  EXPECT_EQ(instance->log, nullptr);
  EXPECT_EQ(global->log, nullptr);

  // Custom-property values of the shared and the global model reach the
  // global model's objects; the instance model has no such initialiser.
  auto* globalInit = dynamic_cast<CSharedAudioPluginModelCustomPropertyInitFactory*>(global->initFactory);
  auto* sharedInit = dynamic_cast<CSharedAudioPluginModelCustomPropertyInitFactory*>(shared->initFactory);
  ASSERT_TRUE(globalInit && sharedInit);
  // The cast turns the fake into the interface pointer the factory holds, so both sides have the
  // same type. The shared model's factory also names the global model, not the shared model
  // itself.
  EXPECT_EQ(globalInit->GetObjectProvider(), static_cast<IModelObjectProvider*>(global));
  EXPECT_EQ(sharedInit->GetObjectProvider(), static_cast<IModelObjectProvider*>(global));
  EXPECT_EQ(instance->initFactory, nullptr);
  EXPECT_EQ(instance->GetValue(), 3);

  Core::CCharString path;
  model.GetSharedModelFilePath(path);
  EXPECT_STREQ(path.GetString(), paths.shared.c_str());
}

TEST_F(CAudioPluginModelTest, CustomPropertyValuesOfTheSharedModelReachTheGlobalModelsObjects)
{
  CAudioPluginModel model(nullptr);
  Connect(model);
  DataModel::Objects::ICustomPropertyInitFactory* factory = Fake(model.GetSharedModel())->initFactory;
  ASSERT_NE(factory, nullptr);
  // The caller owns what CreateInit returns, so it goes straight into a unique_ptr.
  std::unique_ptr<DataModel::Objects::ICustomPropertyInit> init(factory->CreateInit());
  ASSERT_NE(init, nullptr);
  DataModel::Objects::CCustomPropertyInfo info("plug-in");
  init->SetInfo(info);

  // The command face initialises its argument; no audio set-up is given.
  CFacetValue value(Facet::kAll);
  static_cast<Core::TIArgCommand<DataModel::Objects::IDynamicPropertyValue*>&>(*init).Execute(&value);
  EXPECT_EQ(value.metadataConnects, 1);
  EXPECT_EQ(value.metadata, info.GetMetadata());
  EXPECT_EQ(value.preferencesConnects, 1) << "the global model's objects are offered";
  // Neither count can be negative, so a sum of zero proves that both the rate call and the audio
  // init were left out.
  EXPECT_EQ(value.rateSets + value.audioInits, 0);
  // No expectation follows: the check is that a null value is accepted and the call returns.
  init->Init(nullptr);
}

TEST_F(CAudioPluginModelTest, WithoutGlobalModelTheSharedModelsValuesReachNoObjects)
{
  // Must come before Connect, which is when the files are looked up.
  std::filesystem::remove(paths.global);
  CAudioPluginModel model(nullptr);
  Connect(model);

  EXPECT_EQ(model.GetGlobalModel(), nullptr);
  CFakeSkinModel* shared = Fake(model.GetSharedModel());
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->firstParent, nullptr);
  auto* init = dynamic_cast<CSharedAudioPluginModelCustomPropertyInitFactory*>(shared->initFactory);
  ASSERT_NE(init, nullptr);
  // The factory is still installed on the shared model, but it has no object provider to offer.
  EXPECT_EQ(init->GetObjectProvider(), nullptr);
  EXPECT_EQ(Fake(model.GetModel())->secondParent, nullptr);
}

TEST_F(CAudioPluginModelTest, InstancesOfTheModuleShareTheSharedAndTheGlobalModel)
{
  auto first = std::make_unique<CAudioPluginModel>(nullptr);
  auto second = std::make_unique<CAudioPluginModel>(nullptr);
  Connect(*first);
  Connect(*second);

  // Two plug-ins connect to the same paths: the global and the shared file are read once, the
  // instance file once for each plug-in.
  EXPECT_EQ(loader.LoadsOf(paths.global), 1);
  EXPECT_EQ(loader.LoadsOf(paths.shared), 1);
  EXPECT_EQ(loader.LoadsOf(paths.model), 2);
  EXPECT_EQ(first->GetSharedModel(), second->GetSharedModel());
  EXPECT_EQ(first->GetGlobalModel(), second->GetGlobalModel());
  EXPECT_NE(first->GetModel(), second->GetModel());
  // One global, one shared and two instance models make 4.
  EXPECT_EQ(CFakeSkinModel::liveCount, 4);

  // The first to let the shared model go keeps it for the other.
  AppEngine::ISkinModel* shared = second->GetSharedModel();
  first->UnloadModels();
  EXPECT_EQ(first->GetSharedModel(), nullptr);
  EXPECT_EQ(first->GetModel(), nullptr);
  EXPECT_EQ(second->GetSharedModel(), shared);
  // Only the first plug-in's instance model has gone, so 4 becomes 3.
  EXPECT_EQ(CFakeSkinModel::liveCount, 3);

  second->UnloadModels();
  EXPECT_EQ(CFakeSkinModel::liveCount, 1) << "the last user destroys the shared model";

  // UnloadModels keeps the global model; disconnecting lets it go.
  first->Connect(nullptr);
  // The count stays at 1 because the second plug-in still holds the global model; destroying that
  // plug-in then brings it to 0.
  EXPECT_EQ(CFakeSkinModel::liveCount, 1);
  second.reset();
  EXPECT_EQ(CFakeSkinModel::liveCount, 0);

  // A later instance loads a fresh one.
  Connect(*first);
  // The loader's record spans the whole test, so 2 means the load at the start plus one new load
  // after the shared model was destroyed.
  EXPECT_EQ(loader.LoadsOf(paths.shared), 2);
}

TEST_F(CAudioPluginModelTest, AModelWithAnErrorIsNotUsed)
{
  struct CCase
  {
    const char* what;
    // A pointer to member lets each row choose which of the three files gets the bad text.
    std::string CFakeModelDataPath::* file;
    const char* text;
    bool instance, shared, global;
  };
  // An "error" line refuses the model whose file holds it, while a "fail" line refuses only the
  // global model. In every row the other two models still load.
  const CCase cases[] = {
      {"instance error", &CFakeModelDataPath::model, "value 3\nerror bad element\n", false, true, true},
      {"shared error", &CFakeModelDataPath::shared, "error bad element\n", true, false, true},
      {"global error", &CFakeModelDataPath::global, "error bad element\n", true, true, false},
      {"global does not parse", &CFakeModelDataPath::global, "fail\n", true, true, false},
      // Only the shared model's messages count, not the loader's answer.
      {"shared does not parse", &CFakeModelDataPath::shared, "fail\n", true, true, true},
      {"instance does not parse", &CFakeModelDataPath::model, "fail\n", true, true, true},
  };
  // All three files are rewritten for each row before one is spoiled, so a row does not inherit
  // the bad file of the row before. The plug-in model is local to the loop, so its models are gone
  // when the next row counts.
  for (const CCase& item : cases)
  {
    WriteModelFile(paths.model, "value 3\n");
    WriteModelFile(paths.shared, "value 1\n");
    WriteModelFile(paths.global, "value 2\n");
    WriteModelFile(paths.*item.file, item.text);
    CAudioPluginModel model(nullptr);
    Connect(model);
    EXPECT_EQ(model.GetModel() != nullptr, item.instance) << item.what;
    EXPECT_EQ(model.GetSharedModel() != nullptr, item.shared) << item.what;
    EXPECT_EQ(model.GetGlobalModel() != nullptr, item.global) << item.what;
    // Derives the expected live count from the flags: the "global error" row gives 1 + 1 + 0 = 2,
    // and "shared does not parse" gives 3.
    const int loaded = int(item.instance) + int(item.shared) + int(item.global);
    EXPECT_EQ(CFakeSkinModel::liveCount, loaded) << item.what << ": a refused model is destroyed";
    EXPECT_TRUE(model.IsEnabled()) << item.what;
  }
}

TEST_F(CAudioPluginModelTest, MissingFilesOrNoLoaderLeaveEveryModelNull)
{
  {
    // Left at its defaults, so there is a data path object but it names no model files.
    CFakeModelDataPath none;
    CGUIConnections withoutFiles;
    withoutFiles.dataPath = &none;
    CAudioPluginModel model(nullptr);
    model.Connect(&withoutFiles);
    EXPECT_EQ(model.GetModel(), nullptr);
    CGUIConnections withoutDataPath;
    // Connects the same model again, this time with connections whose data path was not set, to
    // show that this case is also accepted.
    model.Connect(&withoutDataPath);
    EXPECT_EQ(model.GetModel(), nullptr);
    // Starts with text so that the empty result proves the getter overwrites its argument when
    // there is no path to report.
    Core::CCharString path("stale");
    model.GetModelFilePath(path);
    EXPECT_STREQ(path.GetString(), "");
  }
  AppEngine::SetSkinModelLoader(nullptr);
  CAudioPluginModel model(nullptr);
  Connect(model);
  EXPECT_EQ(model.GetModel(), nullptr);
  EXPECT_EQ(model.GetSharedModel(), nullptr);
  EXPECT_EQ(model.GetGlobalModel(), nullptr);
  EXPECT_TRUE(model.IsEnabled());
  // The record also covers the block above, where this loader was still installed: connecting
  // without file names did not ask it for a load.
  EXPECT_TRUE(loader.Loads().empty());
}

TEST_F(CAudioPluginModelTest, EventsFollowTheInstanceAndTheSharedModel)
{
  CAudioPluginModel first(nullptr);
  CAudioPluginModel second(nullptr);
  Connect(first);
  Connect(second);
  // The counters are declared after the plug-in models, so they are destroyed first and do not
  // outlast the events they watch.
  CEventCounter firstState(first.GetStateChangedEvent());
  CEventCounter firstUndo(first.GetUndoableChangeEvent());
  CEventCounter secondState(second.GetStateChangedEvent());
  CEventCounter firstEnabled(first.GetEnabledChangedEvent());

  CFakeSkinModel* shared = Fake(first.GetSharedModel());
  // The change is made through Run because TearDown fails the test if a model was used off its
  // thread. The counts are read straight afterwards, so they rely on the change being complete
  // when Run returns.
  shared->Run([&] { shared->ChangeValue(8); });
  EXPECT_EQ(firstState.Count(), 1);
  EXPECT_EQ(firstUndo.Count(), 1);
  EXPECT_EQ(secondState.Count(), 1);

  CFakeSkinModel* instance = Fake(first.GetModel());
  instance->Run([&] { instance->ChangeValue(4); });
  EXPECT_EQ(firstState.Count(), 2);
  // The second plug-in still has only the event from the shared model; the first one's instance
  // model is not its concern.
  EXPECT_EQ(secondState.Count(), 1);

  // The global model's changes belong to no plug-in state.
  CFakeSkinModel* global = Fake(first.GetGlobalModel());
  global->Run([&] { global->ChangeValue(5); });
  EXPECT_EQ(firstState.Count(), 2);

  first.SetEnabled(false);
  EXPECT_FALSE(first.IsEnabled());
  EXPECT_EQ(firstEnabled.Count(), 1);
  first.SetEnabled(true);
  EXPECT_EQ(firstEnabled.Count(), 2);

  // The second plug-in keeps the shared model alive, so the shared pointer taken earlier can still
  // be used after this call.
  first.UnloadModels();
  firstState.Reset();
  shared->Run([&] { shared->ChangeValue(9); });
  EXPECT_EQ(firstState.Count(), 0) << "an unloaded model no longer reports";
  // One event from the change to 8 and one from the change to 9; the unloading of the first
  // plug-in did not cut off the second.
  EXPECT_EQ(secondState.Count(), 2);
}

TEST_F(CAudioPluginModelTest, SuspendPausesTheInstanceModelAndResumeRestartsIt)
{
  CAudioPluginModel model(nullptr);
  Connect(model);
  CFakeSkinModel* instance = Fake(model.GetModel());
  CEventCounter enabled(model.GetEnabledChangedEvent());
  // Drops calls recorded while loading, so that the lists below hold only what Suspend and Resume
  // do.
  instance->calls.clear();

  model.Suspend();
  // The order is part of the check: the model is made inactive before its parts are disabled, and
  // Resume undoes the two steps in reverse.
  EXPECT_EQ(instance->calls, (std::vector<std::string>{"SetActive(false)", "EnableAll(false)"}));
  EXPECT_FALSE(model.IsEnabled());
  model.Resume();
  // The record is not cleared in between, so the two calls of Suspend come first in this list.
  EXPECT_EQ(instance->calls, (std::vector<std::string>{"SetActive(false)", "EnableAll(false)", "EnableAll(true)",
                                                       "SetActive(true)"}));
  EXPECT_TRUE(model.IsEnabled());
  EXPECT_EQ(enabled.Count(), 2);

  // The shared model runs on while one plug-in is suspended.
  EXPECT_TRUE(Fake(model.GetSharedModel())->calls.empty());
}

TEST_F(CAudioPluginModelTest, StateOfTheInstanceModelUnderItsName)
{
  struct CCase
  {
    const char* modelFile;
    const char* key;
  };
  // A model file without a name line is stored under "model"; one with a name is stored under that
  // name.
  const CCase cases[] = {{"value 3\n", "model"}, {"name Voices\nvalue 3\n", "Voices"}};
  for (const CCase& item : cases)
  {
    WriteModelFile(paths.model, item.modelFile);
    CAudioPluginModel model(nullptr);
    Connect(model);
    CFakeSkinModel* instance = Fake(model.GetModel());
    // Uses 7, not the file's 3, so the saved document cannot match by holding the initial value.
    instance->Run([&] { instance->ChangeValue(7); });

    Serialization::CXmlDataObject saved("Preset", 0);
    EXPECT_TRUE(model.SerializeTo(saved));
    CValueProbe probe;
    ASSERT_TRUE(saved.ReadObject(item.key, probe)) << item.key;
    EXPECT_EQ(probe.value, 7);

    // Moves the model away from the saved 7, so reading the state has something to restore.
    instance->Run([&] { instance->ChangeValue(9); });
    EXPECT_TRUE(model.DeSerializeFrom(saved));
    EXPECT_EQ(instance->GetValue(), 7) << item.key;
  }
}

TEST_F(CAudioPluginModelTest, AStateWithoutTheModelResetsItUnlessIncremental)
{
  CAudioPluginModel model(nullptr);
  Connect(model);
  CFakeSkinModel* instance = Fake(model.GetModel());
  instance->Run([&] { instance->ChangeValue(9); });

  // Only its address is handed to the data objects.
  const int context = 0;
  // The incremental case has to come first: the complete state below resets the model, after which
  // the 9 that must survive here would be gone.
  EXPECT_TRUE(model.DeSerializeFrom(Serialization::CEmptyDataObject(/*incremental=*/true, &context)));
  EXPECT_EQ(instance->GetValue(), 9) << "an incremental state leaves the model";

  Serialization::CXmlDataObject complete("Preset", 0);
  complete.SetContext(&context);
  EXPECT_TRUE(model.DeSerializeFrom(complete));
  EXPECT_EQ(instance->GetValue(), 3) << "a complete state without the model's values resets it to the file's";
}

TEST_F(CAudioPluginModelTest, WithoutInstanceModelStateIsNeitherWrittenNorRead)
{
  std::filesystem::remove(paths.model);
  CAudioPluginModel model(nullptr);
  Connect(model);
  ASSERT_EQ(model.GetModel(), nullptr);
  EXPECT_TRUE(model.IsEnabled());

  // SaveToString allocates the text and leaves it to the caller, so it is copied into a string and
  // freed with delete[].
  char* text = nullptr;
  ASSERT_TRUE(Serialization::CXmlDataObject("Preset", 0).SaveToString(text));
  const std::string empty(text);
  delete[] text;
  // Both documents use the root name "Preset", so equal texts mean that the plug-in model added
  // nothing.
  EXPECT_EQ(ToXml(model, "Preset"), empty) << "nothing is written";
  EXPECT_TRUE(FromXml(model, empty));
}

TEST_F(CAudioPluginModelTest, GlobalModelIsSavedToThePreferencesOnEveryChange)
{
  struct CCase
  {
    const char* globalFile;
    const char* text;
    const char* savedFile;
    const char* key;
  };
  // Without a name line, the model file's own name serves as key and, with ".xml" added, as file
  // name. With a name, that name serves instead: "../Up" stays the key, while its slash becomes an
  // underscore in the file name ".._Up.xml".
  const CCase cases[] = {
      {"global.model", "value 2\n", "global.model.xml", "global.model"},
      {"settings.model", "name Settings\nvalue 2\n", "Settings.xml", "Settings"},
      // A name from the model file names a file in the folder, never a path.
      {"settings.model", "name ../Up\nvalue 2\n", ".._Up.xml", "../Up"},
  };
  for (const CCase& item : cases)
  {
    paths.global = folder.Join(item.globalFile);
    WriteModelFile(paths.global, item.text);
    const std::string saved = GlobalFile(item.savedFile);
    {
      // The inner block destroys the only plug-in, and with it the global model. Without that, the
      // second Connect could be handed the living model and would not prove that the file is read.
      CAudioPluginModel model(nullptr);
      Connect(model);
      CFakeSkinModel* global = Fake(model.GetGlobalModel());
      ASSERT_NE(global, nullptr);
      // Neither the fixture nor this test creates the folder, so it exists because Connect made
      // it.
      EXPECT_TRUE(std::filesystem::is_directory(paths.preferences));
      global->Run([&] { global->ChangeValue(5); });
      EXPECT_EQ(StoredValue(saved, item.key), 5) << saved;
      EXPECT_NE(ReadText(saved).find("<Global"), std::string::npos);
      global->Run([&] { global->ChangeValue(6); });
      EXPECT_EQ(StoredValue(saved, item.key), 6) << "each change rewrites the file";
    }
    // The next load takes the saved values over those of the model file.
    CAudioPluginModel model(nullptr);
    Connect(model);
    EXPECT_EQ(Fake(model.GetGlobalModel())->GetValue(), 6) << item.savedFile;
  }
}

TEST_F(CAudioPluginModelTest, GlobalModelFileIsReplacedOnlyByACompleteDocument)
{
  const std::string saved = GlobalFile("global.model.xml");
  CAudioPluginModel model(nullptr);
  Connect(model);
  CFakeSkinModel* global = Fake(model.GetGlobalModel());
  global->Run([&] { global->ChangeValue(5); });
  ASSERT_EQ(StoredValue(saved, "global.model"), 5);

  // A save that cannot be written leaves the previous file whole.
  const std::string blocker = saved + ".saving";
  // A directory under the temporary file's name keeps that file from being opened for writing,
  // which makes the save fail without touching the real file.
  std::filesystem::create_directory(blocker);
  global->Run([&] { global->ChangeValue(9); });
  // The model itself now holds 9, but the file still gives the last value that was written
  // completely.
  EXPECT_EQ(StoredValue(saved, "global.model"), 5);
  std::filesystem::remove(blocker);
  global->Run([&] { global->ChangeValue(10); });
  EXPECT_EQ(StoredValue(saved, "global.model"), 10);
  for (const auto& entry : std::filesystem::directory_iterator(paths.preferences))
    EXPECT_EQ(entry.path().filename(), "global.model.xml") << "no temporary file is left behind";
}

TEST_F(CAudioPluginModelTest, AGlobalModelSaveThatFailsIsReportedOncePerRunOfFailures)
{
  const std::string saved = GlobalFile("global.model.xml");
  const std::string blocker = saved + ".saving";
  // Declared before the plug-in model, so it is installed for the model's whole life and outlives
  // it.
  Korva::Testing::CInstalledThreadLog log;
  CAudioPluginModel model(nullptr);
  Connect(model);
  CFakeSkinModel* global = Fake(model.GetGlobalModel());
  ASSERT_NE(global, nullptr);
  global->Run([&] { global->ChangeValue(5); });
  EXPECT_TRUE(log.Lines().empty()) << "a save that succeeds says nothing";

  std::filesystem::create_directory(blocker);
  // Two failing saves in a row, which together may add only one line to the log.
  global->Run([&] { global->ChangeValue(9); });
  global->Run([&] { global->ChangeValue(10); });
  std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 1U) << "a knob moved through failing saves fills no log";
  EXPECT_EQ(log.LastType(), Core::IMessageLog::kError);
  EXPECT_NE(lines[0].find("global settings could not be saved to " + saved), std::string::npos) << lines[0];

  // Once a save succeeds again, the next failure is said again.
  std::filesystem::remove(blocker);
  global->Run([&] { global->ChangeValue(11); });
  EXPECT_EQ(StoredValue(saved, "global.model"), 11);
  std::filesystem::create_directory(blocker);
  global->Run([&] { global->ChangeValue(12); });
  // The lines add up over the test: one for the first run of failures and one for the second,
  // which began after the successful save of 11.
  EXPECT_EQ(log.Lines().size(), 2U);
  std::filesystem::remove(blocker);
}

TEST_F(CAudioPluginModelTest, WithoutPreferencesFolderTheGlobalModelIsNotSaved)
{
  // The data path object is read through its address, so emptying the string before Connect is
  // enough to take the folder away.
  paths.preferences.clear();
  CAudioPluginModel model(nullptr);
  Connect(model);
  CFakeSkinModel* global = Fake(model.GetGlobalModel());
  ASSERT_NE(global, nullptr);
  global->Run([&] { global->ChangeValue(5); });
  int files = 0;
  // Searches recursively so that a file saved into a subfolder would be found too; directories are
  // not counted.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.GetPath()))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 3) << "only the three model files";
}

TEST_F(CAudioPluginModelTest, AnUnreadableGlobalModelFileLeavesTheModelFileValues)
{
  // The test plants its file before the first Connect, so it has to create the folder itself.
  std::filesystem::create_directories(paths.preferences);
  // The text breaks off inside an attribute. The temporary stream is closed at the end of the
  // statement, so the text is on disk before Connect reads it.
  std::ofstream(GlobalFile("global.model.xml")) << "<Global><global.model value=";
  CAudioPluginModel model(nullptr);
  Connect(model);
  CFakeSkinModel* global = Fake(model.GetGlobalModel());
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->GetValue(), 2);
  global->Run([&] { global->ChangeValue(4); });
  // The unreadable file does not block later saves: the next change replaces it with a whole
  // document.
  EXPECT_EQ(StoredValue(GlobalFile("global.model.xml"), "global.model"), 4);
}

TEST_F(CAudioPluginModelTest, ACallFromTheModelThreadRunsAtOnce)
{
  CAudioPluginModel model(nullptr);
  Connect(model);
  CFakeSkinModel* instance = Fake(model.GetModel());
  bool enabled = false;
  const AppEngine::ISkinModel* seen = nullptr;
  // The calls are made from inside the model's own thread context. One that queued its work there
  // and waited would never return, so the test would hang instead of failing an expectation. The
  // results go to outer variables and are checked after Run.
  instance->Run([&] {
    model.Suspend();
    model.Resume();
    enabled = model.IsEnabled();
    seen = model.GetModel();
    model.UnloadModels();
  });
  EXPECT_TRUE(enabled);
  EXPECT_EQ(seen, instance);
  EXPECT_EQ(model.GetModel(), nullptr);
}

TEST_F(CAudioPluginModelTest, PluginsOnSeveralThreadsShareTheModelsSafely)
{
  // Each round loads and releases the models, so over 20 rounds on two threads the shared and the
  // global model can be taken, passed on and destroyed at varying moments while the other thread
  // connects or unloads.
  auto run = [this] {
    for (int round = 0; round < 20; ++round)
    {
      CAudioPluginModel model(nullptr);
      Connect(model);
      Serialization::CXmlDataObject state("Preset", 0);
      EXPECT_TRUE(model.SerializeTo(state));
      EXPECT_TRUE(model.DeSerializeFrom(state));
      EXPECT_NE(model.GetSharedModel(), nullptr);
      model.UnloadModels();
    }
  };
  std::thread other(run);
  // The second set of rounds runs on the test's own thread, and the join comes before the
  // fixture's members are torn down, since the lambda uses them.
  run();
  other.join();
}

} // namespace
} // namespace Korva::Audio::Plugin::Testing

namespace Korva::Audio::Plugin::Testing {
namespace {

// The persistent values of the global model file fuzz target's model.
class CSettingsValues : public Serialization::ISerialize
{
public:
  // The label pointer is kept, not copied, so the text must outlive the object; the seeds pass
  // string literals. A null label means that no "label" entry is written.
  CSettingsValues(int level, double gain, const char* label) : m_level(level), m_gain(gain), m_label(label) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    bool written = stream.WriteInt("level", m_level);
    // The call stands before the && so that the gain is still written when writing the level
    // failed.
    written = stream.WriteDouble("gain", m_gain) && written;
    return m_label == nullptr || (stream.WriteString("label", m_label) && written);
  }

private:
  int m_level;
  double m_gain;
  const char* m_label;
};

// Writes the seeds of the global model file fuzz target with our own writer:
// KORVA_WRITE_FUZZ_SEEDS=<repository>/Fuzz/Corpus runs it.
TEST(GlobalModelFileSeedsTest, WritesTheSeeds)
{
  // Without the variable the test skips itself, so a normal run writes nothing outside its own
  // folders.
  const char* corpus = std::getenv("KORVA_WRITE_FUZZ_SEEDS");
  if (corpus == nullptr)
    GTEST_SKIP() << "set KORVA_WRITE_FUZZ_SEEDS to the corpus folder to write the seeds";
  const std::string folder = std::string(corpus) + "/GlobalModelFile/";
  std::filesystem::create_directories(folder);
  struct CSeed
  {
    const char* file;
    const char* key;
    CSettingsValues values;
  };
  // The rows cover markup characters and quotes in a string, a negative integer, a very large
  // double, a negative zero, a missing label and a key other than the usual one.
  const CSeed seeds[] = {
      {"all-values.xml", "global.model", {42, 0.25, "Warm <&> \"tape\""}},
      {"no-label.xml", "global.model", {-3, 1e300, nullptr}},
      {"other-key.xml", "Settings", {7, -0.0, "x"}},
  };
  for (const CSeed& seed : seeds)
  {
    Serialization::CXmlDataObject document("Global", 0);
    ASSERT_TRUE(document.WriteObject(seed.key, seed.values));
    ASSERT_TRUE(document.SaveToFile((folder + seed.file).c_str()));
  }
}

} // namespace
} // namespace Korva::Audio::Plugin::Testing
