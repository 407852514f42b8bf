// The log of the actions' runs: a message reaches the log the model has when
// it is delivered, on the model's thread; one from another thread waits for
// that thread, and one still waiting when the model goes never arrives.
#include "Korva/AppEngine/CustomActions/CActionRunLog.h"

#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Support/CQueueInvoker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Korva::AppEngine {
namespace {

std::vector<std::string> Texts(const CoreUtilities::CMemMessageLog& log)
{
  std::vector<std::string> texts;
  for (int i = 0; i < log.GetMessageCount(); ++i)
    texts.emplace_back(log.GetMessageText(i));
  return texts;
}

// A model's dictionary and thread (a queue this test runs, as a main loop
// would), and the two logs its owner may hand it.
class CActionRunLogTest : public ::testing::Test
{
protected:
  void AddFromAnotherThread(Core::IMessageLog& log, const char* text)
  {
    std::thread thread([&] { log.AddMessage(Core::IMessageLog::kWarning, text, 0); });
    thread.join();
  }

  Korva::Testing::COwnThreadQueueInvoker modelThread;
  CoreUtilities::CMemMessageLog first;
  CoreUtilities::CMemMessageLog second;
  CAppObjectsDictionary objects{&first};
};

TEST_F(CActionRunLogTest, OnTheModelsThreadAMessageGoesAtOnceToTheLogTheModelHasNow)
{
  CActionRunLog runLog(objects, &modelThread);
  runLog.AddMessage(Core::IMessageLog::kError, "one", 0);
  (void)objects.SetMessageLog(&second);
  runLog.AddMessage(Core::IMessageLog::kError, "two", 0);
  (void)objects.SetMessageLog(nullptr);
  runLog.AddMessage(Core::IMessageLog::kError, "dropped", 0);
  EXPECT_EQ(Texts(first), std::vector<std::string>{"one"});
  EXPECT_EQ(Texts(second), std::vector<std::string>{"two"});
  EXPECT_EQ(modelThread.GetQueuedCount(), 0u);
}

TEST_F(CActionRunLogTest, FromAnotherThreadAMessageWaitsForTheModelsThreadAndTheLogItHasThen)
{
  CActionRunLog runLog(objects, &modelThread);
  AddFromAnotherThread(runLog, "scanner failed");
  EXPECT_TRUE(Texts(first).empty()) << "never written from the other thread";
  // The owner changes the model's log before its thread gets to the message.
  (void)objects.SetMessageLog(&second);
  modelThread.RunAll();
  EXPECT_TRUE(Texts(first).empty());
  ASSERT_EQ(Texts(second), std::vector<std::string>{"scanner failed"});
  EXPECT_EQ(second.GetMessageType(0), Core::IMessageLog::kWarning);

  // Detached by then: nowhere.
  AddFromAnotherThread(runLog, "late");
  (void)objects.SetMessageLog(nullptr);
  modelThread.RunAll();
  EXPECT_EQ(second.GetMessageCount(), 1);
}

TEST_F(CActionRunLogTest, AMessageStillWaitingWhenTheModelGoesNeverArrives)
{
  auto runLog = std::make_unique<CActionRunLog>(objects, &modelThread);
  AddFromAnotherThread(*runLog, "after the model");
  ASSERT_EQ(modelThread.GetQueuedCount(), 1u);
  runLog.reset();
  modelThread.RunAll();
  EXPECT_TRUE(Texts(first).empty());
}

} // namespace
} // namespace Korva::AppEngine
