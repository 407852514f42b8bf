#pragma once

namespace Korva::System {

// The realtime scope: the stretch of a thread inside an audio block, from
// EnterRealtimeScope to the matching LeaveRealtimeScope. Scopes nest (a
// plug-in may host others); the thread is inside while any is open. Code
// there must not wait for a lock, allocate or do I/O.
//
// Debug builds check the contract both ways: a blocking
// CCriticalSection::Lock inside the scope asserts, and so does an entry
// documented "never on the audio thread" (KORVA_ASSERT_NOT_REALTIME) when it
// is called inside. Release builds keep only the depth.
namespace Detail {
// How many realtime scopes this thread is inside. Inline, so that framing a
// block costs what an increment costs.
inline thread_local int t_realtimeDepth = 0;
} // namespace Detail

inline void EnterRealtimeScope()
{
  ++Detail::t_realtimeDepth;
}

inline void LeaveRealtimeScope()
{
  --Detail::t_realtimeDepth;
}

inline bool IsInsideRealtimeScope()
{
  return Detail::t_realtimeDepth > 0;
}

// Whether the debug checks of the realtime scope are compiled in.
#if defined(NDEBUG)
inline constexpr bool kRealtimeChecks = false;
#else
inline constexpr bool kRealtimeChecks = true;
#endif

// Aborts when the calling thread is inside the realtime scope; what names
// the entry in the message. Called through KORVA_ASSERT_NOT_REALTIME, which
// release builds leave empty.
void AssertNotRealtime(const char* what);

} // namespace Korva::System

#if defined(NDEBUG)
#define KORVA_ASSERT_NOT_REALTIME(what) ((void)0)
#else
#define KORVA_ASSERT_NOT_REALTIME(what) ::Korva::System::AssertNotRealtime(what)
#endif
