/*
 * Runs a forward iterator over plain C arrays through its full cycle of Start, IsDone, GetCurrent
 * and Next. Walk copies what each step hands out into strings, so one expected list checks order,
 * count and conversion together. The tests also fix the states outside a walk: done before Start,
 * after the end, after Close, and for null or zero-length arrays.
 */
#include "Korva/Containers/TConstValueIteratorCArrayAdapter.h"
#include "Korva/Core/Text/CCharString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korva::Containers {
namespace {

template <class Iterator>
std::vector<std::string> Walk(Iterator& iterator)
{
  std::vector<std::string> values;
  for (iterator.Start(); !iterator.IsDone(); iterator.Next())
    values.emplace_back(iterator.GetCurrent());
  return values;
}

TEST(TConstValueIteratorCArrayAdapter, WalksTextsAndStringsOfAPlainArray)
{
  const char* const names[] = {"locked", "persistent", "read_only"};
  TConstValueIteratorCArrayAdapter<const char*> texts(names, 3);
  EXPECT_TRUE(texts.IsDone()) << "done until started";
  EXPECT_EQ(Walk(texts), (std::vector<std::string>{"locked", "persistent", "read_only"}));
  EXPECT_TRUE(texts.IsDone());
  texts.Next();
  EXPECT_TRUE(texts.IsDone()) << "stays done past the end";

  const Core::CCharString types[] = {Core::CCharString("Korva.ObjectData")};
  // The array stores CCharString while the walk hands out const char*, so the converter in the
  // third argument has to bridge the two.
  TConstValueIteratorCArrayAdapter<const char*, Core::CCharString, TCArrayTextConverter> strings(types, 1);
  EXPECT_EQ(Walk(strings), (std::vector<std::string>{"Korva.ObjectData"}));
}

TEST(TConstValueIteratorCArrayAdapter, CloseNullAndEmptyArraysAreDone)
{
  const char* const names[] = {"a", "b"};
  TConstValueIteratorCArrayAdapter<const char*> iterator(names, 2);
  iterator.Start();
  iterator.Close();
  EXPECT_TRUE(iterator.IsDone());
  iterator.Next();
  EXPECT_TRUE(iterator.IsDone()) << "a closed walk does not restart by Next";
  iterator.Start();
  EXPECT_STREQ(iterator.GetCurrent(), "a");

  // The count says 3, but a null array has nothing to read, so Start must ignore the count and
  // leave the walk done.
  TConstValueIteratorCArrayAdapter<const char*> none(nullptr, 3);
  none.Start();
  EXPECT_TRUE(none.IsDone());
  TConstValueIteratorCArrayAdapter<const char*> empty(names, 0);
  empty.Start();
  EXPECT_TRUE(empty.IsDone());
}

} // namespace
} // namespace Korva::Containers
