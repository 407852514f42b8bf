#include "Korva/Runtime/CDynamicObject.h"

#include "Korva/Core/TOwnership.h"

#include <gtest/gtest.h>

namespace Korva::Runtime {
namespace {
struct CPart
{
  explicit CPart(int* alive) : alive(alive) { ++*alive; }
  ~CPart() { --*alive; }
  int* alive;
};
constexpr const char* kPartId = "{0A000000-0000-4000-8000-00000000000A}";
} // namespace

TEST(CDynamicObjectTest, FirstInterfaceUnderAnIdStaysAndDuplicatesAreDestroyed)
{
  int alive = 0;
  {
    CDynamicObject object;
    auto* first = new CPart(&alive);
    EXPECT_TRUE(object.AddInterface(new Core::TOwnership<CPart>(first, Core::TOwnership<CPart>::Owned), kPartId));
    EXPECT_FALSE(
        object.AddInterface(new Core::TOwnership<CPart>(new CPart(&alive), Core::TOwnership<CPart>::Owned), kPartId));
    EXPECT_EQ(alive, 1);
    EXPECT_FALSE(object.AddInterface(new Core::TOwnership<CPart>(new CPart(&alive)), ""));
    EXPECT_FALSE(object.AddInterface(new Core::TOwnership<CPart>(new CPart(&alive)), nullptr));
    EXPECT_EQ(alive, 1);

    EXPECT_EQ(object.GetInterface(kPartId), first);
    const CDynamicObject& constObject = object;
    EXPECT_EQ(constObject.GetInterface(kPartId), first);
    EXPECT_EQ(object.GetInterface("{0a000000-0000-4000-8000-00000000000a}"), nullptr);
    EXPECT_EQ(object.GetInterface(nullptr), nullptr);
  }
  EXPECT_EQ(alive, 0);
}

TEST(CDynamicObjectTest, BorrowedPartsOutliveTheObject)
{
  int alive = 0;
  CPart part(&alive);
  {
    CDynamicObject object;
    object.AddInterface(new Core::TOwnership<CPart>(&part, Core::TOwnership<CPart>::Borrowed), kPartId);
  }
  EXPECT_EQ(alive, 1);
}
} // namespace Korva::Runtime
