#include "Platform/NativeGUI/GUIThread.h"

#include <atomic>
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
} // namespace Korva::Platform::NativeGUI
