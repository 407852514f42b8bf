/*
 * Tests two vectors that own no elements but look them up in other vectors. The mapper keeps a
 * source and an index per entry, while the mux places one list after the other. CSources supplies
 * both with ids that tell which list an element came from, and it must outlive the views that
 * point into it.
 */
#include "Korva/Containers/TConstVectorMux.h"
#include "Korva/Containers/TVectorMapper.h"
#include "Korva/Containers/Vector.h"

#include "Common/Korva/Containers/TestElements.h"

#include <gtest/gtest.h>

using namespace Korva::Containers;
using Korva::Testing::CShape;
using Korva::Testing::IShape;

namespace {

// Two small source lists: ids 0, 1 and 100, 101, 102.
struct CSources
{
  CSources()
  {
    first.SetCount(2);
    second.SetCount(3);
    for (int i = 0; i < 2; ++i)
      first.GetAt(i)->SetId(i);
    for (int i = 0; i < 3; ++i)
      second.GetAt(i)->SetId(100 + i);
  }

  Vector<IShape, CShape> first;
  Vector<IShape, CShape> second;
};

} // namespace

TEST(TVectorMapperTest, EntriesPickElementsFromSeveralVectors)
{
  CSources sources;
  TVectorMapper<IShape> mapper;
  EXPECT_EQ(mapper.GetCount(), 0);
  mapper.SetEntriesCount(3);
  mapper.SetEntry(0, &sources.second, 2);
  mapper.SetEntry(1, &sources.first, 0);
  EXPECT_EQ(mapper.GetCount(), 3);
  EXPECT_EQ(mapper.GetAt(0)->GetId(), 102);
  EXPECT_EQ(mapper.GetAt(1)->GetId(), 0);
  // Entry 2 was counted but never set, so it reads as null.
  EXPECT_EQ(mapper.GetAt(2), nullptr);

  mapper.GetAt(0)->SetId(7);
  EXPECT_EQ(sources.second.GetAt(2)->GetId(), 7);

  // Growing keeps the entries; copying copies them unchanged.
  mapper.SetEntriesCount(4);
  EXPECT_EQ(mapper.GetEntry(1).vector, &sources.first);
  // The copy takes over the source pointers and indices, not the shapes, so its entry 0 also sees
  // the id 7 written above.
  TVectorMapper<IShape> copy(mapper);
  EXPECT_EQ(copy.GetAt(0)->GetId(), 7);

  TConstVectorMapper<IShape> readOnly;
  readOnly.SetEntriesCount(1);
  readOnly.SetEntry(0, &sources.first, 1);
  EXPECT_EQ(readOnly.GetAt(0)->GetId(), 1);
}

TEST(TConstVectorMuxTest, JoinsTwoListsAndSwaps)
{
  CSources sources;
  TConstVectorMux<IShape> mux(&sources.first, &sources.second);
  EXPECT_EQ(mux.GetCount(), 5);
  EXPECT_EQ(mux.GetAt(1)->GetId(), 1);
  // The first list has two elements, so index 2 becomes index 0 of the second, id 100.
  EXPECT_EQ(mux.GetAt(2)->GetId(), 100);
  EXPECT_EQ(mux.GetAt(4)->GetId(), 102);

  mux.Swap();
  // With the three-element list in front, index 3 is now the start of the other list, id 0.
  EXPECT_EQ(mux.GetAt(0)->GetId(), 100);
  EXPECT_EQ(mux.GetAt(3)->GetId(), 0);

  // A missing list counts as empty, so index 0 falls through to the second.
  TConstVectorMux<IShape> half(nullptr, &sources.first);
  EXPECT_EQ(half.GetCount(), 2);
  EXPECT_EQ(half.GetAt(0)->GetId(), 0);
}
