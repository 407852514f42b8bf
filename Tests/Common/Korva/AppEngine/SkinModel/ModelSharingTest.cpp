#include "Korva/AppEngine/SkinModel/ModelSharing.h"

#include "../AppEngineTestSupport.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::AppEngine {
namespace {
using Testing::CFakeExposure;

// A source model with "gain" (exported) and "mix", and a target that has a
// "gain" of its own.
class ModelSharing : public ::testing::Test
{
protected:
  ModelSharing()
  {
    source.SetName("shared");
    EXPECT_TRUE(source.AddParam("gain", &sourceGain, nullptr, 0));
    EXPECT_TRUE(source.AddParam("mix", &sourceMix, nullptr, 0));
    EXPECT_TRUE(source.AddExportedObject("gain", source.GetObjects().GetObject("gain")));
    EXPECT_TRUE(target.AddParam("gain", &targetGain, nullptr, 0));
  }
  Runtime::IDynamicObject* InTarget(const char* id) { return target.GetObjects().GetObject(id); }
  Runtime::IDynamicObject* InSource(const char* id) { return source.GetObjects().GetObject(id); }

  DataModel::Objects::CCaptureParam sourceGain, sourceMix, targetGain;
  CSkinModel source{nullptr, nullptr, nullptr, nullptr};
  CSkinModel target{nullptr, nullptr, nullptr, nullptr};
};

TEST_F(ModelSharing, SharesTheVeryObjectsUnderTheSourcesName)
{
  CFakeExposure filter;
  filter.Add("shared.mix");
  filter.Add("shared.mix.info");
  EXPECT_TRUE(ShareModelObjects(target, source, &filter, nullptr));
  EXPECT_EQ(InTarget("shared.mix"), InSource("mix"));
  EXPECT_NE(InTarget("shared.mix.info"), nullptr);
  EXPECT_EQ(InTarget("shared.gain"), nullptr);
  EXPECT_TRUE(ShareExposedObjects(target, source, nullptr));
  EXPECT_EQ(InTarget("shared.gain"), InSource("gain"));
  EXPECT_EQ(InTarget("shared.gain.info"), nullptr) << "only the exported entries";
}

// Removal undoes exactly what the sharing added: the target's own "gain"
// survives although the source has an object of that bare identifier.
TEST_F(ModelSharing, RemovalTakesOnlyWhatTheSharingAdded)
{
  const Runtime::IDynamicObject* own = InTarget("gain");
  CFakeExposure exclude;
  exclude.Add("shared.mix");
  EXPECT_TRUE(ShareModelObjects(target, source, nullptr, &exclude));
  EXPECT_EQ(InTarget("shared.mix"), nullptr);
  RemoveSharedObjects(target, source);
  EXPECT_EQ(InTarget("shared.gain"), nullptr);
  EXPECT_EQ(InTarget("shared.gain.info"), nullptr);
  EXPECT_EQ(InTarget("gain"), own);
  EXPECT_NE(InTarget("gain.info"), nullptr);
  EXPECT_NE(InSource("gain"), nullptr) << "the source keeps its objects";
}

// Without a name the objects keep their bare identifiers: the taken "gain"
// fails the result and stays the target's, the others are shared, and
// removal leaves the target's own object alone.
TEST_F(ModelSharing, AnUnnamedSourceSharesBareIdentifiersAndNeverRemovesTheTargetsOwn)
{
  source.SetName("");
  const Runtime::IDynamicObject* own = InTarget("gain");
  EXPECT_FALSE(ShareModelObjects(target, source, nullptr, nullptr));
  EXPECT_EQ(InTarget("gain"), own);
  EXPECT_EQ(InTarget("mix"), InSource("mix"));
  RemoveSharedObjects(target, source);
  EXPECT_EQ(InTarget("mix"), nullptr);
  EXPECT_EQ(InTarget("gain"), own);
}
} // namespace
} // namespace Korva::AppEngine
