/*
 * Checks the texts, equality, metadata ownership and change events of an object info. Copies of
 * the metadata are tracked by a counter that each instance raises on construction and lowers on
 * destruction, which shows when a clone is made and when it is freed. The ownership test depends
 * on the order of its steps, since each expected count builds on the one before.
 */
#include "Korva/DataModel/CObjectInfo.h"

#include "Common/Korva/DataModel/DataModelTestSupport.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Runtime/INamedObjectsFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::DataModel {
namespace {
// Metadata that records how many copies of it are alive.
class CCountedMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  // The counter belongs to the test and is shared by all clones, so it must outlive them.
  explicit CCountedMetadata(int* alive) : m_alive(alive) { ++*m_alive; }
  ~CCountedMetadata() override { --*m_alive; }
  void* CreateObject(const char*, const char*, void*) override { return nullptr; }
  bool ReleaseObject(void*, const char*) override { return false; }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override { return nullptr; }
  // Goes through the counting constructor, so a clone raises the count like any other instance.
  IClonableNamedObjectsFactory* Clone() const override { return new CCountedMetadata(m_alive); }

private:
  int* m_alive;
};

TEST(CObjectInfo, TextsEqualityAndEvents)
{
  CObjectInfo info;
  EXPECT_STREQ(info.GetName(), "");
  EXPECT_STREQ(info.GetDescription(), "");
  // The getters return "" for unset texts, but equality still tells them apart when they are on
  // the left-hand side.
  EXPECT_FALSE(info.IsEqual(info)); // unset texts equal nothing

  Testing::CEventCounter changes(info.GetChangeEvent());
  info.SetName("");
  info.SetDescription("");
  EXPECT_TRUE(info.IsEqual(CObjectInfo("", "")));
  EXPECT_TRUE(CObjectInfo("", "").IsEqual(CObjectInfo())); // the other's unset texts read as ""
  info.SetName("Gain");
  // The argument points into the info's own text, so the setter may not free that text before it
  // is done with it.
  info.SetName(info.GetName()); // the very pointer: unchanged, still notifies
  EXPECT_STREQ(info.GetName(), "Gain");
  EXPECT_EQ(changes.Take(), 4);

  CObjectInfo other("Gain", "");
  EXPECT_TRUE(info.IsEqual(other));
  other.CopyNameAndDescription(CObjectInfo("Level", "Output level"));
  EXPECT_STREQ(other.GetDescription(), "Output level");
  // Name and description arrive together with a single notification, not one for each text.
  info.Assign(other);
  EXPECT_EQ(changes.Take(), 1);
  EXPECT_TRUE(info.IsEqual(other));
}

TEST(CObjectInfo, MetadataIsClonedOwnedAndFreedAfterListenersRan)
{
  int alive = 0;
  {
    // Declared before info, so it is still alive when info is destroyed.
    CCountedMetadata metadata(&alive);
    CObjectInfo info("a", "b", &metadata);
    EXPECT_EQ(alive, 2);
    const auto* first = info.GetMetadata();
    int aliveDuringNotify = -1;
    Testing::CEventCounter changes(info.GetChangeEvent(), [&] { aliveDuringNotify = alive; });
    // The argument is the metadata info already owns. It is cloned before being released, so three
    // instances exist while listeners run: the local one, the old clone and the new one.
    info.SetMetadata(first); // a clone replaces it; the old one goes after the listeners
    EXPECT_EQ(aliveDuringNotify, 3);
    EXPECT_EQ(alive, 2);
    EXPECT_NE(info.GetMetadata(), first);

    const CObjectInfo copy(info);
    EXPECT_EQ(alive, 3);
    // The source has no metadata, so info's clone is dropped. The local instance and the clone
    // held by copy remain.
    info.CopyFrom(CObjectInfo("c", "d"));
    EXPECT_EQ(info.GetMetadata(), nullptr);
    EXPECT_EQ(alive, 2);

    info.AttachMetadata(&metadata, /*owned=*/false);
    EXPECT_EQ(info.GetMetadata(), &metadata);
    info.SetMetadata(nullptr); // the borrowed one is left alone
    EXPECT_EQ(alive, 2);
    // SetMetadata twice, CopyFrom and AttachMetadata each notify once.
    EXPECT_EQ(changes.Count(), 4);
  }
  EXPECT_EQ(alive, 0);
}
} // namespace
} // namespace Korva::DataModel
