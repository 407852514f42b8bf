/*
 * Checks that the curve, surface, string, product and custom property descriptions keep their
 * defaults, copy them independently and announce changes. The tests build their objects on the
 * stack, change them through setters and read the result back. Take empties an event counter, so a
 * count covers just the steps since the previous Take. The custom property test also makes empty
 * values through the object factory and by reading back a saved one, and takes ownership of both.
 * The last test reads a math constant through a parameter adapter.
 */
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/DataModel/Objects/Params/CProductInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Objects/Curves/CSurfaceInfo.h"

#include "Common/Korva/DataModel/DataModelTestSupport.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace Korva::DataModel::Objects {
namespace {
// The tests tell axes apart by defaultValue alone; the other arguments stay the same.
CParamInfo Axis(double defaultValue)
{
  return CParamInfo(kReal, "axis", nullptr, nullptr, nullptr, 0, 10, defaultValue);
}

TEST(CurveAndSurfaceInfos, FallbackDefaultFollowsTheValueAxis)
{
  // No default function has been set, so the curve answers with a constant taken from the default
  // of its second axis, here 3.
  CCurveInfo curve("c", "d", Axis(0), Axis(3));
  EXPECT_EQ(curve.GetDefaultFunction().Evaluate(1), 3);
  Testing::CEventCounter changes(curve.GetChangeEvent());
  curve.SetYInfo(Axis(5));
  EXPECT_EQ(changes.Take(), 1); // through the axis listener, once
  EXPECT_EQ(curve.GetDefaultFunction().Evaluate(1), 5);
  // Writing straight to the axis object reaches the curve too: one change event, and the fallback
  // moves from 5 to 6 without a setter call on the curve.
  curve.GetYInfo().SetDefault(6);
  EXPECT_EQ(changes.Take(), 1);
  EXPECT_EQ(curve.GetDefaultFunction().Evaluate(1), 6);

  CCurveInfo target;
  Testing::CEventCounter targetChanges(target.GetChangeEvent());
  // The cast picks the overload for the read-only interface. The whole copy counts as a single
  // change.
  target.CopyFrom(static_cast<const IConstCurveInfo&>(curve));
  EXPECT_EQ(targetChanges.Take(), 1);
  target.GetYInfo().SetDefault(9); // the copied constant is a real default now
  EXPECT_EQ(target.GetDefaultFunction().Evaluate(0), 6);

  curve.SetDefaultFunction(Math::FunctionsLibrary::SquareInstance());
  EXPECT_EQ(curve.GetDefaultFunction().Evaluate(3), 9);
  // The addresses differ because the curve holds a function object of its own, not the shared
  // library instance.
  EXPECT_NE(&curve.GetDefaultFunction(), &Math::FunctionsLibrary::SquareInstance());
  const CCurveInfo copy(curve);
  EXPECT_EQ(copy.GetDefaultFunction().Evaluate(4), 16);
  EXPECT_STREQ(copy.GetName(), "c");

  CSurfaceInfo surface("s", nullptr);
  surface.SetZInfo(Axis(2));
  EXPECT_EQ(surface.GetDefaultFunction().Evaluate(1, 1), 2);
  CSurfaceInfo surfaceCopy(static_cast<const IConstSurfaceInfo&>(surface));
  EXPECT_EQ(surfaceCopy.GetDefaultFunction().Evaluate(0, 0), 2);
  // Copying an object onto itself must not lose the default on the way; it still evaluates to 2.
  surface.CopyFrom(static_cast<const IConstSurfaceInfo&>(surface)); // itself
  EXPECT_EQ(surface.GetDefaultFunction().Evaluate(0, 0), 2);
}

TEST(StringAndProductInfos, DefaultsAndShortName)
{
  // Built with null texts, the info still hands out an empty string as its default, not null.
  CStringInfo info("s", nullptr, nullptr);
  EXPECT_STREQ(info.GetDefault(), "");
  Testing::CEventCounter changes(info.GetChangeEvent());
  info.SetDefault("x");
  // The argument is the pointer the info itself hands out, so the setter has to cope with being
  // given its own text. The count of 2 shows that setting an equal text fires the event as well.
  info.SetDefault(info.GetDefault());
  EXPECT_EQ(changes.Take(), 2);
  CStringInfo other;
  other = static_cast<const IConstStringInfo&>(info);
  EXPECT_STREQ(other.GetDefault(), "x");
  EXPECT_STREQ(other.GetName(), "s");

  CProductInfo product("Maker", "Product", "1.2", nullptr, "A product");
  // No short name has been set yet, so the product name stands in for it.
  EXPECT_STREQ(product.GetShortName(), "Product");
  EXPECT_STREQ(product.GetCopyright(), "");
  product.SetShortName("P");
  EXPECT_STREQ(product.GetShortName(), "P");
}

// A custom value of another kind, to compare with the empty one.
class COtherValue : public virtual IDynamicPropertyValue
{
public:
  // Changed after the value was handed over, to show that the info keeps a copy.
  int value = 1;
  const void* GetInterface(const char*) const override { return nullptr; }
  void* GetInterface(const char*) override { return nullptr; }
  IDynamicPropertyValue* Clone() const override { return new COtherValue(*this); }
  bool IsEqual(const IDynamicPropertyValue&) const override { return false; }
  const char* GetTypeId() const override { return "{00000000-0000-0000-0000-0000000000AB}"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};

TEST(CustomPropertyInfo, EmptyDefaultClonesAndFactory)
{
  CCustomPropertyInfo info("p");
  // A default exists from the start, so the reference can be used before anything was set.
  EXPECT_STREQ(info.GetDefaultValue().GetTypeId(), "{161949FE-1A10-44e5-80F6-0B946CA65F5B}");
  COtherValue other;
  Testing::CEventCounter changes(info.GetChangeEvent());
  info.SetDefaultValue(other);
  EXPECT_EQ(changes.Take(), 1);
  EXPECT_NE(&info.GetDefaultValue(), &other);
  other.value = 5;
  // The stored value was cloned when it was set: other went to 5 afterwards, the clone still holds
  // 1.
  EXPECT_EQ(dynamic_cast<const COtherValue&>(info.GetDefaultValue()).value, 1);

  const CEmptyDynamicPropertyValue empty;
  EXPECT_TRUE(empty.IsEqual(CEmptyDynamicPropertyValue()));
  EXPECT_FALSE(empty.IsEqual(other));
  EXPECT_EQ(empty.GetInterface(nullptr), nullptr);

  CCustomPropertyInfo copy(static_cast<const IConstCustomPropertyInfo&>(info));
  EXPECT_STREQ(copy.GetDefaultValue().GetTypeId(), other.GetTypeId());
  // The temporary lives until the end of the statement, long enough to be copied. Its default was
  // never set, so the empty value replaces the one copied before.
  copy.CopyFrom(static_cast<const IConstCustomPropertyInfo&>(CCustomPropertyInfo("q")));
  EXPECT_TRUE(empty.IsEqual(copy.GetDefaultValue()));

  const char* valueId = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";
  const std::unique_ptr<IDynamicPropertyValue> made(
      static_cast<IDynamicPropertyValue*>(Runtime::CreateObject(empty.GetTypeId(), valueId)));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsEqual(empty));
  // A class id that cannot be created under this type gives null instead of an object.
  EXPECT_EQ(Runtime::CreateObject(empty.GetTypeId(), "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}"), nullptr);

