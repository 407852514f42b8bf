/*
 * Runs CSkinCollection and CForEachSkinCollection against a factory that keeps its items in a slot
 * array and writes each build, disconnection and deletion into a journal of strings. A test sets
 * counts, compares the journal with the exact sequence expected, and asks the collection for its
 * count and items. The journal is the test's own vector, held by reference in the factory and its
 * items, so it is declared before the collections and outlives them.
 */
#include "Korva/AppEngine/SkinModel/CSkinCollection.h"

#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
// An item factory that journals what the collection asks of it; items
// journal their disconnection and deletion. A build fails at failAt.
class CJournalItemFactory : public ISkinCollectionItemFactory
{
public:
  class CItem : public DataModel::ICollectionItem
  {
  public:
    CItem(std::vector<std::string>& journal, std::string id) : m_journal(journal), m_id(std::move(id)) {}
    ~CItem() override { m_journal.push_back("delete " + m_id); }
    void Disconnect() override { m_journal.push_back("disconnect " + m_id); }
    Runtime::IDynamicObject* GetObject(const char*) override { return nullptr; }

  private:
    std::vector<std::string>& m_journal;
    std::string m_id;
  };

  explicit CJournalItemFactory(std::vector<std::string>& journal, std::vector<std::string> parameterNames = {})
      : m_journal(journal), m_parameterNames(std::move(parameterNames))
  {}
  // Deletes what is still in the slots. TakeItem leaves null behind, and deleting null does
  // nothing, so an item that was handed out is not deleted twice.
  ~CJournalItemFactory() override
  {
    for (CItem* item : m_slots)
      delete item;
  }
  int GetCount() const override { return static_cast<int>(m_slots.size()); }
  void BeginUpdate() override {}
  // New slots hold null until CreateItem fills them.
  void Grow(int delta) override { m_slots.resize(m_slots.size() + static_cast<size_t>(delta), nullptr); }
  bool CreateItem(int index, const char* id, const Containers::IConstNamedAttributes& parameters) override
  {
    std::string entry = std::string("create ") + id;
    for (const std::string& name : m_parameterNames)
    {
      // A parameter the collection does not supply is written as "-", so a missing one shows up in
      // the compared entry.
      const char* value = parameters.GetValue(name.c_str());
      entry += " " + name + "=" + (value != nullptr ? value : "-");
    }
    m_journal.push_back(entry);
    // The item is stored even when the call then reports failure, which leaves the collection
    // something to take out and delete. The slot is overwritten without a look at its old pointer,
    // so it has to be empty.
    m_slots[static_cast<size_t>(index)] = new CItem(m_journal, id);
    return index != failAt;
  }
  bool CreateGenericItem(int index, const char* id, const Containers::IConstNamedAttributes& parameters) override
  {
    return CreateItem(index, id, parameters);
  }
  DataModel::ICollectionItem* TakeItem(int index) override
  {
    if (index < 0 || index >= GetCount())
      return nullptr;
    CItem* item = m_slots[static_cast<size_t>(index)];
    // Ownership passes to the caller; with the slot nulled, neither GetItem nor the destructor
    // reaches the item again.
    m_slots[static_cast<size_t>(index)] = nullptr;
    return item;
  }
  DataModel::ICollectionItem* GetItem(int index) override
  {
    return index >= 0 && index < GetCount() ? m_slots[static_cast<size_t>(index)] : nullptr;
  }
  // The delta comes in negative: 3 slots and -2 leave 1. The pointers cut off are not deleted, so
  // their items must have been taken first.
  void Shrink(int delta) override { m_slots.resize(m_slots.size() - static_cast<size_t>(-delta)); }
  void EndUpdate(bool) override {}
  ISkinModel* GetModel() override { return nullptr; }

  // Index whose build reports failure; -1 matches no index.
  int failAt = -1;

private:
  std::vector<std::string>& m_journal;
  std::vector<std::string> m_parameterNames;
  std::vector<CItem*> m_slots;
};

using Journal = std::vector<std::string>;

TEST(CSkinCollection, CountsRebuildByDifferenceDisconnectingBeforeDeleting)
{
  Journal journal;
  CSkinCollection collection("c");
  collection.SetItemFactory(new CJournalItemFactory(journal, {"item_id", "item_index"}));
  collection.SetCount(3);
  EXPECT_EQ(journal, (Journal{"create c[0] item_id=c[0] item_index=0", "create c[1] item_id=c[1] item_index=1",
                              "create c[2] item_id=c[2] item_index=2"}));
  journal.clear();
  collection.SetCount(1);
  // Both items are disconnected before either is deleted. Handling them one at a time would give a
  // different order and fail the comparison.
  EXPECT_EQ(journal, (Journal{"disconnect c[1]", "disconnect c[2]", "delete c[1]", "delete c[2]"}));
  EXPECT_EQ(collection.GetCount(), 1);
  EXPECT_NE(collection.GetItem(0), nullptr);
  EXPECT_EQ(collection.GetItem(1), nullptr);
}

