#include "Korva/Audio/PluginHost/Macros/CHostMacroMappingsCache.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"

#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Runtime/CObjectsFactory.h"

#include "Support/BuiltInTestEffects.h"
#include "Support/CParamsTestPlugin.h"
#include "Support/CTestMacroPlaces.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {

using DataModel::Objects::CParamInfo;
using Entry = CParamsMappingTable::PluginParamIndex;
using Testing::CParamsTestPlugin;
using namespace DataModel::Objects;

constexpr int kMacros = 4;
constexpr int kPlaces = 8;

// A linear mapper that maps otherwise: only the exact linear class may be
// applied inline.
class CHalvingLinearMapper : public CLinearPositionMapper
{
public:
  CHalvingLinearMapper() : CLinearPositionMapper(kReal, 0.0, 10.0) {}
  IParamPositionMapper* Clone() const override { return new CHalvingLinearMapper(*this); }
  double PositionToValue(double position) const override
  {
    return 0.5 * CLinearPositionMapper::PositionToValue(position);
  }
};

// Cutoff (log), Mode (integer, linear), Gain (real, linear), Odd (linear
// subclass).
std::vector<CParamInfo> FourParams()
{
  return {
      CParamInfo(kReal, "Cutoff", "Hz", nullptr, nullptr, 20, 20000, 1000, new CLogPositionMapper(kReal, 20, 20000)),
      CParamInfo(kInteger, "Mode", "", nullptr, nullptr, 0, 4, 0),
      CParamInfo(kReal, "Gain", "dB", nullptr, nullptr, -24, 24, 0),
      CParamInfo(kReal, "Odd", "", nullptr, nullptr, 0, 10, 0, new CHalvingLinearMapper),
  };
}

class CHostMacroMappingsCacheTest : public testing::Test
{
protected:
  std::shared_ptr<CParamsTestPlugin> Place(int place, std::vector<CParamInfo> infos = FourParams())
  {
    auto plugin = std::make_shared<CParamsTestPlugin>(infos);
    m_places.processors[place] = plugin.get();
    return plugin;
  }
  // A block's work: follow the places, then move macro to value.
  void Move(int macro, double value)
  {
    m_cache.Update(m_table, m_places);
    ASSERT_LT(macro, m_cache.GetMacrosCount());
    m_cache.ApplyMacro(m_table, macro, value);
  }
  static double Expected(const CParamsTestPlugin& plugin, int param, const Entry& entry, double value)
  {
    return plugin.GetConstParameters().GetAt(param)->GetInfo().GetPositionMapper()->PositionToValue(
        entry.MacroToHostedPosition(value));
  }

  CHostMacroMappingsCache m_cache{kMacros, kPlaces};
  Testing::CTestMacroPlaces m_places{kPlaces};
  CParamsMappingTable m_table;
};

// Every curve through every kind of mapper gives what the parameter's own
// mapper gives for the table's position, reversed ranges included.
TEST_F(CHostMacroMappingsCacheTest, MapsAsTheTableAndTheParameterDo)
{
  auto plugin = Place(2);
  m_table.SetCount(1);
  for (int curve = 0; curve < kMappingCurvesCount; ++curve)
    for (int param = 0; param < 4; ++param)
    {
      // Both directions of the range.
      const Entry entry(2, param, curve % 2 == 0 ? 0.1 : 0.9, curve % 2 == 0 ? 0.8 : 0.2, curve);
      m_table.GetAt(0).entries = {entry};
      m_cache.Invalidate();
      for (const double value : {0.0, 13.0, 50.0, 77.7, 100.0, 140.0})
      {
        SCOPED_TRACE(testing::Message() << "curve " << curve << " param " << param << " at " << value);
        Move(0, value);
        EXPECT_DOUBLE_EQ(plugin->GetValueAt(param), Expected(*plugin, param, entry, value));
      }
    }
}

// A macro sends nothing for a NaN, its value's or a mapping's range's: a
// plain plug-in is not called and a built-in effect's parameter keeps its
// value. An infinite macro value goes to the end it points to.
TEST_F(CHostMacroMappingsCacheTest, ANaNThroughAMacroIsNotSentAndAnInfinityGoesToItsEnd)
{
  const Testing::CBuiltInTestGain registration;
  ASSERT_TRUE(registration.IsRegistered());
  const std::unique_ptr<Plugin::IAudioPlugin> gain(static_cast<Plugin::IAudioPlugin*>(
      Runtime::CreateObject(Testing::CBuiltInTestGain::kClassId, Plugin::IAudioPlugin::GetInterfaceId())));
  ASSERT_NE(gain, nullptr);
  Plugin::IAudioProcessor& processor = gain->GetAudioProcessor();
  m_places.processors[1] = &processor;
  auto plain = Place(2);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  m_table.SetCount(2);
  m_table.GetAt(0).entries = {Entry(1, 1), Entry(2, 2)};
  m_table.GetAt(1).entries = {Entry(1, 1, nan, 1.0), Entry(2, 2, 0.0, nan)};
  Move(0, 30.0);
  const DataModel::ICaptureParam& param = *processor.GetParameters().GetAt(1);
  const double moved = param.GetValue();
  const double plainMoved = plain->GetValueAt(2);
  for (const int macro : {0, 1})
  {
    SCOPED_TRACE(macro == 0 ? "the macro's value" : "the mapping's range");
    Move(macro, macro == 0 ? nan : 50.0);
    EXPECT_EQ(param.GetValue(), moved);
    EXPECT_EQ(plain->GetValueAt(2), plainMoved);
    EXPECT_EQ(plain->GetSetsCount(2), 1);
  }
  Move(0, infinity);
  EXPECT_EQ(plain->GetValueAt(2), 24.0);
  EXPECT_EQ(param.GetValue(), param.GetInfo().GetMax());
  Move(0, -infinity);
  EXPECT_EQ(plain->GetValueAt(2), -24.0);
  EXPECT_EQ(param.GetValue(), param.GetInfo().GetMin());
  m_places.processors[1] = nullptr;
}

