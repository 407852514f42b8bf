#include "Korva/DataModel/Objects/Params/CCopyOnUseMetadata.h"

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace Korva::DataModel::Objects {
namespace {

// A prototype as a module shares it: a read-only flag and a writable lock.
std::shared_ptr<CMTSharedMetadata> MakePrototype()
{
  auto prototype = std::make_shared<CMTSharedMetadata>();
  (void)prototype->AddPersistentParam(false);
  (void)prototype->AddLockedParam(true);
  return prototype;
}

double Read(const Runtime::IClonableNamedObjectsFactory& metadata, const char* name)
{
  double value = -999.0;
  (void)ReadMetadataParam(&metadata, name, value);
  return value;
}

void Write(Runtime::IClonableNamedObjectsFactory& metadata, const char* name, double value)
{
  void* item = CreateMetadataItem(&metadata, name, Ids::kICaptureParam);
  ASSERT_NE(item, nullptr) << name;
  static_cast<ICaptureParam*>(item)->SetValue(value);
  ReleaseMetadataItem<ICaptureParam>(&metadata, item, Ids::kICaptureParam);
}

// Reading what cannot change, unknown names and clones never copy; the first
// request for an entry that can change does, and from then on each handle's
// values are its own: neither the prototype nor the other handles see them.
TEST(CopyOnUseMetadata, CopiesOnlyWhenAnEntryThatCanChangeIsAskedFor)
{
  const auto prototype = MakePrototype();
  CCopyOnUseMetadata first(prototype);
  EXPECT_EQ(Read(first, "persistent"), 0.0);
  EXPECT_EQ(CreateMetadataItem(&first, "display_name", Ids::kIConstCaptureParam), nullptr);
  const std::unique_ptr<Runtime::IClonableNamedObjectsFactory> early(first.Clone());
  EXPECT_FALSE(first.HasOwnCopy());
  EXPECT_FALSE(dynamic_cast<CCopyOnUseMetadata&>(*early).HasOwnCopy());

  EXPECT_EQ(Read(first, "locked"), 1.0); // a writable entry, even when read
  EXPECT_TRUE(first.HasOwnCopy());
  Write(first, "locked", 0.0);
  EXPECT_EQ(Read(first, "locked"), 0.0);
  EXPECT_EQ(Read(*early, "locked"), 1.0);
  EXPECT_EQ(Read(*prototype, "locked"), 1.0);

  // A clone after the copy takes the copy's current values.
  const std::unique_ptr<Runtime::IClonableNamedObjectsFactory> late(first.Clone());
  EXPECT_EQ(Read(*late, "locked"), 0.0);
  Write(*late, "locked", 1.0);
  EXPECT_EQ(Read(first, "locked"), 0.0);
  EXPECT_EQ(Read(*late, "persistent"), 0.0);
}

// An object taken from the prototype goes back to it, also after the copy
// was made; the prototype's entries are left with no listener of ours.
TEST(CopyOnUseMetadata, EachObjectGoesBackWhereItCameFrom)
{
  const auto prototype = MakePrototype();
  auto handle = std::make_unique<CCopyOnUseMetadata>(prototype);
  void* borrowed = CreateMetadataItem(handle.get(), "persistent", Ids::kIConstCaptureParam);
  ASSERT_NE(borrowed, nullptr);
  void* own = CreateMetadataItem(handle.get(), "locked", Ids::kIConstCaptureParam);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(handle->HasOwnCopy());
  EXPECT_TRUE(handle->ReleaseObject(borrowed, Ids::kIConstCaptureParam));
  EXPECT_TRUE(handle->ReleaseObject(own, Ids::kIConstCaptureParam));
  handle.reset();
  EXPECT_EQ(prototype.use_count(), 1);
  EXPECT_EQ(Read(*prototype, "persistent"), 0.0);
}

// The watcher hears of the copy once, from the thread that makes it, while
// the copy already holds the prototype's values and the handle does not
// show it yet; a watcher set after the copy, or taken away, hears nothing.
TEST(CopyOnUseMetadata, AWatcherHearsOfTheCopyOnceBeforeTheHandleShowsIt)
{
  struct SWatcher : CCopyOnUseMetadata::ICopyWatcher
  {
    void OnOwnCopy(CCopyOnUseMetadata& handle, CMTSharedMetadata& copy) override
    {
      ++calls;
      handleHadCopy = handle.HasOwnCopy();
      lockedInCopy = Read(copy, "locked");
    }
    int calls = 0;
    bool handleHadCopy = true;
    double lockedInCopy = -1.0;
  };
  const auto prototype = MakePrototype();
  SWatcher watcher;
  CCopyOnUseMetadata watched(prototype);
  ASSERT_TRUE(watched.WatchCopy(&watcher));
  EXPECT_EQ(Read(watched, "persistent"), 0.0);
  EXPECT_EQ(watcher.calls, 0) << "a read-only entry makes no copy";
  Write(watched, "locked", 0.0);
  Write(watched, "locked", 1.0);
  EXPECT_EQ(watcher.calls, 1);
  EXPECT_FALSE(watcher.handleHadCopy);
  EXPECT_EQ(watcher.lockedInCopy, 1.0);
  EXPECT_FALSE(watched.WatchCopy(&watcher)) << "copied already";

  SWatcher gone;
  CCopyOnUseMetadata unwatched(prototype);
  ASSERT_TRUE(unwatched.WatchCopy(&gone));
  ASSERT_TRUE(unwatched.WatchCopy(nullptr));
  Write(unwatched, "locked", 0.0);
  EXPECT_EQ(gone.calls, 0);
}

// Handles on several threads share one prototype: reads of the read-only
// entry and writes of their own copies do not meet.
TEST(CopyOnUseMetadata, HandlesOnSeveralThreadsShareOnePrototype)
{
  const auto prototype = MakePrototype();
  std::vector<std::unique_ptr<CCopyOnUseMetadata>> handles;
  for (int index = 0; index < 4; ++index)
    handles.push_back(std::make_unique<CCopyOnUseMetadata>(prototype));
  std::vector<std::thread> threads;
  for (int index = 0; index < 4; ++index)
    threads.emplace_back([&handles, index] {
      for (int round = 0; round < 200; ++round)
      {
        EXPECT_EQ(Read(*handles[index], "persistent"), 0.0);
        std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(handles[index]->Clone());
        (void)clone;
      }
      Write(*handles[index], "locked", index % 2);
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int index = 0; index < 4; ++index)
    EXPECT_EQ(Read(*handles[index], "locked"), index % 2) << index;
  EXPECT_EQ(Read(*prototype, "locked"), 1.0);
}
} // namespace
} // namespace Korva::DataModel::Objects
