#include "Platform/NativeGUI/GUIThread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace Korva::Platform::NativeGUI {
namespace {
// Empty (a default id) until claimed; the first claim wins.
std::atomic<std::thread::id> g_guiThread{};
} // namespace

bool IsGUIThread()
{
  const std::thread::id self = std::this_thread::get_id();
  std::thread::id expected{};
  if (g_guiThread.compare_exchange_strong(expected, self))
    return true;
  return expected == self;
}

std::thread::id GetGUIThreadId()
{
  return g_guiThread.load();
}

bool IsClaimedGUIThread()
{
  return g_guiThread.load() == std::this_thread::get_id();
}

void AssertGUIThread(const char* what)
{
  if (IsGUIThread())
    return;
  // An assert, not a report: the caller broke the GUI thread's contract, and
  // the stack of the abort shows where.
  std::fprintf(stderr, "GUI thread contract broken: %s called off the GUI thread\n", what);
  std::abort();
}
} // namespace Korva::Platform::NativeGUI
