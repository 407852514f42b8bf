#pragma once

#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Threads/RealtimeScope.h"
#include "Platform/NativeGUI/GUIThread.h"

namespace Korva::System {

// Thread roles: what a thread is there for, as a contract a function can
// require. Debug builds check it where the contract is written; clang's
// analysis (-Wthread-safety) checks that whoever calls a function that
// requires a role holds it.
//
//   // Only on a message loop: the analysis refuses a call from code that
//   // does not hold the role.
//   void FlushWhileIdle() KORVA_REQUIRES(System::kMessageLoopRole);
//
//   // The entry the loop calls asserts the role: debug builds abort when
//   // the calling thread does not play it, and the analysis takes the role
//   // as held from there on.
//   void OnIdleTimer()
//   {
//     KORVA_ASSERT_THREAD_ROLE(System::kMessageLoopRole, "OnIdleTimer");
//     FlushWhileIdle();
//   }
//
//   // A thread plays a role while a scope of it lives on its stack.
//   System::CThreadRoleScope gui(System::kGUIRole);
//
// Who plays which role:
// - kAudioRole: a thread inside the realtime scope (RealtimeScope.h). A
//   scope of this role enters and leaves the realtime scope, so the two are
//   one contract seen from two sides.
// - kMessageLoopRole: the thread of a CMessageLoop (CMessageLoopThread among
//   them) while it runs its loop.
// - kGUIRole: the GUI thread the native back end claims for the process
//   (Platform/NativeGUI/GUIThread.h, KORVA_ASSERT_GUI_THREAD), and a thread
//   that takes the role with a scope.
// A thread may play several roles; scopes of one role nest across calls (the
// analysis refuses a second scope of a role within one function, as it
// refuses a lock taken twice).
//
// An entry that must never run in a role says KORVA_EXCLUDES(role) in its
// declaration, so that the analysis refuses a call from code holding it, and
// asserts at its start (KORVA_ASSERT_NOT_REALTIME for the audio role).
enum class EThreadRole
{
  kAudio,
  kMessageLoop,
  kGUI,
};

namespace Detail {
inline constexpr int kCountedRoles = 2;
// How many scopes of the message-loop and GUI roles this thread is inside
// (the audio role counts in the realtime scope's depth).
inline thread_local int t_roleDepth[kCountedRoles] = {};
} // namespace Detail

class KORVA_CAPABILITY("role") CThreadRole
{
public:
  constexpr CThreadRole(EThreadRole role, const char* name) : m_role(role), m_name(name) {}
  CThreadRole(const CThreadRole&) = delete;
  CThreadRole& operator=(const CThreadRole&) = delete;

  EThreadRole GetRole() const { return m_role; }
  // "the audio thread", "a message-loop thread", "the GUI thread".
  const char* GetName() const { return m_name; }

  // Whether the calling thread plays the role now (every build).
  bool IsHeld() const
  {
    if (m_role == EThreadRole::kAudio)
      return IsInsideRealtimeScope();
    if (Detail::t_roleDepth[CountedIndex()] > 0)
      return true;
    return m_role == EThreadRole::kGUI && Platform::NativeGUI::IsClaimedGUIThread();
  }

  // Through KORVA_ASSERT_THREAD_ROLE: debug builds abort, naming what, when
  // the calling thread does not play the role; release builds check
  // nothing. The analysis takes the role as held after the call in both.
  void AssertHeld(const char* what) const KORVA_ASSERT_CAPABILITY(this)
  {
    if constexpr (kRealtimeChecks)
      CheckHeld(what);
  }
  // Through KORVA_ASSERT_NOT_THREAD_ROLE: the other way round.
  void AssertNotHeld(const char* what) const
  {
    if constexpr (kRealtimeChecks)
      CheckNotHeld(what);
  }

  // The checks of the two asserts, compiled in every build: they abort with
  // a message naming what and the role.
  void CheckHeld(const char* what) const;
  void CheckNotHeld(const char* what) const;

private:
  friend class CThreadRoleScope;
  int CountedIndex() const { return static_cast<int>(m_role) - 1; }
  void Enter() const;
  void Leave() const;

  EThreadRole m_role;
  const char* m_name;
};

inline constexpr CThreadRole kAudioRole{EThreadRole::kAudio, "the audio thread"};
inline constexpr CThreadRole kMessageLoopRole{EThreadRole::kMessageLoop, "a message-loop thread"};
inline constexpr CThreadRole kGUIRole{EThreadRole::kGUI, "the GUI thread"};

// The calling thread plays the role from construction to destruction.
class KORVA_SCOPED_CAPABILITY CThreadRoleScope
{
public:
  explicit CThreadRoleScope(const CThreadRole& role) KORVA_ACQUIRE(role) : m_role(role) { m_role.Enter(); }
  ~CThreadRoleScope() KORVA_RELEASE() { m_role.Leave(); }
  CThreadRoleScope(const CThreadRoleScope&) = delete;
  CThreadRoleScope& operator=(const CThreadRoleScope&) = delete;

private:
  const CThreadRole& m_role;
};

inline void CThreadRole::Enter() const
{
  if (m_role == EThreadRole::kAudio)
    EnterRealtimeScope();
  else
    ++Detail::t_roleDepth[CountedIndex()];
}

inline void CThreadRole::Leave() const
{
  if (m_role == EThreadRole::kAudio)
    LeaveRealtimeScope();
  else
    --Detail::t_roleDepth[CountedIndex()];
}

} // namespace Korva::System

#define KORVA_ASSERT_THREAD_ROLE(role, what) (role).AssertHeld(what)
#define KORVA_ASSERT_NOT_THREAD_ROLE(role, what) (role).AssertNotHeld(what)
