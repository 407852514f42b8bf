/*
 * Checks that a combined log forwards a message to its registered logs in the order they were
 * added, and that it only borrows them. The recording logs share one journal, so their relative
 * order shows in a single list.
 */
#include "Korva/CoreUtilities/CAggregateMessageLog.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korva::CoreUtilities {
namespace {
class CRecordingLog : public Core::IMessageLog
{
public:
  CRecordingLog(std::vector<std::string>& journal, const char* name) : m_journal(journal), m_name(name) {}
  void AddMessage(int type, const char* text, unsigned level) override
  {
    m_journal.push_back(m_name + ":" + std::to_string(type) + ":" + text + ":" + std::to_string(level));
  }

private:
  std::vector<std::string>& m_journal;
  std::string m_name;
};
} // namespace

TEST(CAggregateMessageLog, PassesEachMessageToEveryLogInOrderSkippingNull)
{
  std::vector<std::string> journal;
  CRecordingLog first(journal, "first");
  CRecordingLog second(journal, "second");
  CAggregateMessageLog log;
  log.AddLog(&first);
  log.AddLog(nullptr);
  log.AddLog(&second);
  log.AddMessage(1, "hello", 3);
  // Each entry reads name:type:text:level. The null log leaves no entry and does not keep the
  // message from the second one.
  EXPECT_EQ(journal, (std::vector<std::string>{"first:1:hello:3", "second:1:hello:3"}));

  log.RemoveLog(&first);
  journal.clear();
  log.AddMessage(0, "bye", 0);
  EXPECT_EQ(journal, (std::vector<std::string>{"second:0:bye:0"}));
}

TEST(CAggregateMessageLog, DoesNotOwnItsLogs)
{
  CMemMessageLog kept;
  {
    CAggregateMessageLog log;
    log.AddLog(&kept);
    log.AddMessage(2, "info", 0);
  }
  // The combined log is destroyed by now. Its message counts as the first of the two expected
  // below, and this one shows that its destructor left the borrowed log usable.
  kept.AddMessage(2, "still alive", 0);
  EXPECT_EQ(kept.GetMessageCount(2), 2);
}
} // namespace Korva::CoreUtilities
