#pragma once

// The GUI thread: the one thread on which views, windows, menus and the
// toolkit's widgets live. It is the thread that first asks for the native
// back end (or makes a toolkit object), and it stays that thread for the
// process. Debug builds check the contract where it is written
// (KORVA_ASSERT_GUI_THREAD); release builds leave the check out.
#include <thread>

namespace Korva::Platform::NativeGUI {
// Claims the calling thread as the GUI thread when none is yet; answers
// whether the calling thread is it.
bool IsGUIThread();
// The GUI thread once claimed, else a default id; never claims.
std::thread::id GetGUIThreadId();
// Whether the calling thread is the GUI thread already claimed; claims
// nothing (what System::kGUIRole asks).
bool IsClaimedGUIThread();
// Aborts with what named when the calling thread is not the GUI thread.
void AssertGUIThread(const char* what);
} // namespace Korva::Platform::NativeGUI

#if defined(NDEBUG)
#define KORVA_ASSERT_GUI_THREAD(what) ((void)0)
#else
#define KORVA_ASSERT_GUI_THREAD(what) ::Korva::Platform::NativeGUI::AssertGUIThread(what)
#endif
