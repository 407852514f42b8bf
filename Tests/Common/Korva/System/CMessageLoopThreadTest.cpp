/*
 * Checks message loops by running a probe command on them and counting its runs. The first test
 * shares one loop between two holders and looks at the user count while both live and after both
 * are gone; the second starts a separate loop for each priority.
 */
#include "Korva/System/CMessageLoopThread.h"
#include "Korva/Core/TSingletonInstance.h"
#include "Korva/System/CCriticalSection.h"

#include "LoopTestCommands.h"

#include <gtest/gtest.h>

namespace {

using namespace Korva::System;
using Korva::Testing::CProbeCommand;

// Needs no definition: it is only a template argument that makes CSharedLoop a distinct type.
struct CLoopOwner;
using CSharedLoop = Korva::Core::TSingletonInstance<CMessageLoopThread, CLoopOwner, CCriticalSection>;

TEST(CMessageLoopThreadTest, OwnersShareOneRunningLoopUntilTheLastLetsGo)
{
  {
    CSharedLoop first;
    CSharedLoop second;
    CMessageLoopThread* loop = first.Get();
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->IsActive());
    EXPECT_EQ(second.Get(), loop);
    EXPECT_EQ(CSharedLoop::GetUsers(), 2);

    CProbeCommand command({});
    EXPECT_TRUE(loop->InvokeAndWait(command, false));
    EXPECT_EQ(command.GetRuns(), 1);
  }
  EXPECT_EQ(CSharedLoop::GetUsers(), 0);

  // A holder made after the count fell to zero must find a running loop again.
  CSharedLoop later;
  EXPECT_TRUE(later.Get()->IsActive());
}

// Realtime scheduling may be refused on this machine; the loop must run
// either way.
TEST(CMessageLoopThreadTest, ALoopStartsAtEveryPriority)
{
  for (float priority : {-1.0f, 0.0f, 0.5f, 1.0f})
  {
    CMessageLoop loop;
    ASSERT_TRUE(loop.Start(priority)) << priority;
    CProbeCommand command({});
    EXPECT_TRUE(loop.InvokeAndWait(command, false));
    EXPECT_EQ(command.GetRuns(), 1) << priority;
  }
}

} // namespace
