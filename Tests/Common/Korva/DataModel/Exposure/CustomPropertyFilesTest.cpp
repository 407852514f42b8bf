/*
 * Checks how the value of a custom property travels to and from files and streams. Savers and
 * loaders are found by asking the property's metadata for a name built from the file extension;
 * the fixture attaches metadata that hands out the test's own recording objects. A loaded value
 * may finish later: the property takes the provisional value at once, and SPendingLoad holds the
 * command that delivers the final one and the number of requests still open. The tests then check
 * that only the latest watch changes the property, also when the delivery comes from another
 * thread.
 */
#include "Korva/DataModel/Exposure/CCustomPropertyDeSerializer.h"
#include "Korva/DataModel/Exposure/CCustomPropertyFileLoader.h"
#include "Korva/DataModel/Exposure/CCustomPropertyFileSaver.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"

#include "Support/ModelValueTestSupport.h"

#include "Korva/Containers/TStdConstValueIterator.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueSaver.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Streams/CReadDataStreamAttribute.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Streams/CWriteDataStreamAttribute.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Korva::DataModel {
namespace {
using Objects::CCaptureCustomProperty;
using Objects::IDynamicPropertyValue;
using Objects::IDynamicPropertyValueLoader;
using Objects::IDynamicPropertyValueSaver;
using Testing::CLoggingInitFactory;
using Testing::CNumberValue;
using Testing::SPendingLoad;

// Saves by recording the path; its answer is set by the test.
class CSaver : public IDynamicPropertyValueSaver
{
public:
  bool Save(const IDynamicPropertyValue&, const char* path) override
  {
    paths.push_back(path);
    return answer;
  }
  std::vector<std::string> paths;
  bool answer = true;
};

// Loads the next value the test queued (null when none).
class CLoader : public IDynamicPropertyValueLoader
{
public:
  IDynamicPropertyValue* Load(const char* path) override
  {
    paths.push_back(path);
    if (next.empty())
      return nullptr;
    // Taken out of its unique_ptr before the erase, which would otherwise delete the value being
    // returned. The caller becomes its owner.
    IDynamicPropertyValue* value = next.front().release();
    next.erase(next.begin());
    return value;
  }
  std::vector<std::string> paths;
  std::vector<std::unique_ptr<IDynamicPropertyValue>> next;
};

// Metadata that offers the savers and loaders registered under a name and
// records every name asked for. Hands out the registered objects themselves.
class CFormatsMetadata : public Runtime::IClonableNamedObjectsFactory
{
public:
  void* CreateObject(const char* name, const char* interfaceId, void*) override
  {
    // Logged before the lookup, so names that find nothing are recorded as well.
    asked.emplace_back(name);
    // Both the name and the interface id must match. The cast to the exact interface comes before
    // the conversion to void*, because the caller casts the pointer straight back to that
    // interface.
    if (auto found = savers.find(name); found != savers.end() && std::strcmp(interfaceId, IDynamicPropertyValueSaver::GetInterfaceId()) == 0)
      return static_cast<IDynamicPropertyValueSaver*>(found->second);
    if (auto found = loaders.find(name); found != loaders.end() && std::strcmp(interfaceId, IDynamicPropertyValueLoader::GetInterfaceId()) == 0)
      return static_cast<IDynamicPropertyValueLoader*>(found->second);
    return nullptr;
  }
  // The objects stay the test's.
  bool ReleaseObject(void*, const char*) override { return true; }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override { return nullptr; }
  // The copy shares the registered savers and loaders but logs to its own list, so names asked of
  // a clone do not show up in the original.
  IClonableNamedObjectsFactory* Clone() const override { return new CFormatsMetadata(*this); }

  std::map<std::string, CSaver*> savers;
  std::map<std::string, CLoader*> loaders;
  std::vector<std::string> asked;
};

class CustomPropertyFiles : public testing::Test
{
protected:
  CustomPropertyFiles() { property.GetWritableInfo().AttachMetadata(&metadata, /*owned=*/false); }

