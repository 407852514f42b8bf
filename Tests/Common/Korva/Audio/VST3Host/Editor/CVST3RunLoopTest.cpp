// The Linux run loop a VST3 editor gets from its frame, over the GUI
// thread's loop: a descriptor's handler runs when it is readable (and only
// then), a timer fires until unregistered, a handler may unregister itself
// while it runs, and the frame answers the interface.
#include "Korva/Audio/VST3Host/Editor/CVST3EditorAdapter.h"
#include "Korva/Audio/VST3Host/Editor/CVST3RunLoop.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <functional>

namespace Korva::Audio::VST3Host {
namespace {
namespace NG = Platform::NativeGUI;

// Serves as both descriptor and timer handler, so one reference count shows what both kinds of
// registration hold.
class CHandler final : public TVST3Object<Steinberg::Linux::IEventHandler, Steinberg::Linux::ITimerHandler>
{
public:
  void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor fd) override
  {
    ++fdCalls;
    // Reading the eventfd resets its counter to zero. Without this the descriptor would stay
    // readable and one signal could cause more than one call.
    uint64_t value = 0;
    (void)!read(fd, &value, sizeof value);
    if (onFd)
      onFd();
  }
  void PLUGIN_API onTimer() override { ++timerCalls; }
  int fdCalls = 0;
  int timerCalls = 0;
  std::function<void()> onFd;

private:
  ~CHandler() override = default;
};

// Runs the main loop on the calling thread. The deadline is checked only between passes, so it may
// run a little longer than asked.
void RunFor(double milliseconds)
{
  const double until = NG::CRunLoop::NowMs() + milliseconds;
  while (NG::CRunLoop::NowMs() < until)
    NG::CRunLoop::GetMain().RunOnce(NG::kRunLoopDefaultMode, 5);
}

class CVST3RunLoopTest : public ::testing::Test
{
protected:
  ~CVST3RunLoopTest() override { close(m_fd); }
  void Signal() { (void)!write(m_fd, &m_one, sizeof m_one); }

  // Starts at zero and so is not readable until Signal adds one. Non-blocking, so a read with
  // nothing pending returns at once.
  const int m_fd = eventfd(0, EFD_NONBLOCK);
  const uint64_t m_one = 1;
  CVST3RunLoop m_loop;
  TVST3Ptr<CHandler> m_handler{new CHandler()};
};

TEST_F(CVST3RunLoopTest, ADescriptorsHandlerRunsWhenItIsReadableAndNoMoreOnceUnregistered)
{
  ASSERT_EQ(m_loop.registerEventHandler(m_handler.Get(), m_fd), Steinberg::kResultOk);
  RunFor(30);
  EXPECT_EQ(m_handler->fdCalls, 0) << "nothing to read, nothing called";
  Signal();
  RunFor(30);
  EXPECT_EQ(m_handler->fdCalls, 1);
  EXPECT_EQ(m_loop.unregisterEventHandler(m_handler.Get()), Steinberg::kResultOk);
  // The second attempt finds no registration and says so, without treating the handler as invalid.
  EXPECT_EQ(m_loop.unregisterEventHandler(m_handler.Get()), Steinberg::kResultFalse);
  Signal();
  RunFor(30);
  EXPECT_EQ(m_handler->fdCalls, 1);
  EXPECT_EQ(m_loop.registerEventHandler(nullptr, m_fd), Steinberg::kInvalidArgument);
  EXPECT_EQ(m_loop.registerEventHandler(m_handler.Get(), -1), Steinberg::kInvalidArgument);
}

TEST_F(CVST3RunLoopTest, AHandlerMayUnregisterItselfWhileItRuns)
{
  // Runs inside onFDIsSet after the counter has been read, so the loop has to cope with losing the
  // registration it is just serving.
  m_handler->onFd = [this] { m_loop.unregisterEventHandler(m_handler.Get()); };
  ASSERT_EQ(m_loop.registerEventHandler(m_handler.Get(), m_fd), Steinberg::kResultOk);
  Signal();
  RunFor(30);
  // This signal stays unread, because the first call has already removed the handler; the count
  // therefore stops at 1.
  Signal();
  RunFor(30);
  EXPECT_EQ(m_handler->fdCalls, 1);
  EXPECT_EQ(m_loop.GetEventHandlerCount(), 0);
}

TEST_F(CVST3RunLoopTest, ATimerFiresUntilUnregisteredAndClearLetsGoOfEverything)
{
  ASSERT_EQ(m_loop.registerTimer(m_handler.Get(), 10), Steinberg::kResultOk);
  // A 10 ms timer could fire about eight times in 80 ms; asking for three leaves room for a slow
  // machine.
  RunFor(80);
  EXPECT_GE(m_handler->timerCalls, 3);
  ASSERT_EQ(m_loop.unregisterTimer(m_handler.Get()), Steinberg::kResultOk);
  const int fired = m_handler->timerCalls;
  RunFor(40);
  EXPECT_EQ(m_handler->timerCalls, fired);
  // An interval of zero is refused.
  EXPECT_EQ(m_loop.registerTimer(m_handler.Get(), 0), Steinberg::kInvalidArgument);

  const Steinberg::uint32 references = m_handler->GetReferenceCount();
  // The timer and the descriptor registration each take one reference, hence the expected two.
  m_loop.registerTimer(m_handler.Get(), 10);
  m_loop.registerEventHandler(m_handler.Get(), m_fd);
  EXPECT_EQ(m_handler->GetReferenceCount(), references + 2) << "held while registered";
  m_loop.Clear();
  RunFor(20); // the retired source goes on the loop's next pass
  EXPECT_EQ(m_handler->GetReferenceCount(), references);
  EXPECT_EQ(m_loop.GetTimerCount(), 0);
}

TEST(CVST3EditorAdapterRunLoop, TheFrameAnswersTheRunLoop)
{
  // Built without a view, since the interfaces belong to the frame itself.
  TVST3Ptr<CVST3EditorAdapter> frame(new CVST3EditorAdapter(nullptr, nullptr));
  Steinberg::Linux::IRunLoop* loop = nullptr;
  ASSERT_EQ(frame->queryInterface(Steinberg::Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)),
            Steinberg::kResultOk);
  ASSERT_NE(loop, nullptr);
  // Both ways of reaching the run loop have to give the same object, or handlers could be
  // registered in one and removed from another.
  EXPECT_EQ(loop, static_cast<Steinberg::Linux::IRunLoop*>(&frame->GetRunLoop()));
  // A successful queryInterface adds a reference that the caller has to give back.
  loop->release();
  Steinberg::IPlugFrame* asFrame = nullptr;
  EXPECT_EQ(frame->queryInterface(Steinberg::IPlugFrame::iid, reinterpret_cast<void**>(&asFrame)),
            Steinberg::kResultOk);
  asFrame->release();
  frame->Detach();
}

} // namespace
} // namespace Korva::Audio::VST3Host
