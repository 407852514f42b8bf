/*
 * Checks an in-memory log that keeps a copy of each message and counts or removes messages by
 * type. Indexes run over the messages that are left, and one outside the range gives type -1 or an
 * empty text.
 */
#include "Korva/CoreUtilities/CMemMessageLog.h"

#include <gtest/gtest.h>

namespace Korva::CoreUtilities {
TEST(CMemMessageLog, CountsByTypeAndRemovesOneTypeKeepingTheOrder)
{
  CMemMessageLog log;
  log.AddMessage(0, "e1", 0);
  log.AddMessage(2, "i1", 5);
  log.AddMessage(0, "e2", 0xFFFFFFFFu); // every level is kept by default
  log.AddMessage(1, "w1", 1);
  EXPECT_EQ(log.GetMessageCount(), 4);
  EXPECT_EQ(log.GetMessageCount(0), 2);
  EXPECT_EQ(log.GetMessageCount(1), 1);
  EXPECT_EQ(log.GetMessageCount(3), 0);

  log.AddMessage(7, "other type", 0);
  EXPECT_EQ(log.GetMessageCount(7), 1);
  log.RemoveMessages(7);

  // Takes e1 and e2 out of e1, i1, e2, w1, which moves i1 to index 0 and w1 to index 1.
  log.RemoveMessages(0);
  ASSERT_EQ(log.GetMessageCount(), 2);
  EXPECT_EQ(log.GetMessageCount(0), 0);
  EXPECT_EQ(log.GetMessageCount(2), 1);
  EXPECT_EQ(log.GetMessageType(0), 2);
  EXPECT_STREQ(log.GetMessageText(0), "i1");
  EXPECT_EQ(log.GetMessageType(1), 1);
  EXPECT_STREQ(log.GetMessageText(1), "w1");
  EXPECT_EQ(log.GetMessageType(2), -1);
  EXPECT_STREQ(log.GetMessageText(-1), "");

  // The counts by type must be reset along with the messages, or w2 would be counted on top of w1
  // below.
  log.Clear();
  EXPECT_EQ(log.GetMessageCount(), 0);
  EXPECT_EQ(log.GetMessageCount(1), 0);
  log.AddMessage(1, "w2", 0);
  EXPECT_EQ(log.GetMessageCount(1), 1);
}

TEST(CMemMessageLog, CopiesTheText)
{
  CMemMessageLog log;
  char text[] = "original";
  log.AddMessage(1, text, 0);
  text[0] = 'X';
  log.AddMessage(1, nullptr, 0);
  EXPECT_STREQ(log.GetMessageText(0), "original");
  EXPECT_STREQ(log.GetMessageText(1), "");
}
} // namespace Korva::CoreUtilities
