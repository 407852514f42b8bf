/*
 * Checks a dictionary from names to objects that reports additions and removals to listeners. An
 * entry is either owned, and destroyed on removal, or borrowed and left to the caller. A removal
 * notifies first and drops the entry afterwards, so a listener can still look it up and may even
 * remove other entries. Live objects are counted through a shared variable, which shows leaks as
 * well as double deletion.
 */
#include "Korva/Runtime/CDynamicObjectsDictionary.h"

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Containers/IIterator.h"
#include "Korva/Core/Events/ICommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Korva::Runtime {
namespace {
// The tests tell objects apart by address and count, so both look-ups may answer null.
class CObject : public virtual IDynamicObject
{
public:
  explicit CObject(int* alive) : m_alive(alive) { ++*m_alive; }
  ~CObject() override { --*m_alive; }
  const void* GetInterface(const char*) const override { return nullptr; }
  void* GetInterface(const char*) override { return nullptr; }

private:
  int* m_alive;
};

using CEntry = IConstDynamicObjectsDictionary::Entry;

class CListener : public virtual Core::TIArgCommand<CEntry&>
{
public:
  explicit CListener(std::function<void(CEntry&)> onEntry = {}) : m_onEntry(std::move(onEntry)) {}
  void Execute(CEntry& entry) override
  {
    // The name is copied as text, so the list stays valid once the entry is gone.
    names.emplace_back(entry.name);
    if (m_onEntry)
      m_onEntry(entry);
  }
  std::vector<std::string> names;

private:
  std::function<void(CEntry&)> m_onEntry;
};
} // namespace

TEST(CDynamicObjectsDictionaryTest, ATakenNameRefusesAndDestroysTheNewObject)
{
  int alive = 0;
  CDynamicObjectsDictionary dictionary;
  CListener added;
  dictionary.GetAddedEvent().AddListener(added);
  auto* first = new CObject(&alive);
  EXPECT_TRUE(dictionary.AddObject("gain", first, true));
  EXPECT_FALSE(dictionary.AddObject("gain", new CObject(&alive), true));
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(dictionary.GetObject("gain"), first);
  EXPECT_EQ(dictionary.GetObject("Gain"), nullptr);
  EXPECT_EQ(dictionary.GetObject(nullptr), nullptr);
  // The refused second object raised no event.
  EXPECT_EQ(added.names, (std::vector<std::string>{"gain"}));

  EXPECT_TRUE(dictionary.AddObject(nullptr, new CObject(&alive), true)); // the empty name
  EXPECT_NE(dictionary.GetObject(""), nullptr);
}

TEST(CDynamicObjectsDictionaryTest, RemovedListenersStillFindTheEntry)
{
  int alive = 0;
  // Declared before the dictionary, so it outlives the entry that borrows it.
  CObject borrowed(&alive);
  CDynamicObjectsDictionary dictionary;
  dictionary.AddObject("owned", new CObject(&alive), true);
  dictionary.AddObject("borrowed", &borrowed, false);
  std::vector<bool> foundDuringNotification;
  CListener removed(
      [&](CEntry& entry) { foundDuringNotification.push_back(dictionary.GetObject(entry.name) == entry.object); });
  dictionary.GetRemovedEvent().AddListener(removed);

  dictionary.RemoveObject("owned");
  dictionary.RemoveObject("borrowed");
  // Neither this name nor null has an entry, so the listener hears of two removals and not four.
  dictionary.RemoveObject("unknown");
  dictionary.RemoveObject(nullptr);
  EXPECT_EQ(foundDuringNotification, (std::vector<bool>{true, true}));
  EXPECT_EQ(dictionary.GetObject("owned"), nullptr);
  EXPECT_EQ(alive, 1); // the borrowed one survives
}

TEST(CDynamicObjectsDictionaryTest, DetachHandsTheObjectBack)
{
  int alive = 0;
  CDynamicObjectsDictionary dictionary;
  auto* object = new CObject(&alive);
  dictionary.AddObject("x", object, true);
  // The starting -1 shows that a missing name leaves the flag untouched; a successful detach
  // writes 1 for an owned object.
  int owned = -1;
  EXPECT_EQ(dictionary.DetachObject("missing", &owned), nullptr);
  EXPECT_EQ(owned, -1);
  EXPECT_EQ(dictionary.DetachObject("x", &owned), object);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(dictionary.GetCount(), 0);
  // Detaching passed ownership to the caller, who has to delete the object.
  delete object;
}

TEST(CDynamicObjectsDictionaryTest, ClearAndDestructionNotifyEveryEntry)
{
  int alive = 0;
  // Declared outside the block because the dictionary still notifies it from its destructor, for
  // the entry d.
  CListener removed;
  {
    CDynamicObjectsDictionary dictionary;
    dictionary.GetRemovedEvent().AddListener(removed);
    for (const char* name : {"a", "b", "c"})
      dictionary.AddObject(name, new CObject(&alive), true);
    dictionary.Clear();
    EXPECT_EQ(removed.names.size(), 3u);
    EXPECT_EQ(alive, 0);
    dictionary.AddObject("d", new CObject(&alive), true);
  }
  EXPECT_EQ(removed.names.size(), 4u);
  EXPECT_EQ(alive, 0);
}

// A removed listener that removes other entries itself must not break the
// walk of Clear.
TEST(CDynamicObjectsDictionaryTest, ListenersMayChangeTheDictionaryWhileItClears)
{
  int alive = 0;
  CDynamicObjectsDictionary dictionary;
  for (const char* name : {"a", "b", "c", "d"})
    dictionary.AddObject(name, new CObject(&alive), true);
  // The listener skips just the entry it was told about, so its nested removals can name an entry
  // whose own removal is under way. Each object must still be destroyed once: a second deletion
  // would take the count below 0.
  CListener removed([&](CEntry& entry) {
    for (const char* name : {"a", "b", "c", "d"})
      if (std::string(name) != entry.name)
        dictionary.RemoveObject(name);
  });
  dictionary.GetRemovedEvent().AddListener(removed);
  dictionary.Clear();
  EXPECT_EQ(dictionary.GetCount(), 0);
  EXPECT_EQ(alive, 0);
}

TEST(CDynamicObjectsDictionaryTest, IteratorsWalkTheSameEntries)
{
  int alive = 0;
  CDynamicObjectsDictionary dictionary;
  for (const char* name : {"a", "b", "c"})
    dictionary.AddObject(name, new CObject(&alive), true);
  std::unique_ptr<Containers::IIterator<IDynamicObject>> objects(dictionary.CreateIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(dictionary.CreateNamesIterator());
  // A set, since the order of the walk does not matter here; what counts is that both iterators
  // follow the same one.
  std::set<std::string> seen;
  for (objects->Start(), names->Start(); !objects->IsDone(); objects->Next(), names->Next())
  {
    EXPECT_EQ(dictionary.GetObject(names->GetCurrent()), objects->GetCurrent());
    seen.insert(names->GetCurrent());
  }
  // The loop watches the objects iterator, so this checks that the names ended at the same step.
  // Past the end the current object is null.
  EXPECT_TRUE(names->IsDone());
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
  EXPECT_EQ(objects->GetCurrent(), nullptr);
}
} // namespace Korva::Runtime
