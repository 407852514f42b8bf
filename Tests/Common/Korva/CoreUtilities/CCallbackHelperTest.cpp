/*
 * Checks that a scoped helper attaches a command to an event provider and detaches it at the end
 * of the scope without deleting it.
 */
#include "Korva/CoreUtilities/CCallbackHelper.h"

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"

#include <gtest/gtest.h>

namespace {

using namespace Korva;

struct CCounter
{
  void Count() { ++count; }
  int count = 0;
};

TEST(CCallbackHelperTest, ListensForItsScopeAndLeavesTheCommandAlive)
{
  Core::CEventProvider provider;
  CCounter counter;
  auto* command = new Core::TCommand<CCounter>(&counter, &CCounter::Count);
  {
    CoreUtilities::CCallbackHelper helper(provider, command);
    provider.Notify();
    EXPECT_EQ(counter.count, 1);
  }
  // Nobody listens any more, so the count stays at 1.
  provider.Notify();
  EXPECT_EQ(counter.count, 1);
  command->Execute(); // still a live object
  EXPECT_EQ(counter.count, 2);
  delete command;
}

} // namespace
