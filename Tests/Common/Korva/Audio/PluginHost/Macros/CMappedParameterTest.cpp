#include "Korva/Audio/PluginHost/Macros/CMappedParameter.h"

#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include "Support/CQueueInvoker.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {

using DataModel::Objects::CCaptureParam;
using Korva::Testing::CQueueInvoker;

// Counts one event's notifications while it lives.
class CCount
{
public:
  explicit CCount(Core::IEventProvider& event) : m_event(event) { m_event.AddListener(m_command); }
  CCount(const CCount&) = delete;
  CCount& operator=(const CCount&) = delete;
  ~CCount() { m_event.RemoveListener(&m_command); }
  int Get() const { return m_count; }

private:
  void Count() { ++m_count; }

  Core::IEventProvider& m_event;
  Core::TCommand<CCount> m_command{this, &CCount::Count};
  int m_count = 0;
};

template <class Param>
void SetRange(Param& param, double min, double max)
{
  param.GetWritableInfo().SetMin(min);
  param.GetWritableInfo().SetMax(max);
}

// A hosted parameter over -10..10 and a macro over 0..100, as the product's
// controls are; positions are what the mapping speaks.
class CMappedParameterTest : public ::testing::Test
{
protected:
  CMappedParameterTest()
  {
    SetRange(hosted, -10.0, 10.0);
    SetRange(macro, 0.0, 100.0);
  }

  static double HostedValue(double position) { return -10.0 + 20.0 * position; }
  double MacroPosition() const { return macro.GetValue() / 100.0; }

  std::unique_ptr<CMappedParameter> Map(int curve, double min, double max)
  {
    return std::make_unique<CMappedParameter>(&invoker, &hosted, &macro, curve, min, max);
  }
  // One gesture on the hosted parameter, on a thread of its own as a
  // plug-in's editor would make it.
  void MoveHostedOnAnotherThread(std::initializer_list<double> positions)
  {
    const std::vector<double> values(positions);
    std::thread mover([&] {
      hosted.BeginCapture();
      for (const double position : values)
        hosted.SetValue(HostedValue(position));
      hosted.EndCapture();
    });
    mover.join();
  }

  CQueueInvoker invoker;
  CCaptureParam hosted;
  CCaptureParam macro;
  CCount macroBegins{macro.GetBeginCaptureEvent()};
  CCount macroEnds{macro.GetEndCaptureEvent()};
  CCount macroChanges{macro.GetValueChangedEvent()};
};

TEST_F(CMappedParameterTest, AMovedHostedParameterDrivesItsMacroBackInOneCapture)
{
  struct SCase
  {
    const char* what;
    int curve;
    double min;
    double max;
    double macroBefore; // r, the macro's position before the move
    double hostedAfter; // the last position of the gesture
    double expected;
  };
  const SCase cases[] = {
      {"linear inside the range", 0, 0.2, 0.6, 0.0, 0.4, 0.5},
      {"linear above the range clamps", 0, 0.2, 0.6, 0.0, 0.9, 1.0},
      {"linear below the range clamps", 0, 0.2, 0.6, 0.7, 0.1, 0.0},
      {"inverted range", 0, 0.8, 0.2, 0.0, 0.65, 0.25},
      {"min equal to max gives min", 0, 0.3, 0.3, 0.9, 0.8, 0.3},
      {"square", 1, 0.0, 1.0, 0.0, 0.25, 0.5},
      {"inverted square", 2, 0.0, 1.0, 0.0, 0.75, 0.5},
      {"triangle, macro on the left", 5, 0.0, 1.0, 0.2, 0.6, 0.3},
      {"triangle, macro on the right", 5, 0.0, 1.0, 0.5, 0.6, 0.7},
      {"peak, macro on the left", 7, 0.0, 1.0, 0.1, 0.64, 0.4},
      {"peak, macro on the right", 7, 0.0, 1.0, 0.9, 0.64, 0.6},
      {"unknown curve is linear", 9, 0.0, 1.0, 0.0, 0.35, 0.35},
  };
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(test.what);
    macro.SetValue(test.macroBefore * 100.0);
    const int beginsBefore = macroBegins.Get();
    const int endsBefore = macroEnds.Get();
    auto mapped = Map(test.curve, test.min, test.max);
    // Earlier positions of the gesture stay on the macro's side of curves 5-7.
    MoveHostedOnAnotherThread({test.hostedAfter * 0.5, test.hostedAfter * 0.9, test.hostedAfter});
    EXPECT_NEAR(MacroPosition(), test.macroBefore, 1e-12) << "the macro moves only on the model's thread";
    invoker.RunAll();
    EXPECT_NEAR(MacroPosition(), test.expected, 1e-9);
    EXPECT_EQ(macroBegins.Get() - beginsBefore, 1);
    EXPECT_EQ(macroEnds.Get() - endsBefore, 1);
    EXPECT_FALSE(macro.IsCapturing());
    CParameterListener::DisconnectAndDelete(mapped.release(), &invoker);
    invoker.RunAll();
  }
}

