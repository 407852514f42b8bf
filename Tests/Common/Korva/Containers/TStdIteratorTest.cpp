/*
 * Drives the iterators over standard containers through the same protocol: Start or Last places
 * the walk, Next or Previous moves it, and IsDone must be asked before GetCurrent is used. A
 * converter chosen as template argument turns a stored element into what GetCurrent hands out: an
 * address, a key, a mapped value or an owned object. The tests walk lists, maps, a set and
 * vectors, and check that a finished walk stays finished and that pointers lead to the container's
 * own elements.
 */
#include "Korva/Containers/TStd2WaysIterator.h"
#include "Korva/Containers/TStdConstIterator.h"
#include "Korva/Containers/TStdConstValueIterator.h"
#include "Korva/Containers/TStdIterator.h"
#include "Korva/Containers/TStdReverseIterator.h"

#include "Common/Korva/Containers/TestElements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Korva::Containers;
using Korva::Testing::CShape;
using Korva::Testing::IShape;

namespace {

// Takes the iterator by reference, so the caller can go on to test the same object in its done
// state. Since it begins with Start, an iterator that was walked before can be passed again.
template <class Iterator>
std::vector<int> WalkIds(Iterator& iterator)
{
  std::vector<int> ids;
  for (iterator.Start(); !iterator.IsDone(); iterator.Next())
    ids.push_back(iterator.GetCurrent()->GetId());
  return ids;
}

// Hands out the text of a std::string key.
struct CKeyText
{
  template <class Entry>
  static const char* Convert(const Entry& entry)
  {
    // Points into the key inside the map, not into a copy, so the text lasts only as long as the
    // entry does.
    return entry.first.c_str();
  }
};

// Hands out the object a map entry owns.
struct CObject
{
  template <class Entry>
  static CShape* Convert(const Entry& entry)
  {
    // The map's unique_ptr keeps ownership; the walk only borrows the object.
    return entry.second.get();
  }
};

} // namespace

TEST(TStdIteratorTest, WalksAListForwardsAndBackwards)
{
  std::list<CShape> shapes;
  for (int id : {1, 2, 3})
    shapes.emplace_back(id);

  // The list holds shapes by value, so the converter hands out each element's address. That is why
  // SetId(10) through GetCurrent below shows up in shapes.front().
  TStdIterator<IShape, std::list<CShape>, TStdAddressConverter> forwards(&shapes);
  EXPECT_TRUE(forwards.IsDone()) << "not started yet";
  EXPECT_EQ(WalkIds(forwards), (std::vector<int>{1, 2, 3}));
  // Past the end it stays done and hands out nothing.
  forwards.Next();
  EXPECT_TRUE(forwards.IsDone());
  EXPECT_EQ(forwards.GetCurrent(), nullptr);

  forwards.Start();
  forwards.GetCurrent()->SetId(10);
  forwards.Close();
  EXPECT_TRUE(forwards.IsDone());
  EXPECT_EQ(shapes.front().GetId(), 10);

  TStdReverseIterator<IShape, std::list<CShape>, TStdAddressConverter> backwards(&shapes);
  // The first shape was renumbered from 1 to 10 above, so the reverse walk ends with 10.
  EXPECT_EQ(WalkIds(backwards), (std::vector<int>{3, 2, 10}));

  const std::list<CShape>& constShapes = shapes;
  TStdConstIterator<IShape, std::list<CShape>, TStdAddressConverter> readOnly(&constShapes);
  EXPECT_EQ(WalkIds(readOnly), (std::vector<int>{10, 2, 3}));

  std::list<CShape> empty;
  TStdIterator<IShape, std::list<CShape>, TStdAddressConverter> none(&empty);
  none.Start();
  EXPECT_TRUE(none.IsDone());
}