  // Saved as its class id with an empty content, and read back as a new one.
  Serialization::CMemDataObject saved;
  ASSERT_TRUE(Serialization::CTypeSerializer(&empty).SerializeTo(saved));
  IDynamicPropertyValue* loaded = nullptr;
  ASSERT_TRUE(Serialization::TRuntimeDeSerializer<IDynamicPropertyValue>(&loaded).DeSerializeFrom(saved));
  // Ownership is taken before the next assertion, which can return early.
  const std::unique_ptr<IDynamicPropertyValue> owner(loaded);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->IsEqual(empty));
}
} // namespace
} // namespace Korva::DataModel::Objects

#include "Korva/DataModel/Objects/Params/CConstantToCaptureParamAdapter.h"
#include "Korva/Math/Functions/CConstant.h"

namespace Korva::DataModel::Objects {
namespace {
TEST(ConstantAdapter, ReadsTheConstantAsAParameter)
{
  const CConstantToCaptureParamAdapter empty;
  EXPECT_EQ(empty.GetValue(), 0);
  EXPECT_FALSE(empty.IsCapturing());
  Math::CConstant constant(2.5);
  CConstantToCaptureParamAdapter adapter(&constant, false);
  adapter.GetWritableInfo().SetUnit("dB");
  // The text is a new array that the caller has to delete, hence the array form of unique_ptr. It
  // has two decimals and then the unit.
  const std::unique_ptr<char[]> text(adapter.GetValueAsText());
  EXPECT_STREQ(text.get(), "2.50 dB");
  // The adapter reads through to the constant, so the new value shows without telling the adapter.
  constant.SetValue(4);
  EXPECT_EQ(adapter.GetValue(), 4);
}
} // namespace
} // namespace Korva::DataModel::Objects