TEST_F(CMappedParameterTest, ChangesOutsideACaptureLeaveTheMacroAlone)
{
  macro.SetValue(40.0);
  auto mapped = Map(0, 0.0, 1.0);
  const int changesBefore = macroChanges.Get();
  std::thread automation([&] {
    hosted.SetValue(HostedValue(0.9));
    hosted.SetValue(HostedValue(0.1));
  });
  automation.join();
  EXPECT_EQ(invoker.GetQueuedCount(), 0u);
  invoker.RunAll();
  EXPECT_EQ(macro.GetValue(), 40.0);
  EXPECT_EQ(macroChanges.Get(), changesBefore);
}

TEST_F(CMappedParameterTest, ADisabledListenerPostsNothing)
{
  macro.SetValue(40.0);
  auto mapped = Map(0, 0.0, 1.0);
  mapped->SetEnabled(false);
  MoveHostedOnAnotherThread({0.2, 0.9});
  EXPECT_EQ(invoker.GetQueuedCount(), 0u);
  EXPECT_EQ(macroBegins.Get(), 0);
  mapped->SetEnabled(true);
  MoveHostedOnAnotherThread({0.6});
  invoker.RunAll();
  EXPECT_NEAR(MacroPosition(), 0.6, 1e-9);
}

TEST_F(CMappedParameterTest, DisconnectStopsEventsAndEndsTheMacrosOpenCapture)
{
  auto mapped = Map(0, 0.0, 1.0);
  hosted.BeginCapture();
  hosted.SetValue(HostedValue(0.3));
  invoker.RunAll();
  ASSERT_TRUE(macro.IsCapturing());
  EXPECT_NEAR(MacroPosition(), 0.3, 1e-9);

  // A change queued before Disconnect reaches a listener without a target.
  hosted.SetValue(HostedValue(0.8));
  mapped->Disconnect();
  EXPECT_FALSE(macro.IsCapturing());
  EXPECT_EQ(macroEnds.Get(), 1);
  EXPECT_EQ(mapped->GetSource(), nullptr);
  EXPECT_EQ(mapped->GetTarget(), nullptr);
  invoker.RunAll();
  EXPECT_NEAR(MacroPosition(), 0.3, 1e-9);

  hosted.SetValue(HostedValue(0.6));
  hosted.EndCapture();
  hosted.BeginCapture();
  EXPECT_EQ(invoker.GetQueuedCount(), 0u);
  mapped->Disconnect(); // again: nothing more to do
  EXPECT_EQ(macroEnds.Get(), 1);
}

TEST_F(CMappedParameterTest, ASourceCapturingAtConstructionBeginsTheMacrosCaptureAtOnce)
{
  macro.SetValue(20.0);
  hosted.BeginCapture();
  auto mapped = Map(0, 0.0, 1.0);
  EXPECT_TRUE(macro.IsCapturing());
  EXPECT_EQ(macroBegins.Get(), 1);
  // The gesture under way is not followed, but its end closes the capture.
  hosted.SetValue(HostedValue(0.7));
  hosted.EndCapture();
  invoker.RunAll();
  EXPECT_EQ(macro.GetValue(), 20.0);
  EXPECT_FALSE(macro.IsCapturing());
  EXPECT_EQ(macroEnds.Get(), 1);
}

