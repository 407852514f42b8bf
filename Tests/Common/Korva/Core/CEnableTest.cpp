/*
 * Checks that an enable flag starts out true and notifies per change of state, not per call.
 */
#include "Korva/Core/CEnable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Korva::Core;

struct CLogCommand : ICommand
{
  CLogCommand(std::string* log, char name) : m_log(log), m_name(name) {}
  void Execute() override { *m_log += m_name; }
  std::string* m_log;
  char m_name;
};

TEST(CEnableTest, NotifiesOnlyWhenTheStateChanges)
{
  CEnable enable;
  std::string log;
  CLogCommand listener(&log, 'E');
  enable.GetEnabledChangedEvent().AddListener(listener);
  EXPECT_TRUE(enable.IsEnabled());
  enable.SetEnabled(true);
  EXPECT_EQ(log, "");
  enable.SetEnabled(false);
  enable.SetEnabled(false);
  EXPECT_FALSE(enable.IsEnabled());
  enable.SetEnabled(true);
  // Of the calls true, false, false, true, only the second and fourth change the state, hence two
  // letters.
  EXPECT_EQ(log, "EE");
  enable.GetEnabledChangedEvent().RemoveListener(&listener);
}

} // namespace
