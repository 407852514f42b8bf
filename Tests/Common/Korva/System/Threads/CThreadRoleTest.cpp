#include "Korva/System/Threads/CThreadRole.h"

#include "Korva/Core/Events/ICommand.h"
#include "Korva/System/Locks/CEvent.h"
#include "Korva/System/Threads/CMessageLoopThread.h"
#include "Platform/NativeGUI/GUIThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace Korva::System;

namespace {

class CRecordRoles : public Korva::Core::ICommand
{
public:
  explicit CRecordRoles(std::function<void()> body) : m_body(std::move(body)) {}
  void Execute() override { m_body(); }

private:
  std::function<void()> m_body;
};

bool HeldOnAnotherThread(const CThreadRole& role)
{
  bool held = true;
  std::thread([&] { held = role.IsHeld(); }).join();
  return held;
}

} // namespace

// A role is held inside its scopes only, on the thread that took it; scopes
// of one role nest, and the roles are independent.
TEST(CThreadRoleTest, ScopesGiveTheRoleToTheirOwnThreadAndNest)
{
  for (const CThreadRole* role : {&kAudioRole, &kMessageLoopRole, &kGUIRole})
  {
    SCOPED_TRACE(role->GetName());
    EXPECT_FALSE(role->IsHeld());
    {
      const CThreadRoleScope outer(*role);
      // A nested scope of the role, as a callee on the same thread takes it
      // (the analysis refuses two in one function).
      [role] {
        const CThreadRoleScope inner(*role);
        EXPECT_TRUE(role->IsHeld());
      }();
      EXPECT_TRUE(role->IsHeld());
      EXPECT_FALSE(HeldOnAnotherThread(*role));
      for (const CThreadRole* other : {&kAudioRole, &kMessageLoopRole, &kGUIRole})
        EXPECT_TRUE(other == role || !other->IsHeld()) << other->GetName();
    }
    EXPECT_FALSE(role->IsHeld());
  }
}

// The audio role and the realtime scope are one contract seen from two
// sides: either way in, both say so.
TEST(CThreadRoleTest, TheAudioRoleIsTheRealtimeScope)
{
  EnterRealtimeScope();
  EXPECT_TRUE(kAudioRole.IsHeld());
  LeaveRealtimeScope();
  EXPECT_FALSE(kAudioRole.IsHeld());
  {
    const CThreadRoleScope audio(kAudioRole);
    EXPECT_TRUE(IsInsideRealtimeScope());
  }
  EXPECT_FALSE(IsInsideRealtimeScope());
}

// What a message loop runs (a posted command, a timer; the shared
// message-loop thread is one) runs in the message-loop role, and in no
// other; the thread that posts does not hold it.
TEST(CThreadRoleTest, AMessageLoopRunsItsCommandsAndTimersInTheMessageLoopRole)
{
  CMessageLoopThread loop;
  std::atomic<int> commandRoles{-1};
  CRecordRoles command([&] { commandRoles = kMessageLoopRole.IsHeld() && !kAudioRole.IsHeld() ? 1 : 0; });
  ASSERT_TRUE(loop.InvokeAndWait(command, false));
  EXPECT_EQ(commandRoles.load(), 1);

  CEvent ticked(false);
  std::atomic<int> timerRoles{-1};
  CRecordRoles timer([&] {
    timerRoles = kMessageLoopRole.IsHeld() ? 1 : 0;
    ticked.Signal();
  });
  loop.AddTimer(1, &timer);
  ASSERT_TRUE(ticked.Wait(5000));
  loop.RemoveTimer(&timer, false);
  EXPECT_EQ(timerRoles.load(), 1);
  EXPECT_FALSE(kMessageLoopRole.IsHeld());
}

// The thread the native back end claims as the GUI thread plays the GUI
// role without a scope, and no other thread does. The claim holds for the
// process, so a child makes it.
TEST(CThreadRoleDeathTest, TheClaimedGUIThreadPlaysTheGUIRole)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool before = kGUIRole.IsHeld();
        (void)Korva::Platform::NativeGUI::IsGUIThread();
        const bool claimed = kGUIRole.IsHeld() && !HeldOnAnotherThread(kGUIRole);
        std::_Exit(!before && claimed ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The checks abort naming the entry and the role, and pass where the role
// is as required.
TEST(CThreadRoleDeathTest, TheChecksAbortNamingTheEntryAndTheRole)
{
  EXPECT_DEATH(kGUIRole.CheckHeld("CEditor::Paint"), "CEditor::Paint runs only on the GUI thread");
  EXPECT_DEATH(
      {
        const CThreadRoleScope audio(kAudioRole);
        kAudioRole.CheckNotHeld("CPresets::Load");
      },
      "CPresets::Load must not run on the audio thread");
  {
    const CThreadRoleScope loop(kMessageLoopRole);
    kMessageLoopRole.CheckHeld("held");
    kAudioRole.CheckNotHeld("not held");
  }
}

// The asserts run the checks in debug builds; release builds leave them
// out.
TEST(CThreadRoleDeathTest, DebugBuildsAssertTheRoles)
{
  if (!kRealtimeChecks)
  {
    KORVA_ASSERT_THREAD_ROLE(kGUIRole, "release builds check nothing");
    GTEST_SKIP() << "the asserts are compiled in debug builds only";
  }
  EXPECT_DEATH(KORVA_ASSERT_THREAD_ROLE(kMessageLoopRole, "CIdle::Tick"), "CIdle::Tick runs only on a message-loop thread");
  EXPECT_DEATH(
      {
        const CThreadRoleScope audio(kAudioRole);
        KORVA_ASSERT_NOT_THREAD_ROLE(kAudioRole, "CPlugin::Open");
      },
      "CPlugin::Open must not run on the audio thread");
}