// A plug-in keeps moving its parameter while the model's thread replays the
// events and switches a listener, then deletes the listeners mid-gesture: nothing runs on a deleted
// listener (the sanitizer builds watch), and the macro ends outside a capture.
TEST_F(CMappedParameterTest, ListenersDeletedWhileTheirParameterMovesRunNothingAfterwards)
{
  System::CCriticalSection lock;
  DataModel::Objects::CMTCaptureParam moving(&lock);
  SetRange(moving, 0.0, 1.0);
  std::vector<std::unique_ptr<CParameterListener>> listeners;
  for (int i = 0; i < 4; ++i)
    listeners.push_back(std::make_unique<CMappedParameter>(&invoker, &moving, &macro, i, 0.0, 1.0));
  std::atomic<bool> stop{false};
  std::atomic<int> gestures{0};
  std::thread plugin([&] {
    for (int step = 0; !stop.load(); ++step)
    {
      moving.BeginCapture();
      moving.SetValue((step % 100) * 0.01);
      moving.SetValue((step % 100) * 0.005);
      moving.EndCapture();
      gestures.fetch_add(1);
    }
  });
  // The model's thread switches one listener on and off meanwhile, as the
  // skin's "alive" state would.
  for (int round = 0; gestures.load() < 200; ++round)
  {
    listeners[0]->SetEnabled(round % 2 == 0);
    invoker.RunAll();
  }
  for (auto& listener : listeners)
    CParameterListener::DisconnectAndDelete(listener.release(), &invoker);
  for (int i = 0; i < 100; ++i)
    invoker.RunAll();
  stop.store(true);
  plugin.join();
  invoker.RunAll();
  EXPECT_FALSE(macro.IsCapturing());
  EXPECT_EQ(invoker.GetQueuedCount(), 0u);
}

// Records the deferred handlers and the destruction, in order.
class CRecordingListener : public CParameterListener
{
public:
  CRecordingListener(DataModel::ICaptureParam* source, System::IThreadInvoker* invoker, std::vector<std::string>& log)
      : CParameterListener(source, invoker), m_log(log)
  {}
  ~CRecordingListener() override { m_log.push_back("deleted"); }

protected:
  void DoBeginCapture() override { m_log.push_back("begin"); }
  void DoValueChanged() override { m_log.push_back("value"); }
  void DoEndCapture() override { m_log.push_back("end"); }

private:
  std::vector<std::string>& m_log;
};

TEST_F(CMappedParameterTest, TheBaseReplaysEveryEventAndIsDeletedBehindWhatItQueued)
{
  std::vector<std::string> log;
  auto* listener = new CRecordingListener(&hosted, &invoker, log);
  std::thread mover([&] {
    hosted.BeginCapture();
    hosted.SetValue(1.0);
    hosted.SetValue(2.0);
  });
  mover.join();
  CParameterListener::DisconnectAndDelete(listener, &invoker);
  hosted.EndCapture();
  EXPECT_TRUE(log.empty());
  invoker.RunAll();
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "value", "value", "deleted"}));

  // Without an invoker the deletion is immediate.
  log.clear();
  CParameterListener::DisconnectAndDelete(new CRecordingListener(&hosted, nullptr, log), nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"deleted"});
}

// Counts posts and keeps nothing: what a lock-free queue would cost the
// notifying thread is the invoker's business, not the listener's.
class CCountingInvoker : public System::IThreadInvoker
{
public:
  bool InvokeAndWait(Core::ICommand& command, bool) override
  {
    command.Execute();
    return true;
  }
  bool InvokeAsync(Core::ICommand*, bool) override
  {
    posts.fetch_add(1);
    return true;
  }
  bool IsCurrentThread() override { return true; }
  std::atomic<int> posts{0};
};

TEST_F(CMappedParameterTest, TheEventHandlersAllocateNothing)
{
  CCountingInvoker counting;
  CMappedParameter mapped(&counting, &hosted, &macro, 0, 0.0, 1.0);
  const Korva::Testing::CAllocationCounter allocations;
  hosted.BeginCapture();
  hosted.SetValue(1.0);
  hosted.SetValue(2.0);
  hosted.EndCapture();
  EXPECT_EQ(allocations.GetThreadAllocations(), 0);
  EXPECT_EQ(counting.posts.load(), 4);
  mapped.Disconnect();
}

} // namespace
} // namespace Korva::Audio::PluginHost
