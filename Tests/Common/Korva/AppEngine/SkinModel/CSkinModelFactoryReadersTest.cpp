#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"

#include "Korva/AppEngine/Attributes/ObjectInfoAttributes.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Core/IRefreshTime.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/CObjectInfo.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/Objects/CCaptureParamLink.h"
#include "Korva/DataModel/Objects/CParamInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace Korva::AppEngine {
namespace {
Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
  Containers::CNamedAttributes attributes;
  for (const auto& [name, value] : pairs)
    attributes.SetValue(name, value);
  return attributes;
}

std::set<std::string> MetadataNames(const DataModel::IConstObjectInfo& info)
{
  std::set<std::string> names;
  auto* metadata = const_cast<Runtime::IClonableNamedObjectsFactory*>(info.GetMetadata());
  if (metadata == nullptr)
    return names;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(metadata->CreateNamesIterator());
  for (iterator->Start(); !iterator->IsDone(); iterator->Next())
    names.insert(iterator->GetCurrent());
  return names;
}

struct CRefresh : Core::IRefreshTime
{
  void SetRefreshTime(int ms) override { time = ms; }
  int GetRefreshTime() override { return time; }
  int time = 30;
};

class CSkinModelFactoryReadersTest : public ::testing::Test
{
protected:
  DataModel::ICaptureParam* Param(const char* id)
  {
    Runtime::IDynamicObject* object = model.GetObjects().GetObject(id);
    return object != nullptr
               ? static_cast<DataModel::ICaptureParam*>(object->GetInterface(DataModel::Ids::kICaptureParam))
               : nullptr;
  }

  DataModel::Objects::CCaptureParamLink link;
  CRefresh refresh;
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser{&log};
  CSkinModel model{nullptr, nullptr, nullptr, &log};
  CSkinModelFactory factory{&log, &parser, &model, nullptr};
};

TEST_F(CSkinModelFactoryReadersTest, ObjectInfoTakesNameCommentAndOnlyTheMetadataGiven)
{
  struct Case
  {
    Containers::CNamedAttributes attributes;
    std::set<std::string> metadata;
  };
  const std::vector<Case> cases = {
      {Attributes({{"p.name", "Gain"}, {"p.comment", "How loud"}}), {}},
      {Attributes({{"p.locked", "always"}}), {"locked"}},
      {Attributes({{"p.locked", "never"}}), {}},
      {Attributes({{"p.locked", "true"}, {"p.lock_context", "presets"}}), {"locked", "lock_context"}},
      {Attributes({{"p.persistence_context", ""}, {"p.persistent_when_default", "0"}}), {"persistent_when_default"}},
      {Attributes({{"p.persistence_context", "Undo"}, {"locked", "always"}}), {"persistence_context"}},
  };
  for (const Case& c : cases)
  {
    DataModel::CObjectInfo info;
    info.SetName("before");
    EXPECT_TRUE(ReadObjectInfoAttributes(info, c.attributes, "p."));
    EXPECT_EQ(MetadataNames(info), c.metadata);
    if (c.attributes.GetValue("p.name") != nullptr)
    {
      EXPECT_STREQ(info.GetName(), "Gain");
      EXPECT_STREQ(info.GetDescription(), "How loud");
    }
    else
      EXPECT_STREQ(info.GetName(), "before");
  }
}

TEST_F(CSkinModelFactoryReadersTest, SettingsAreAppliedAndExposedOnlyWhenTheExposureHoldsThem)
{
  model.GetExposure().Add("l.reverse");
  model.GetExposure().Add("l.enabled");
  const Containers::CNamedAttributes attributes =
      Attributes({{"id", "l"}, {"reverse", "true"}, {"enabled", "yes"}, {"refresh_time_ms", "12"}});
  EXPECT_TRUE(factory.ExposeReverseParam(link, attributes, nullptr));
  EXPECT_TRUE(factory.ExposeEnableParam(link, attributes, nullptr));
  EXPECT_TRUE(factory.ExposeRefreshTimeParam(refresh, attributes));
  EXPECT_TRUE(link.IsReversed());
  EXPECT_TRUE(link.IsEnabled()) << "only \"false\" or \"0\" switch it off";
  EXPECT_EQ(refresh.time, 12);
  EXPECT_EQ(Param("l.refresh_time_ms"), nullptr) << "not in the exposure";

  DataModel::ICaptureParam* reverse = Param("l.reverse");
  ASSERT_NE(reverse, nullptr);
  EXPECT_STREQ(reverse->GetInfo().GetName(), "l.reverse");
  EXPECT_DOUBLE_EQ(reverse->GetInfo().GetDefault(), 1.0);
  char* text = reverse->GetValueAsText();
  EXPECT_STREQ(text, "reverse");
  delete[] text;
  reverse->SetValue(0.0);
  EXPECT_FALSE(link.IsReversed());

  DataModel::ICaptureParam* enabled = Param("l.enabled");
  ASSERT_NE(enabled, nullptr);
  enabled->SetValue(0.0);
  EXPECT_FALSE(link.IsEnabled());
  text = enabled->GetValueAsText();
  EXPECT_STREQ(text, "disabled");
  delete[] text;

  // Without "id" nothing is exposed, whatever the exposure holds.
  model.GetExposure().Add("*");
  EXPECT_TRUE(factory.ExposeReverseParam(link, Attributes({{"x_reverse", "1"}}), "x_"));
  EXPECT_TRUE(link.IsReversed());
}

TEST_F(CSkinModelFactoryReadersTest, TheRefreshTimeParameterDefaultsToTheTimeBeforeTheAttribute)
{
  model.GetExposure().Add("t.period");
  const Containers::CNamedAttributes attributes =
      Attributes({{"id", "t"}, {"period", "50"}, {"period.max", "200"}, {"period.name", "Period"}});
  EXPECT_TRUE(factory.ExposeRefreshTimeParam(refresh, attributes, "period"));
  DataModel::ICaptureParam* period = Param("t.period");
  ASSERT_NE(period, nullptr);
  EXPECT_EQ(refresh.time, 50);
  EXPECT_DOUBLE_EQ(period->GetInfo().GetDefault(), 30.0);
  EXPECT_DOUBLE_EQ(period->GetInfo().GetMax(), 200.0);
  EXPECT_STREQ(period->GetInfo().GetUnit(), "ms");
  EXPECT_STREQ(period->GetInfo().GetName(), "Period");
  EXPECT_EQ(period->GetInfo().GetType(), DataModel::Objects::kInteger);
  EXPECT_DOUBLE_EQ(period->GetValue(), 50.0);
  period->SetValue(75.0);
  EXPECT_EQ(refresh.time, 75);
  refresh.time = 40;
  EXPECT_DOUBLE_EQ(period->GetValue(), 40.0);
}
} // namespace
} // namespace Korva::AppEngine
