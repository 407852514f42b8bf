#pragma once

// Threading contracts that clang checks at compile time (-Wthread-safety):
// which lock guards a field, which lock a function needs or takes. Under
// other compilers they are empty, and the words still document the rule.
//
//   mutable System::CCriticalSection m_lock;
//   int m_count KORVA_GUARDED_BY(m_lock) = 0;
//   void AddLocked() KORVA_REQUIRES(m_lock);
//
// A function whose locking the analysis cannot follow (a lock taken in one
// function and released in another, a try-lock kept across calls) says so
// with KORVA_NO_THREAD_SAFETY_ANALYSIS and a comment on why it is sound.
//
// Thread roles (System/CThreadRole.h) are capabilities too: a function that
// may run only on the audio thread or a message loop says
// KORVA_REQUIRES(System::kAudioRole), and the entry that the thread calls
// asserts the role (KORVA_ASSERT_THREAD_ROLE), which the analysis takes as
// held from there on.

#if defined(__clang__)
#define KORVA_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define KORVA_THREAD_ANNOTATION(x)
#endif

// A type whose objects are locks (name: "mutex", "role" ...).
#define KORVA_CAPABILITY(name) KORVA_THREAD_ANNOTATION(capability(name))
// A type that takes a lock for the scope of its objects.
#define KORVA_SCOPED_CAPABILITY KORVA_THREAD_ANNOTATION(scoped_lockable)

// The field may be read or written only with the lock held.
#define KORVA_GUARDED_BY(lock) KORVA_THREAD_ANNOTATION(guarded_by(lock))
// What the pointer points to may be used only with the lock held.
#define KORVA_PT_GUARDED_BY(lock) KORVA_THREAD_ANNOTATION(pt_guarded_by(lock))

// The caller holds the locks.
#define KORVA_REQUIRES(...) KORVA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// The function takes the locks and returns holding them (no argument: the
// object itself, for a lock's own methods).
#define KORVA_ACQUIRE(...) KORVA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
// The function releases locks the caller held.
#define KORVA_RELEASE(...) KORVA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// The function takes the locks when it returns the given value.
#define KORVA_TRY_ACQUIRE(...) KORVA_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
// The caller must not hold the locks (the function takes them itself).
#define KORVA_EXCLUDES(...) KORVA_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// The function returns only when the capability is held (it checks, and
// aborts otherwise); the analysis takes it as held after the call.
#define KORVA_ASSERT_CAPABILITY(capability) KORVA_THREAD_ANNOTATION(assert_capability(capability))

// The order of two locks one class takes, on the later lock's declaration:
//   System::CCriticalSection m_processing;
//   System::CCriticalSection m_output KORVA_ACQUIRED_AFTER(m_processing);
// Clang checks the order only with -Wthread-safety-beta, which
// Scripts/check-threads.sh adds; the build's -Wthread-safety leaves it to
// the reader.
#define KORVA_ACQUIRED_AFTER(...) KORVA_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define KORVA_ACQUIRED_BEFORE(...) KORVA_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))

// The analysis leaves the function alone; say next to it why it is sound.
#define KORVA_NO_THREAD_SAFETY_ANALYSIS KORVA_THREAD_ANNOTATION(no_thread_safety_analysis)
// The function returns (a reference to) the lock named.
#define KORVA_RETURN_CAPABILITY(lock) KORVA_THREAD_ANNOTATION(lock_returned(lock))
