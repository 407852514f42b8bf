/*
 * Drives the key events manager with made-up key events and checks which listeners hear them. A
 * test gets an event from the manager by a filter pointer, adds recorders to it, then sends keys
 * through Notify or asks Accepts. Recorders append a letter to a shared string, so its text gives
 * both the number and the order of the calls. The manager works with plain pointers here, so tests
 * detach listeners or order lifetimes around it.
 */
#include "Korva/GUI/CKeyEventsManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::GUI {
namespace {

// The character defaults to -1 for keys that type nothing, such as Enter; a character key passes
// its own, such as 'A'.
class CFakeKeyEvent : public IKeyEvent
{
public:
  explicit CFakeKeyEvent(Keys::EVirtualKey key, int character = -1) : m_key(key), m_character(character) {}
  INativeEvent* GetNativeEvent() const override { return nullptr; }
  Keys::EVirtualKey GetKeyCode() const override { return m_key; }
  int GetCharacter() const override { return m_character; }
  const char* GetCharacters() const override { return nullptr; }
  bool IsModifierDown(int) const override { return false; }
  bool IsNativeKeyEvent() const override { return false; }

private:
  Keys::EVirtualKey m_key;
  int m_character;
};

class CKeyFilter : public IKeyEventFilter
{
public:
  explicit CKeyFilter(Keys::EVirtualKey key) : m_key(key) {}
  bool Accepts(const IKeyEvent& event) override
  {
    // Counts every question, whatever the answer, so a test can tell how often the manager
    // consulted the filter.
    ++asked;
    return event.GetKeyCode() == m_key;
  }
  int asked = 0;

private:
  Keys::EVirtualKey m_key;
};

class CRecorder : public Core::TIArgCommand<const IKeyEvent&>
{
public:
  CRecorder(std::string& log, char name) : m_log(log), m_name(name) {}
  void Execute(const IKeyEvent&) override { m_log += m_name; }

private:
  std::string& m_log;
  char m_name;
};

TEST(CKeyEventsManager, EmptyChainWantsNothing)
{
  CKeyEventsManager manager;
  CFakeKeyEvent enter(Keys::kKeyEnter);
  EXPECT_FALSE(manager.Accepts(enter));
  // There is nothing to compare afterwards: the call just has to return with no entries to walk.
  manager.Notify(enter);
}

TEST(CKeyEventsManager, SharedFilterReachesListenersInOrderAndIsAskedOnce)
{
  CKeyEventsManager manager;
  CKeyFilter enterOnly(Keys::kKeyEnter);
  std::string log;
  CRecorder first(log, 'a');
  CRecorder second(log, 'b');
  manager.GetKeyEvent(&enterOnly).AddListener(&first);
  // The same filter address leads to the same entry, so the filter is asked once for two
  // listeners.
  manager.GetKeyEvent(&enterOnly).AddListener(&second);
  CFakeKeyEvent enter(Keys::kKeyEnter);
  CFakeKeyEvent esc(Keys::kKeyEsc);
  manager.Notify(enter);
  EXPECT_EQ(log, "ab");
  // This has to be checked before the Accepts calls below, which may ask the filter again.
  EXPECT_EQ(enterOnly.asked, 1);
  EXPECT_TRUE(manager.Accepts(enter));
  EXPECT_FALSE(manager.Accepts(esc)); // not consumed: it reaches the platform
  manager.Notify(esc);
  EXPECT_EQ(log, "ab");
  // The recorders are declared after the manager and so destroyed before it; detaching them leaves
  // it no pointer to a dead listener.
  manager.GetKeyEvent(&enterOnly).RemoveListener(&first);
  manager.GetKeyEvent(&enterOnly).RemoveListener(&second);
}

TEST(CKeyEventsManager, NullFilterTakesEveryKeyAndDeadEntriesVanish)
{
  CKeyEventsManager manager;
  std::string log;
  CRecorder all(log, 'x');
  manager.GetKeyEvent(nullptr).AddListener(&all);
  CFakeKeyEvent character(Keys::kKeyCharacter, 'A');
  EXPECT_TRUE(manager.Accepts(character));
  manager.GetKeyEvent(nullptr).RemoveListener(&all);
  CKeyFilter enterOnly(Keys::kKeyEnter);
  manager.GetKeyEvent(&enterOnly); // never given a listener
  EXPECT_FALSE(manager.Accepts(character));
  // Enter is the key this filter would accept, so a surviving entry would have raised the count.
  manager.Notify(CFakeKeyEvent(Keys::kKeyEnter));
  EXPECT_EQ(enterOnly.asked, 0); // its entry was removed by the walk
  EXPECT_EQ(log, "");
}

} // namespace
} // namespace Korva::GUI

namespace Korva::GUI {
namespace {
// A key binding that subscribes another one when it is told about a key.
class CSubscriber : public Core::TIArgCommand<const IKeyEvent&>
{
public:
  CSubscriber(CKeyEventsManager& manager, std::vector<std::unique_ptr<CKeyFilter>>& filters, CRecorder& late)
    : m_manager(manager), m_filters(filters), m_late(late)
  {
  }
  void Execute(const IKeyEvent&) override
  {
    for (int i = 0; i < 64; ++i)
    {
      // The filters live on the heap, so the addresses given to the manager stay valid while the
      // vector grows.
      m_filters.push_back(std::make_unique<CKeyFilter>(Keys::kKeyEsc));
      m_manager.GetKeyEvent(m_filters.back().get()).AddListener(&m_late);
    }
  }

private:
  CKeyEventsManager& m_manager;
  std::vector<std::unique_ptr<CKeyFilter>>& m_filters;
  CRecorder& m_late;
};

TEST(CKeyEventsManager, ListenersMaySubscribeDuringAWalk)
{
  // Declared outside the block so that the filters outlive the manager that holds their addresses.
  std::vector<std::unique_ptr<CKeyFilter>> filters;
  {
    CKeyEventsManager manager;
    std::string log;
    CRecorder late(log, 'l');
    CSubscriber subscriber(manager, filters, late);
    manager.GetKeyEvent(nullptr).AddListener(&subscriber);
    manager.Notify(CFakeKeyEvent(Keys::kKeyEnter));
    EXPECT_TRUE(manager.Accepts(CFakeKeyEvent(Keys::kKeyEsc)));
  }
}
} // namespace
} // namespace Korva::GUI