// The owner may swap what a place holds without telling the cache: the
// places the table names are checked with every update.
TEST_F(CHostMacroMappingsCacheTest, FollowsAPlaceThatChangesUntold)
{
  auto first = Place(1);
  m_table.SetCount(1);
  m_table.GetAt(0).entries = {Entry(1, 2), Entry(5, 1)};
  Move(0, 50.0);
  EXPECT_EQ(first->GetSetsCount(2), 1);

  auto second = Place(1);
  auto late = Place(5);
  Move(0, 100.0);
  EXPECT_EQ(first->GetSetsCount(2), 1);
  EXPECT_DOUBLE_EQ(second->GetValueAt(2), 24.0);
  EXPECT_DOUBLE_EQ(late->GetValueAt(1), 4.0);

  // Fewer parameters than the entry names: skipped, the rest still applies.
  auto small = Place(1, {CParamInfo(kReal, "Only", "", nullptr, nullptr, 0, 1, 0)});
  Move(0, 0.0);
  EXPECT_EQ(small->GetSetsCount(0), 0);
  EXPECT_DOUBLE_EQ(late->GetValueAt(1), 0.0);

  m_places.processors[1] = nullptr;
  m_places.processors[5] = nullptr;
  Move(0, 30.0);
  EXPECT_EQ(late->GetSetsCount(1), 2);
}

// Macros whose mappings find the cache full are applied from the table, with
// the same rules; macros after them still use the cache.
TEST_F(CHostMacroMappingsCacheTest, ATableBeyondTheCacheStillDrivesEveryMapping)
{
  auto plugin = Place(0);
  m_table.SetCount(3);
  const int many = kMacros * CHostMacroMappingsCache::kMappingsPerMacro + 5;
  for (int index = 0; index < many; ++index)
    m_table.GetAt(0).entries.push_back(Entry(0, index % 2 == 0 ? 1 : 2, 0.0, 1.0, 1));
  m_table.GetAt(0).entries.push_back(Entry(7, 0));
  m_table.GetAt(1).entries = {Entry(0, 3)};
  m_table.GetAt(2).entries = {Entry(0, 0)};
  plugin->GetParam(1).BeginCapture();
  Move(0, 50.0);
  EXPECT_EQ(plugin->GetSetsCount(1), 0);
  EXPECT_EQ(plugin->GetSetsCount(2), many / 2);
  EXPECT_DOUBLE_EQ(plugin->GetValueAt(2), -24.0 + 0.25 * 48.0);
  Move(1, 100.0);
  Move(2, 100.0);
  EXPECT_DOUBLE_EQ(plugin->GetValueAt(3), 5.0);
  EXPECT_DOUBLE_EQ(plugin->GetValueAt(0), 20000.0);
}

TEST_F(CHostMacroMappingsCacheTest, RebuildingAndApplyingAllocateNothing)
{
  auto plugin = Place(3);
  auto other = std::make_shared<CParamsTestPlugin>(FourParams());
  m_table.SetCount(kMacros + 2);
  for (int macro = 0; macro < kMacros + 2; ++macro)
    for (int param = 0; param < 4; ++param)
      m_table.GetAt(macro).entries.push_back(Entry(3, param, 0.2, 0.7, macro));
  // Macro 0 beyond the cache: its first four entries, then all on Cutoff.
  const int overflowCount = kMacros * CHostMacroMappingsCache::kMappingsPerMacro + 1;
  const CParamsMappingTable overflowing = [&] {
    CParamsMappingTable table = m_table;
    table.GetAt(0).entries.resize(static_cast<size_t>(overflowCount), Entry(3, 0));
    return table;
  }();
  Move(0, 10.0);
  Testing::CAllocationCounter counter;
  m_cache.Invalidate();
  Move(1, 20.0);
  m_places.processors[3] = other.get();
  Move(2, 30.0);
  m_cache.Invalidate();
  m_cache.Update(overflowing, m_places);
  m_cache.ApplyMacro(overflowing, 0, 40.0);
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  EXPECT_EQ(m_cache.GetMacrosCount(), kMacros);
  // Macro 2 once, then macro 0's first entry and the added ones.
  EXPECT_EQ(other->GetSetsCount(0), 1 + 1 + overflowCount - 4);
}

} // namespace
} // namespace Korva::Audio::PluginHost
