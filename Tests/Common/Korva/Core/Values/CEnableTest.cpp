/*
 * Checks that a new object starts enabled and reports only real transitions.
 */
#include "Korva/Core/Values/CEnable.h"

#include "Common/Korva/Core/LogListener.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Korva::Core;
using Korva::Testing::CLogListener;

TEST(CEnableTest, NotifiesOnlyWhenTheStateChanges)
{
  CEnable enable;
  std::string log;
  CLogListener listener(&log, 'E');
  enable.GetEnabledChangedEvent().AddListener(listener);
  EXPECT_TRUE(enable.IsEnabled());
  enable.SetEnabled(true);
  EXPECT_EQ(log, "");
  enable.SetEnabled(false);
  enable.SetEnabled(false);
  EXPECT_FALSE(enable.IsEnabled());
  enable.SetEnabled(true);
  // Of the four calls only true to false and false to true count; each adds one 'E'.
  EXPECT_EQ(log, "EE");
  enable.GetEnabledChangedEvent().RemoveListener(&listener);
}

} // namespace