TEST(CSkinCollection, CountsStayWithinTheRangeZeroAndTheCap)
{
  struct Case
  {
    int min, max, requested, expected;
  } cases[] = {
      {0, 5, 9, 5},
      {0, -1, -2, 0}, // a negative count never reaches the items
      {-1, -1, -7, 0},
      {2, 5, 0, 2},
      {0, -1, 1 << 30, CSkinCollectionBase::kMaxCount}, // no maximum given: the cap
      {0, 2147483647, 2147483647, CSkinCollectionBase::kMaxCount},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.requested);
    Journal journal;
    CSkinCollection collection("c");
    // The range is in place before a factory or a count is given. With 2 to 5 a request of 0 is
    // raised to 2, and with -1 as the minimum a request of -7 still ends at 0.
    collection.SetCountRange(test.min, test.max);
    collection.SetItemFactory(new CJournalItemFactory(journal));
    collection.SetCount(test.requested);
    EXPECT_EQ(collection.GetCount(), test.expected);
    // The factory's slots must agree with the collection's count, or slots would be left without a
    // counted item.
    EXPECT_EQ(collection.GetItemFactory()->GetCount(), test.expected);
  }
}

TEST(CSkinCollection, AnItemThatFailsToBuildIsRemovedReportedAndNotCounted)
{
  Journal journal;
  CoreUtilities::CMemMessageLog log;
  CSkinCollection collection("c");
  collection.SetMessageLog(&log);
  // The raw pointer is kept to read the slot count after the hand-over, so it is good only while
  // the collection still holds this factory.
  auto* factory = new CJournalItemFactory(journal);
  factory->failAt = 1;
  collection.SetItemFactory(factory);
  collection.SetCount(3);
  // Index 1 fails, so the build stops there: c[2] is not tried, c[0] stays, and the half-built
  // c[1] is disconnected before its deletion.
  EXPECT_EQ(journal, (Journal{"create c[0]", "create c[1]", "disconnect c[1]", "delete c[1]"}));
  EXPECT_EQ(collection.GetCount(), 1);
  EXPECT_EQ(factory->GetCount(), 1);
  ASSERT_EQ(log.GetMessageCount(), 1);
  EXPECT_STREQ(log.GetMessageText(0), "c[1]: the collection item could not be built.");
}

TEST(CSkinCollection, AForEachFollowsTheSmallestOfItsSources)
{
  Journal journal;
  CSkinCollection a("a"), b("b");
  a.SetItemFactory(new CJournalItemFactory(journal));
  b.SetItemFactory(new CJournalItemFactory(journal));
  // A separate journal for the FOREACH keeps its entries apart from those of the two sources.
  Journal own;
  {
    // As a build does: the sources are connected first, their counts set after.
    CForEachSkinCollection each("e");
    each.SetItemFactory(new CJournalItemFactory(own, {"item_id", "a_item_id", "b_item_id"}));
    each.AddCollection("a", a);
    each.AddCollection("b", b);
    a.SetCount(4);
    b.SetCount(2);
    EXPECT_EQ(each.GetCount(), 2);
    EXPECT_EQ(own.back(), "create e[1] item_id=e[1] a_item_id=a[1] b_item_id=b[1]");
    // With b at 6 the smallest source is now a, so the count grows from 2 to a's 4.
    b.SetCount(6);
    EXPECT_EQ(each.GetCount(), 4);

    own.clear();
    journal.clear();
    // Going from 4 to 1 removes e[1] to e[3]. Each is disconnected twice, once ahead of the
    // source's own shrinking and once with its deletion, so an item's Disconnect has to bear a
    // second call.
    a.SetCount(1);
    // The FOREACH lets go of its items before the source deletes its own.
    const Journal expectedOwn{"disconnect e[1]", "disconnect e[2]", "disconnect e[3]", "disconnect e[1]",
                              "disconnect e[2]", "disconnect e[3]", "delete e[1]", "delete e[2]", "delete e[3]"};
    EXPECT_EQ(own, expectedOwn);
    EXPECT_EQ(each.GetCount(), 1);
  }
  CForEachSkinCollection orphan("o");
  orphan.SetItemFactory(new CJournalItemFactory(own));
  // With no source there is no smallest count to follow, and the result is 0.
  EXPECT_EQ(orphan.GetCount(), 0);
}

TEST(CSkinCollection, TheGenericItemLivesBetweenPrecompileAndItsDeletion)
{
  Journal journal;
  CSkinCollection collection("c");
  collection.SetItemFactory(new CJournalItemFactory(journal, {"item_id", "item_index"}));
  EXPECT_TRUE(collection.Precompile());
  // The generic item is built under the id with empty brackets and takes index 0. GetItem(0) finds
  // it although the count stays 0.
  EXPECT_EQ(journal, (Journal{"create c[] item_id=c[] item_index=0"}));
  EXPECT_EQ(collection.GetCount(), 0);
  EXPECT_NE(collection.GetItem(0), nullptr);
  collection.DisconnectGenericItem();
  collection.DeleteGenericItem();
  EXPECT_EQ(journal.back(), "delete c[]");
  EXPECT_EQ(collection.GetItem(0), nullptr);
  // Slot 0 is free again after the deletion, so the first counted item can be built there.
  collection.SetCount(1);
  EXPECT_EQ(journal.back(), "create c[0] item_id=c[0] item_index=0");
}
} // namespace
} // namespace Korva::AppEngine
