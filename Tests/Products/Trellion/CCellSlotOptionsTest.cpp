/*
 * Checks that latency and tail options set on a plug-in's value win over what the plug-in reports,
 * as read through a cell slot. Each case loads a fresh value, sets its options and only then
 * assigns it to a new slot.
 */
#include "Products/Trellion/CCellSlot.h"

#include "Common/Korva/Audio/PluginHost/PluginHostTestSupport.h"

#include "Korva/Core/Lifetime/RefCountItem.h"

#include <gtest/gtest.h>

namespace PluginsFilters {
namespace {

using Korva::Audio::PluginHost::Testing::CTestPluginPropertyValue;
using Korva::Testing::STestPluginShape;

struct SOptionsCase
{
  int reportedLatency;
  // -1 keeps the reported latency; 0 is a real override and turns a reported 3 into 0.
  int latencyOption;
  int reportedTail;
  // Gives a tail of -1 even where the plug-in reports 100.
  bool infiniteTail;
  int expectedLatency;
  int expectedTail;
};

TEST(CCellSlotOptionsTest, TheValuesLatencyAndTailOptionsOverrideThePlugins)
{
  const SOptionsCase cases[] = {{3, -1, 100, false, 3, 100}, {3, 40, 100, false, 40, 100},
                                {3, 0, 100, true, 0, -1}, {0, -1, -1, false, 0, -1}};
  for (const SOptionsCase& c : cases)
  {
    STestPluginShape shape;
    shape.latency = c.reportedLatency;
    shape.tail = c.reportedTail;
    auto* value = new CTestPluginPropertyValue(shape);
    value->Load();
    value->SetLatency(c.latencyOption);
    value->SetInfiniteTail(c.infiniteTail);
    auto* item = new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(value);
    CCellSlot slot;
    CCellSlot::CustomPropertyItem* previous = nullptr;
    ASSERT_TRUE(slot.Assign(item, previous));
    item->Release();
    ASSERT_TRUE(slot.HasPlugin());
    slot.UpdateLatency();
    EXPECT_EQ(slot.GetLatency(), c.expectedLatency) << c.latencyOption;
    EXPECT_EQ(slot.GetTailSize(), c.expectedTail) << c.infiniteTail;
    // Reset hands back the item, and the slot's reference is released here.
    slot.Reset()->Release();
  }
}

} // namespace
} // namespace PluginsFilters
