#include "Korva/Core/Lifetime/TOwnership.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Korva::Core;

class IShape
{
public:
  virtual IShape* Clone() const = 0;
  virtual ~IShape() = default;
};

// Records its id in a shared list when destroyed, so deletions are counted
// per object; clones get ids of their own.
class CShape : public IShape
{
public:
  CShape(std::vector<int>* destroyed, int id) : m_destroyed(destroyed), m_id(id) {}
  ~CShape() override { m_destroyed->push_back(m_id); }
  IShape* Clone() const override { return new CShape(m_destroyed, m_id + 100); }

private:
  std::vector<int>* m_destroyed;
  int m_id;
};

TEST(TOwnershipTest, DestructionDeletesOnlyOwnedObjects)
{
  std::vector<int> destroyed;
  CShape borrowed(&destroyed, 0);
  IShape* owned = new CShape(&destroyed, 1);
  {
    TOwnership<IShape> borrowing(&borrowed, 0);
    TOwnership<IShape> owning(owned, 1);
    TOwnership<IShape> empty;
    EXPECT_EQ(borrowing.Get(), &borrowed);
    EXPECT_EQ(owning.GetConstPointer(), owned);
    EXPECT_TRUE(empty.IsOwned());
    EXPECT_EQ(empty.Get(), nullptr);
  }
  EXPECT_EQ(destroyed, (std::vector<int>{1}));
}

TEST(TOwnershipTest, SettingReplacesAndDeletesTheOwnedObjectOnlyWhenItChanges)
{
  std::vector<int> destroyed;
  IShape* first = new CShape(&destroyed, 1);
  IShape* second = new CShape(&destroyed, 2);
  CShape borrowed(&destroyed, 0);
  {
    TOwnership<IShape> holder(first, 1);
    holder.Set(first, 1); // the same object: kept
    EXPECT_TRUE(destroyed.empty());
    holder.Set(second, 1);
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
    holder.Set(&borrowed, 0);
    holder.Set(nullptr, 1); // the borrowed one is left alone
    EXPECT_EQ(destroyed.size(), 2u);
  }
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

TEST(TOwnershipTest, CopyWithCloneOwnsItsOwnObject)
{
  std::vector<int> destroyed;
  CShape shared(&destroyed, 0);
  {
    TOwnershipWithClone<const IShape> original(&shared, 0); // borrowed source
    TOwnershipWithClone<const IShape> copy(original);
    ASSERT_NE(copy.Get(), nullptr);
    EXPECT_NE(copy.Get(), original.Get());
    EXPECT_TRUE(copy.IsOwned());

    TOwnershipWithClone<const IShape> assigned;
    assigned = copy;
    EXPECT_NE(assigned.Get(), copy.Get());

    TOwnershipWithClone<const IShape> empty(nullptr, 0);
    TOwnershipWithClone<const IShape> copyOfEmpty(empty);
    EXPECT_EQ(copyOfEmpty.Get(), nullptr);
    EXPECT_TRUE(copyOfEmpty.IsOwned());

    // Containers of holders copy deeply.
    std::vector<TOwnershipWithClone<const IShape>> holders(2, copy);
    EXPECT_NE(holders[0].Get(), holders[1].Get());
  }
  // copy, assigned and the two vector entries were deleted; the borrowed source was not.
  EXPECT_EQ(destroyed.size(), 4u);
  for (int id : destroyed)
    EXPECT_NE(id, 0);
}

} // namespace
