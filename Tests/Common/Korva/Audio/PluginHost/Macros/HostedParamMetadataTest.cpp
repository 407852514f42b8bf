/*
 * Checks how the metadata of a hosted parameter follows its CParamInfo: two text items for name
 * and unit, two numeric ones for position count and default. The helpers look an item up by name
 * and interface id, read it and release it under the same id, so the tests see what a reader of
 * the metadata sees. The first test adds the items for several kinds of parameter. The second
 * rewrites them on the same metadata, then notifies through the event that the add call returned
 * and expects a listener attached by name to hear it.
 */
#include "Korva/Audio/PluginHost/Macros/HostedParamMetadata.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/Runtime/TInterfaceTraits.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::Audio::PluginHost {
namespace {

using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::CParamInfo;
namespace Ids = DataModel::Ids;

struct SCountingCommand : Core::ICommand
{
  void Execute() override { ++count; }
  int count = 0;
};

std::string ReadText(CMTSharedMetadata& metadata, const char* name)
{
  void* item = DataModel::CreateMetadataItem(&metadata, name, Ids::kIConstCaptureString);
  if (item == nullptr)
    return "<none>";
  // Copied into a string of its own before the release, so the returned text does not depend on
  // the item.
  const std::string text = static_cast<DataModel::IConstCaptureString*>(item)->GetValue();
  DataModel::ReleaseMetadataItem<DataModel::IConstCaptureString>(&metadata, item, Ids::kIConstCaptureString);
  return text;
}

bool IsItemPersistent(CMTSharedMetadata& metadata, const char* name, const char* interfaceId)
{
  void* item = DataModel::CreateMetadataItem(&metadata, name, interfaceId);
  EXPECT_NE(item, nullptr) << name;
  bool persistent = true;
  // This compares addresses, not characters, so callers pass the Ids constant itself. The branch
  // matters because the item arrives as void* and must be cast to the interface it was requested
  // with.
  if (interfaceId == Ids::kIConstCaptureString)
  {
    persistent = DataModel::IsPersistentObject(static_cast<DataModel::IConstCaptureString*>(item)->GetObjectInfo());
    DataModel::ReleaseMetadataItem<DataModel::IConstCaptureString>(&metadata, item, interfaceId);
  }
  else
  {
    persistent = DataModel::IsPersistentObject(static_cast<DataModel::IConstCaptureParam*>(item)->GetObjectInfo());
    DataModel::ReleaseMetadataItem<DataModel::IConstCaptureParam>(&metadata, item, interfaceId);
  }
  return persistent;
}

double ReadValue(CMTSharedMetadata& metadata, const char* name)
{
  // No case expects this number, so a read that leaves it untouched cannot pass for a right one,
  // as 0 would for the trigger's default.
  double value = -12345.0;
  EXPECT_TRUE(DataModel::ReadMetadataParam(&metadata, name, value)) << name;
  return value;
}

TEST(HostedParamMetadataTest, ItemsFollowTheDescription)
{
  struct SCase
  {
    const char* name;
    CParamInfo info;
    // Whole-number ranges count both ends: 0 to 10 gives 10 - 0 + 1 = 11. Boolean and trigger have
    // 2, and -1 marks a continuous parameter.
    int positions;
  };
  using namespace DataModel::Objects;
  const SCase cases[] = {
      {"integer 0..10", CParamInfo(kInteger, "Steps", "st", nullptr, nullptr, 0, 10, 4), 11},
      {"boolean", CParamInfo(kBoolean, "Power", "", nullptr, nullptr, 0, 1, 1), 2},
      {"trigger", CParamInfo(kTrigger, "Reset", "", nullptr, nullptr, 0, 1, 0), 2},
      {"real", CParamInfo(kReal, "Cutoff", "Hz", nullptr, nullptr, 20, 20000, 440), -1},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so no item of the case before can satisfy a lookup.
    CMTSharedMetadata metadata;
    Core::IEventProvider* changed = AddHostedParamMetadata(metadata, c.info);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(ReadText(metadata, "display_name"), c.info.GetName());
    EXPECT_EQ(ReadText(metadata, "unit"), c.info.GetUnit());
    EXPECT_EQ(ReadValue(metadata, "positions_count"), c.positions);
    EXPECT_EQ(ReadValue(metadata, "default_value"), c.info.GetDefault());
    // Saving the model stores none of them.
    EXPECT_FALSE(IsItemPersistent(metadata, "display_name", Ids::kIConstCaptureString));
    EXPECT_FALSE(IsItemPersistent(metadata, "unit", Ids::kIConstCaptureString));
    EXPECT_FALSE(IsItemPersistent(metadata, "positions_count", Ids::kIConstCaptureParam));
    EXPECT_FALSE(IsItemPersistent(metadata, "default_value", Ids::kIConstCaptureParam));
  }
}

TEST(HostedParamMetadataTest, UpdateRewritesTheItemsAndTheEventReachesReaders)
{
  using namespace DataModel::Objects;
  CMTSharedMetadata metadata;
  Core::IEventProvider* changed =
      AddHostedParamMetadata(metadata, CParamInfo(kReal, "Drive", "dB", nullptr, nullptr, 0, 24, 6));
  ASSERT_NE(changed, nullptr);

  // A reader subscribes through the metadata, as the macros do.
  void* event = metadata.CreateObject("display_changed", Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId(),
                                      nullptr);
  ASSERT_NE(event, nullptr);
  SCountingCommand listener;
  static_cast<Core::IEventProvider*>(event)->AddListener(listener);

  // The plug-in renames the parameter and turns it into a 5-step switch.
  UpdateHostedParamMetadata(metadata, CParamInfo(kInteger, "Mode", "", nullptr, nullptr, 1, 5, 2));
  // The add call hands back only the subscribing side; firing the event needs the INotify side of
  // the same object.
  auto* notify = dynamic_cast<Core::INotify*>(changed);
  ASSERT_NE(notify, nullptr);
  notify->Notify();
  EXPECT_EQ(ReadText(metadata, "display_name"), "Mode");
  EXPECT_EQ(ReadText(metadata, "unit"), "");
  // The range 1 to 5 has 5 positions; starting at 1 shows that the lower end is counted in.
  EXPECT_EQ(ReadValue(metadata, "positions_count"), 5);
  EXPECT_EQ(ReadValue(metadata, "default_value"), 2);
  // The listener was attached before the update, so exactly 1 also shows that the update itself
  // did not notify: the caller does that.
  EXPECT_EQ(listener.count, 1);
  // The listener is destroyed before the metadata, which was declared earlier, so it has to be
  // detached here.
  static_cast<Core::IEventProvider*>(event)->RemoveListener(&listener);
  EXPECT_TRUE(metadata.ReleaseObject(event, Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId()));

  // A metadata without the items is left alone.
  CMTSharedMetadata bare;
  UpdateHostedParamMetadata(bare, CParamInfo(kInteger, "Mode", "", nullptr, nullptr, 1, 5, 2));
  double value = 0;
  EXPECT_FALSE(DataModel::ReadMetadataParam(&bare, "positions_count", value));
}

} // namespace
} // namespace Korva::Audio::PluginHost
