/*
 * Checks the views that combine, filter and interpret the named objects serving as a parameter's
 * metadata. One helper collects a factory's names in order; the other creates an item, reads its
 * value and gives it back. The tests use them on an aggregate, a filter and their clones. The
 * remaining tests check readers that prefer a metadata entry and otherwise fall back to the fields
 * of the info.
 */
#include "Korva/DataModel/Objects/Params/CFilteredMetadata.h"
#include "Korva/DataModel/Objects/Factories/CNamedObjectsFactoryAggregate.h"
#include "Korva/DataModel/Objects/Params/MetadataReaders.h"

#include "Support/ModelObjectsTestSupport.h"

#include "Korva/DataModel/Objects/Params/CParamInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korva::DataModel::Objects {
namespace {
using Testing::CTestMetadata;

std::vector<std::string> Names(Runtime::INamedObjectsFactory& factory)
{
  std::vector<std::string> names;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(factory.CreateNamesIterator());
  // The marker keeps a missing iterator apart from one that yields no names, which gives an empty
  // list.
  if (iterator == nullptr)
    return {"<none>"};
  for (iterator->Start(); !iterator->IsDone(); iterator->Next())
    names.emplace_back(iterator->GetCurrent());
  return names;
}

// Reads one value by name. The item goes back to the factory that created it, under the same
// interface id, and its value is read before that. A result of -999 means that the factory created
// nothing for the name.
double ParamOf(Runtime::INamedObjectsFactory& factory, const char* name)
{
  void* item = factory.CreateObject(name, Ids::kIConstCaptureParam, nullptr);
  // The void pointer has to be cast to the very interface whose id was asked for.
  const double value = item != nullptr ? static_cast<IConstCaptureParam*>(item)->GetValue() : -999.0;
  if (item != nullptr)
  {
    EXPECT_TRUE(factory.ReleaseObject(item, Ids::kIConstCaptureParam));
  }
  return value;
}

TEST(MetadataViews, AggregateAsksItsFactoriesInOrder)
{
  CTestMetadata first;
  first.AddParam("unit_scale", 1.0);
  CTestMetadata second;
  second.AddParam("unit_scale", 2.0);
  second.AddParam("max_slope", 3.0);
  CNamedObjectsFactoryAggregate aggregate;
  aggregate.AddFactory(first.Clone());
  aggregate.AddFactory(second.Clone());
  // Both factories know unit_scale and the one added first answers, so the result is 1 and not 2.
  // For max_slope the search goes on to the second.
  EXPECT_EQ(ParamOf(aggregate, "unit_scale"), 1.0);
  EXPECT_EQ(ParamOf(aggregate, "max_slope"), 3.0);
  EXPECT_EQ(aggregate.CreateObject(nullptr, Ids::kIConstCaptureParam, nullptr), nullptr);
  EXPECT_EQ(aggregate.CreateObject("max_slope", nullptr, nullptr), nullptr);
  EXPECT_FALSE(aggregate.ReleaseObject(nullptr, nullptr));
  // Names are listed factory after factory without merging, so unit_scale comes twice.
  EXPECT_EQ(Names(aggregate), (std::vector<std::string>{"unit_scale", "unit_scale", "max_slope"}));

  const std::unique_ptr<Runtime::IClonableNamedObjectsFactory> copy(aggregate.Clone());
  void* item = copy->CreateObject("max_slope", Ids::kICaptureParam, nullptr);
  ASSERT_NE(item, nullptr);
  static_cast<ICaptureParam*>(item)->SetValue(9.0);
  // The clone has parameters of its own: 9 written through its item shows in a later query on the
  // copy, while the original still reads 3.
  EXPECT_EQ(ParamOf(*copy, "max_slope"), 9.0);
  EXPECT_EQ(ParamOf(aggregate, "max_slope"), 3.0);
}

TEST(MetadataViews, FilteredMetadataHidesWholeNames)
{
  CTestMetadata inner;
  for (const char* name : {"a", "ab", "b", "c"})
    inner.AddParam(name, 1.0);
  // The excluded names are separated by semicolons and matched whole, so "a" leaves "ab" visible.
  CFilteredMetadata filtered(inner, "a;b");
  EXPECT_EQ(Names(filtered), (std::vector<std::string>{"ab", "c"}));
  EXPECT_EQ(filtered.CreateObject("a", Ids::kIConstCaptureParam, nullptr), nullptr);
  EXPECT_EQ(ParamOf(filtered, "ab"), 1.0);

  const std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(filtered.Clone());
  EXPECT_EQ(Names(*clone), (std::vector<std::string>{"ab", "c"}));
  EXPECT_EQ(clone->CreateObject("b", Ids::kIConstCaptureParam, nullptr), nullptr);

  // Leading excluded names are skipped at the start as well.
  CFilteredMetadata all(inner, "a;ab;b;c");
  // Skipping has to stop at the end of the names too. An iterator still comes back, since a null
  // one would give the marker here.
  EXPECT_TRUE(Names(all).empty());
}

TEST(MetadataViews, PositionsCount)
{
  // An entry wins over the type and is rounded with halves going away from zero: 2.5 gives 3 and
  // -2.5 gives -3. Without one the type decides: an integer range counts both ends, so 0..10 has
  // 11 positions, and -1 is the answer for real and unknown types.
  const struct
  {
    const char* what;
    EParamType type;
    double min, max;
    std::optional<double> entry;
    int count;
  } cases[] = {
      {"entry 2.5", kReal, 0, 1, 2.5, 3},          {"entry -2.5", kReal, 0, 1, -2.5, -3},
      {"integer 0..10", kInteger, 0, 10, {}, 11},  {"boolean", kBoolean, 0, 1, {}, 2},
      {"trigger", kTrigger, 0, 1, {}, 2},          {"real", kReal, 0, 1, {}, -1},
      {"other type", EParamType(7), 0, 1, {}, -1},
  };
  for (const auto& c : cases)
  {
    CParamInfo info;
    info.SetType(c.type);
    info.SetMin(c.min);
    info.SetMax(c.max);
    if (c.entry)
    {
      CTestMetadata metadata;
      metadata.AddParam("positions_count", *c.entry);
      info.SetMetadata(&metadata);
    }
    EXPECT_EQ(CDynamicPositionsCount(info).Get(), c.count) << c.what;
  }
}

TEST(MetadataViews, DisplayNameAndDefaultValueFallBackToTheInfo)
{
  CParamInfo info;
  info.SetName("Gain");
  info.SetMax(10.0);
  info.SetDefault(2.0);
  EXPECT_STREQ(CDynamicDisplayName(info).Get(), "Gain");
  EXPECT_EQ(CDynamicDefaultValue(info).Get(), 2.0);
  // The position is the default's place in the range: 2 out of 10 is 0.2.
  EXPECT_DOUBLE_EQ(CDynamicDefaultValue(info).GetDefaultPosition(), 0.2);

  CTestMetadata metadata;
  metadata.AddString("display_name", "Input Gain");
  metadata.AddParam("default_value", 5.0);
  info.SetMetadata(&metadata);
  EXPECT_STREQ(CDynamicDisplayName(info).Get(), "Input Gain");
  EXPECT_EQ(CDynamicDefaultValue(info).Get(), 5.0);
  // The position follows the metadata entry as well, 5 out of 10, although the info's own default
  // is still 2.
  EXPECT_DOUBLE_EQ(CDynamicDefaultValue(info).GetDefaultPosition(), 0.5);
}
} // namespace
} // namespace Korva::DataModel::Objects