TEST(TStdIteratorTest, WalksTheObjectsOfAHashMap)
{
  std::unordered_map<std::string, std::unique_ptr<CShape>> dictionary;
  dictionary["a"] = std::make_unique<CShape>(1);
  dictionary["b"] = std::make_unique<CShape>(2);
  dictionary["c"] = std::make_unique<CShape>(3);

  TStdIterator<IShape, decltype(dictionary), CObject> objects(&dictionary);
  std::vector<int> ids = WalkIds(objects);
  // An unordered_map promises no order, so the ids are sorted before they are compared.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));

  // Names and objects walk the entries in the same order.
  TStdConstValueIterator<const char*, decltype(dictionary), CKeyText> names(&dictionary);
  names.Start();
  for (objects.Start(); !objects.IsDone(); objects.Next(), names.Next())
  {
    // Stops the test instead of going on: names hands out null once done, and the lookup below
    // must not build a std::string from null.
    ASSERT_FALSE(names.IsDone());
    EXPECT_EQ(dictionary.at(names.GetCurrent()).get(), objects.GetCurrent());
  }
  EXPECT_TRUE(names.IsDone());
  EXPECT_EQ(names.GetCurrent(), nullptr);
}

TEST(TStdConstValueIteratorTest, KeysAndValuesOfOrderedContainers)
{
  // The entries are written with key 3 first, but std::map sorts by key, so both walks meet key 1
  // with its value 1.5 before key 3 with 0.5.
  const std::map<int, double> map = {{3, 0.5}, {1, 1.5}};
  TStdConstValueIterator<int, std::map<int, double>, TStdMapKeyConverter> keys(&map);
  TStdConstValueIterator<double, std::map<int, double>, TStdMapValueConverter> values(&map);
  std::vector<int> keyList;
  std::vector<double> valueList;
  for (keys.Start(); !keys.IsDone(); keys.Next())
    keyList.push_back(keys.GetCurrent());
  for (values.Start(); !values.IsDone(); values.Next())
    valueList.push_back(values.GetCurrent());
  EXPECT_EQ(keyList, (std::vector<int>{1, 3}));
  EXPECT_EQ(valueList, (std::vector<double>{1.5, 0.5}));

  const std::set<int> set = {9, 4};
  // Without a converter argument the walk hands out the element itself; the set sorts 9 and 4, so
  // 4 comes first.
  TStdConstValueIterator<int, std::set<int>> elements(&set);
  elements.Start();
  EXPECT_EQ(elements.GetCurrent(), 4);
}

TEST(TStd2WaysIteratorTest, BothWaysAndTheEmptyVector)
{
  std::vector<CShape*> empty;
  TStd2WaysIterator<IShape, std::vector<CShape*>> none(&empty);
  none.Start();
  EXPECT_TRUE(none.IsDone());
  // An empty vector has no last element to step back to from its end, so Last must give a done
  // walk just as Start does.
  none.Last();
  EXPECT_TRUE(none.IsDone());

  CShape a(1);
  CShape b(2);
  std::vector<CShape*> one = {&a};
  TStd2WaysIterator<IShape, std::vector<CShape*>> single(&one);
  single.Last();
  EXPECT_EQ(single.GetCurrent(), &a);
  // A standard container has no position before its first element, so stepping back from &a must
  // end the walk without moving an iterator below begin.
  single.Previous();
  EXPECT_TRUE(single.IsDone());
  // Once the walk has run off the front, moving either way must not bring it back to &a.
  single.Previous();
  single.Next();
  EXPECT_TRUE(single.IsDone());

  std::vector<CShape*> two = {&a, &b};
  TStd2WaysIterator<IShape, std::vector<CShape*>> both(&two);
  std::vector<int> ids;
  for (both.Last(); !both.IsDone(); both.Previous())
    ids.push_back(both.GetCurrent()->GetId());
  EXPECT_EQ(ids, (std::vector<int>{2, 1}));
  both.Start();
  both.Next();
  EXPECT_EQ(both.GetCurrent(), &b);
  both.Next();
  EXPECT_TRUE(both.IsDone());
}