  // Declared before the property and so destroyed after it; the property refers to this metadata
  // without owning it.
  CFormatsMetadata metadata;
  CCaptureCustomProperty property;
};

TEST_F(CustomPropertyFiles, TheSaverIsNamedAfterTheExtensionInLowerCase)
{
  CSaver wav;
  CSaver any;
  metadata.savers["wav_file_saver"] = &wav;
  CCustomPropertyFileSaver saver(property);
  // Only the name that is looked up is in lower case. The saver gets the path with its capitals
  // unchanged.
  EXPECT_TRUE(saver.SaveToFile("/sounds/Take.WAV"));
  EXPECT_EQ(metadata.asked, std::vector<std::string>{"wav_file_saver"});
  EXPECT_EQ(wav.paths, std::vector<std::string>{"/sounds/Take.WAV"});
  // The saver's own failure is the answer.
  wav.answer = false;
  EXPECT_FALSE(saver.SaveToFile("/sounds/Take.wav"));

  // Another extension goes to the fallback, when there is one.
  metadata.asked.clear();
  EXPECT_FALSE(saver.SaveToFile("/sounds/Take.aif"));
  // The name for the extension is asked first and the fallback second. Here neither is registered,
  // so saving fails.
  EXPECT_EQ(metadata.asked, (std::vector<std::string>{"aif_file_saver", "ANY_file_saver"}));
  metadata.savers["ANY_file_saver"] = &any;
  EXPECT_TRUE(saver.SaveToFile("/sounds/Take.aif"));
  EXPECT_EQ(any.paths, std::vector<std::string>{"/sounds/Take.aif"});
}

TEST_F(CustomPropertyFiles, APathWithoutExtensionIsRefusedWithoutAskingTheMetadata)
{
  CSaver any;
  CLoader anyLoader;
  // The fallbacks would accept any extension, so a refusal below can only come from the path.
  metadata.savers["ANY_file_saver"] = &any;
  metadata.loaders["ANY_file_loader"] = &anyLoader;
  CCustomPropertyFileSaver saver(property);
  CCustomPropertyFileLoader loader(property, nullptr, nullptr);
  // No dot at all, a dot with nothing after it, and a dot that belongs to a directory name.
  for (const char* path : {"/sounds/Take", "/sounds/Take.", "/sounds.d/Take"})
  {
    SCOPED_TRACE(path);
    EXPECT_FALSE(saver.SaveToFile(path));
    EXPECT_FALSE(loader.LoadFromFile(path));
  }
  EXPECT_TRUE(metadata.asked.empty());
  // A property without metadata has nothing to save with.
  CCaptureCustomProperty bare;
  EXPECT_FALSE(CCustomPropertyFileSaver(bare).SaveToFile("/sounds/Take.wav"));
}

TEST_F(CustomPropertyFiles, TheFallbackLoaderLoadsAnyExtensionThroughTheInitializer)
{
  CLoader any;
  metadata.loaders["ANY_file_loader"] = &any;
  // Only one value is queued, so the second load below gets null from the loader.
  any.next.emplace_back(new CNumberValue(4));
  CLoggingInitFactory factory;
  CCustomPropertyFileLoader loader(property, factory.CreateInit(), nullptr);
  EXPECT_TRUE(loader.LoadFromFile("/presets/Lead.fxp"));
  EXPECT_TRUE(property.GetValue().IsEqual(CNumberValue(4)));
  // The initializer learnt the property, then prepared the loaded value.
  ASSERT_EQ(factory.log.infos.size(), 1u);
  EXPECT_EQ(factory.log.infos[0], &property.GetInfo());
  EXPECT_EQ(factory.log.initialized, std::vector<int>{4});

  // A file that gives no value: false, the initializer still ran (on
  // nothing), the property keeps its value.
  EXPECT_FALSE(loader.LoadFromFile("/presets/Broken.fxp"));
  // The log shows -1 where the initializer was given null.
  EXPECT_EQ(factory.log.initialized, (std::vector<int>{4, -1}));
  EXPECT_TRUE(property.GetValue().IsEqual(CNumberValue(4)));
}

TEST_F(CustomPropertyFiles, OnlyTheLastLoadStillFinishingIsApplied)
{
  CLoader any;
  metadata.loaders["ANY_file_loader"] = &any;
  SPendingLoad first;
  SPendingLoad second;
  any.next.emplace_back(new CNumberValue(1, &first));
  any.next.emplace_back(new CNumberValue(2, &second));
  CCustomPropertyFileLoader loader(property, nullptr, nullptr);
  ASSERT_TRUE(loader.LoadFromFile("/a.plug"));
  // Kept so that the first load can still deliver after the second one has replaced it.
  Core::TIArgCommand<IDynamicPropertyValue*>* firstDone = first.completed;
  ASSERT_NE(firstDone, nullptr);
  EXPECT_EQ(first.openRequests, 1);
  ASSERT_TRUE(loader.LoadFromFile("/b.plug"));
  // The first watch was dropped; its late delivery changes nothing.
  EXPECT_EQ(first.openRequests, 0);
  firstDone->Execute(new CNumberValue(10));
  EXPECT_TRUE(property.GetValue().IsEqual(CNumberValue(2)));
  // The watch that is still current applies its value: 20 replaces the provisional 2, and the
  // request is closed.
  second.completed->Execute(new CNumberValue(20));
  EXPECT_TRUE(property.GetValue().IsEqual(CNumberValue(20)));
  EXPECT_EQ(second.openRequests, 0);

  // A load that gives nothing drops the watch too.
  SPendingLoad third;
  any.next.emplace_back(new CNumberValue(3, &third));
  ASSERT_TRUE(loader.LoadFromFile("/c.plug"));
  // The queue is empty, so this load gives null and fails, yet it still ends the watch on the
  // third value.
  EXPECT_FALSE(loader.LoadFromFile("/d.plug"));
  EXPECT_EQ(third.openRequests, 0);
}

// Queues what other threads post for the thread that made it, which runs
// the queue when the test says so.
class CModelThread : public System::IThreadInvoker
{
public:
  ~CModelThread() override
  {
    // Commands that were never run are deleted here if they were posted with deleteAfter; the
    // others belong to whoever posted them.
    for (auto [command, deleteAfter] : m_queued)
      if (deleteAfter)
        delete command;
  }
  bool InvokeAndWait(Core::ICommand& command, bool) override
  {
    command.Execute();
    return true;
  }
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override
  {
    // Posts come from a worker thread while the queue belongs to the model's thread.
    const std::lock_guard<std::mutex> guard(m_lock);
    m_queued.emplace_back(command, deleteAfter);
    return true;
  }
  bool IsCurrentThread() override { return std::this_thread::get_id() == m_thread; }
  int RunAll()
  {
    std::vector<std::pair<Core::ICommand*, bool>> queued;
    {
      const std::lock_guard<std::mutex> guard(m_lock);
      // Takes the whole queue under the lock and runs it without the lock. A command can then post
      // again without blocking on the mutex; what it posts waits for the next RunAll.
      queued.swap(m_queued);
    }
    for (auto [command, deleteAfter] : queued)
    {
      command->Execute();
      if (deleteAfter)
        delete command;
    }
    return static_cast<int>(queued.size());
  }

private:
  // The thread that constructs the object counts as the model's thread, here the one running the
  // test.
  std::thread::id m_thread = std::this_thread::get_id();
  std::mutex m_lock;
  std::vector<std::pair<Core::ICommand*, bool>> m_queued;
};

// A delayed load finishing on another thread is completed on the model's
// thread; when the property (with its dynamic object) goes first, the
// posted completion does nothing.
TEST_F(CustomPropertyFiles, ALoadPostedToTheModelsThreadIsCancelledWhenThePropertyGoesFirst)
{
  CLoader any;
  metadata.loaders["ANY_file_loader"] = &any;
  CModelThread modelThread;
  const CDynamicObjectBuilder builder(nullptr, nullptr, &modelThread);
  for (bool propertyGoesFirst : {false, true})
  {
    SCOPED_TRACE(propertyGoesFirst ? "property gone" : "property alive");
    // Owned by the dynamic object below, so it is gone after object.reset() and may be read only
    // in the other case.
    auto* published = new CCaptureCustomProperty();
    published->GetWritableInfo().AttachMetadata(&metadata, /*owned=*/false);
    std::unique_ptr<Runtime::CDynamicObject> object(builder.CreateForCustomProperty(*published, /*owned=*/true));
    SPendingLoad load;
    any.next.emplace_back(new CNumberValue(1, &load));
    auto* fileLoader = static_cast<IFileLoader*>(object->GetInterface(IFileLoader::GetInterfaceId()));
    ASSERT_TRUE(fileLoader->LoadFromFile("/x.plug"));
    // Delivers from a foreign thread, so the completion is queued instead of applied. The join
    // makes sure it is in the queue before the test goes on.
    std::thread worker([&load] { load.completed->Execute(new CNumberValue(5)); });
    worker.join();
    if (propertyGoesFirst)
      object.reset();
    // One command is run in both cases. When the property is gone it must still run, but without
    // touching the property.
    EXPECT_EQ(modelThread.RunAll(), 1);
    if (!propertyGoesFirst)
    {
      EXPECT_TRUE(published->GetValue().IsEqual(CNumberValue(5)));
    }
  }
}

// The reader watches what it reads: here the initializer makes every value
// it prepares a delayed one.
class CDelayingInit : public Objects::ICustomPropertyInit
{
public:
  explicit CDelayingInit(std::vector<std::unique_ptr<SPendingLoad>>& loads) : m_loads(loads) {}
  void SetInfo(const Objects::IConstCustomPropertyInfo&) override {}
  void Init(IDynamicPropertyValue* value) override
  {
    // A null value fails the cast and is left as it is. Each load is allocated separately, so the
    // pointer given to the value stays valid when the vector grows.
    if (auto* number = dynamic_cast<CNumberValue*>(value))
      number->load = m_loads.emplace_back(std::make_unique<SPendingLoad>()).get();
  }

private:
  std::vector<std::unique_ptr<SPendingLoad>>& m_loads;
};

TEST_F(CustomPropertyFiles, EachReadReplacesTheWatchOfThePreviousOne)
{
  std::vector<std::unique_ptr<SPendingLoad>> loads;
  CCustomPropertyDeSerializer reader(property, new CDelayingInit(loads), nullptr);
  const CNumberValue saved(3);
  Serialization::CMemDataObject stream;
  Serialization::CWriteDataStreamAttribute writer(stream, "v");
  // Saved once and read twice below, so each read yields its own value with its own pending load.
  ASSERT_TRUE(writer.WriteObject(Serialization::CTypeSerializer(&saved)));
  const Serialization::CReadDataStreamAttribute holder(stream, "v");
  ASSERT_TRUE(reader.DeSerializeValue(holder));
  ASSERT_TRUE(reader.DeSerializeValue(holder));
  ASSERT_EQ(loads.size(), 2u);
  // The second read closed the first watch and left one open, on its own value.
  EXPECT_EQ(loads[0]->openRequests, 0);
  EXPECT_EQ(loads[1]->openRequests, 1);
  EXPECT_TRUE(property.GetValue().IsEqual(CNumberValue(3)));
  // The delivery through the remaining watch replaces the 3 that was read.
  loads[1]->completed->Execute(new CNumberValue(30));
  EXPECT_TRUE(property.GetValue().IsEqual(CNumberValue(30)));
}
} // namespace
} // namespace Korva::DataModel
