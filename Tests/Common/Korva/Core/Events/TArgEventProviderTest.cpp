#include "Korva/Core/Events/TArgEventProvider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace Korva::Core;

// Logs its name and argument, then runs an optional action with the argument.
class CArgListener : public TIArgCommand<int>
{
public:
  CArgListener(std::string* log, char name) : m_log(log), m_name(name) {}
  void Execute(int argument) override
  {
    *m_log += m_name + std::to_string(argument);
    if (action)
      action(argument);
  }
  std::function<void(int)> action;

private:
  std::string* m_log;
  char m_name;
};

class TArgEventProviderTest : public testing::Test
{
protected:
  TArgEventProvider<int> provider;
  std::string log;
  CArgListener a{&log, 'A'};
  CArgListener b{&log, 'B'};
  CArgListener c{&log, 'C'};
};

TEST_F(TArgEventProviderTest, PassesTheArgumentInOrderAndCountsListeners)
{
  EXPECT_EQ(provider.GetListenersCount(), 0);
  provider.AddListener(a);
  provider.AddListener(&b);
  provider.AddListener(a);
  EXPECT_EQ(provider.GetListenersCount(), 3);
  provider.Notify(7);
  EXPECT_EQ(log, "A7B7A7");

  provider.RemoveListener(&a); // every entry of a
  EXPECT_EQ(provider.GetListenersCount(), 1);
  log.clear();
  provider.Notify(8);
  EXPECT_EQ(log, "B8");
}

TEST_F(TArgEventProviderTest, ListenersMayBeRemovedWhileNotifying)
{
  a.action = [&](int) { provider.RemoveListener(&b); };
  provider.AddListener(a);
  provider.AddListener(b);
  provider.AddListener(c);
  provider.Notify(1);
  EXPECT_EQ(log, "A1C1");
}

TEST_F(TArgEventProviderTest, NestedNotificationsEachReachEveryOtherListener)
{
  // Every notification carries its own argument, so the outer one goes on
  // after a nested one; the running listener is skipped by the nested one.
  b.action = [&](int argument) {
    if (argument == 1)
      provider.Notify(2);
  };
  provider.AddListener(a);
  provider.AddListener(b);
  provider.AddListener(c);
  provider.Notify(1);
  EXPECT_EQ(log, "A1B1A2C2C1");
}

TEST_F(TArgEventProviderTest, WalkDoesNotFollowAnEntryRemovedAheadOfItAndTakenAgain)
{
  // C holds the provider's inline entry, behind B, and is next when B
  // removes it and adds A: A takes that same entry at the end, after the
  // walk's last entry, so it runs from the next notification only.
  provider.AddListener(c);
  provider.AddListener(b);
  provider.RemoveListener(&c);
  provider.AddListener(c);
  b.action = [&](int) {
    provider.RemoveListener(&c);
    provider.AddListener(a);
    b.action = {};
  };
  provider.Notify(1);
  EXPECT_EQ(log, "B1");
  log.clear();
  provider.Notify(2);
  EXPECT_EQ(log, "B2A2");
}

} // namespace
